// SPDX-License-Identifier: MIT
#include "tests/sources/viewDouble.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/support/windowTestSupport.h"
#include "textBlocks.h"

namespace {

std::map<HWND, ViewDouble *> doubles; // main thread only

} // namespace

ViewDouble::ViewDouble()
{
    ensureMainQueue();
    record.hwndEdit = createTestWindow(procedure);
    doubles[record.hwndEdit] = this;
}

ViewDouble::~ViewDouble()
{
    doubles.erase(record.hwndEdit);
    WinDestroyWindow(record.hwndEdit);
}

bool ViewDouble::contains(const std::string &text) const
{
    return std::find(received.begin(), received.end(), text) != received.end();
}

bool ViewDouble::pumpUntil(const std::function<bool()> &done, int timeoutMs) { return ::pumpUntil(done, timeoutMs); }

MRESULT ViewDouble::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM)
{
    if (msg == UM_APPENDTEXT) {
        PSZ text = static_cast<PSZ>(mp1);
        ViewDouble *view = doubles.at(hwnd);
        if (view->onText)
            view->onText(text);
        else
            view->received.emplace_back(text);
        releaseText(text);
    } else if (msg == UM_RUNBEGINS) {
        doubles.at(hwnd)->received.emplace_back(runBegins);
    } else if (msg == UM_RUNENDED) {
        const runEnd *end = static_cast<const runEnd *>(mp1);
        ViewDouble *view = doubles.at(hwnd);
        if (!view->onText)
            view->endings.push_back(*end);
        delete end;
    }
    return MRFROMLONG(0);
}

bool runThreadPumping(ViewDouble &view, void (*start)(void *), ULONG stackSize, void *arg)
{
    // Shared with the waiter, which outlives this call when the thread never ends.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread([ended, tid = beginThread(start, stackSize, arg)]() mutable {
        DosWaitThread(&tid, DCWW_WAIT);
        *ended = true;
    }).detach();
    if (!view.pumpUntil([&] { return ended->load(); }))
        return false;
    // What the thread posted last may still wait in the queue when its end is seen.
    QMSG pending;
    return view.pumpUntil([&] { return !WinPeekMsg(testHab(), &pending, NULLHANDLE, 0, 0, PM_NOREMOVE); });
}
