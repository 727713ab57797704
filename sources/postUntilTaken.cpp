// SPDX-License-Identifier: MIT
// The one way the reader threads hand text to the view.
#include "sources/sources.h"
#include "textBlocks.h"

// False once the view is gone (the program is closing): nobody will ever take the message.
static bool postWhenRoom(HWND hwndEdit, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    while (!WinPostMsg(hwndEdit, msg, mp1, mp2)) {
        if (!WinIsWindow(NULLHANDLE, hwndEdit)) {
            return false;
        }
        waitForQueueRoom(hwndEdit, 1); // woken as soon as the view has made room
    }
    return true;
}

void postUntilTaken(HWND hwndEdit, PSZ text, ULONG unfinishedOf)
{
    if (!postWhenRoom(hwndEdit, UM_APPENDTEXT, MPFROMP(text), MPFROMLONG(static_cast<long>(unfinishedOf)))) {
        releaseText(text);
    }
}

void postRunBegins(HWND hwndEdit) { postWhenRoom(hwndEdit, UM_RUNBEGINS, MPVOID(), MPVOID()); }

void postRunEnded(HWND hwndEdit, runEnd *end)
{
    if (!postWhenRoom(hwndEdit, UM_RUNENDED, MPFROMP(end), MPVOID())) {
        delete end;
    }
}

void postRestart(HWND hwndEdit) { postWhenRoom(hwndEdit, UM_RESTARTCHILD, MPVOID(), MPVOID()); }
