// SPDX-License-Identifier: MIT
#include "styleLook.h"

#include "colourPalette.h"

namespace textview {

namespace {

// Turns a TextStyle and the widget's palette into a QTextCharFormat. formatOf asks lookOf for the
// final colours and flags, and lookOf settles them in a fixed order: reverse first, then palette
// colours for what is left open, then faint, which mixes the two results through halfway. An unset
// background stays invalid unless the style is reversed, and formatOf then sets none.
QColor halfway(const QColor &from, const QColor &to)
{
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2, (from.blue() + to.blue()) / 2);
}

struct Look {
    QColor foreground;
    QColor background; // invalid: the widget's own background shows
    bool bold;
    bool italic;
    bool underline;
    bool strikeOut;
};

Look lookOf(const TextStyle &style, const QPalette &palette)
{
    const bool reversed = (style.flags & reverse) != 0;
    const bool onDark = palette.color(QPalette::Base).lightness() < 128;
    QColor foreground = colourOf(reversed ? style.background : style.foreground, onDark);
    QColor background = colourOf(reversed ? style.foreground : style.background);
    if (reversed) {
        // Once swapped, neither side may stay open: the text takes the base colour and its
        // background the text colour, so unstyled colours still show inverted.
        if (!foreground.isValid())
            foreground = palette.color(QPalette::Base);
        if (!background.isValid())
            background = palette.color(QPalette::Text);
    }
    if (!foreground.isValid())
        foreground = palette.color(QPalette::Text);
    // Comes last so that it mixes the colours really drawn; black text on white ends at 127 in
    // each channel.
    if (style.flags & faint)
        foreground = halfway(foreground, background.isValid() ? background : palette.color(QPalette::Base));
    return {foreground,
            background,
            (style.flags & bold) != 0,
            (style.flags & italic) != 0,
            (style.flags & underline) != 0,
            (style.flags & strikeOut) != 0};
}

} // namespace

QTextCharFormat formatOf(const TextStyle &style, const QPalette &palette)
{
    const Look look = lookOf(style, palette);
    QTextCharFormat format;
    format.setForeground(look.foreground);
    if (look.background.isValid())
        format.setBackground(look.background);
    if (look.bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(look.italic);
    format.setFontUnderline(look.underline);
    format.setFontStrikeOut(look.strikeOut);
    return format;
}

} // namespace textview
