// SPDX-License-Identifier: MIT
// The second pass's window options: geometry, the fixed bottom-left geometry, and detaching
// frame controls. main applies what they set once the pass is over.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "startup/postParseSteps.h"

void insertText(HWND hwndEdit, PCSZ text) { WinSendMsg(hwndEdit, MLM_INSERT, MPFROMP(text), MPVOID()); }

// Wide enough for any scanned values; a position beyond what a LONG holds stays at its end.
static LONG fromFarEdge(LONG position, LONG desktopSize, LONG size)
{
    const long long exact = static_cast<long long>(position) + desktopSize - size;
    return static_cast<LONG>(
        std::clamp<long long>(exact, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

// "%i" takes a sign, 0x for hexadecimal and a leading 0 for octal; a scan that stops early
// leaves the fields it did not reach as they were. Negative positions count from the
// desktop's right and top edges.
void setGeometry(PCSZ value, winInfo *pwi)
{
    std::sscanf(value, "%ix%i%i%i", &pwi->cx, &pwi->cy, &pwi->x, &pwi->y);
    if (pwi->x < 0 || pwi->y < 0) {
        SWP desktop{};
        WinQueryWindowPos(HWND_DESKTOP, &desktop);
        if (pwi->x < 0) {
            pwi->x = fromFarEdge(pwi->x, desktop.cx, pwi->cx);
        }
        if (pwi->y < 0) {
            pwi->y = fromFarEdge(pwi->y, desktop.cy, pwi->cy);
        }
    }
}

void setBottomLeft(winInfo *pwi)
{
    pwi->x = 1;
    pwi->y = 1;
    pwi->cx = 700;
    pwi->cy = 200;
}

// The frame update that main sends after the pass lays the frame out without them.
void removeMenu(winInfo *pwi) { WinSetParent(WinWindowFromID(pwi->hwndFrame, FID_MENU), HWND_OBJECT, TRUE); }

void removeTitleBar(winInfo *pwi)
{
    for (ULONG id : {FID_MINMAX, FID_SYSMENU, FID_TITLEBAR}) {
        WinSetParent(WinWindowFromID(pwi->hwndFrame, id), HWND_OBJECT, TRUE);
    }
}
