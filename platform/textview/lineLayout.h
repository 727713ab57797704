// SPDX-License-Identifier: MIT
// One line of the control, or the stretch of a very long line around what is shown, laid out by
// Qt's text layout: grapheme clusters, combining marks on their base, wide characters and
// right-to-left runs as an editor shows them. Painting, hit testing, caret placement and caret
// movement all ask the same layout, so that they agree.
#pragma once

#include <QFont>
#include <QPalette>
#include <QTextLayout>
#include <memory>
#include <utility>
#include <vector>

#include "escapeSequences.h"
#include "lineWalk.h"
#include "textModel.h"

namespace textview {

class LaidOutLine {
public:
    using Offset = TextModel::Offset;

    // Lays out the bytes [start, end), whose first character stands originX from the line's
    // start; tabs stop every tabStop pixels counted from the line's start. The styled runs of
    // those bytes are shaped and drawn in their looks (bold and italic faces take their own
    // widths), with their colours from palette.
    LaidOutLine(const TextModel &model, const QFont &font, Offset start, Offset end, qreal originX, qreal tabStop,
                const std::vector<StyledRange> &styles, const QPalette &palette);

    Offset start() const { return start_; }
    Offset end() const { return end_; }
    qreal originX() const { return originX_; }
    // x of the caret before the byte at offset, from the line's start.
    qreal xOf(Offset offset) const;
    // The caret place nearest to x: always between two grapheme clusters.
    Offset offsetAtX(qreal x) const;
    // The neighbouring caret places, one grapheme cluster away (start or end at the edges).
    Offset nextOffset(Offset offset) const;
    Offset previousOffset(Offset offset) const;
    qreal endX() const { return originX_ + layout_.lineAt(0).naturalTextWidth(); }

    // Text ranges (start, length) of characters shown in caret or hex notation.
    const std::vector<std::pair<int, int>> &controlRanges() const { return controlRanges_; }
    // The range of layout positions that stands for the bytes [from, to).
    std::pair<int, int> positionsOf(Offset from, Offset to) const;
    const QTextLayout &layout() const { return layout_; }

private:
    int positionOf(Offset offset) const;

    Offset start_;
    Offset end_;
    qreal originX_;
    QTextLayout layout_;
    std::vector<Offset> offsets_; // the byte offset of each text position, and of the text's end
    std::vector<std::pair<int, int>> controlRanges_;
};

// The shaping font for a control whose plain font is font: shaped, kerning off, so that a
// fixed-pitch font keeps its columns.
QFont shapingFont(const QFont &font);

} // namespace textview
