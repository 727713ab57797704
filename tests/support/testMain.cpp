// SPDX-License-Identifier: MIT
// Test programs run the real widgets on Qt's offscreen platform unless told otherwise, out of
// reach of the desktop's session bus: a child that ends behind an inactive test window would
// notify the developer's desktop, and its colour scheme would change the tests' colours. Tests
// of the bus start one of their own.
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer starts a thread of its own along with the first thread a process creates;
    // started now, it is already there when a test counts the process's threads.
    std::thread([] {}).join();
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
