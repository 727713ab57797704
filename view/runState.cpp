// SPDX-License-Identifier: MIT
// The frame's title through the child's runs.
#include "view/runState.h"

#include <cstdio>
#include <string>

#include "sources/sources.h"
#include "view/endNotice.h"

namespace {

// The title the command line gave the child, while the title says how a run ended.
std::string runningTitle;
bool endShown = false;

std::string frameTitle()
{
    std::string title(static_cast<size_t>(WinQueryWindowTextLength(wi.hwndFrame)) + 1, '\0');
    title.resize(static_cast<size_t>(WinQueryWindowText(wi.hwndFrame, static_cast<LONG>(title.size()), title.data())));
    return title;
}

} // namespace

void showRunBegins()
{
    if (endShown) {
        WinSetWindowText(wi.hwndFrame, runningTitle.c_str());
        endShown = false;
    }
}

MRESULT showRunEnded(MPARAM mp1)
{
    const runEnd *end = static_cast<const runEnd *>(PVOIDFROMMP(mp1));
    if (!endShown) {
        runningTitle = frameTitle();
        endShown = true;
    }
    char duration[32];
    describeDuration(end->ranMs, duration, sizeof duration);
    WinSetWindowText(wi.hwndFrame, (runningTitle + " (" + end->how + " after " + duration + ")").c_str());
    noticeRunEnd(*end);
    delete end;
    return MRFROMLONG(0);
}
