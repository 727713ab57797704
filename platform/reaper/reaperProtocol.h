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

// The program's only request: end the whole tree. Closing its end of the socket (the program
// ended, however abruptly) asks the same.
constexpr char killTree = 'K';

} // namespace reaper
