// SPDX-License-Identifier: MIT
// The search's matches beyond the screen: counted a few milliseconds of the main thread at a
// time, so that the window answers while a big text is counted; the number of the selected
// match; the ticks on the scroll bar; and the searches that go line by line (an expression, or
// backwards), which skip the lines the count found without a match.
#include <algorithm>

#include "markedScrollBar.h"
#include "mleView.h"
#include "pmwin.h"

namespace textview {

namespace {

// The clock is read only between runs, so a slice can last longer by the time of one run.
constexpr qint64 countSliceMs = 4;
// Lines are counted in runs of about this many bytes between two looks at the clock.
constexpr TextModel::Offset countRunBytes = 256 * 1024;
// The window hears of the count at most this often, and once more when it is complete.
constexpr qint64 countNewsMs = 100;

// Tells whether the count, which belongs to marked_, also holds for another pattern; markMatches
// and findMatch rely on it.
bool samePattern(const SearchPattern &a, const SearchPattern &b)
{
    return a.text() == b.text() && a.regular() == b.regular() && a.caseSensitive() == b.caseSensitive();
}

} // namespace

bool MleView::markMatches(std::string_view text, bool regularExpression, bool caseSensitive)
{
    SearchPattern pattern;
    const bool valid = pattern.set(text, regularExpression, caseSensitive);
    if (valid && marked_.valid() && samePattern(pattern, marked_))
        return true; // each search marks its text: the count made so far stands
    // An invalid or empty pattern is stored too: the marks and the count of the one before go
    // away, and the methods that use marked_ test for both.
    marked_ = std::move(pattern);
    const bool marking = valid && !marked_.empty();
    vScrollBar_->setMarks(marking ? MarkedScrollBar::Rows([this](int height) { return matchRows(height); })
                                  : MarkedScrollBar::Rows());
    matchCount_.restart();
    if (marking)
        countTimer_.start(0, this);
    else
        countTimer_.stop();
    viewport()->update();
    return valid;
}

void MleView::recountFrom(Line line)
{
    if (marked_.empty() || !marked_.valid())
        return;
    // The counts of the lines before this one stay. A timer that already runs is left alone, since
    // countSome carries on from wherever the count ends.
    matchCount_.forgetFrom(line);
    if (!countTimer_.isActive())
        countTimer_.start(0, this);
}

std::int64_t MleView::matchesOnShownLine(Line line) const
{
    if (filtering() && !shown_.shown(line))
        return 0;
    const Offset start = model_.offsetOfLine(line);
    return marked_.count(model_.text(start, model_.lineEnd(line) - start));
}

void MleView::countSome()
{
    QElapsedTimer slice;
    slice.start();
    const Line lines = model_.lineCount();
    while (matchCount_.counted() < lines && slice.elapsed() < countSliceMs) {
        const Line first = matchCount_.counted();
        const Line last = std::min(lines - 1, model_.lineFromOffset(model_.offsetOfLine(first) + countRunBytes));
        model_.forEachLine(first, last - first + 1, [this](std::string_view line) {
            // Each push adds one line, so counted() is the number of the line in hand. A hidden
            // line must be pushed as 0 and not left out, or the later counts would belong to the
            // wrong lines.
            const bool hidden = filtering() && !shown_.shown(matchCount_.counted());
            matchCount_.push(hidden ? 0 : marked_.count(line));
        });
    }
    const bool complete = matchCount_.counted() >= lines;
    // Without earlier news the full interval is taken as passed, so the first is told at once.
    const qint64 sinceNews = lastCountNews_.isValid() ? lastCountNews_.elapsed() : countNewsMs;
    if (sinceNews < countNewsMs) {
        // If the last news was 30 ms ago, the timer comes back in 70; countSome then finds nothing
        // left to count and goes straight on to the news. While the count is incomplete, the
        // running timer is enough.
        if (complete) // the last news waits its turn
            countTimer_.start(static_cast<int>(countNewsMs - sinceNews), this);
        return;
    }
    lastCountNews_.start();
    if (complete)
        countTimer_.stop();
    vScrollBar_->marksChanged();
    if (hwnd_)
        WinSendMsg(hwnd_, MLM_MATCHESCOUNTED, MPVOID(), MPVOID());
}

std::optional<MleView::MatchNumbers> MleView::matchNumbers() const
{
    if (marked_.empty() || !marked_.valid())
        return std::nullopt;
    MatchNumbers numbers{0, matchCount_.total(), matchCount_.counted() >= model_.lineCount()};
    const Offset low = std::min(anchor_, cursor_);
    const Offset high = std::max(anchor_, cursor_);
    const Line line = model_.lineFromOffset(low);
    // Without a selection, or on a line not known to hold a match, current stays 0 while total and
    // completeness are still told.
    if (high == low || !matchCount_.holds(line))
        return numbers;
    std::int64_t number = matchCount_.before(line);
    for (Line earlier = matchCount_.wordStart(line); earlier < line; ++earlier)
        number += matchesOnShownLine(earlier);
    const Offset lineStart = model_.offsetOfLine(line);
    const std::string bytes = model_.text(lineStart, model_.lineEnd(line) - lineStart);
    for (SearchPattern::Match m = marked_.find(bytes, 0); m.start >= 0 && lineStart + m.start <= low;
         m = marked_.find(bytes, static_cast<std::size_t>(m.start + m.length))) {
        ++number;
        // Both ends must agree with a match as the count steps through them: in "aaaa" the matches
        // of "aa" start at 0 and 2, so a selection from 1 to 3 gets no number.
        if (lineStart + m.start == low && lineStart + m.start + m.length == high)
            numbers.current = number;
    }
    return numbers;
}

std::vector<int> MleView::matchRows(int height) const
{
    std::vector<int> marked;
    const Line total = rows();
    // With room for every row, each gets one tick: row 3 of 10 on a height of 200 is at 60. With
    // no rows the loop does not run, so nothing is divided by zero.
    if (total <= height) {
        for (Line row = 0; row < total; ++row)
            if (matchCount_.holds(lineAt(row)))
                marked.push_back(static_cast<int>(row * height / total));
        return marked;
    }
    for (int y = 0; y < height; ++y) {
        // Here a pixel stands for several rows: with 1000 rows on a height of 200, pixel 10 covers
        // rows 50 to 54. Hidden lines that fall in the range were counted as 0 and cause no tick.
        const Line first = total * y / height;
        const Line next = total * (y + 1) / height;
        const Line to = next >= total ? model_.lineCount() : lineAt(next);
        if (matchCount_.anyIn(lineAt(first), to))
            marked.push_back(y);
    }
    return marked;
}

MleView::Found MleView::findMatch(const SearchPattern &pattern, Offset start, Offset stop, bool backward) const
{
    start = std::clamp<Offset>(start, 0, model_.length());
    stop = std::clamp<Offset>(stop, 0, model_.length());
    const bool counted = samePattern(pattern, marked_);
    const auto worthALook = [&](Line line) {
        if (filtering() && !shown_.shown(line))
            return false;
        // The count can rule a line out only if it was made for this pattern and has already
        // reached the line; all others must be searched.
        return !counted || line >= matchCount_.counted() || matchCount_.holds(line);
    };
    const auto lineText = [&](Line line) {
        const Offset lineStart = model_.offsetOfLine(line);
        return std::pair(lineStart, model_.text(lineStart, model_.lineEnd(line) - lineStart));
    };
    if (!backward) {
        const Line lastLine = model_.lineFromOffset(stop);
        for (Line line = model_.lineFromOffset(start); line <= lastLine; ++line) {
            if (!worthALook(line))
                continue;
            const auto [lineStart, bytes] = lineText(line);
            const SearchPattern::Match m = pattern.find(
                bytes, static_cast<std::size_t>(std::max<Offset>(start - lineStart, 0)));
            // If the first match runs past stop, the search ends: later ones would end further on
            // still.
            if (m.start >= 0)
                return lineStart + m.start + m.length <= stop ? Found{lineStart + m.start, m.length} : Found{};
        }
        return {};
    }
    // Backwards, start is the bound a match must begin before. Each line is searched from its
    // beginning and the last fitting match kept: in "ab ab ab" with start 6, "ab" is found at 3,
    // as the one at 6 does not begin before it.
    for (Line line = model_.lineFromOffset(start); line >= 0; --line) {
        if (!worthALook(line))
            continue;
        const auto [lineStart, bytes] = lineText(line);
        Found last;
        for (SearchPattern::Match m = pattern.find(bytes, 0); m.start >= 0 && lineStart + m.start < start;
             m = pattern.find(bytes, static_cast<std::size_t>(m.start + m.length)))
            if (lineStart + m.start + m.length <= stop)
                last = {lineStart + m.start, m.length};
        if (last.start >= 0)
            return last;
    }
    return {};
}

} // namespace textview
