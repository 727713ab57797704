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

void MleView::markMatches(std::string pattern, bool caseSensitive)
{
    marked_ = std::move(pattern);
    markedCase_ = caseSensitive;
    viewport()->update();
}

void MleView::appendHighlights(QList<QTextLayout::FormatRange> &formats, const LaidOutLine &laid, Offset lineStart,
                               Offset lineEnd) const
{
    if (!marked_.empty()) {
        QTextCharFormat mark;
        QColor background = palette().color(QPalette::Highlight);
        background.setAlpha(70);
        mark.setBackground(background);
        const auto length = static_cast<Offset>(marked_.size());
        const Offset stop = std::min(lineEnd, laid.end() + length);
        for (Offset at = model_.find(marked_, std::max(lineStart, laid.start() - length + 1), stop, markedCase_);
             at >= 0; at = model_.find(marked_, at + length, stop, markedCase_)) {
            const auto [start, end] = laid.positionsOf(at, at + length);
            if (start < end)
                formats.append({start, end - start, mark});
        }
    }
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
    const std::string bytes = model_.text(from, to - from);
    QString text;
    std::vector<Offset> offsets; // the byte offset of each UTF-16 unit, and of the end
    text.reserve(static_cast<qsizetype>(bytes.size()));
    offsets.reserve(bytes.size() + 1);
    const auto *raw = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded decoded = decodeUtf8(raw + i, bytes.size() - i);
        const char32_t units[] = {decoded.codePoint};
        const QString character = QString::fromUcs4(units, 1);
        for (qsizetype unit = 0; unit < character.size(); ++unit)
            offsets.push_back(from + static_cast<Offset>(i));
        text += character;
        i += static_cast<std::size_t>(decoded.length);
    }
    offsets.push_back(to);
    QList<QTextLayout::FormatRange> matches;
    highlights_.formatsOf(text, palette().color(QPalette::Base).lightness() < 128, matches);
    for (const QTextLayout::FormatRange &match : matches)
        looks.push_back({offsets[static_cast<std::size_t>(match.start)],
                         offsets[static_cast<std::size_t>(match.start + match.length)], match.format});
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
