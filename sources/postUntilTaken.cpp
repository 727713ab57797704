// SPDX-License-Identifier: MIT
// The one way the reader threads hand text to the view.
#include "sources/sources.h"
#include "textBlocks.h"

void postUntilTaken(HWND hwndEdit, PSZ text, ULONG unfinishedOf)
{
    while (!WinPostMsg(hwndEdit, UM_APPENDTEXT, text, MPFROMLONG(static_cast<long>(unfinishedOf)))) {
        if (!WinIsWindow(NULLHANDLE, hwndEdit)) {
            // The view is gone (the program is closing): nobody will ever take the text.
            releaseText(text);
            return;
        }
        waitForQueueRoom(hwndEdit, 1); // woken as soon as the view has made room
    }
}
