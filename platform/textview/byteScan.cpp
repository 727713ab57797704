// SPDX-License-Identifier: MIT
#include "byteScan.h"

#include <cstring>

namespace textview {

namespace {
// A page: well inside any first-level data cache.
constexpr std::ptrdiff_t scanBlock = 4096;
} // namespace

EitherByteScan::EitherByteScan(const char *from, const char *end, unsigned char a, unsigned char b)
    : blockEnd_(from), end_(end), a_(a), b_(b)
{
}

bool EitherByteScan::nextBlock()
{
    while (nextA_ == nullptr && nextB_ == nullptr) {
        if (blockEnd_ >= end_)
            return false;
        const char *from = blockEnd_;
        blockEnd_ = end_ - from > scanBlock ? from + scanBlock : end_;
        nextA_ = after(from, a_);
        nextB_ = a_ == b_ ? nullptr : after(from, b_);
    }
    return true;
}

const char *findBytes(const char *from, const char *end, std::string_view pattern)
{
    const std::size_t m = pattern.size();
    if (end - from < static_cast<std::ptrdiff_t>(m))
        return nullptr;
    // memchr for the first byte and a compare of the rest runs at memchr's speed where that byte
    // is rare, several times memmem's. Where it turns out common (more than once in 32 bytes),
    // memmem takes the rest of the range, so that the time stays linear in the text.
    const char *lastStart = end - m;
    std::ptrdiff_t misses = 0;
    for (const char *p = from; p <= lastStart; ++p) {
        p = static_cast<const char *>(std::memchr(p, pattern.front(), static_cast<std::size_t>(lastStart - p) + 1));
        if (p == nullptr)
            return nullptr;
        if (std::memcmp(p + 1, pattern.data() + 1, m - 1) == 0)
            return p;
        if (++misses > 64 + (p - from) / 32)
            return static_cast<const char *>(memmem(p + 1, static_cast<std::size_t>(end - p - 1), pattern.data(), m));
    }
    return nullptr;
}

} // namespace textview
