// SPDX-License-Identifier: MIT
// Escape sequences in the text that programs write for a terminal. Select Graphic Rendition
// (ESC [ ... m) becomes a style beside the text, a hyperlink (OSC 8) a target beside the text it
// covers; every other sequence (cursor moves, erasing, window titles, character sets) is
// removed, so that only what a terminal would show is kept, copied and searched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textview {

constexpr char escape = '\x1b';

// The bytes after ESC that open a string (a title, a hyperlink, a device control), which runs
// to BEL or ESC backslash rather than to a final byte.
constexpr bool opensString(char c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

// A colour as the program asked for it: the widget's own, one of 256 indexed, or 24-bit.
struct Colour {
    enum Kind : std::uint8_t { standard, indexed, rgb };
    Kind kind = standard;
    std::uint32_t value = 0; // index 0..255, or 0xRRGGBB
    bool operator==(const Colour &) const = default;
};

enum StyleFlag : std::uint8_t {
    bold = 1,
    faint = 2,
    italic = 4,
    underline = 8,
    reverse = 16,
    strikeOut = 32,
};

struct TextStyle {
    Colour foreground;
    Colour background;
    std::uint8_t flags = 0;
    bool operator==(const TextStyle &) const = default;
    bool isPlain() const { return *this == TextStyle{}; }
};

// A run of visible text in one style; offsets are those of the visible text.
struct StyledRange {
    std::int64_t start;
    std::int64_t end;
    TextStyle style;
};

// Visible text that a hyperlink covers, and its target as the program wrote it.
struct LinkedRange {
    std::int64_t start;
    std::int64_t end;
    std::string target;
};

// Applies the parameters of one SGR sequence (what stands between "ESC [" and "m").
void applySgr(TextStyle &style, std::string_view parameters);

// Removes the escape sequences of bytes, which start in the plain style. visible gets the rest;
// styles gets the runs that are not plain, in order, without overlaps. A sequence cut off by
// the end of bytes is removed as well. links, when given, gets the hyperlinks' ranges.
void stripEscapes(std::string_view bytes, std::string &visible, std::vector<StyledRange> &styles,
                  std::vector<LinkedRange> *links = nullptr);

// The style in force after bytes, starting from style.
TextStyle styleAfter(TextStyle style, std::string_view bytes);

// Length of an escape sequence begun but not finished at the very end of bytes, or 0.
std::size_t unfinishedEscapeLength(std::string_view bytes);

// One SGR sequence that brings the plain style to style; empty for the plain style.
std::string restoringSgr(const TextStyle &style);

} // namespace textview
