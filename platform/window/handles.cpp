// SPDX-License-Identifier: MIT
#include "handles.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <unistd.h>

namespace windowing {

LHANDLE nextHandle()
{
    // Well above the special windows HWND_DESKTOP..HWND_BOTTOM.
    static std::atomic<LHANDLE> next{0x10000};
    // The atomic add alone keeps handles unique, so relaxed order is enough: 0x10000 first, then
    // 0x10001.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// On Linux the initial thread's id equals the process id, even before an application exists.
bool isMainThread() { return gettid() == getpid(); }

bool isQtThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr && app->thread() == QThread::currentThread();
}

} // namespace windowing
