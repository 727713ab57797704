// SPDX-License-Identifier: MIT
// The live filter of the text view: the rows it shows, kept up as text comes and goes, and the
// field that sets it.
#include <QScrollBar>
#include <algorithm>

#include "filterBar.h"
#include "lineWalk.h"
#include "mleView.h"

namespace textview {

// A row numbers the shown lines, a line numbers the lines of the text. Without a filter the two
// are the same and shown_ is kept empty, so these three must ask filtering() first.
MleView::Line MleView::rows() const { return filtering() ? shown_.shownCount() : model_.lineCount(); }

MleView::Line MleView::rowOf(Line line) const { return filtering() ? shown_.rowOf(line) : line; }

MleView::Line MleView::lineAt(Line row) const { return filtering() ? shown_.lineAt(row) : row; }

MleView::Line MleView::textLineCount() const
{
    // The empty line behind a final line feed holds no text.
    const Line lines = model_.lineCount();
    // "a" with a line feed is two lines and counts as 1; an empty text is one empty line and
    // counts as 0.
    return model_.lineEnd(lines - 1) == model_.offsetOfLine(lines - 1) ? lines - 1 : lines;
}

// Under a filter no correction is needed, as filterChanged never marks an empty last line as
// shown.
MleView::Line MleView::shownLineCount() const { return filtering() ? shown_.shownCount() : textLineCount(); }

void MleView::filterChanged(Line first, Line oldCount, Line newCount)
{
    // The line still open at the end shows once it holds text the filter wants: a line feed
    // alone would otherwise show an empty row under every filter that wants no text.
    const Line last = model_.lineCount() - 1;
    shown_.replace(first, oldCount, [&](auto push) {
        Line line = first;
        model_.forEachLine(first, newCount, [&](std::string_view bytes) {
            const bool openAndEmpty = line++ == last && bytes.empty();
            push(!openAndEmpty && filter_.shows(bytes));
        });
    });
}

void MleView::rebuildShownLines()
{
    shown_.clear();
    filterChanged(0, 0, model_.lineCount());
}

void MleView::refilter(const QString &text, bool regularExpression)
{
    // These three are taken before filter_.set, because they depend on the rows of the old filter.
    const bool following = followsEnd();
    const Line cursorLine = model_.lineFromOffset(cursor_);
    const Line onScreen = std::clamp<Line>(rowOf(cursorLine) - firstLine_, 0, wholeVisibleLines() - 1);
    filter_.set(text, regularExpression);
    if (filtering())
        rebuildShownLines();
    else
        shown_.clear();
    geometry_.forgetLayouts();
    // Hidden lines count as having no matches, so a new filter makes the whole match count stale,
    // not just a part.
    recountFrom(0);
    if (following) {
        firstLine_ = lastFirstLine();
    } else {
        // Keeps the caret's line at the same height on screen: with the caret on row 120 and 100
        // the first row, onScreen is 20; if the new filter puts that line on row 30, row 10 comes
        // first.
        firstLine_ = std::clamp<Line>(rowOf(cursorLine) - onScreen, 0, lastFirstLine());
        noteScrollPlace();
    }
    refresh();
}

void MleView::setFilter(const QString &text, bool regularExpression) { refilter(text, regularExpression); }

void MleView::removeFilter()
{
    if (filterBar_) {
        filterBar_->hide();
        filterBar_->clear();
        placeFilterBar();
    }
    refilter({}, false);
    setFocus();
}

void MleView::toggleFilter()
{
    if (filterBar_ && filterBar_->isVisible()) {
        removeFilter();
        return;
    }
    if (!filterBar_) {
        filterBar_ = new FilterBar(this);
        connect(filterBar_, &FilterBar::changed, this,
                [this] { refilter(filterBar_->text(), filterBar_->regularExpression()); });
        connect(filterBar_, &FilterBar::done, this, [this] { setFocus(); });
        connect(filterBar_, &FilterBar::cancelled, this, &MleView::removeFilter);
    }
    filterBar_->show();
    // Only after show(): this and showFilterCount both go by isVisible().
    placeFilterBar();
    showFilterCount();
    filterBar_->focusField();
}

void MleView::placeFilterBar()
{
    const bool shown = filterBar_ && filterBar_->isVisible();
    const int height = shown ? filterBar_->sizeHint().height() : 0;
    if (viewportMargins().bottom() != height) {
        setViewportMargins(0, 0, 0, height);
        // The text area changed without the control's size: its owner counts the rows anew (a
        // -pty child's terminal among them).
        if (hwnd_ && painted_)
            reportSize(size());
    }
    if (shown) {
        const QRect area = viewport()->geometry();
        // QRect::bottom() is the last pixel row inside, so the bar starts one below it: under a
        // viewport 400 high at 0, bottom() is 399 and the bar begins at 400.
        filterBar_->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    }
}

void MleView::showFilterCount()
{
    if (filterBar_ && filterBar_->isVisible())
        filterBar_->showCount(shownLineCount(), textLineCount(), filter_.valid());
}

MleView::Offset MleView::findShown(std::string_view pattern, Offset start, Offset stop, bool caseSensitive) const
{
    Offset found = model_.find(pattern, start, stop, caseSensitive);
    // A match in a hidden line is passed over by searching again from the start of the next line
    // to show, which skips all the hidden lines between at once. The line where a match starts
    // decides.
    while (found >= 0 && filtering() && !shown_.shown(model_.lineFromOffset(found))) {
        const Line next = lineAt(rowOfOffset(found));
        if (next >= model_.lineCount())
            return -1;
        found = model_.find(pattern, model_.offsetOfLine(next), stop, caseSensitive);
    }
    return found;
}

QString MleView::shownText(Offset start, Offset count) const
{
    if (!filtering())
        return toDisplayString(model_, start, count);
    const Offset end = start + count;
    QString out;
    for (Line row = rowOfOffset(start); row < rows(); ++row) {
        const Line line = lineAt(row);
        const Offset lineStart = model_.offsetOfLine(line);
        if (lineStart >= end)
            break;
        const Offset from = std::max(lineStart, start);
        // The line feed goes along, to keep the rows apart, except where the last line has none.
        // With lines at 0, 3 and 6, each two letters and a line feed, and the middle one hidden,
        // the range 1 to 8 gives bytes 1 to 3 and 6 to 8.
        const Offset to = std::min({model_.lineEnd(line) + 1, model_.length(), end});
        if (to > from)
            out += toDisplayString(model_, from, to - from);
    }
    return out;
}

} // namespace textview
