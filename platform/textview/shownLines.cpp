// SPDX-License-Identifier: MIT
#include "shownLines.h"

#include <algorithm>
#include <bit>

namespace textview {

void ShownLines::clear()
{
    words_.clear();
    counts_.clear();
    countsValid_ = 0;
    lines_ = shown_ = 0;
}

void ShownLines::truncate(Line lines)
{
    if (lines >= lines_)
        return;
    // Counted before anything is cut, since rowOf reads the words and lines_ as they stand.
    shown_ = rowOf(lines);
    words_.resize(static_cast<std::size_t>((lines + 63) / 64));
    // push only sets bits, so bits of dropped lines would show up again. At 70 lines two words
    // stay and the second keeps its low 6 bits.
    if (lines % 64 != 0)
        words_.back() &= (std::uint64_t{1} << (lines % 64)) - 1;
    lines_ = lines;
    countsValid_ = std::min(countsValid_, static_cast<std::size_t>(lines / blockLines) + 1);
}

void ShownLines::ensureCounts() const
{
    const auto blocks = static_cast<std::size_t>((lines_ + blockLines - 1) / blockLines);
    counts_.resize(std::max<std::size_t>(blocks, 1));
    counts_[0] = 0;
    for (std::size_t b = std::max<std::size_t>(countsValid_, 1); b < blocks; ++b) {
        Line count = counts_[b - 1];
        for (std::size_t w = (b - 1) * blockWords; w < b * blockWords; ++w)
            count += std::popcount(words_[w]);
        counts_[b] = count;
    }
    countsValid_ = counts_.size();
}

ShownLines::Line ShownLines::rowOf(Line line) const
{
    line = std::clamp<Line>(line, 0, lines_);
    ensureCounts();
    const auto block = static_cast<std::size_t>(line / blockLines);
    if (block >= counts_.size())
        return shown_;
    Line row = counts_[block];
    const auto lastWord = static_cast<std::size_t>(line / 64);
    for (std::size_t w = block * blockWords; w < lastWord; ++w)
        row += std::popcount(words_[w]);
    // Skipped on a word boundary, where lastWord may lie past the last word.
    if (line % 64 != 0)
        row += std::popcount(words_[lastWord] & ((std::uint64_t{1} << (line % 64)) - 1));
    return row;
}

ShownLines::Line ShownLines::lineAt(Line row) const
{
    if (row < 0 || row >= shown_)
        return lines_;
    ensureCounts();
    // The last block with a count no greater than row, so blocks that show nothing are passed
    // over: with counts 0, 5, 5, 9, row 5 lies in block 2. The loop below ends because row is less
    // than shown_.
    const auto block = static_cast<std::size_t>(std::upper_bound(counts_.begin(), counts_.end(), row) -
                                                counts_.begin() - 1);
    Line left = row - counts_[block];
    for (std::size_t w = block * blockWords;; ++w) {
        std::uint64_t word = words_[w];
        const int count = std::popcount(word);
        if (left < count) {
            for (; left > 0; --left)
                word &= word - 1; // drops the lowest shown line
            return static_cast<Line>(w) * 64 + std::countr_zero(word);
        }
        left -= count;
    }
}

} // namespace textview
