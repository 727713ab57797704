// SPDX-License-Identifier: MIT
// Handles of windows, anchor blocks and queues come from one counter, so that a handle is
// never reused during a run and one kind is never mistaken for another.
#pragma once

#include "os2def.h"

namespace windowing {

LHANDLE nextHandle();

// The process's initial thread, where the application object lives.
bool isMainThread();
// True on the thread that runs Qt's event processing.
bool isQtThread();

} // namespace windowing
