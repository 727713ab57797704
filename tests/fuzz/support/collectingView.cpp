// SPDX-License-Identifier: MIT
#include "tests/fuzz/support/collectingView.h"

#include <cstdlib>

#include "startup/winInfo.h"
#include "textBlocks.h"
#include "window.h"

namespace {

// Gathers posted texts for the fuzz targets. Dispatching the queue makes the window procedure
// append to this list, which the collecting call then hands over and empties. The view must be
// created first, as that also sets up the queue.
std::vector<std::string> texts;

MRESULT keepText(HWND, ULONG msg, MPARAM mp1, MPARAM)
{
    if (msg == UM_APPENDTEXT) {
        PSZ text = static_cast<PSZ>(mp1);
        // The list takes its own copy before the block is released.
        texts.emplace_back(text);
        releaseText(text);
    }
    return MRFROMLONG(0);
}

HAB fuzzHab = NULLHANDLE;

} // namespace

HWND collectingView()
{
    static const HWND view = [] {
        // Qt reads this when its application starts, so it comes before WinInitialize.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fuzzHab = WinInitialize(0);
        require(fuzzHab != NULLHANDLE && WinCreateMsgQueue(fuzzHab, 1000) != NULLHANDLE, "no window system");
        return windowing::createWindow("fuzz view", keepText, nullptr, HWND_OBJECT, NULLHANDLE, 0, 0);
    }();
    return view;
}

void takePosted()
{
    QMSG msg{};
    while (WinPeekMsg(fuzzHab, &msg, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(fuzzHab, &msg);
}

std::vector<std::string> collectedTexts()
{
    std::vector<std::string> taken;
    taken.swap(texts);
    return taken;
}
