// SPDX-License-Identifier: MIT
#include "tests/sources/viewDouble.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "escapeSequences.h"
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

bool ViewDouble::contains(const std::string &line) const
{
    return std::find(receivedLines.begin(), receivedLines.end(), line) != receivedLines.end();
}

bool ViewDouble::pumpUntil(const std::function<bool()> &done, int timeoutMs) { return ::pumpUntil(done, timeoutMs); }

MRESULT ViewDouble::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == UM_APPENDTEXT) {
        const std::string text = static_cast<PSZ>(mp1);
        releaseText(static_cast<PSZ>(mp1));
        ViewDouble *view = doubles.at(hwnd);
        if (ULONGFROMMP(mp2) != 0) {
            view->unfinishedLines.push_back({ULONGFROMMP(mp2), text, view->receivedLines.size()});
            return MRFROMLONG(0);
        }
        // Each line as it would have come alone: the view starts every text plain, so a line
        // inside a text gets the colours that the lines before it in that text left set.
        textview::TextStyle carried;
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
            const std::string line = textview::restoringSgr(carried) + text.substr(start, end - start);
            carried = textview::styleAfter(carried, line);
            if (view->onLine)
                view->onLine(line);
            else
                view->receivedLines.push_back(line);
            start = end;
        }
        if (!view->onLine)
            view->received.push_back(text);
    } else if (msg == UM_RUNBEGINS) {
        doubles.at(hwnd)->received.emplace_back(runBegins);
        doubles.at(hwnd)->receivedLines.emplace_back(runBegins);
    } else if (msg == UM_RUNENDED) {
        const runEnd *end = static_cast<const runEnd *>(mp1);
        ViewDouble *view = doubles.at(hwnd);
        if (!view->onLine)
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
