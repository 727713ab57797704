// SPDX-License-Identifier: MIT
// The hyperlinks of the control's text (OSC 8): the bytes each covers and its target, kept beside
// the text in order. Text without hyperlinks, nearly all text, costs nothing here.
#pragma once

#include <vector>

#include "escapeSequences.h"
#include "textModel.h"

namespace textview {

class HyperlinkSpans {
public:
    using Offset = TextModel::Offset;

    // count bytes went in at `at`, with links given from the start of what went in.
    void inserted(Offset at, Offset count, std::vector<LinkedRange> &links);
    void removed(Offset start, Offset count);
    // The link that covers offset, or null.
    const LinkedRange *at(Offset offset) const;

private:
    std::vector<LinkedRange> spans_;
};

} // namespace textview
