// SPDX-License-Identifier: MIT
#include "lineFilter.h"

#include "byteScan.h"
#include "caseFold.h"

namespace textview {

void LineFilter::set(const QString &text, bool regularExpression)
{
    inverted_ = text.startsWith(QLatin1Char('!'));
    const QString pattern = inverted_ ? text.mid(1) : text;
    regular_ = regularExpression;
    valid_ = true;
    if (regular_) {
        expression_.setPattern(pattern);
        expression_.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
        valid_ = expression_.isValid();
        if (valid_)
            expression_.optimize();
    } else {
        folded_ = foldText(pattern.toStdString());
    }
    filters_ = valid_ && !pattern.isEmpty();
}

bool LineFilter::shows(std::string_view line) const { return contains(line) != inverted_; }

bool LineFilter::contains(std::string_view line) const
{
    if (regular_)
        return expression_.match(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))).hasMatch();
    const std::size_t m = folded_.size();
    if (line.size() < m)
        return false;
    const auto first = static_cast<unsigned char>(folded_[0]);
    const int otherCase = otherCaseOf(first);
    const char *data = line.data();
    EitherByteScan candidates(data, data + (line.size() - m + 1), first,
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
            return true;
    }
    return false;
}

} // namespace textview
