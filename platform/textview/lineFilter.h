// SPDX-License-Identifier: MIT
// What the live filter asks of a line: that it contains a text (case folded) or matches a
// regular expression, or with a leading '!' that it does not.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <string>
#include <string_view>

namespace textview {

class LineFilter {
public:
    // An empty text (or a lone '!') filters nothing; an invalid expression neither.
    void set(const QString &text, bool regularExpression);
    bool filters() const { return filters_; }
    bool valid() const { return valid_; }
    // A line's bytes without its line feed.
    bool shows(std::string_view line) const;

private:
    bool contains(std::string_view line) const;

    bool filters_ = false;
    bool valid_ = true;
    bool inverted_ = false;
    bool regular_ = false;
    std::string folded_; // the text as the folded search looks for it
    QRegularExpression expression_;
};

} // namespace textview
