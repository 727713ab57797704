// SPDX-License-Identifier: MIT
// The places in a line of output that open: locations in source files as compilers, test
// runners and tools print them, and URLs. A line is looked at only when the user asks (a
// pointer over it with Ctrl held, a click, the walk from one location to the next), never as it
// arrives, so that a flood of output costs nothing here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"

struct outputLink {
    std::size_t start; // the bytes of the line that the link covers
    std::size_t end;
    std::string target; // the absolute path of a location, or a URL
    ULONG line;         // of a location, from 1; 0 for a URL
    ULONG column;       // from 1 (1 when the text names none)
};

// The links of one line (without its line feed, escape sequences already gone), in order and
// without overlaps. A relative path is taken from directory; only a path that names an
// existing file is a location.
std::vector<outputLink> linksIn(std::string_view text, std::string_view directory);
