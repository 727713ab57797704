// SPDX-License-Identifier: MIT
// Horizontal layout of one line of the control: which character stands where, in pixels from the
// line's start, for any font. Shared by painting, hit testing and cursor placement so that all
// three agree.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "textModel.h"
#include "utf8.h"

namespace textview {

// What a code point looks like on screen: a control character in caret notation ("^A", "^?"),
// a C1 control as its hex code ("<85>"), everything else (including a stray byte's Latin-1
// character) as itself.
struct Glyphs {
    std::array<char32_t, 4> chars;
    int count; // 0 for a tab
    bool control;
};
Glyphs shownAs(char32_t codePoint);

// Advances of the shown characters in one font, cached. Painting uses the same font with kerning
// and shaping off, so that a run of characters is as wide as the sum of its parts. Nothing is
// measured before it is asked for: resolving a font is costly, and a font set and replaced before
// the first paint need never be resolved.
class GlyphWidths {
public:
    explicit GlyphWidths(const QFont &font) { setFont(font); }
    void setFont(const QFont &font);
    const QFont &font() const { return font_; }
    qreal advance(char32_t shown);
    qreal advance(const Glyphs &glyphs);
    qreal tabStop() const { return tabStop_ > 0 ? tabStop_ : measureTabStop(); }
    // The mean advance of the printable ASCII characters as drawn: a monospaced font's column.
    qreal averageAdvance() const;

private:
    const QFontMetricsF &metrics() const; // what measures a character resolves the font
    qreal measureTabStop() const;

    QFont font_;
    QFontMetricsF metrics_{QFont()};
    std::array<qreal, 128> ascii_{};
    QHash<char32_t, qreal> other_;
    mutable qreal tabStop_ = 0; // 0: not measured yet
};

struct Cell {
    TextModel::Offset offset; // of the character's first byte
    int length;               // its bytes
    Glyphs shown;
    qreal x; // from the start of the line
    qreal width;
};

// Hands each character of [from, end) to visit(offset, length, shown) until visit returns false.
// Returns the offset where it stopped.
template <class Visit>
TextModel::Offset decodeLine(const TextModel &model, TextModel::Offset from, TextModel::Offset end, Visit &&visit)
{
    TextModel::Offset offset = from;
    while (offset < end) {
        const std::string_view span = model.spanAt(offset);
        const auto spanLimit = std::min<TextModel::Offset>(static_cast<TextModel::Offset>(span.size()), end - offset);
        const auto *bytes = reinterpret_cast<const unsigned char *>(span.data());
        TextModel::Offset i = 0;
        while (i < spanLimit) {
            Decoded decoded;
            if (spanLimit - i >= 4 || offset + spanLimit == end) {
                decoded = decodeUtf8(bytes + i, static_cast<std::size_t>(spanLimit - i));
            } else {
                // A sequence may continue in the next chunk.
                const std::string joined = model.text(offset + i, std::min<TextModel::Offset>(4, end - offset - i));
                decoded = decodeUtf8(reinterpret_cast<const unsigned char *>(joined.data()), joined.size());
            }
            if (!visit(offset + i, decoded.length, shownAs(decoded.codePoint)))
                return offset + i;
            i += decoded.length;
        }
        offset += i;
    }
    return offset;
}

// Every character of [from, end) with its offset, as it is shown.
template <class Visit>
void forEachCharacter(const TextModel &model, TextModel::Offset from, TextModel::Offset end, Visit &&visit)
{
    decodeLine(model, from, end, [&](TextModel::Offset offset, int, const Glyphs &shown) {
        visit(offset, shown);
        return true;
    });
}

// Walks the characters of [from, end), the first standing at x, each as wide as its characters
// stand alone, and hands each to visit until visit returns false. Returns the offset and x
// where the walk stopped. A quick measure for the far parts of very long lines.
template <class Visit>
std::pair<TextModel::Offset, qreal> walkLine(const TextModel &model, GlyphWidths &widths, TextModel::Offset from,
                                             TextModel::Offset end, qreal x, Visit &&visit)
{
    const TextModel::Offset stopped = decodeLine(
        model, from, end, [&](TextModel::Offset offset, int length, const Glyphs &shown) {
            Cell cell{offset, length, shown, x, 0};
            cell.width = shown.count == 0 ? widths.tabStop() - std::fmod(x, widths.tabStop()) : widths.advance(shown);
            if (!visit(cell))
                return false;
            x += cell.width;
            return true;
        });
    return {stopped, x};
}

// The text of [start, start + count) for the clipboard: stray bytes as Latin-1 characters.
QString toDisplayString(const TextModel &model, TextModel::Offset start, TextModel::Offset count);
// The same text as the control paints it, for assistive tools: a control character in its notation
// ("^G", "<85>"), tabs and line feeds as themselves.
QString toShownString(const TextModel &model, TextModel::Offset start, TextModel::Offset count);

} // namespace textview
