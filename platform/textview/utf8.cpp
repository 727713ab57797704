// SPDX-License-Identifier: MIT
#include "utf8.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textview {

namespace {

// Classifies and decodes the control's bytes for measuring, searching and showing text. One part
// skips quickly over bytes that stand for themselves; the rest turns the bytes at one place into a
// code point, counts the UTF-16 units a code point takes up on screen, or builds a whole QString
// with a map back to byte offsets. That last step advances by each decoded length. No state is
// kept between calls.
bool standsForItself(unsigned char byte) { return (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\t'; }

} // namespace

// Sixteen bytes at a time where the processor compares them at once: an assistive tool's every
// question about a place in a flood of output walks the text up to it.
std::size_t plainRunEnd(const unsigned char *bytes, std::size_t from, std::size_t end)
{
    std::size_t i = from;
#if defined(__SSE2__)
    // As signed bytes, those from 0x80 up are below 0x20 too.
    const __m128i belowSpace = _mm_set1_epi8(0x1F);
    const __m128i deleteByte = _mm_set1_epi8(0x7F);
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= end; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i printable = _mm_andnot_si128(_mm_cmpeq_epi8(block, deleteByte),
                                                   _mm_cmpgt_epi8(block, belowSpace));
        const __m128i plain = _mm_or_si128(printable,
                                           _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, tab)));
        // The mask has one bit per byte, lowest address first, so the trailing zeros give the
        // index of the first byte that is not plain. Inversion also sets the bits above 15; unless
        // cut off, they would make a wholly plain block look like a stop.
        if (const auto other = static_cast<unsigned>(~_mm_movemask_epi8(plain)) & 0xFFFFu; other != 0)
            return i + static_cast<std::size_t>(std::countr_zero(other));
    }
#endif
    // Finishes the tail shorter than 16 bytes, or the whole range without SSE2.
    while (i < end && standsForItself(bytes[i]))
        ++i;
    return i;
}

Decoded decodeUtf8(const unsigned char *bytes, std::size_t available)
{
    const unsigned char lead = bytes[0];
    // The fallback for every malformed case: one byte taken, so a caller's loop moves on and
    // retries at the next byte.
    const Decoded single{lead, 1};
    if (lead < 0x80)
        return single;

    int length = 0;
    char32_t value = 0;
    unsigned char low = 0x80;  // allowed range of the second byte, which rules out overlong
    unsigned char high = 0xBF; // forms, surrogates and values beyond U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return single;
    }
    if (available < static_cast<std::size_t>(length))
        return single;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = bytes[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return single;
        // C3 A9 starts as 3 and becomes 3 << 6 | 0x29 = 0xE9.
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

int unitsShown(char32_t codePoint)
{
    // Must come before the control range below, which includes both.
    if (codePoint == U'\t' || codePoint == U'\n')
        return 1;
    if (codePoint < 0x20 || codePoint == 0x7F)
        return 2;
    if (codePoint >= 0x80 && codePoint <= 0x9F)
        return 4;
    return codePoint > 0xFFFF ? 2 : 1;
}

// Control characters go in as single units here, so positions in text differ from counts made with
// unitsShown.
void decodeShown(std::string_view bytes, QString &text, std::vector<std::size_t> &offsets)
{
    text.clear();
    offsets.clear();
    offsets.reserve(bytes.size() + 1);
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.data());
    // Most lines are ASCII: a byte a unit.
    if (std::all_of(raw, raw + bytes.size(), [](unsigned char c) { return c < 0x80; })) {
        text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        for (std::size_t i = 0; i <= bytes.size(); ++i)
            offsets.push_back(i);
        return;
    }
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded decoded = decodeUtf8(raw + i, bytes.size() - i);
        const char32_t units[] = {decoded.codePoint};
        const QString character = QString::fromUcs4(units, 1);
        // A surrogate pair enters its offset twice: C3 A9 F0 9F 98 80 gives 0, 2, 2 and the end,
        // 6.
        for (qsizetype unit = 0; unit < character.size(); ++unit)
            offsets.push_back(i);
        text += character;
        i += static_cast<std::size_t>(decoded.length);
    }
    offsets.push_back(bytes.size());
}

} // namespace textview
