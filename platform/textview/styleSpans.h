// SPDX-License-Identifier: MIT
// The styles of the control's text, kept beside it as sorted runs of byte offsets. Text without
// styles has none, so plain text costs nothing here.
#pragma once

#include <vector>

#include "escapeSequences.h"
#include "textModel.h"

namespace textview {

class StyleSpans {
public:
    using Offset = TextModel::Offset;

    bool empty() const { return spans_.empty(); }
    // count bytes went in at `at`, with styles given from the start of what went in. Text that
    // goes into the middle of a run does not take its style.
    void inserted(Offset at, Offset count, const std::vector<StyledRange> &styles)
    {
        if (!spans_.empty() || !styles.empty()) // plain text into plain text: the common case
            place(at, count, styles);
    }
    void removed(Offset start, Offset count);
    void clear() { spans_.clear(); }
    // The runs that meet [from, to), cut to it.
    std::vector<StyledRange> in(Offset from, Offset to) const;

private:
    void place(Offset at, Offset count, const std::vector<StyledRange> &styles);

    std::vector<StyledRange> spans_;
};

} // namespace textview
