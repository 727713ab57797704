// SPDX-License-Identifier: MIT
#include "lineLayout.h"

#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "styleLook.h"

namespace textview {

namespace {

// Appends one code point as UTF-16: above 0xFFFF it takes two units, so the constructor measures
// how far text grew instead of counting characters.
void appendShown(QString &text, char32_t shown)
{
    if (shown > 0xFFFF)
        text.append(QString::fromUcs4(&shown, 1));
    else
        text.append(QChar(static_cast<char16_t>(shown)));
}

} // namespace

// Clears just the PreferNoShaping bit and keeps the rest of the style strategy;
// GlyphWidths::setFont sets that same bit for its own copy of the font.
QFont shapingFont(const QFont &font)
{
    QFont shaped = font;
    shaped.setKerning(false);
    shaped.setStyleStrategy(QFont::StyleStrategy(shaped.styleStrategy() & ~QFont::PreferNoShaping));
    return shaped;
}

LaidOutLine::LaidOutLine(const TextModel &model, const QFont &font, Offset start, Offset end, qreal originX,
                         qreal tabStop, const std::vector<StyledRange> &styles, const QPalette &palette)
    : start_(start), end_(end), originX_(originX)
{
    QString text;
    text.reserve(static_cast<qsizetype>(end - start));
    offsets_.reserve(static_cast<std::size_t>(end - start) + 1);
    forEachCharacter(model, start, end, [&](Offset offset, const Glyphs &shown) {
        const auto before = static_cast<int>(text.size());
        // A count of 0 marks a tab. It goes in as a single position, the loop below adds nothing
        // to it, and the layout widens it to the next stop.
        if (shown.count == 0)
            text.append(QLatin1Char('\t'));
        for (int i = 0; i < shown.count; ++i)
            appendShown(text, shown.chars[static_cast<std::size_t>(i)]);
        // Each UTF-16 unit of a character carries the offset of its first byte. With start 10, the
        // bytes a, 0x01, b become the text "a^Ab" with offsets 10, 11, 11, 12, and the end adds
        // 13.
        offsets_.insert(offsets_.end(), static_cast<std::size_t>(text.size() - before), offset);
        if (shown.control)
            controlRanges_.emplace_back(before, static_cast<int>(text.size()) - before);
    });
    // The closing entry gives the caret place behind the last character an offset, and keeps
    // offsets_ from being empty when start equals end.
    offsets_.push_back(end);

    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(tabStop);
    // The layout counts x from the stretch's start, so its stops must be shifted. With originX 100
    // and tabStop 64, intoStop is 36 and the first stop lies at 28, which is 128 from the line's
    // start.
    const qreal intoStop = std::fmod(originX, tabStop);
    if (intoStop > 0) {
        // A stretch that starts inside a line keeps the line's own tab stops.
        QList<QTextOption::Tab> tabs;
        // Even a text of nothing but tabs uses one stop for each position, so the list reaches
        // behind the last of them.
        const qreal reach = static_cast<qreal>(text.size()) * tabStop + tabStop;
        for (qreal x = tabStop - intoStop; x < reach; x += tabStop)
            tabs.append(QTextOption::Tab(x, QTextOption::LeftTab));
        option.setTabs(tabs);
    }
    layout_.setFont(font);
    layout_.setTextOption(option);
    layout_.setText(text);
    // positionOf searches offsets_, so the formats can be made only once the walk above has filled
    // it.
    if (!styles.empty())
        layout_.setFormats(formatRanges(styles, palette, [this](Offset offset) { return positionOf(offset); }));
    layout_.setCacheEnabled(true);
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    line.setLineWidth(1e9);
    line.setPosition(QPointF(0, 0));
    layout_.endLayout();
}

// Finds the first position whose offset is not below the given one: the first unit of a character
// shown as several, or the next character for an offset inside a multi-byte sequence. An offset
// past end_ gives offsets_.size(), one past the last entry, so callers that index offsets_ limit
// the result first.
int LaidOutLine::positionOf(Offset offset) const
{
    return static_cast<int>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin());
}

std::pair<int, int> LaidOutLine::positionsOf(Offset from, Offset to) const
{
    return {positionOf(std::max(from, start_)), positionOf(std::min(to, end_))};
}

qreal LaidOutLine::xOf(Offset offset) const { return originX_ + layout_.lineAt(0).cursorToX(positionOf(offset)); }

LaidOutLine::Offset LaidOutLine::offsetAtX(qreal x) const
{
    const int position = layout_.lineAt(0).xToCursor(x - originX_, QTextLine::CursorBetweenCharacters);
    return offsets_[static_cast<std::size_t>(std::clamp(position, 0, static_cast<int>(offsets_.size()) - 1))];
}

// Steps by grapheme cluster until the byte offset really grows, as "^A" is two clusters but one
// character. With offsets 10, 11, 11, 12, 13, the step from 11 passes position 2, still 11, and
// ends at position 3, offset 12. The max with position + 1 makes each round advance.
LaidOutLine::Offset LaidOutLine::nextOffset(Offset offset) const
{
    const int last = static_cast<int>(offsets_.size()) - 1;
    int position = positionOf(offset);
    // A character shown as several (caret notation, a surrogate pair) is one step.
    while (position < last && offsets_[static_cast<std::size_t>(position)] <= offset)
        position = std::max(position + 1, layout_.nextCursorPosition(position));
    return offsets_[static_cast<std::size_t>(std::min(position, last))];
}

LaidOutLine::Offset LaidOutLine::previousOffset(Offset offset) const
{
    int position = positionOf(offset);
    while (position > 0 && offsets_[static_cast<std::size_t>(position)] >= offset)
        position = std::min(position - 1, layout_.previousCursorPosition(position));
    return offsets_[static_cast<std::size_t>(std::max(position, 0))];
}

} // namespace textview
