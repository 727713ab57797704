// SPDX-License-Identifier: MIT
// How a style looks in the control: text formats for a QTextLayout, with the colours resolved
// against the widget's palette.
#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QTextLayout>
#include <cstdint>
#include <vector>

#include "escapeSequences.h"

namespace textview {

// A look drawn over the bytes [start, end) of the text.
struct LookedRange {
    std::int64_t start;
    std::int64_t end;
    QTextCharFormat format;
};

// The style as a text format. Colours left to the widget are its palette's text and base
// colours; reverse swaps the two sides, faint takes the text halfway to its background.
QTextCharFormat formatOf(const TextStyle &style, const QPalette &palette);

// The runs of a line as the format ranges of its layout; positionOf turns a byte offset into a
// position in the layout's text.
template <class PositionOf>
QList<QTextLayout::FormatRange> formatRanges(const std::vector<StyledRange> &runs, const QPalette &palette,
                                             PositionOf &&positionOf)
{
    QList<QTextLayout::FormatRange> out;
    out.reserve(static_cast<qsizetype>(runs.size()));
    for (const StyledRange &run : runs) {
        const int start = positionOf(run.start);
        out.append({start, positionOf(run.end) - start, formatOf(run.style, palette)});
    }
    return out;
}

} // namespace textview
