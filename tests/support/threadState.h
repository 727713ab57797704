// SPDX-License-Identifier: MIT
// What another thread of this process is doing, read from /proc, so that a test waits for it
// to reach a blocking call rather than on the clock.
#pragma once

#include <sys/types.h>

#include <set>

// True while the thread (its id from gettid) sleeps in the kernel: blocked in a read, a wait or
// on a lock. False once it runs again or has ended.
bool threadIsBlocked(pid_t thread);
// The threads of this process at the moment, by id.
std::set<pid_t> currentThreads();
// True while a thread of this process that is not among the earlier ones sits in a timed sleep
// or poll (a polling loop's pause, a follower waiting at its file's end): the threads of earlier tests may be pausing
// in loops of their own.
bool newThreadPauses(const std::set<pid_t> &earlier);
