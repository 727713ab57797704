// SPDX-License-Identifier: MIT
#include "searchPattern.h"

#include <algorithm>

#include "byteScan.h"
#include "caseFold.h"
#include "utf8.h"

namespace textview {

bool SearchPattern::set(std::string_view text, bool regularExpression, bool caseSensitive)
{
    text_ = text;
    regular_ = regularExpression;
    caseSensitive_ = caseSensitive;
    valid_ = true;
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

const QString &SearchPattern::decoded(std::string_view line) const
{
    decodeShown(line, line_, offsets_);
    return line_;
}

bool SearchPattern::occursIn(std::string_view line) const
{
    if (!regular_)
        return findText(line, 0) >= 0;
    if (valid_ && ascii_.compiled() && isAscii(line))
        return ascii_.find(line, 0, false).start >= 0;
    return valid_ && expression_.match(decoded(line)).hasMatch();
}

SearchPattern::Match SearchPattern::find(std::string_view line, std::size_t from) const
{
    if (empty() || !valid_ || from > line.size())
        return {};
    if (!regular_) {
        const std::ptrdiff_t at = findText(line, from);
        return at < 0 ? Match{} : Match{at, static_cast<std::ptrdiff_t>(text_.size())};
    }
    if (ascii_.compiled() && isAscii(line)) {
        const AsciiExpression::Match m = ascii_.find(line, from, true);
        return {m.start, m.length};
    }
    const QString &text = decoded(line);
    const auto unit = std::lower_bound(offsets_.begin(), offsets_.end(), from) - offsets_.begin();
    for (auto it = expression_.globalMatch(text, unit); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() == 0)
            continue;
        const std::size_t start = offsets_[static_cast<std::size_t>(match.capturedStart())];
        const std::size_t end = offsets_[static_cast<std::size_t>(match.capturedEnd())];
        return {static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(end - start)};
    }
    return {};
}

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
    if (m == 0 || line.size() < from + m)
        return -1;
    const char *data = line.data();
    if (caseSensitive_) {
        const char *found = findBytes(data + from, data + line.size(), folded_);
        return found ? found - data : -1;
    }
    const auto first = static_cast<unsigned char>(folded_[0]);
    const int otherCase = otherCaseOf(first);
    EitherByteScan candidates(data + from, data + (line.size() - m + 1), first,
                              otherCase < 0 ? first : static_cast<unsigned char>(otherCase));
    while (const char *candidate = candidates.next()) {
        unsigned char previous = candidate > data ? static_cast<unsigned char>(candidate[-1]) : 0;
        std::size_t k = 0;
        for (; k < m; ++k) {
            const auto byte = static_cast<unsigned char>(candidate[k]);
            if (foldByte(previous, byte) != static_cast<unsigned char>(folded_[k]))
                break;
            previous = byte;
        }
        if (k == m)
            return candidate - data;
    }
    return -1;
}

} // namespace textview
