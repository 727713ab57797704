// SPDX-License-Identifier: MIT
#include "styleSpans.h"

#include <algorithm>

namespace textview {

namespace {

// The first run that ends after offset.
template <class Spans>
auto firstEndingAfter(Spans &spans, StyleSpans::Offset offset)
{
    // Runs are sorted and do not overlap, so their ends ascend too and can be searched by halving.
    // A run ending exactly at offset is passed over, as ends are exclusive.
    return std::upper_bound(spans.begin(), spans.end(), offset,
                            [](StyleSpans::Offset o, const StyledRange &s) { return o < s.end; });
}

} // namespace

void StyleSpans::place(Offset at, Offset count, const std::vector<StyledRange> &styles)
{
    auto it = firstEndingAfter(spans_, at);
    // Here at lies inside a run: inserting 5 bytes at 15 into [10, 20) leaves [10, 15) and, after
    // the shift below, [20, 25).
    if (it != spans_.end() && it->start < at) {
        StyledRange head = *it;
        head.end = at;
        it->start = at;
        it = spans_.insert(it, head) + 1;
    }
    for (auto shifted = it; shifted != spans_.end(); ++shifted) {
        shifted->start += count;
        shifted->end += count;
    }
    // Kept as an index because the insert may move the vector's storage and leave the iterator
    // dangling.
    const auto position = it - spans_.begin();
    spans_.insert(it, styles.begin(), styles.end());
    for (auto added = spans_.begin() + position;
         added != spans_.begin() + position + static_cast<std::ptrdiff_t>(styles.size()); ++added) {
        added->start += at;
        added->end += at;
    }
}

void StyleSpans::removed(Offset start, Offset count)
{
    if (spans_.empty() || count <= 0)
        return;
    const Offset stop = start + count;
    std::vector<StyledRange> kept;
    kept.reserve(spans_.size());
    for (const StyledRange &s : spans_) {
        // Offsets past the removal move back by count and those inside it fall to start: removing
        // [10, 15) turns [12, 20) into [10, 15), and [11, 14) into an empty run that is dropped.
        const Offset from = s.start < start ? s.start : std::max(s.start, stop) - count;
        const Offset to = s.end <= start ? s.end : std::max(s.end, stop) - count;
        // With the same removal, [5, 12) becomes [5, 10) and [5, 30) becomes [5, 25).
        if (s.start < start && s.end > start) // the removal cuts into it
            kept.push_back({s.start, std::max(start, s.end - count), s.style});
        else if (to > from)
            kept.push_back({from, to, s.style});
    }
    spans_ = std::move(kept);
}

std::vector<StyledRange> StyleSpans::in(Offset from, Offset to) const
{
    std::vector<StyledRange> out;
    for (auto it = firstEndingAfter(spans_, from); it != spans_.end() && it->start < to; ++it)
        out.push_back({std::max(it->start, from), std::min(it->end, to), it->style});
    return out;
}

} // namespace textview
