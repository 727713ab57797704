// SPDX-License-Identifier: MIT
// Where the program that printed a line ran: the directory Strimble started in, changed by the
// "Entering directory" and "Leaving directory" lines of make and ninja as a build's output
// passes them, so that the relative paths that a compiler prints below them are found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "startup/winInfo.h"

// The directories entered and not yet left, the start's first; the last is where lines run.
using directoryStack = std::vector<std::string>;

// A line that enters or leaves a directory changes the stack; every other line leaves it.
void followDirectoryChange(directoryStack &stack, std::string_view line);

// A line of the view's text that changed the directories: where it ends, and the directory in
// force from there on.
struct directoryChange {
    IPT after;
    std::string directory;
};

// The changes in the view's text before offset, in order (found by a search, not line by line),
// led by the start's directory at 0.
std::vector<directoryChange> directoryChangesBefore(HWND hwnd, IPT offset);

// Where the line that starts at offset ran.
const std::string &directoryAt(const std::vector<directoryChange> &changes, IPT offset);
