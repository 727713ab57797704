// SPDX-License-Identifier: MIT
// The text view's window procedure, in front of the text control's own procedure
// (mleWindowProc): the append protocol, the restart request, the menu commands, and the count
// of whole lines that fit.
#pragma once

#include "startup/winInfo.h"

MRESULT dbgDispatchEdit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
