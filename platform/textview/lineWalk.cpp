// SPDX-License-Identifier: MIT
#include "lineWalk.h"

#include "window.h"

namespace textview {

// The order of the tests matters: a tab is itself below 0x20 and has to be taken out before the
// caret notation.
Glyphs shownAs(char32_t codePoint)
{
    if (codePoint == U'\t')
        return {{}, 0, false};
    // Adding 0x40 gives the letter behind the caret: 0x01 becomes "^A" and 0x1B becomes "^[". A
    // line feed would come out as "^J".
    if (codePoint < 0x20)
        return {{U'^', codePoint + 0x40}, 2, true};
    if (codePoint == 0x7F)
        return {{U'^', U'?'}, 2, true};
    if (codePoint >= 0x80 && codePoint <= 0x9F) {
        constexpr char32_t hex[] = U"0123456789ABCDEF";
        return {{U'<', hex[codePoint >> 4], hex[codePoint & 0xF], U'>'}, 4, true};
    }
    return {{codePoint}, 1, false};
}

// Marks all cached measures as not taken: -1 for the ASCII advances, an empty table for the
// others, 0 for the tab stop. The constructor relies on this too, since ascii_ starts as zeros,
// which advance would take for measured widths.
void GlyphWidths::setFont(const QFont &font)
{
    font_ = font;
    font_.setKerning(false);
    font_.setStyleStrategy(QFont::StyleStrategy(font_.styleStrategy() | QFont::PreferNoShaping));
    metrics_ = QFontMetricsF(font_);
    for (std::size_t c = 0; c < ascii_.size(); ++c)
        ascii_[c] = -1;
    other_.clear();
    tabStop_ = 0;
}

// The measuring methods reach metrics_ through here, so that the wait for the font configuration
// comes before the first measure.
const QFontMetricsF &GlyphWidths::metrics() const
{
    windowing::awaitFontConfiguration();
    return metrics_;
}

// A font that gives a space no width falls back to 8 pixels. tabStop() takes 0 for not measured,
// and walkLine divides by the stop with fmod, which has no result for 0.
qreal GlyphWidths::measureTabStop() const
{
    const qreal stop = 8 * metrics().horizontalAdvance(QLatin1Char(' '));
    tabStop_ = stop > 0 ? stop : 8;
    return tabStop_;
}

// Measured rather than taken from the font's own average, which some monospaced fonts give
// wider than their characters (Noto Sans Mono: 10 pixels for characters 9 wide at 11 points).
qreal GlyphWidths::averageAdvance() const
{
    // Both ends count: '~' - ' ' is 94, so the sum is divided by 95.
    constexpr char16_t first = u' ';
    constexpr char16_t last = u'~';
    qreal sum = 0;
    for (char16_t c = first; c <= last; ++c)
        sum += metrics().horizontalAdvance(QChar(c));
    return sum / (last - first + 1);
}

// ASCII widths sit in an array, the others in a hash; either is measured at its first request and
// kept until setFont.
qreal GlyphWidths::advance(char32_t shown)
{
    if (shown < 128) {
        qreal &w = ascii_[shown];
        if (w < 0)
            w = metrics().horizontalAdvance(QChar(static_cast<char16_t>(shown)));
        return w;
    }
    const auto it = other_.constFind(shown);
    if (it != other_.constEnd())
        return *it;
    // Measured as a string, because a code point above 0xFFFF does not fit in one QChar.
    const qreal w = metrics().horizontalAdvance(QString::fromUcs4(&shown, 1));
    other_.insert(shown, w);
    return w;
}

// Sums the parts, so "^A" is as wide as its caret and its letter. A tab has no parts and gives 0;
// walkLine works out its width from x instead.
qreal GlyphWidths::advance(const Glyphs &glyphs)
{
    qreal width = 0;
    for (int i = 0; i < glyphs.count; ++i)
        width += advance(glyphs.chars[static_cast<std::size_t>(i)]);
    return width;
}

namespace {

// A code point past 0xFFFF goes in as a surrogate pair: U+1F600 becomes 0xD83D, 0xDE00.
void appendCodePoint(QString &out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(static_cast<char16_t>(c)));
    }
}

// The text of [start, start + count), each code point appended by append(out, codePoint).
template <class Append>
QString decodedText(const TextModel &model, TextModel::Offset start, TextModel::Offset count, Append &&append)
{
    // One joined copy of the range, so no sequence inside it is split between chunks, a case
    // decodeLine has to handle itself.
    const std::string bytes = model.text(start, count);
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < bytes.size();) {
        // Printable ASCII, tabs and line feeds, nearly all text, stand for themselves.
        const std::size_t run = i;
        i = plainRunEnd(p, i, bytes.size());
        out.append(QLatin1StringView(bytes.data() + run, static_cast<qsizetype>(i - run)));
        // A plain run may reach the end of the bytes; without this check decodeUtf8 would be
        // handed none.
        if (i == bytes.size())
            break;
        const Decoded d = decodeUtf8(p + i, bytes.size() - i);
        append(out, d.codePoint);
        // The loop advances here past bytes that are not plain, and so counts on a decoded length
        // of at least one.
        i += static_cast<std::size_t>(d.length);
    }
    return out;
}

} // namespace

QString toDisplayString(const TextModel &model, TextModel::Offset start, TextModel::Offset count)
{
    return decodedText(model, start, count, appendCodePoint);
}

QString toShownString(const TextModel &model, TextModel::Offset start, TextModel::Offset count)
{
    return decodedText(model, start, count, [](QString &out, char32_t codePoint) {
        // shownAs would turn a line feed into "^J" and a tab into nothing, so both are passed on
        // before it is asked.
        if (codePoint == U'\n' || codePoint == U'\t') {
            out.append(QChar(static_cast<char16_t>(codePoint)));
            return;
        }
        const Glyphs shown = shownAs(codePoint);
        for (int k = 0; k < shown.count; ++k)
            appendCodePoint(out, shown.chars[static_cast<std::size_t>(k)]);
    });
}

} // namespace textview
