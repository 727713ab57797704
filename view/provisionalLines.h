// SPDX-License-Identifier: MIT
// The lines that children's pseudo-terminals are still building (-pty), shown provisionally as
// the last lines of the text, one for each stream that has one, in the order they came: each
// is replaced in place by the next state of its line, and taken away when the line is
// finished, the finished line then standing above the provisional ones like every other line.
// They are ordinary text to search, select and copy.
#pragma once

#include "startup/winInfo.h"

// Around the appending of a batch of texts: lift takes the provisional lines out of the text,
// so that everything appended goes in above them, and put back appends their newest states.
// A selection end or caret in them goes to the end of the text with them.
void liftProvisionalLines(HWND hwnd);
void putBackProvisionalLines(HWND hwnd);

// Takes a text of the batch (UM_APPENDTEXT's mp1, mp2) when it is a stream's unfinished line;
// false for text to append.
bool takeProvisionalLine(MPARAM text, MPARAM stream);

// The text was cleared: the provisional lines went with it.
void forgetProvisionalLines();
