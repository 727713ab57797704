// SPDX-License-Identifier: MIT
// A regular expression matched straight on the bytes of a line that is all ASCII, where bytes,
// UTF-8 characters and UTF-16 units are one and the same: no line converted to UTF-16 and no
// match record allocated per line, which made the filter over a million lines five times
// slower than the matching itself. It reads the pattern as QRegularExpression does (UTF,
// Unicode properties, case folded when asked), so a line gets the same answer either way.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace textview {

class AsciiExpression {
public:
    // False when the pattern does not compile (the caller then keeps to QRegularExpression).
    bool compile(std::string_view pattern, bool caseSensitive);
    bool compiled() const { return code_ != nullptr; }

    struct Match {
        std::ptrdiff_t start = -1; // -1: none
        std::ptrdiff_t length = 0;
    };
    // The first match at or after from; with nonEmpty, the first that is not empty.
    Match find(std::string_view line, std::size_t from, bool nonEmpty) const;

private:
    struct Code;
    struct MatchData;
    std::shared_ptr<Code> code_;
    std::shared_ptr<MatchData> matchData_;
};

// True when every byte is below 0x80.
bool isAscii(std::string_view bytes);

} // namespace textview
