// SPDX-License-Identifier: MIT
#include "matchCount.h"

#include <algorithm>
#include <numeric>

namespace textview {

// Drops whole words, since counts_ keeps one sum for 64 lines and cannot give back part of it.
// With 200 lines counted, forgetting from 130 keeps two words and sets counted_ to 128.
void MatchCount::forgetFrom(Line line)
{
    if (line >= counted_)
        return;
    const auto keep = static_cast<std::size_t>(std::max<Line>(line, 0) / wordLines);
    total_ -= std::accumulate(counts_.begin() + static_cast<std::ptrdiff_t>(keep), counts_.end(), std::int64_t{0});
    words_.resize(keep);
    counts_.resize(keep);
    counted_ = static_cast<Line>(keep) * wordLines;
}

// Lines must come in order, as counted_ alone decides the bit and word; each multiple of 64 opens
// a new word.
void MatchCount::push(std::int64_t matches)
{
    if (counted_ % wordLines == 0) {
        words_.push_back(0);
        counts_.push_back(0);
    }
    if (matches > 0)
        words_.back() |= std::uint64_t{1} << (counted_ % wordLines);
    counts_.back() += matches;
    total_ += matches;
    ++counted_;
}

std::int64_t MatchCount::before(Line line) const
{
    const auto words = static_cast<std::ptrdiff_t>(std::min<Line>(line / wordLines, static_cast<Line>(counts_.size())));
    return std::accumulate(counts_.begin(), counts_.begin() + words, std::int64_t{0});
}

bool MatchCount::anyIn(Line from, Line to) const
{
    from = std::max<Line>(from, 0);
    to = std::min(to, counted_);
    while (from < to) {
        const Line bit = from % wordLines;
        const Line bits = std::min(wordLines - bit, to - from);
        const std::uint64_t mask = bits == wordLines ? ~std::uint64_t{0} : ((std::uint64_t{1} << bits) - 1) << bit;
        if (words_[static_cast<std::size_t>(from / wordLines)] & mask)
            return true;
        from += bits;
    }
    return false;
}

} // namespace textview
