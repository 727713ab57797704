// SPDX-License-Identifier: MIT
// One line of the view's text, read through the text control's messages.
#pragma once

#include <string>

#include "startup/winInfo.h"

struct viewLine {
    IPT start;
    IPT next;         // where the line after it starts (the end of the text for the last)
    std::string text; // without its line feed
};

viewLine lineOfView(HWND hwnd, LONG line);

// A message to the text control whose answer is a number.
inline LONG sendForLong(HWND hwnd, ULONG msg, MPARAM mp1 = MPVOID(), MPARAM mp2 = MPVOID())
{
    return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
}
