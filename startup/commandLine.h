// The two passes over the command line: the first before the frame exists (scroll bars and
// z-order), the second once the view is subclassed (everything else, content sources included).
#pragma once

#include "startup/winInfo.h"

void dbgPreParseArgs(LONG argc, char *argv[], winInfo *pwi);
void dbgPostParseArgs(LONG argc, char *argv[], winInfo *pwi);
