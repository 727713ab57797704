// SPDX-License-Identifier: MIT
// The display's bell. Qt rings it only on its own thread; other threads hand it over.
#include <QApplication>
#include <QMetaObject>
#include <atomic>

#include "platform/pm/handles.h"
#include "platform/pm/window.h"

namespace {

std::atomic<unsigned long> bells{0};

} // namespace

namespace pm {

void ringBell()
{
    bells.fetch_add(1, std::memory_order_relaxed);
    if (!applicationReady())
        return;
    if (isQtThread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QApplication::beep(); }, Qt::QueuedConnection);
}

unsigned long bellCount() { return bells.load(std::memory_order_relaxed); }

} // namespace pm

BOOL WinAlarm(HWND, ULONG)
{
    pm::ringBell();
    return TRUE;
}
