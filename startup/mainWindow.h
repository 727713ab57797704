// SPDX-License-Identifier: MIT
// The program's window as start-up makes it between the two command-line passes.
#pragma once

#include "startup/winInfo.h"

// Creates the frame, hidden, with the read-only text view as its client (the view's scroll
// bars as the first pass left pwi->mleScrollFlags), stores both handles in pwi and subclasses
// the view with dbgDispatchEdit, keeping the view's own procedure in mleWindowProc. A failed
// step is reported through AbortDbg. Returns the frame, or NULLHANDLE when none was created
// (then nothing is subclassed).
HWND createMainWindow(winInfo *pwi);
