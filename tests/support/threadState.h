// SPDX-License-Identifier: MIT
// What another thread of this process is doing, read from /proc, so that a test waits for it
// to reach a blocking call rather than on the clock.
#pragma once

#include <sys/types.h>

// True while the thread (its id from gettid) sleeps in the kernel: blocked in a read, a wait or
// on a lock. False once it runs again or has ended.
bool threadIsBlocked(pid_t thread);
// True while some thread of this process sits in a timed sleep (a polling loop's pause).
bool someThreadPauses();
