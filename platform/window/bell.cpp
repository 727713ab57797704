// SPDX-License-Identifier: MIT
// The display's bell. Qt rings it only on its own thread; other threads hand it over.
#include <QApplication>
#include <QMetaObject>
#include <atomic>

#include "handles.h"
#include "pmwin.h"
#include "window.h"

namespace {

std::atomic<unsigned long> bells{0};

} // namespace

BOOL WinAlarm(HWND, ULONG)
{
    bells.fetch_add(1, std::memory_order_relaxed);
    if (!windowing::applicationReady())
        return TRUE;
    if (windowing::isQtThread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::QueuedConnection);
    return TRUE;
}

namespace windowing {

unsigned long bellCount() { return bells.load(std::memory_order_relaxed); }

} // namespace windowing
