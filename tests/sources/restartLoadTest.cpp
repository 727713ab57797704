// SPDX-License-Identifier: MIT
// A thousand restarts in quick succession, as a held-down Ctrl+R gives them: the newest child is
// the only one left running, and once it is gone the process holds no more descriptors,
// threads, children or memory than before.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/sources/viewDouble.h"
#include "tests/support/windowTestSupport.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitized runner and fork cost many times more; there the test looks for races, memory
// errors and leaks, which a few hundred overlapping runners show as well as a thousand.
constexpr int restarts = 200;
#else
constexpr int restarts = 1000;
#endif

size_t entriesOf(const fs::path &folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Our direct children, ended ones (zombies) included.
std::vector<pid_t> childrenOfThisProcess()
{
    std::vector<pid_t> pids;
    std::error_code gone;
    for (const auto &task : fs::directory_iterator("/proc/self/task", gone)) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid; list >> pid;)
            pids.push_back(pid);
    }
    return pids;
}

// Every process below `pid`, whatever its state. A process may end while it is listed.
void collectDescendants(pid_t pid, std::vector<pid_t> &into)
{
    std::error_code gone;
    for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child; list >> child;) {
            into.push_back(child);
            collectDescendants(child, into);
        }
    }
}

std::string commandOf(pid_t pid)
{
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string command((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::replace(command.begin(), command.end(), '\0', ' ');
    return command;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

struct Usage {
    size_t descriptors;
    size_t threads;
    size_t children;
    long rss;
};

Usage usageNow()
{
    return {entriesOf("/proc/self/fd"), entriesOf("/proc/self/task"), childrenOfThisProcess().size(), residentKiB()};
}

// The block that the command line builds for `sleep 100`: plain words need no encoding.
const char sleepBlock[] =
    "sleep\0"
    "100\0";

class RestartLoad : public testing::Test {
protected:
    void SetUp() override
    {
        childName = const_cast<PSZ>("sleep");
        childArgs = const_cast<PSZ>(sleepBlock);
        childId = 0;
        view.onLine = [this](const std::string &text) {
            if (std::string(text) == "--ChildProcess killed\n")
                ++killedReports;
            else if (std::string(text).rfind("--child Process <", 0) != 0)
                others += text;
        };
    }
    // A failed check may leave runners waiting for their children: those are ended and the
    // runners joined before the globals they read are cleared.
    void TearDown() override
    {
        std::vector<pid_t> running;
        for (pid_t keeper : childrenOfThisProcess())
            collectDescendants(keeper, running);
        for (pid_t pid : running)
            kill(pid, SIGKILL);
        // Runners may still post to the view, so it is served while they are joined.
        std::atomic<bool> joined = false;
        std::thread joiner([&] {
            for (TID &runner : runners)
                DosWaitThread(&runner, DCWW_WAIT);
            joined = true;
        });
        view.pumpUntil([&] { return joined.load(); });
        joiner.join();
        runners.clear();
        childName = nullptr;
        childArgs = nullptr;
        childId = 0;
    }

    // Starts `count` runners one after another, each while the previous ones are still busy,
    // then ends the last child and waits until every runner has reported and ended.
    void restartAndSettle(int count)
    {
        const int reportsBefore = killedReports;
        runners.clear();
        for (int i = 0; i < count; ++i) {
            runners.push_back(beginThread(restartChild, 65536, view.pwi()));
            ASSERT_NE(runners.back(), static_cast<TID>(-1));
            view.pumpUntil([] { return false; }, 1);
        }
        // Only the newest child may still run: every runner killed the child before its own.
        const auto aliveBelowKeepers = [] {
            std::vector<pid_t> alive;
            for (pid_t keeper : childrenOfThisProcess())
                collectDescendants(keeper, alive);
            return alive;
        };
        const bool settled = view.pumpUntil(
            [&] { return killedReports - reportsBefore == count - 1 && aliveBelowKeepers().size() == 1; });
        ASSERT_TRUE(settled) << killedReports - reportsBefore << " of " << count - 1
                             << " older children were killed; running: " << [&] {
                                    std::string all;
                                    for (pid_t pid : aliveBelowKeepers())
                                        all += std::to_string(pid) + " " + commandOf(pid) + "; ";
                                    return all;
                                }();

        // The newest runner stores its child's id just after the child has started; every older
        // tree is collected by now, so the id names nothing until then.
        EXPECT_TRUE(view.pumpUntil([] { return DosKillProcess(DKP_PROCESSTREE, childId.load()) == NO_ERROR; }));
        ASSERT_TRUE(view.pumpUntil([&] { return killedReports - reportsBefore == count; }));
        for (TID &runner : runners)
            DosWaitThread(&runner, DCWW_WAIT);
        QMSG pending;
        view.pumpUntil([&] { return !WinPeekMsg(testHab(), &pending, NULLHANDLE, 0, 0, PM_NOREMOVE); });
        EXPECT_EQ(others, "");
    }

    ViewDouble view;
    std::vector<TID> runners;
    int killedReports = 0;
    std::string others;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool rssMeaningful = false; // quarantined freed memory, shadow memory and histories grow
#else
constexpr bool rssMeaningful = true;
#endif

TEST_F(RestartLoad, AThousandRestartsLeaveOneChildAndNoLeak)
{
    restartAndSettle(50); // the first runs grow the allocator's arenas and Qt's caches
    const Usage before = usageNow();

    restartAndSettle(restarts);

    // An ended runner's thread, and a keeper whose tree is gone, may still be on their way out
    // for a moment.
    view.pumpUntil([&] { return entriesOf("/proc/self/task") <= before.threads && childrenOfThisProcess().empty(); },
                   10000);
    const Usage after = usageNow();
    EXPECT_LE(after.descriptors, before.descriptors);
    EXPECT_LE(after.threads, before.threads);
    EXPECT_EQ(after.children, 0u) << "zombies or keepers left";
    // A leaked thread stack, pipe buffer or report per restart would cost several megabytes.
    if (rssMeaningful) {
        EXPECT_LT(after.rss - before.rss, 4096) << "KiB grown over " << restarts << " restarts";
    }
}

} // namespace
