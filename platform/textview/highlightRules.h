// SPDX-License-Identifier: MIT
// The highlight rules of -highlight: text that matches a regular expression drawn in a colour
// (bold for the bright ones), over the colours the line brings, later rules over earlier ones.
// Applied to the lines being painted only, so that they cost nothing while text comes in.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QTextLayout>
#include <string_view>
#include <vector>

#include "escapeSequences.h"

namespace textview {

enum class RuleError { none = 0, noColour = 1, badColour = 2, badPattern = 3 };

class HighlightRules {
public:
    // "pattern=colour": the colour a name (red, bright-red, ...) or #rrggbb, after the last '='.
    RuleError add(std::string_view rule);
    bool empty() const { return rules_.empty(); }
    // The formats of the matches in text, as layout positions of text, for colours on a dark
    // background or a light one.
    void formatsOf(const QString &text, bool onDark, QList<QTextLayout::FormatRange> &formats) const;

private:
    struct Rule {
        QRegularExpression pattern;
        Colour colour;
        bool bold;
    };
    std::vector<Rule> rules_;
};

} // namespace textview
