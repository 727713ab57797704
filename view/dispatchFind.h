// SPDX-License-Identifier: MIT
// The search dialog's procedure: finds the entry field's text in the text view.
#pragma once

#include "pmwin.h"

MRESULT dbgDispatchFind(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
