// SPDX-License-Identifier: MIT
// A stand-in for the text view on the fuzz thread: a window on the thread's own queue that
// keeps every text posted to it, in order. Posts from the queue's owner are never refused,
// so a reader run on the fuzz thread itself can post any number of lines without a pump.
#pragma once

#include <string>
#include <vector>

#include "pmwin.h"
#include "tests/fuzz/support/require.h"

// Brings up the window system (offscreen) and the window on the first call.
HWND collectingView();
// Dispatches everything waiting in the fuzz thread's queue.
void takePosted();
// What the window has been handed since the last call, in order; clears it.
std::vector<std::string> collectedTexts();
