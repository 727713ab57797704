// SPDX-License-Identifier: MIT
#include "tests/support/windowTestSupport.h"

#include <QCoreApplication>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "window.h"

namespace {

HAB mainHab = NULLHANDLE;

void pumpOnce()
{
    // Bounded, so that threads that keep the queue full cannot hold Qt's events off.
    QMSG msg{};
    for (int taken = 0; taken < 1000 && WinPeekMsg(mainHab, &msg, NULLHANDLE, 0, 0, PM_REMOVE); ++taken)
        WinDispatchMsg(mainHab, &msg);
    QCoreApplication::processEvents();
}

} // namespace

void ensureMainQueue()
{
    if (mainHab != NULLHANDLE)
        return;
    mainHab = WinInitialize(0);
    ASSERT_NE(mainHab, NULLHANDLE) << "WinInitialize failed";
    // Tests count this process's threads and descriptors: the start-up's reading of the font
    // configuration ends before any of them counts.
    windowing::awaitFontConfiguration();
    ASSERT_NE(WinCreateMsgQueue(mainHab, 1000), NULLHANDLE) << "WinCreateMsgQueue failed";
}

HAB testHab() { return mainHab; }

void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

bool pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pumpOnce();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

HWND createTestWindow(PFNWP proc)
{
    return windowing::createWindow("test", proc, nullptr, HWND_OBJECT, NULLHANDLE, 0, 0);
}
