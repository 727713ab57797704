// SPDX-License-Identifier: MIT
#include "platform/mle/byteScan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mle {

namespace {

#if defined(__SSE2__)
// Bit i set where byte i of the 16 at p is a or b.
unsigned maskOfEither(const char *p, __m128i a, __m128i b)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, a), _mm_cmpeq_epi8(bytes, b))));
}
#endif

} // namespace

const char *findEitherByte(const char *from, const char *end, unsigned char a, unsigned char b)
{
    if (from >= end)
        return nullptr;
    if (a == b)
        return static_cast<const char *>(std::memchr(from, a, static_cast<std::size_t>(end - from)));
#if defined(__SSE2__)
    const __m128i wantedA = _mm_set1_epi8(static_cast<char>(a));
    const __m128i wantedB = _mm_set1_epi8(static_cast<char>(b));
    // Four blocks a round with one test of their union: a hit is rare, the loads are what counts.
    for (; end - from >= 64; from += 64) {
        const __m128i bytes0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i bytes1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16));
        const __m128i bytes2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 32));
        const __m128i bytes3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 48));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes0, wantedA), _mm_cmpeq_epi8(bytes0, wantedB)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes1, wantedA), _mm_cmpeq_epi8(bytes1, wantedB))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes2, wantedA), _mm_cmpeq_epi8(bytes2, wantedB)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes3, wantedA), _mm_cmpeq_epi8(bytes3, wantedB))));
        if (_mm_movemask_epi8(hits) != 0)
            break; // the blocks below find the first of them
    }
    for (; end - from >= 16; from += 16) {
        if (const unsigned mask = maskOfEither(from, wantedA, wantedB))
            return from + __builtin_ctz(mask);
    }
#endif
    for (; from < end; ++from) {
        const auto byte = static_cast<unsigned char>(*from);
        if (byte == a || byte == b)
            return from;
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
