// SPDX-License-Identifier: MIT
// The child's pseudo-terminals (-pty): the environment the child starts with, and the window
// size in characters, which follows the text view's.
#pragma once

#include "startup/winInfo.h"

// The program's environment with TERM=xterm-256color, and PAGER and GIT_PAGER set to cat, as
// an environment block for DosExecPgm: a pager would wait for keys that never come.
PCSZ terminalEnvironment();

// The text view's size in characters: set on every terminal followed now, and on every one
// followed later.
void setTerminalSize(LONG rows, LONG columns);
// The width of the terminals, in characters.
LONG terminalColumns();
// From now until left, the terminal's window size is the view's. Leave it before closing it;
// leaving a handle that was never followed does nothing.
void followViewSize(HFILE master);
void leaveViewSize(HFILE master);
