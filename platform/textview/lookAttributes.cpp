// SPDX-License-Identifier: MIT
#include "lookAttributes.h"

#include <QColor>
#include <algorithm>
#include <map>

namespace textview {

namespace {

using Offset = std::int64_t;

// Alpha is left out: a translucent colour reads the same as an opaque one.
QString rgb(const QColor &colour)
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// A family name is quoted, with the characters that would end a name or a value escaped.
QString quotedFamily(QString family)
{
    // The backslash comes first in the list; later, it would double the backslashes just put
    // before the other characters. The name A:B becomes "A\:B" in its quotes.
    for (const QChar c : {u'\\', u':', u',', u'=', u';', u'"'})
        family.replace(c, QString(u'\\') + c);
    return u'"' + family + u'"';
}

QString attributesOf(const QTextCharFormat &look, const QFont &font)
{
    std::map<QString, QString> named; // by name, as the tools expect them
    // A format that sets no background has no solid brush, so the attribute is left out instead of
    // reported as black. The text colour below follows the same rule.
    if (look.background().style() == Qt::SolidPattern)
        named[QStringLiteral("background-color")] = rgb(look.background().color());
    if (look.foreground().style() == Qt::SolidPattern)
        named[QStringLiteral("color")] = rgb(look.foreground().color());
    if (!font.family().isEmpty())
        named[QStringLiteral("font-family")] = quotedFamily(font.family());
    // A font sized in pixels has a point size of -1, and then no size is given.
    if (const int points = font.pointSize(); points > 0)
        named[QStringLiteral("font-size")] = QStringLiteral("%1pt").arg(points);
    named[QStringLiteral("font-style")] = look.fontItalic() ? QStringLiteral("italic") : QStringLiteral("normal");
    // Any weight above Normal counts as bold, Medium included.
    named[QStringLiteral("font-weight")] = look.fontWeight() > QFont::Normal ? QStringLiteral("bold")
                                                                             : QStringLiteral("normal");
    if (look.fontUnderline()) {
        named[QStringLiteral("text-underline-style")] = QStringLiteral("solid");
        named[QStringLiteral("text-underline-type")] = QStringLiteral("single");
    }
    QString out;
    for (const auto &[name, value] : named)
        out += name + u':' + value + u';';
    return out;
}

} // namespace

// Cuts [from, to) at the edges of the looks, finds the piece that holds at, then widens it over
// equal neighbours. With [0, 100), equal formats on 10 to 20 and 20 to 30, and at 15, the edges
// are 0, 10, 20, 30, 100 and the run is 10 to 30.
AttributeRun attributeRunAt(const std::vector<LookedRange> &looks, const QTextCharFormat &plain, const QFont &font,
                            Offset from, Offset to, Offset at)
{
    // Between two neighbouring edges of the looks every byte looks the same.
    std::vector<Offset> edges{from, to};
    for (const LookedRange &look : looks) {
        // A look wholly outside the range collapses onto from or to, and the duplicate goes in the
        // unique step below.
        edges.push_back(std::clamp(look.start, from, to));
        edges.push_back(std::clamp(look.end, from, to));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Merges in the order of looks: where two set the same property, the later one wins, and
    // properties it leaves unset show through.
    const auto lookAt = [&](Offset byte) {
        QTextCharFormat look = plain;
        for (const LookedRange &over : looks)
            if (over.start <= byte && byte < over.end)
                look.merge(over.format);
        return look;
    };
    // The range must hold at least one byte: with from equal to to a single edge is left, and last
    // - 1 below has no piece to name.
    const std::size_t last = edges.size() - 1; // edges[last] is to
    // The last edge not above at starts its piece, so an at of 20 belongs to the piece from 20 on.
    // This needs at to be no lower than from.
    std::size_t first = static_cast<std::size_t>(std::upper_bound(edges.begin(), edges.end(), at) - edges.begin()) - 1;
    // An at equal to to finds the closing edge, which starts no piece; the last piece is taken
    // instead.
    first = std::min(first, last - 1);
    const QTextCharFormat here = lookAt(edges[first]);
    std::size_t end = first + 1;
    while (first > 0 && lookAt(edges[first - 1]) == here)
        --first;
    while (end < last && lookAt(edges[end]) == here)
        ++end;
    return {edges[first], edges[end], attributesOf(here, font)};
}

} // namespace textview
