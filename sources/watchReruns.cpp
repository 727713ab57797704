// SPDX-License-Identifier: MIT
// -watch: a change under a watched path reruns the child as Ctrl+R does, once a burst of
// changes (a save, a checkout, a build writing many files) has settled.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime.h"
#include "sources/sources.h"
#include "textBlocks.h"

namespace {

// The wait restarts with each counted change: changes at 0, 200 and 400 ms lead to one rerun at
// about 700 ms.
constexpr ULONG burstSettleMs = 300;
constexpr ULONG watcherStack = 65536;

// Guards shownFiles: noteShownFile appends to it while the watcher's thread may be searching it in
// changeCounts.
std::mutex shownLock;
std::vector<std::string> shownFiles; // full names

// Allocated by watchForReruns; once the thread runs, rerunOnChanges owns it and deletes it when
// its loop ends.
struct watcherParams {
    HWND hwndEdit;
    HWATCH watch;
};

void report(HWND hwndReport, PCSZ path, APIRET rc)
{
    PSZ text = allocateText(1024);
    std::snprintf(text, 1024, "--watch %s: not watched, error %i--\n", path, static_cast<int>(rc));
    postUntilTaken(hwndReport, text);
}

void rerunOnChanges(void *param)
{
    const watcherParams *params = static_cast<const watcherParams *>(param);
    char last[4096];
    while (awaitRerun(params->watch, burstSettleMs, params->hwndEdit, last, sizeof last) != 0) {
        resetRespawn();
        postRestart(params->hwndEdit);
    }
    delete params;
}

} // namespace

bool changeCounts(PCSZ fullPath)
{
    const std::string path = fullPath;
    // Matches at any depth: /src/.git/index and /src/.git itself are ignored, while
    // /src/.gitignore still counts.
    if (path.find("/.git/") != std::string::npos || path.ends_with("/.git")) {
        return false;
    }
    std::lock_guard shown(shownLock);
    for (const std::string &file : shownFiles) {
        if (file == path) {
            return false;
        }
    }
    return true;
}

void noteShownFile(PCSZ name)
{
    char full[4096];
    // changeCounts compares whole strings, so the name is stored in full; one that cannot be
    // resolved is not noted.
    if (DosQueryFullName(name, full, sizeof full) == NO_ERROR) {
        std::lock_guard shown(shownLock);
        shownFiles.emplace_back(full);
    }
}

ULONG awaitRerun(HWATCH watch, ULONG settleMs, HWND hwndReport, PCHAR last, ULONG size)
{
    using clock = std::chrono::steady_clock;
    ULONG counted = 0;
    // Meaningful only while counted is not 0; until then the wait has no limit.
    clock::time_point due{};
    for (;;) {
        ULONG wait = WATCH_WAIT_FOREVER;
        if (counted != 0) {
            // Rounded up: the settling never ends before its time.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - clock::now()).count();
            if (left <= 0) {
                return counted;
            }
            wait = static_cast<ULONG>(left);
        }
        char path[4096] = "";
        const APIRET rc = DosWaitWatch(watch, path, sizeof path, wait);
        // Back to the top, where the time left is worked out again and the count returned if none
        // remains.
        if (rc == ETIMEDOUT) {
            continue;
        }
        // path is emptied before each wait, so an error that leaves it empty concerns no single
        // path and ends the watching. An error with a path is reported and the waiting goes on.
        if (rc != NO_ERROR && path[0] == '\0') {
            return 0;
        }
        if (rc != NO_ERROR) {
            report(hwndReport, path, rc);
        } else if (changeCounts(path)) {
            ++counted;
            due = clock::now() + std::chrono::milliseconds(settleMs);
            std::snprintf(last, size, "%s", path);
        }
    }
}

void watchForReruns(HWND hwndEdit)
{
    static std::once_flag started;
    std::call_once(started, [hwndEdit] {
        if (watchCount == 0) {
            return;
        }
        HWATCH watch = 0;
        const APIRET opened = DosOpenWatch(&watch);
        for (ULONG w = 0; w < watchCount; ++w) {
            // When the watch could not be opened, its error is reported for each path in turn.
            const APIRET rc = opened != NO_ERROR ? opened : DosAddWatch(watch, watchPaths[w]);
            if (rc != NO_ERROR) {
                report(hwndEdit, watchPaths[w], rc);
            }
        }
        if (opened == NO_ERROR &&
            beginThread(rerunOnChanges, watcherStack, new watcherParams{hwndEdit, watch}) == static_cast<TID>(-1)) {
            report(hwndEdit, "(all)", EAGAIN);
        }
    });
}
