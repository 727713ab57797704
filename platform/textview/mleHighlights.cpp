// SPDX-License-Identifier: MIT
// The highlight rules on a painted line: matched over the bytes of the stretch being painted and
// up to 64 KiB either side of it, so that a match reaching over the edge of a long line's stretch
// keeps its colour on both sides. And the marks of the search's matches.
#include <QTextCharFormat>
#include <algorithm>

#include "mleView.h"
#include "utf8.h"

namespace textview {

namespace {

constexpr TextModel::Offset highlightMargin = 65536;

} // namespace

RuleError MleView::addHighlightRule(std::string_view rule)
{
    const RuleError error = highlights_.add(rule);
    if (error == RuleError::none) {
        geometry_.forgetLayouts();
        viewport()->update();
    }
    return error;
}

// A text is matched from as far before the stretch as it is long; an expression, whose matches
// may be of any length, as far as the highlight rules are.
void MleView::appendMatchMarks(QList<QTextLayout::FormatRange> &formats, const LaidOutLine &laid, Offset lineStart,
                               Offset lineEnd) const
{
    if (marked_.empty() || !marked_.valid())
        return;
    QTextCharFormat mark;
    QColor background = palette().color(QPalette::Highlight);
    background.setAlpha(70);
    mark.setBackground(background);
    const Offset margin = marked_.regular() ? highlightMargin : static_cast<Offset>(marked_.text().size());
    const Offset from = std::max(lineStart, laid.start() - margin);
    const Offset to = std::min(lineEnd, laid.end() + margin);
    const std::string bytes = model_.text(from, to - from);
    for (SearchPattern::Match m = marked_.find(bytes, 0); m.start >= 0;
         m = marked_.find(bytes, static_cast<std::size_t>(m.start + m.length))) {
        const auto [start, end] = laid.positionsOf(from + m.start, from + m.start + m.length);
        if (start < end)
            formats.append({start, end - start, mark});
    }
}

void MleView::appendHighlights(QList<QTextLayout::FormatRange> &formats, const LaidOutLine &laid, Offset lineStart,
                               Offset lineEnd) const
{
    appendMatchMarks(formats, laid, lineStart, lineEnd);
    if (highlights_.empty())
        return;
    std::vector<LookedRange> matches;
    appendRuleMatches(matches, std::max(lineStart, laid.start() - highlightMargin),
                      std::min(lineEnd, laid.end() + highlightMargin));
    for (const LookedRange &match : matches) {
        const auto [start, end] = laid.positionsOf(match.start, match.end);
        if (start < end)
            formats.append({start, end - start, match.format});
    }
}

void MleView::appendRuleMatches(std::vector<LookedRange> &looks, Offset from, Offset to) const
{
    if (highlights_.empty())
        return;
    QString text;
    std::vector<std::size_t> offsets;
    decodeShown(model_.text(from, to - from), text, offsets);
    QList<QTextLayout::FormatRange> matches;
    highlights_.formatsOf(text, palette().color(QPalette::Base).lightness() < 128, matches);
    for (const QTextLayout::FormatRange &match : matches)
        looks.push_back({from + static_cast<Offset>(offsets[static_cast<std::size_t>(match.start)]),
                         from + static_cast<Offset>(offsets[static_cast<std::size_t>(match.start + match.length)]),
                         match.format});
}

QTextCharFormat MleView::controlFormat() const
{
    QTextCharFormat control;
    control.setForeground(palette().color(QPalette::Link));
    return control;
}

std::vector<LookedRange> MleView::looksOf(Offset lineStart, Offset end) const
{
    std::vector<LookedRange> looks;
    for (const StyledRange &run : styles_.in(lineStart, end))
        looks.push_back({run.start, run.end, formatOf(run.style, palette())});
    const Offset lineEnd = std::min(end, model_.lineEnd(model_.lineFromOffset(lineStart)));
    decodeLine(model_, lineStart, lineEnd, [&](Offset offset, int length, const Glyphs &shown) {
        if (shown.control)
            looks.push_back({offset, offset + length, controlFormat()});
        return true;
    });
    appendRuleMatches(looks, lineStart, lineEnd);
    return looks;
}

} // namespace textview
