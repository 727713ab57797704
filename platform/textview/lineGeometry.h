// SPDX-License-Identifier: MIT
// What the view has measured of its lines: the advances of the font's characters, the layouts of
// the lines last shown or measured, checkpoints along very long lines, and the widest line, in
// bytes and as drawn. Each measure holds only for the text and the font it was taken from, so the
// view tells of every change to either; text put in behind everything measured (a stream's new
// line) costs no walk through what is kept.
#pragma once

#include <QFont>
#include <QPalette>
#include <memory>
#include <utility>
#include <vector>

#include "lineLayout.h"
#include "lineWalk.h"
#include "styleSpans.h"
#include "textModel.h"

namespace textview {

class LineGeometry {
public:
    using Offset = TextModel::Offset;

    // An x past any line's end: the stretch of a long line laid out is chosen by offset alone.
    static constexpr qreal unbounded = 1e300;

    // Measures the lines of model, drawn in styles, in font. Both outlive the geometry.
    LineGeometry(const TextModel &model, const StyleSpans &styles, const QFont &font);

    GlyphWidths &widths() { return widths_; }
    const GlyphWidths &widths() const { return widths_; }
    // Everything measured in the font before goes.
    void setFont(const QFont &font);
    // The layouts go: the look they were drawn in (the colours, what is highlighted) changed.
    void forgetLayouts() { layouts_.clear(); }

    // count bytes went in at at (the model holds them already).
    void inserted(Offset at, Offset count);
    // count bytes went out at start (the model no longer holds them).
    void removed(Offset start, Offset count);

    // The layout of the line, or of the stretch of a very long line that holds offset and what a
    // view viewWidth pixels wide shows from x on; its colours come from palette.
    const LaidOutLine &laidOut(Offset lineStart, Offset lineEnd, Offset offset, qreal x, int viewWidth,
                               const QPalette &palette);
    // x of the caret before offset, from the start of its line.
    qreal xOf(Offset offset, int viewWidth, const QPalette &palette);
    // The line's width by the quick walk that places its checkpoints: a very long line is
    // measured without being laid out whole.
    qreal walkedWidth(Offset lineStart, Offset lineEnd) { return marksOf(lineStart, lineEnd).width; }

    // Takes the width of the widest line just painted, with margin behind it; true when no line
    // painted so far was as wide.
    bool notePainted(qreal width, int margin);
    int paintedWidth() const { return paintedWidth_; }
    // Lays out the longest line in bytes, if it changed since it was last measured.
    void measureWidest(int viewWidth, const QPalette &palette);
    // The widest line measured as it is drawn, with margin behind the longest line in bytes: that
    // line and every line painted so far. Measuring every line would cost a walk over the whole text.
    int contentWidth(int margin) const;

private:
    struct LineMarks {
        Offset start;
        Offset end;
        std::vector<std::pair<Offset, qreal>> marks; // (offset, x) every few KiB
        qreal width;
    };

    void forgetFrom(Offset from);
    void noteWidestCandidate(Offset at, Offset count);
    const LineMarks &marksOf(Offset lineStart, Offset lineEnd);

    const TextModel &model_;
    const StyleSpans &styles_;
    GlyphWidths widths_;
    QFont shapingFont_;
    std::vector<LineMarks> marks_;
    std::vector<std::unique_ptr<LaidOutLine>> layouts_; // oldest first
    // No line in marks_ or layouts_ ends past this: text put in behind it (every line a
    // stream appends) leaves both caches alone without a walk through them.
    Offset cachedReach_ = -1;
    int paintedWidth_ = 0;    // widest line painted so far, in pixels
    Offset widestStart_ = -1; // the longest line in bytes: where it starts and ends, how long
    Offset widestEnd_ = -1;   // it is, and how wide it is drawn (-1: not measured yet)
    Offset widestBytes_ = 0;
    int widestWidth_ = -1;
};

} // namespace textview
