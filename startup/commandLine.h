// SPDX-License-Identifier: MIT
// The two passes over the command line: the first before the frame exists (scroll bars and
// z-order), the second once the view is subclassed (everything else, content sources included).
#pragma once

#include "startup/winInfo.h"

void dbgPreParseArgs(LONG argc, char *argv[], winInfo *pwi);
void dbgPostParseArgs(LONG argc, char *argv[], winInfo *pwi);

// What must be known before the window system starts, read with the second pass's grammar
// (an option's value and the child's words are no requests of their own).
struct earlyArgs {
    bool help;      // "--help": the terminal's usage text on standard output, no window
    bool version;   // "--version": likewise the version
    bool placement; // "-geometry", "-bl" or "-behind" (the last wherever the first pass sees it)
};
earlyArgs dbgEarlyArgs(LONG argc, char *argv[]);
