// SPDX-License-Identifier: MIT
// Scans over the bytes of one chunk of text for the searches of the text model, each in a single
// pass at the speed of the memory: a search for the last line of a text of a gigabyte has to
// answer within a frame or two.
#pragma once

#include <cstring>
#include <string_view>

namespace textview {

// The places of either of two bytes (they may be equal) in [from, end), in order. Each byte's next
// place is found by libc's memchr over blocks small enough to stay in the first-level cache: the
// text comes from memory once, the second byte's scan reads the cache, and each byte's scan goes
// on from its own last place, so a place costs one memchr however often the bytes occur.
class EitherByteScan {
public:
    EitherByteScan(const char *from, const char *end, unsigned char a, unsigned char b);
    // The next place, or nullptr after the last. Inline: it runs once per candidate.
    const char *next()
    {
        if (nextA_ == nullptr && nextB_ == nullptr && !nextBlock())
            return nullptr;
        const bool takeA = nextB_ == nullptr || (nextA_ != nullptr && nextA_ < nextB_);
        const char *place = takeA ? nextA_ : nextB_;
        (takeA ? nextA_ : nextB_) = after(place + 1, takeA ? a_ : b_);
        return place;
    }

private:
    // Moves to the next block holding either byte; false at the end.
    bool nextBlock();
    const char *after(const char *from, unsigned char byte) const
    {
        return from < blockEnd_
                   ? static_cast<const char *>(std::memchr(from, byte, static_cast<std::size_t>(blockEnd_ - from)))
                   : nullptr;
    }

    const char *blockEnd_;
    const char *const end_;
    const unsigned char a_;
    const unsigned char b_;
    const char *nextA_ = nullptr; // in the current block, or nullptr
    const char *nextB_ = nullptr;
};

// The first occurrence of pattern (not empty) lying wholly in [from, end), or nullptr.
const char *findBytes(const char *from, const char *end, std::string_view pattern);

} // namespace textview
