// SPDX-License-Identifier: MIT
#include "highlightRules.h"

#include <algorithm>
#include <array>

#include "colourPalette.h"

namespace textview {

namespace {

// The eight colours by their numbers as programs name them; bright- adds eight.
constexpr std::array<std::string_view, 8> colourNames = {"black", "red",     "green", "yellow",
                                                         "blue",  "magenta", "cyan",  "white"};

// Takes #rrggbb or a colour name. On false, colour is as it was, but bold may already have been
// overwritten.
bool parseColour(std::string_view text, Colour &colour, bool &bold)
{
    if (text.size() == 7 && text[0] == '#') {
        std::uint32_t value = 0;
        for (const char c : text.substr(1)) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            // Each digit moves the earlier ones up four bits, so "#ff8000" gives 0xff8000, with
            // red on top as extendedColour() packs it.
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        colour = {Colour::rgb, value};
        bold = false;
        return true;
    }
    constexpr std::string_view bright = "bright-";
    bold = text.substr(0, bright.size()) == bright;
    if (bold)
        text.remove_prefix(bright.size());
    for (std::size_t i = 0; i < colourNames.size(); ++i) {
        if (text == colourNames[i]) {
            // "bright-red" loses its prefix, matches index 1 and becomes colour 9; plain "red"
            // stays 1.
            colour = {Colour::indexed, static_cast<std::uint32_t>(i + (bold ? 8 : 0))};
            return true;
        }
    }
    return false;
}

} // namespace

RuleError HighlightRules::add(std::string_view rule)
{
    // Searching from the back lets the pattern itself hold an equals sign: "a=b=red" colours the
    // text "a=b".
    const std::size_t equals = rule.rfind('=');
    if (equals == std::string_view::npos)
        return RuleError::noColour;
    Rule parsed;
    if (!parseColour(rule.substr(equals + 1), parsed.colour, parsed.bold))
        return RuleError::badColour;
    const std::string_view pattern = rule.substr(0, equals);
    parsed.pattern.setPattern(QString::fromUtf8(pattern.data(), static_cast<qsizetype>(pattern.size())));
    // An empty pattern is a valid expression, but its matches have no length and would colour
    // nothing, so it is refused as well.
    if (pattern.empty() || !parsed.pattern.isValid())
        return RuleError::badPattern;
    parsed.pattern.optimize();
    // Reached only after every check, so a refused rule leaves the list unchanged. The position in
    // the list is the rule's precedence in formatsOf().
    rules_.push_back(std::move(parsed));
    return RuleError::none;
}

void HighlightRules::formatsOf(const QString &text, bool onDark, QList<QTextLayout::FormatRange> &formats) const
{
    // Which rule colours each position: a later rule's match takes it from an earlier one, and
    // the ranges handed out do not overlap (a range drawn over another leaves its edges showing).
    std::vector<int> ruleAt(static_cast<std::size_t>(text.size()), -1);
    bool any = false;
    for (std::size_t r = 0; r < rules_.size(); ++r) {
        for (auto it = rules_[r].pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            std::fill_n(ruleAt.begin() + match.capturedStart(), match.capturedLength(), static_cast<int>(r));
            // An expression such as "x*" also matches with no length; such matches fill no
            // position and do not count.
            any |= match.capturedLength() > 0;
        }
    }
    if (!any)
        return;
    for (std::size_t start = 0; start < ruleAt.size();) {
        // Joins neighbouring positions of the same rule. Rules 0 0 1 1 -1 0 give the ranges 0 to
        // 2, 2 to 4 and 5 to 6, ends excluded; the -1 gets no format.
        std::size_t end = start + 1;
        while (end < ruleAt.size() && ruleAt[end] == ruleAt[start])
            ++end;
        if (ruleAt[start] >= 0) {
            const Rule &rule = rules_[static_cast<std::size_t>(ruleAt[start])];
            QTextCharFormat format;
            format.setForeground(colourOf(rule.colour, onDark));
            if (rule.bold)
                format.setFontWeight(QFont::Bold);
            // Appends only, so whatever the caller already has in formats stays in front.
            formats.append({static_cast<int>(start), static_cast<int>(end - start), format});
        }
        start = end;
    }
}

} // namespace textview
