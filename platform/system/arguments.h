// SPDX-License-Identifier: MIT
// The child's words inside the argument block, taken apart again.
#pragma once

#include <string>
#include <vector>

#include "os2def.h"

namespace sys {

// Splits the blank-separated argument text of a block into words. A word is either encoded by
// dosEncodeArgument (quoted, with \" and \\ escapes) or a plain run of non-blank characters.
std::vector<std::string> decodeArguments(PCSZ text);

} // namespace sys
