// SPDX-License-Identifier: MIT
// The notice of a run's end: the program's name and how it ended, how long it ran and the last
// line it wrote.
#include <chrono>
#include <cstring>
#include <string>

#include "view/endNotice.h"

namespace {

noticeLimit sent{};

ULONG clockMs()
{
    return static_cast<ULONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The program as its name ends, without the folders before it (none when the view shows runs
// that no command line started).
PCSZ programName()
{
    if (childName == nullptr) {
        return "";
    }
    PCSZ slash = std::strrchr(childName, '/');
    return slash != nullptr ? slash + 1 : childName;
}

} // namespace

void noticeRunEnd(const runEnd &end)
{
    const endCircumstances now = {childNotify, end.byItself, WinQueryActiveWindow(HWND_DESKTOP) != NULLHANDLE,
                                  clockMs()};
    const noticeWanted wanted = decideEndNotice(&sent, now);
    if (wanted.attention) {
        WinFlashWindow(wi.hwndFrame, TRUE);
    }
    if (wanted.notification) {
        char duration[32];
        describeDuration(end.ranMs, duration, sizeof duration);
        std::string body = std::string("after ") + duration;
        if (end.lastLine[0] != '\0') {
            body += std::string("\n") + end.lastLine;
        }
        WinNotifyDesktop(wi.hwndFrame, (std::string(programName()) + " " + end.endedAs).c_str(), body.c_str());
    }
}
