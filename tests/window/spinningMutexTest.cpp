// SPDX-License-Identifier: MIT
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "spinningMutex.h"
#include "tests/support/threadState.h"
#include "tests/support/windowTestSupport.h"

namespace {

TEST(SpinningMutex, KeepsThreadsThatCollideAllTheTimeOutOfEachOther)
{
    windowing::SpinningMutex lock;
    long counter = 0; // not atomic: only the lock keeps the increments whole
    constexpr int threads = 4;
    constexpr long rounds = 200000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // Four threads of 200000 rounds must give 800000. Two increments that overlap lose
            // one, so a leaking lock shows as a lower sum.
            for (long i = 0; i < rounds; ++i) {
                const std::lock_guard hold(lock);
                ++counter;
            }
        });
    for (std::thread &worker : workers)
        worker.join();
    EXPECT_EQ(counter, threads * rounds);
}

TEST(SpinningMutex, AThreadAsleepOnTheLockIsWokenByItsRelease)
{
    windowing::SpinningMutex lock;
    lock.lock();
    EXPECT_FALSE(lock.try_lock());
    // Zero stands for a thread that has not started yet, as no thread has that id.
    std::atomic<pid_t> waiter = 0;
    std::atomic<bool> taken = false;
    std::thread second([&] {
        // The id is stored before locking, because the thread can tell nothing once it is asleep.
        waiter = gettid();
        const std::lock_guard hold(lock);
        taken = true;
    });
    // Past its spinning, asleep in the kernel until the release.
    ASSERT_TRUE(pumpUntil([&] { return waiter != 0 && threadIsBlocked(waiter); }, 5000));
    EXPECT_FALSE(taken);
    lock.unlock();
    second.join();
    EXPECT_TRUE(taken);
    // With the second thread gone the lock must be free again, which shows that the sleeping and
    // waking left no trace in it.
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
}

} // namespace
