// SPDX-License-Identifier: MIT
// What the program and its process-tree helper say to each other over the helper's control
// socket (a SOCK_SEQPACKET pair, so every message arrives whole).
#pragma once

#include <cstdint>

namespace reaper {

// The helper finds its end of the control socket here.
constexpr int controlFd = 3;

enum Kind : std::int32_t {
    started = 1, // first: `error` is the errno of the child's start (0: it runs), `pid` its pid
    ended = 2,   // last, once nothing is left under the helper: the direct child's si_code and si_status
};

struct Report {
    std::int32_t kind;
    std::int32_t first;  // started: error; ended: si_code
    std::int32_t second; // started: pid; ended: si_status
};

// The program's request to end the whole tree at once. Closing its end of the socket (the
// program ended, however abruptly) asks the same, unless a stop is under way.
constexpr char killTree = 'K';

// The request to stop the tree gently: SIGTERM to every process of it, and the kill once
// graceMs have passed, even when the program ends meanwhile.
constexpr char stopTree = 'T';
struct StopRequest {
    char kind; // stopTree
    std::uint32_t graceMs;
};

} // namespace reaper
