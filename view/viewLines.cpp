// SPDX-License-Identifier: MIT
#include "view/viewLines.h"

// The range runs to the next line's start, so next counts the line feed that text loses. An empty
// last line has start equal to next. The queried buffer is copied, then freed here.
viewLine lineOfView(HWND hwnd, LONG line)
{
    const IPT start = LONGFROMMR(WinSendMsg(hwnd, MLM_CHARFROMLINE, MPFROMLONG(line), MPVOID()));
    IPT next = LONGFROMMR(WinSendMsg(hwnd, MLM_CHARFROMLINE, MPFROMLONG(line + 1), MPVOID()));
    if (next <= start) {
        next = LONGFROMMR(WinSendMsg(hwnd, MLM_QUERYTEXTLENGTH, MPVOID(), MPVOID())); // the last line
    }
    char *text = static_cast<char *>(
        PVOIDFROMMP(WinSendMsg(hwnd, MLM_QUERYTEXT, MPFROMLONG(start), MPFROMLONG(next - start))));
    viewLine found{start, next, text};
    delete[] text;
    if (!found.text.empty() && found.text.back() == '\n') {
        found.text.pop_back();
    }
    return found;
}
