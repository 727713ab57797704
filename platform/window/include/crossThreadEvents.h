// SPDX-License-Identifier: MIT
// A message sent from another thread reaches the Qt thread as an event posted through Qt's own
// event queue, whose locks ThreadSanitizer cannot see in the uninstrumented Qt library. The
// sender hands such an event over, and each of our own handlers that reads an event it is given
// (the receiver, and every filter that sees all of the application's events before it) takes
// it over first; elsewhere both are nothing.
#pragma once

#include <QEvent>
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace windowing {

inline void handOverEvent([[maybe_unused]] QEvent *event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
}

inline void takeOverEvent([[maybe_unused]] QEvent *event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#endif
}

} // namespace windowing
