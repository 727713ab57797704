// SPDX-License-Identifier: MIT
// A mutex that spins briefly before it sleeps. A queue's lock is held for a few instructions at
// a time by a reader and the view's thread on two cores; sleeping in the kernel at every
// collision would cost more than the work it guards. Taking and giving back a vacant lock is one
// atomic instruction each, inline: the lock is taken twice for every line of text.
#pragma once

#include <atomic>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace windowing {

class SpinningMutex {
public:
    SpinningMutex() = default;
    SpinningMutex(const SpinningMutex &) = delete;
    SpinningMutex &operator=(const SpinningMutex &) = delete;

    void lock()
    {
        int expected = vacant;
        if (!state_.compare_exchange_strong(expected, held, std::memory_order_acquire))
            lockContended(expected);
    }
    void unlock()
    {
        if (state_.exchange(vacant, std::memory_order_release) == contended)
            futex(FUTEX_WAKE_PRIVATE, 1);
    }
    bool try_lock()
    {
        int expected = vacant;
        return state_.compare_exchange_strong(expected, held, std::memory_order_acquire);
    }

private:
    // vacant, held, or held with a thread asleep (or about to sleep) on it: only then does
    // unlock() call the kernel.
    static constexpr int vacant = 0;
    static constexpr int held = 1;
    static constexpr int contended = 2;
    static constexpr int spins = 100;

    void lockContended(int seen)
    {
        for (int spin = 0; spin < spins; ++spin) {
            if (seen == vacant && state_.compare_exchange_weak(seen, held, std::memory_order_acquire))
                return;
            pause();
            seen = state_.load(std::memory_order_relaxed);
        }
        // Whoever takes the lock from here on marks it contended, so that its unlock wakes the
        // next sleeper.
        while (state_.exchange(contended, std::memory_order_acquire) != vacant)
            futex(FUTEX_WAIT_PRIVATE, contended);
    }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void futex(int operation, int value)
    {
        syscall(SYS_futex, reinterpret_cast<int *>(&state_), operation, value, nullptr, nullptr, 0);
    }

    std::atomic<int> state_{vacant};
};

static_assert(std::atomic<int>::is_always_lock_free && sizeof(std::atomic<int>) == sizeof(int));

} // namespace windowing
