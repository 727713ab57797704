// SPDX-License-Identifier: MIT
// A detached thread may still be on its way out while the process exits: what its end touches
// (its queue's entry, its entry among the running threads) must still be there.
#include <atomic>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>

#include "doscalls.h"
#include "runtime.h"
#include "window.h"

namespace {

std::atomic<bool> queueMade{false};
std::atomic<bool> mayEnd{false};
int threadsBefore = 0; // a sanitizer's own thread counts among them

int threadsOfThisProcess()
{
    DIR *tasks = opendir("/proc/self/task");
    int count = 0;
    while (const dirent *entry = readdir(tasks)) {
        count += entry->d_name[0] != '.';
    }
    closedir(tasks);
    return count;
}

// Leaves its queue for the thread's end to take away.
void workerWithQueue(void *)
{
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    queueMade = true;
    while (!mayEnd) {
        DosSleep(1);
    }
}

// Registered before anything of the platform exists, so it runs after all of it that exit
// destroys: the worker ends only then, and exit waits until it is gone.
void endWorkerLast()
{
    mayEnd = true;
    while (threadsOfThisProcess() > threadsBefore) {
        DosSleep(1);
    }
}

} // namespace

TEST(ThreadEndDeathTest, AThreadEndingWhileTheProcessExitsFindsItsTablesStanding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            threadsBefore = threadsOfThisProcess();
            std::atexit(endWorkerLast);
            beginThread(workerWithQueue, 65536, nullptr);
            while (!queueMade) {
                DosSleep(1);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^$");
}
