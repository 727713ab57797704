// SPDX-License-Identifier: MIT
// What the live filter asks of a line: that it contains a text (case folded) or matches a
// regular expression, or with a leading '!' that it does not.
#pragma once

#include <QString>
#include <string_view>

#include "searchPattern.h"

namespace textview {

class LineFilter {
public:
    // An empty text (or a lone '!') filters nothing; an invalid expression neither.
    void set(const QString &text, bool regularExpression);
    bool filters() const { return filters_; }
    bool valid() const { return pattern_.valid(); }
    // A line's bytes without its line feed.
    bool shows(std::string_view line) const { return pattern_.occursIn(line) != inverted_; }

private:
    bool filters_ = false;
    bool inverted_ = false;
    SearchPattern pattern_;
};

} // namespace textview
