// SPDX-License-Identifier: MIT
#include "lineFilter.h"

namespace textview {

// Splits a leading '!' from the typed text and hands the rest to the pattern, filtering only when
// that is valid and not empty.
void LineFilter::set(const QString &text, bool regularExpression)
{
    inverted_ = text.startsWith(QLatin1Char('!'));
    const QByteArray pattern = (inverted_ ? text.mid(1) : text).toUtf8();
    const bool valid = pattern_.set(std::string_view(pattern.constData(), static_cast<std::size_t>(pattern.size())),
                                    regularExpression, false);
    filters_ = valid && !pattern.isEmpty();
}

} // namespace textview
