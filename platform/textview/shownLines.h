// SPDX-License-Identifier: MIT
// Which lines of the text a filter shows: a bit a line, and the count of shown lines before
// every block of 512 lines, so that a line's row and a row's line are each a search over the
// counts and a few word counts. A million lines take 130 KB; appending a line touches only the
// last word.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace textview {

class ShownLines {
public:
    using Line = std::int64_t;

    void clear();
    // Inline: a filter pushes every line that arrives.
    void push(bool shown)
    {
        const auto word = static_cast<std::size_t>(lines_ / 64);
        if (word == words_.size())
            words_.push_back(0);
        if (shown) {
            words_[word] |= std::uint64_t{1} << (lines_ % 64);
            ++shown_;
        }
        countsValid_ = std::min(countsValid_, static_cast<std::size_t>(lines_ / blockLines) + 1);
        ++lines_;
    }
    // The lines from first on: oldCount of them become those that fill hands to the pusher it is
    // given, one answer a line, and the rest move along behind them. Appends, the common case,
    // move nothing and keep no copy: the answers go straight in.
    template <class Fill>
    void replace(Line first, Line oldCount, Fill &&fill)
    {
        std::vector<bool> after;
        after.reserve(static_cast<std::size_t>(std::max<Line>(0, lines_ - first - oldCount)));
        for (Line line = first + oldCount; line < lines_; ++line)
            after.push_back(shown(line));
        truncate(first);
        fill([this](bool answer) { push(answer); });
        for (const bool shown : after)
            push(shown);
    }

    Line lines() const { return lines_; }
    Line shownCount() const { return shown_; }
    bool shown(Line line) const { return (words_[static_cast<std::size_t>(line / 64)] >> (line % 64)) & 1U; }
    // Shown lines before line: the row of a shown line, or of the next shown one.
    Line rowOf(Line line) const;
    // The shown line at row, or lines() past the last.
    Line lineAt(Line row) const;
    std::size_t bytes() const { return words_.capacity() * sizeof(std::uint64_t) + counts_.capacity() * sizeof(Line); }

private:
    static constexpr Line blockLines = 512;
    static constexpr Line blockWords = blockLines / 64;

    void truncate(Line lines);
    void ensureCounts() const;

    std::vector<std::uint64_t> words_;
    Line lines_ = 0;
    Line shown_ = 0;
    // Shown lines before each block; valid below countsValid_.
    mutable std::vector<Line> counts_;
    mutable std::size_t countsValid_ = 0;
};

} // namespace textview
