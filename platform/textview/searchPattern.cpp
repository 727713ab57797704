// SPDX-License-Identifier: MIT
#include "searchPattern.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "byteScan.h"
#include "caseFold.h"
#include "utf8.h"

namespace textview {

// Looks for a literal text or a regular expression in single lines of UTF-8 and reports matches as
// byte offsets and lengths. set prepares the pattern; after that literals go through findText,
// while expressions run on the bytes themselves if the line is ASCII and ascii_ could compile
// them, and on decoded UTF-16 otherwise. The const methods share line_ and offsets_ as working
// buffers, so one object must not search in two threads at once.
bool SearchPattern::set(std::string_view text, bool regularExpression, bool caseSensitive)
{
    text_ = text;
    regular_ = regularExpression;
    caseSensitive_ = caseSensitive;
    valid_ = true;
    // Cleared first, so that an expression compiled by an earlier call does not outlive a change
    // to a literal or to an expression that is not valid.
    ascii_ = {};
    if (regular_) {
        expression_.setPattern(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!caseSensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        expression_.setPatternOptions(options);
        valid_ = expression_.isValid();
        if (valid_) {
            expression_.optimize();
            ascii_.compile(text, caseSensitive);
        }
    } else {
        folded_ = caseSensitive ? std::string(text) : foldText(text);
    }
    return valid_;
}

// The reference is to a shared buffer and holds until the next decoding. offsets_ is filled along
// with it and maps UTF-16 positions back to bytes.
const QString &SearchPattern::decoded(std::string_view line) const
{
    decodeShown(line, line_, offsets_);
    return line_;
}

// On the decoded path an empty match counts as well: x* occurs in every such line, though find
// passes over empty matches.
bool SearchPattern::occursIn(std::string_view line) const
{
    if (!regular_)
        return findText(line, 0) >= 0;
    if (valid_ && ascii_.compiled() && isAscii(line))
        return ascii_.find(line, 0, false).start >= 0;
    return valid_ && expression_.match(decoded(line)).hasMatch();
}

// Starting exactly at the line's end is allowed and finds nothing; a start beyond it is turned
// away before any path uses it.
SearchPattern::Match SearchPattern::find(std::string_view line, std::size_t from) const
{
    if (empty() || !valid_ || from > line.size())
        return {};
    if (!regular_) {
        const std::ptrdiff_t at = findText(line, from);
        // findText compares folded_.size() bytes, so this length is right only as long as folding
        // keeps the byte count of text_.
        return at < 0 ? Match{} : Match{at, static_cast<std::ptrdiff_t>(text_.size())};
    }
    if (ascii_.compiled() && isAscii(line)) {
        const AsciiExpression::Match m = ascii_.find(line, from, true);
        return {m.start, m.length};
    }
    const QString &text = decoded(line);
    // Picks the first unit at or after the byte from. With offsets 0, 2, 3 for a two-byte letter
    // and an ASCII one, from 2 gives unit 1.
    const auto unit = std::lower_bound(offsets_.begin(), offsets_.end(), from) - offsets_.begin();
    // The whole line is passed with a starting position, not a cut-off rest, so lookbehind still
    // sees what comes before.
    for (auto it = expression_.globalMatch(text, unit); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Empty matches are skipped, since count would never get past one. For a* in "baé" the
        // empty match at 0 is dropped and the "a" at 1 is returned.
        if (match.capturedLength() == 0)
            continue;
        const std::size_t start = offsets_[static_cast<std::size_t>(match.capturedStart())];
        const std::size_t end = offsets_[static_cast<std::size_t>(match.capturedEnd())];
        return {static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(end - start)};
    }
    return {};
}

// Each search starts where the last match ended, so matches do not overlap: "aa" occurs twice in
// "aaaa", at 0 and 2.
std::ptrdiff_t SearchPattern::count(std::string_view line) const
{
    std::ptrdiff_t matches = 0;
    for (Match m = find(line, 0); m.start >= 0; m = find(line, static_cast<std::size_t>(m.start + m.length)))
        ++matches;
    return matches;
}

std::ptrdiff_t SearchPattern::findText(std::string_view line, std::size_t from) const
{
    const std::size_t m = folded_.size();
    // This also keeps the unsigned subtraction for stop below from wrapping round.
    if (m == 0 || line.size() < from + m)
        return -1;
    const char *data = line.data();
    if (caseSensitive_) {
        const char *found = findBytes(data + from, data + line.size(), folded_);
        return found ? found - data : -1;
    }
    const auto first = static_cast<unsigned char>(folded_[0]);
    const int otherCase = otherCaseOf(first);
    const auto firstOther = otherCase < 0 ? first : static_cast<unsigned char>(otherCase);
    auto matchesAt = [&](const char *candidate) {
        // How a byte folds depends on the one before it, as within a multi-byte character. The
        // byte before the candidate is therefore read from the line, even if it lies before from.
        unsigned char previous = candidate > data ? static_cast<unsigned char>(candidate[-1]) : 0;
        for (std::size_t k = 0; k < m; ++k) {
            const auto byte = static_cast<unsigned char>(candidate[k]);
            if (foldByte(previous, byte) != static_cast<unsigned char>(folded_[k]))
                return false;
            previous = byte;
        }
        return true;
    };
    // Lines of output are short: rather than a search call per candidate of the first byte (a
    // common letter), sixteen places at a time are tested for the first and the last byte in
    // either case, and only the places where both fit are compared whole.
    const std::size_t stop = line.size() - m + 1; // the last place a match can start, and one
    std::size_t at = from;
#if defined(__SSE2__)
    const auto last = static_cast<unsigned char>(folded_[m - 1]);
    const int lastOtherCase = otherCaseOf(last);
    const __m128i firstCases[] = {_mm_set1_epi8(static_cast<char>(first)),
                                  _mm_set1_epi8(static_cast<char>(firstOther))};
    const __m128i lastCases[] = {
        _mm_set1_epi8(static_cast<char>(last)),
        _mm_set1_epi8(static_cast<char>(lastOtherCase < 0 ? last : static_cast<unsigned char>(lastOtherCase)))};
    // The block at the last bytes ends at at + m + 14, which this condition keeps inside the line.
    // With 20 bytes and m = 3, stop is 18: places 0 to 15 are tested here and 16 and 17 in the
    // loop below.
    for (; at + 16 <= stop; at += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at + m - 1));
        const __m128i both = _mm_and_si128(
            _mm_or_si128(_mm_cmpeq_epi8(starts, firstCases[0]), _mm_cmpeq_epi8(starts, firstCases[1])),
            _mm_or_si128(_mm_cmpeq_epi8(ends, lastCases[0]), _mm_cmpeq_epi8(ends, lastCases[1])));
        // Bit i stands for place at + i, and the lowest set bit is taken and cleared first, so the
        // leftmost match wins: mask 10100 tries at + 2, then at + 4.
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(both)); found != 0; found &= found - 1) {
            const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(found));
            if (matchesAt(data + place))
                return static_cast<std::ptrdiff_t>(place);
        }
    }
#endif
    // Takes the fewer than sixteen places left over, or all of them where SSE2 is not available.
    for (; at < stop; ++at) {
        const auto byte = static_cast<unsigned char>(data[at]);
        if ((byte == first || byte == firstOther) && matchesAt(data + at))
            return static_cast<std::ptrdiff_t>(at);
    }
    return -1;
}

} // namespace textview
