// SPDX-License-Identifier: MIT
// Helpers for tests that need the window system on the main thread.
#pragma once

#include <functional>

#include "pmwin.h"

// Initialises the window system and a queue of 1000 messages on the main thread, once per
// test program; later calls do nothing.
void ensureMainQueue();
// The main thread's anchor block (ensureMainQueue first).
HAB testHab();

// Handles messages sent and posted to the main thread's queue and Qt's events for ms
// milliseconds.
void pumpFor(int ms);
// Does the same until done() holds (true) or timeoutMs has passed (false).
bool pumpUntil(const std::function<bool()> &done, int timeoutMs);
// Waits, without handling any message, until done() holds (true) or timeoutMs has passed (false):
// for a thread whose queue another thread runs.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

// A window on the calling thread with the given procedure, under HWND_OBJECT, no widget.
// Destroy it with WinDestroyWindow.
HWND createTestWindow(PFNWP proc);
