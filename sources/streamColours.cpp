// SPDX-License-Identifier: MIT
// The colours of one stream across the texts cut from it. The view starts every text it gets in
// the plain style, so a colour that a program set on one line and has not reset yet must come
// with the next line of the same stream, and only with it: lines of other sources in between
// stay plain. A sequence cut in two by the end of a text that has no line end (a chunk of a
// file) waits for the rest.
#include <cstring>

#include "escapeSequences.h"
#include "sources/sources.h"
#include "textBlocks.h"

static bool needsColouring(const streamColours *colours, PCSZ text, size_t length)
{
    return !colours->style.isPlain() || colours->pendingLength != 0 ||
           std::memchr(text, textview::escape, length) != nullptr;
}

PSZ newColouredString(streamColours *colours, PCSZ text, size_t length, PCSZ ending)
{
    const size_t endingLength = std::strlen(ending);
    if (!needsColouring(colours, text, length)) {
        PSZ copy = allocateText(length + endingLength + 1);
        std::memcpy(copy, text, length);
        std::memcpy(copy + length, ending, endingLength + 1);
        return copy;
    }
    const std::string restore = textview::restoringSgr(colours->style);
    // A line end closes every sequence, as it does in the view.
    size_t carried = endingLength == 0 ? textview::unfinishedEscapeLength(std::string_view(text, length)) : 0;
    if (carried > sizeof colours->pending) {
        carried = 0; // too long for any sequence worth keeping: the view drops it
    }
    const size_t taken = length - carried;
    const size_t total = restore.size() + colours->pendingLength + taken + endingLength;
    PSZ copy = allocateText(total + 1);
    PSZ at = copy;
    std::memcpy(at, restore.data(), restore.size());
    at += restore.size();
    std::memcpy(at, colours->pending, colours->pendingLength);
    at += colours->pendingLength;
    std::memcpy(at, text, taken);
    at += taken;
    std::memcpy(at, ending, endingLength + 1);

    colours->style = textview::styleAfter(textview::TextStyle{}, std::string_view(copy, total));
    std::memcpy(colours->pending, text + taken, carried);
    colours->pendingLength = carried;
    return copy;
}
