// SPDX-License-Identifier: MIT
// What the search and the live filter look for inside one line: a text, with case folded as the
// control folds it or exactly, or a regular expression (case folded unless asked not to).
#pragma once

#include <QRegularExpression>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "asciiExpression.h"

namespace textview {

class SearchPattern {
public:
    struct Match {
        std::ptrdiff_t start = -1; // bytes into the line, -1: none
        std::ptrdiff_t length = 0;
    };

    // False for a regular expression that is not valid, which then matches nothing.
    bool set(std::string_view text, bool regularExpression, bool caseSensitive);
    bool empty() const { return text_.empty(); }
    bool valid() const { return valid_; }
    bool regular() const { return regular_; }
    bool caseSensitive() const { return caseSensitive_; }
    const std::string &text() const { return text_; }

    // A line's bytes, without its line feed. A regular expression reads them as the control
    // shows them (a byte outside UTF-8 as its Latin-1 character).
    // Whether anything matches, an empty match of a regular expression included.
    bool occursIn(std::string_view line) const;
    // The first match that starts at or after from and is not empty.
    Match find(std::string_view line, std::size_t from) const;
    // The matches, one after the other as find steps through them.
    std::ptrdiff_t count(std::string_view line) const;

private:
    std::ptrdiff_t findText(std::string_view line, std::size_t from) const;
    // The line as the expression reads it, with the byte offset of each UTF-16 unit.
    const QString &decoded(std::string_view line) const;

    std::string text_;
    bool regular_ = false;
    bool caseSensitive_ = false;
    bool valid_ = true;
    std::string folded_; // the text as the folded search looks for it
    QRegularExpression expression_;
    AsciiExpression ascii_; // the same expression, for lines that are all ASCII
    mutable QString line_;
    mutable std::vector<std::size_t> offsets_;
};

} // namespace textview
