// SPDX-License-Identifier: MIT
// Each thread's own standard output and error: what a child started by that thread receives
// as its descriptors 1 and 2. Redirecting them never touches the process's descriptors 1 and 2,
// which other threads keep writing to and handing to their children.
#pragma once

#include "os2def.h"

namespace sys {

// The descriptor a handle stands for on the calling thread: 1 and 2 are the thread's standard
// output and error, every other handle is itself.
int descriptorOf(HFILE handle);

// Closes the calling thread's redirections; called when a thread of ours ends.
void releaseThreadStandardHandles();

} // namespace sys
