// SPDX-License-Identifier: MIT
#include "platform/mle/byteScan.h"

#include <cstring>

namespace mle {

const char *findEitherByte(const char *from, const char *end, unsigned char a, unsigned char b)
{
    // Two memchr over a block small enough to stay in the first-level cache: the text comes from
    // memory once, through libc's memchr, which the hand-written vector loops tried here did not
    // match, and the second scan reads the cache. A hit of a bounds the scan for b.
    constexpr std::ptrdiff_t block = 4096;
    while (from < end) {
        const char *stop = end - from > block ? from + block : end;
        const auto *hitA = static_cast<const char *>(std::memchr(from, a, static_cast<std::size_t>(stop - from)));
        const char *limit = hitA ? hitA : stop;
        if (a != b) {
            if (const auto *hitB = static_cast<const char *>(std::memchr(from, b, static_cast<std::size_t>(limit - from))))
                return hitB;
        }
        if (hitA)
            return hitA;
        from = stop;
    }
    return nullptr;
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

} // namespace mle
