// SPDX-License-Identifier: MIT
// Starting real children through the control program the way the child runner does, with the
// calling thread's standard output and error going into one pipe.
#pragma once

#include <string>
#include <vector>

#include "doscalls.h"

// "program NUL encoded words joined by blanks NUL NUL".
std::string argumentBlock(const std::vector<std::string> &words);

struct StartedChild {
    APIRET rc = 0;
    PID id = 0;
    std::string objectName;
    HFILE output = 0; // read end of the child's standard output and error; close it
};
StartedChild startChild(const std::vector<std::string> &words);
// Like startChild for `sh -c script`.
StartedChild startShell(const std::string &script);

std::string readLine(HFILE hf); // up to the newline (dropped) or the end of data
std::string readToEnd(HFILE hf);
RESULTCODES waitForTree(PID id); // DosWaitChild on the tree; fails the test on an error

bool processExists(long pid);
