// SPDX-License-Identifier: MIT
// The last line a child wrote, which the notification of its end quotes.
#include <algorithm>
#include <string>
#include <vector>

#include "sources/sources.h"

namespace {

bool showsSomething(const std::string &visible) { return visible.find_first_not_of(" \t") != std::string::npos; }

// Stores the line cut at the record's size, back to the start of a UTF-8 character.
void keep(lastLine *last, const std::string &visible)
{
    size_t length = std::min<size_t>(visible.size(), lastLineSize - 1);
    if (length < visible.size()) {
        while (length > 0 && (static_cast<unsigned char>(visible[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::lock_guard writing(last->lock);
    visible.copy(last->text, length);
    last->text[length] = '\0';
}

} // namespace

void noteLastLine(lastLine *last, const char *text, LONG length)
{
    if (last == nullptr) {
        return;
    }
    std::string visible;
    std::vector<textview::StyledRange> styles;
    LONG end = length;
    if (end > 0 && text[end - 1] == '\n') {
        --end;
    }
    while (end > 0) {
        LONG start = end;
        while (start > 0 && text[start - 1] != '\n') {
            --start;
        }
        visible.clear();
        styles.clear();
        textview::stripEscapes(std::string_view(text + start, static_cast<size_t>(end - start)), visible, styles);
        if (showsSomething(visible)) {
            keep(last, visible);
            return;
        }
        end = start - 1;
    }
}
