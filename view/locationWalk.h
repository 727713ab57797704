// SPDX-License-Identifier: MIT
// The view's side of links: which link the pointer is over, Ctrl+click, and the keys that walk
// from one location to the next (F8, Shift+F8) and open the selected one (Return).
#pragma once

#include "startup/winInfo.h"

// MLM_QUERYLINK and MLM_OPENLINK, for text the control itself holds no link for.
MRESULT queryLink(HWND hwnd, MPARAM mp1, MPARAM mp2);
MRESULT openLinkAt(HWND hwnd, MPARAM mp1);

// Selects the next location after the selection (the previous one before it) and brings it
// into sight; wraps round at the end of the text with the bell, which also rings when there is
// none.
void walkLocations(HWND hwnd, bool forward);
// Opens the location or link at the start of the selection; the bell when there is none.
void openSelectedLink(HWND hwnd);
