// SPDX-License-Identifier: MIT
// The search dialog's procedure: finds the entry field's text in the text view, forwards or
// backwards, and while the dialog is open marks and counts its matches there.
#pragma once

#include "pmwin.h"

MRESULT dbgDispatchFind(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The view shows the dialog again: its field's matches are marked as while it was open.
void markDialogMatches();
// The view counted on: the open dialog says how far.
void showDialogCount();
