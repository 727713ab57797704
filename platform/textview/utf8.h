// SPDX-License-Identifier: MIT
// Decoding of the control's bytes: well-formed UTF-8 gives its code point, and every byte that is
// not part of a well-formed sequence stands for itself as a Latin-1 character, so no byte is lost.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>
#include <vector>

namespace textview {

struct Decoded {
    char32_t codePoint;
    int length; // bytes taken, 1..4
};

// Where the run of bytes from `from` that stand for themselves (printable ASCII, tabs and line
// feeds: nearly all text, a UTF-16 unit a byte) ends, at the latest at `end`.
std::size_t plainRunEnd(const unsigned char *bytes, std::size_t from, std::size_t end);

// bytes holds at least one byte; available is how many may be read.
Decoded decodeUtf8(const unsigned char *bytes, std::size_t available);

// UTF-16 units of a code point as the control shows it: a tab and a line feed as themselves, any
// other control character in the notation it is painted in ("^G", "<85>", see shownAs), a code
// point beyond the Basic Multilingual Plane as a surrogate pair.
int unitsShown(char32_t codePoint);

// The bytes as a text for QString's searches: a byte outside UTF-8 as its Latin-1 character. The
// offsets get, for each UTF-16 unit and then for the end, its character's byte offset.
void decodeShown(std::string_view bytes, QString &text, std::vector<std::size_t> &offsets);

} // namespace textview
