// SPDX-License-Identifier: MIT
// The line a child's terminal is building (-pty), shown in the view before its line feed: a
// progress line shows as it changes, in place, and becomes an ordinary line at its line feed.
#pragma once

#include <cstdint>

#include "sources/sources.h"
#include "sources/terminalLine.h"

// What the view shows of one stream's unfinished line.
struct unfinishedShown {
    ULONG stream;              // tells the streams apart in the view; never 0, never reused
    bool showing;              // the view has a copy
    std::uint64_t fingerprint; // of the copy's text
};

// A stream that shows nothing yet, with a number of its own.
void startUnfinishedLine(unfinishedShown &shown);
// After a read: hands the view the line as it stands, in the stream's colours, when it
// changed since the last time; an emptied line is taken away. Costs nothing when unchanged.
void showUnfinishedLine(HWND hwndEdit, const streamColours &colours, const terminalLine &line, unfinishedShown &shown);
// Before the line is handed over finished: the view's copy goes, so that the finished line
// takes its place.
void dropUnfinishedLine(HWND hwndEdit, unfinishedShown &shown);
