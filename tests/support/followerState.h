// SPDX-License-Identifier: MIT
// What a follower (-tail) has read, seen from outside its thread, so that a test waits on it
// rather than on the clock.
#pragma once

#include <string>

// True once nothing that path held is left unread by this process: a regular file has a
// descriptor of this process at its end (its position in /proc/self/fdinfo), a terminal has
// nothing waiting in its input queue.
bool followerHasRead(const std::string &path);
