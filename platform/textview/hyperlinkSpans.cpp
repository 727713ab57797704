// SPDX-License-Identifier: MIT
#include "hyperlinkSpans.h"

#include <algorithm>

namespace textview {

namespace {

// Keeps link ranges in step with edits to the text, sorted and apart from each other, because the
// lookups are binary searches over their ends. Each insertion and removal has to be reported in
// order, as the offsets refer to the text as it stands after the previous edit.
bool endsBefore(const LinkedRange &link, TextModel::Offset offset) { return link.end <= offset; }

} // namespace

void HyperlinkSpans::inserted(Offset at, Offset count, std::vector<LinkedRange> &links)
{
    if (spans_.empty() && links.empty())
        return;
    auto place = std::lower_bound(spans_.begin(), spans_.end(), at, endsBefore);
    // Text put into the middle of a link cuts it: its part behind the new text goes on there.
    if (place != spans_.end() && place->start < at) {
        // With a link at 10 to 20, five bytes put in at 14 leave 10 to 14, and the rest moves on
        // to 19 to 25.
        LinkedRange behind{at, place->end, place->target};
        place->end = at;
        place = spans_.insert(place + 1, std::move(behind));
    }
    for (auto later = place; later != spans_.end(); ++later) {
        later->start += count;
        later->end += count;
    }
    for (LinkedRange &link : links) {
        link.start += at;
        link.end += at;
    }
    spans_.insert(place, std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
}

void HyperlinkSpans::removed(Offset start, Offset count)
{
    if (spans_.empty())
        return;
    const Offset end = start + count;
    // A link that loses even one byte goes entirely; one that merely touches the removed range
    // stays.
    std::erase_if(spans_, [&](const LinkedRange &link) { return link.start < end && link.end > start; });
    for (LinkedRange &link : spans_) {
        if (link.start >= end) {
            link.start -= count;
            link.end -= count;
        }
    }
}

const LinkedRange *HyperlinkSpans::at(Offset offset) const
{
    const auto found = std::upper_bound(spans_.begin(), spans_.end(), offset,
                                        [](Offset value, const LinkedRange &link) { return value < link.end; });
    return found != spans_.end() && found->start <= offset ? &*found : nullptr;
}

} // namespace textview
