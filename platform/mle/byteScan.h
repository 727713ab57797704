// SPDX-License-Identifier: MIT
// Scans over the bytes of one chunk of text for the searches of the text model, each in a single
// pass at the speed of the memory: a search for the last line of a text of a gigabyte has to
// answer within a frame or two.
#pragma once

#include <string_view>

namespace mle {

// The first byte in [from, end) that is either a or b (they may be equal), or nullptr.
const char *findEitherByte(const char *from, const char *end, unsigned char a, unsigned char b);

// The first occurrence of pattern (not empty) lying wholly in [from, end), or nullptr.
const char *findBytes(const char *from, const char *end, std::string_view pattern);

} // namespace mle
