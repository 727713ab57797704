// SPDX-License-Identifier: MIT
#include "lineGeometry.h"

#include <algorithm>
#include <cmath>

#include "window.h"

namespace textview {

namespace {

// Lines at least this long get checkpoints, so that painting or measuring far to the right does
// not walk the whole line from its start each time, and are laid out a few KiB at a time.
constexpr TextModel::Offset longLine = 4096;
constexpr TextModel::Offset markSpacing = 2048;
constexpr std::size_t markedLinesKept = 256;
// Layouts of the lines last shown or measured: a few screens' worth, each at most a few KiB.
constexpr std::size_t layoutsKept = 128;

} // namespace

// shapingFont_ is made from widths_.font(), so widths_ has to be initialised first; the order of
// the member declarations decides that.
LineGeometry::LineGeometry(const TextModel &model, const StyleSpans &styles, const QFont &font)
    : model_(model), styles_(styles), widths_(font), shapingFont_(shapingFont(widths_.font()))
{
}

void LineGeometry::setFont(const QFont &font)
{
    widths_.setFont(font);
    shapingFont_ = shapingFont(widths_.font());
    // Checkpoints and layouts hold positions measured in the old font, so all of them go. The
    // widest line stays known by its offsets, and only its width is to be measured again.
    layouts_.clear();
    marks_.clear();
    cachedReach_ = -1;
    paintedWidth_ = 0;
    widestWidth_ = -1;
}

void LineGeometry::inserted(Offset at, Offset count)
{
    forgetFrom(at);
    noteWidestCandidate(at, count);
}

void LineGeometry::removed(Offset start, Offset count)
{
    forgetFrom(start);
    if (model_.length() == 0) {
        paintedWidth_ = 0;
        widestStart_ = widestEnd_ = -1;
        widestBytes_ = 0;
    } else if (widestStart_ >= 0) {
        // The line that held the widest start may have been joined to another or cut, so its
        // bounds are looked up afresh from where that offset ended up.
        const TextModel::Line line = model_.lineFromOffset(TextModel::afterRemoval(widestStart_, start, count));
        widestStart_ = model_.offsetOfLine(line);
        widestEnd_ = model_.lineEnd(line);
    }
    widestWidth_ = -1;
}

void LineGeometry::forgetFrom(Offset from)
{
    // cachedReach_ is at or beyond the end of every cached entry, so an edit further on, such as
    // text appended after the lines shown, returns without a search.
    if (from > cachedReach_)
        return;
    // An entry that ends exactly at the edit goes too, since text put in there makes its line
    // longer. Entries wholly behind the edit go because their offsets have shifted.
    std::erase_if(marks_, [from](const LineMarks &m) { return m.end >= from; });
    std::erase_if(layouts_, [from](const std::unique_ptr<LaidOutLine> &l) { return l->end() >= from; });
    cachedReach_ = from - 1;
}

void LineGeometry::noteWidestCandidate(Offset at, Offset count)
{
    const Offset end = at + count;
    if (at < widestStart_) {
        widestStart_ += count;
        widestEnd_ += count;
    } else if (widestStart_ >= 0 && at <= widestEnd_) { // its line took the new text
        const TextModel::Line line = model_.lineFromOffset(widestStart_);
        widestStart_ = model_.offsetOfLine(line);
        widestEnd_ = model_.lineEnd(line);
        widestWidth_ = -1;
    }
    // Lines are searched only when the model reports a longer one than the widest known so far.
    if (model_.longestLineHint() <= widestBytes_)
        return;
    // The line that made the longest one longer lies where the text went in.
    TextModel::Line line = model_.lineFromOffset(at);
    const TextModel::Line last = model_.lineFromOffset(end);
    for (Offset start = model_.offsetOfLine(line); line <= last; start = model_.offsetOfLine(++line)) {
        const Offset lineEnd = model_.lineEnd(line);
        if (lineEnd - start > widestBytes_) {
            widestBytes_ = lineEnd - start;
            widestStart_ = start;
            widestEnd_ = lineEnd;
            widestWidth_ = -1;
        }
        // No line is longer than the hint, so the rest of a large insertion need not be looked at
        // once it is reached.
        if (widestBytes_ >= model_.longestLineHint())
            break;
    }
}

const LineGeometry::LineMarks &LineGeometry::marksOf(Offset lineStart, Offset lineEnd)
{
    auto it = std::find_if(marks_.begin(), marks_.end(),
                           [&](const LineMarks &m) { return m.start == lineStart && m.end == lineEnd; });
    if (it != marks_.end())
        return *it;
    // The first mark is the line's start at x 0, so the list is never empty, which laidOut()
    // relies on when it indexes it.
    LineMarks fresh{lineStart, lineEnd, {{lineStart, 0}}, 0};
    Offset next = lineStart + markSpacing;
    fresh.width = walkLine(model_, widths_, lineStart, lineEnd, 0, [&](const Cell &cell) {
                      // A mark goes on the first cell at or past the due offset, never inside a
                      // cell, and the next one is due 2048 bytes after that cell.
                      if (cell.offset >= next) {
                          fresh.marks.emplace_back(cell.offset, cell.x);
                          next = cell.offset + markSpacing;
                      }
                      return true;
                  }).second;
    // The entry made first is dropped, not the one used least recently. A later call may therefore
    // invalidate the reference returned here.
    if (marks_.size() >= markedLinesKept)
        marks_.erase(marks_.begin());
    marks_.push_back(std::move(fresh));
    cachedReach_ = std::max(cachedReach_, lineEnd);
    return marks_.back();
}

const LaidOutLine &LineGeometry::laidOut(Offset lineStart, Offset lineEnd, Offset offset, qreal x, int viewWidth,
                                         const QPalette &palette)
{
    Offset start = lineStart;
    Offset end = lineEnd;
    qreal originX = 0;
    if (lineEnd - lineStart >= longLine) {
        // A stretch from the last checkpoint before both offset and x to the first one past a
        // view's width beyond it, at least two checkpoints on.
        const auto &marks = marksOf(lineStart, lineEnd).marks;
        const auto byOffset = std::lower_bound(marks.begin(), marks.end(), offset,
                                               [](const auto &m, Offset o) { return m.first < o; });
        const auto byX = std::upper_bound(marks.begin(), marks.end(), x,
                                          [](qreal v, const auto &m) { return v < m.second; });
        // The smaller index serves both limits, and the maximum keeps it from going below the
        // first mark. With marks at 0, 2048, 4096 and 6144, offset 5000 finds index 3 and starts
        // at 4096, while offset 4096 itself starts at 2048.
        const auto first = static_cast<std::size_t>(
            std::max<std::ptrdiff_t>(1, std::min(byOffset - marks.begin(), byX - marks.begin())) - 1);
        const qreal cover = std::min(x, marks[first].second) + viewWidth;
        // Starting two marks on keeps text on both sides of an offset that falls exactly on a
        // mark.
        std::size_t last = first + 2;
        while (last < marks.size() && marks[last].second <= cover)
            ++last;
        start = marks[first].first;
        originX = marks[first].second;
        // When the marks run out, the stretch goes to the end of the line.
        end = last < marks.size() ? marks[last].first : lineEnd;
    }
    const auto it = std::find_if(layouts_.begin(), layouts_.end(), [&](const std::unique_ptr<LaidOutLine> &l) {
        return l->start() == start && l->end() == end;
    });
    if (it != layouts_.end())
        return **it;
    if (layouts_.size() >= layoutsKept)
        layouts_.erase(layouts_.begin());
    windowing::awaitFontConfiguration();
    // Each layout is held by pointer, so a reference handed out survives growth of the list until
    // its layout is evicted or forgotten.
    layouts_.push_back(std::make_unique<LaidOutLine>(model_, shapingFont_, start, end, originX, widths_.tabStop(),
                                                     styles_.in(start, end), palette));
    cachedReach_ = std::max(cachedReach_, end);
    return *layouts_.back();
}

qreal LineGeometry::xOf(Offset offset, int viewWidth, const QPalette &palette)
{
    const TextModel::Line line = model_.lineFromOffset(offset);
    return laidOut(model_.offsetOfLine(line), model_.lineEnd(line), offset, unbounded, viewWidth, palette).xOf(offset);
}

bool LineGeometry::notePainted(qreal width, int margin)
{
    // The one pixel of slack absorbs the fraction cut off below. Width 497.5 with margin 4 stores
    // 501; painting it again compares 501.5 with 502 and reports no growth.
    if (width + margin <= paintedWidth_ + 1)
        return false;
    paintedWidth_ = static_cast<int>(width) + margin;
    return true;
}

void LineGeometry::measureWidest(int viewWidth, const QPalette &palette)
{
    // Measures only when an edit or a new font has reset the width to -1, so repeated calls cost
    // nothing.
    if (widestWidth_ >= 0 || widestStart_ < 0)
        return;
    widestWidth_ = static_cast<int>(std::ceil(xOf(widestEnd_, viewWidth, palette)));
}

int LineGeometry::contentWidth(int margin) const
{
    // Before measuring, widestWidth_ is -1 and the painted width normally decides. The cap of
    // 1073741824 leaves room in an int for callers that add to the result.
    return std::min(std::max(paintedWidth_, widestWidth_ + margin), 1 << 30);
}

} // namespace textview
