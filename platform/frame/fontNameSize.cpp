// SPDX-License-Identifier: MIT
#include "fontNameSize.h"

#include <QFontDatabase>
#include <QStringList>
#include <charconv>

namespace windowing {

// Parses the size before the first full stop, strips style words from the end, and builds the font
// from the face that remains.
std::optional<QFont> fontFromNameSize(std::string_view nameSize)
{
    const std::size_t dot = nameSize.find('.');
    int points = 0;
    // The number must reach exactly to the full stop, so "10x.Helv" fails. Missing or overflowing
    // digits leave points at 0, which is refused too.
    if (dot == std::string_view::npos ||
        std::from_chars(nameSize.data(), nameSize.data() + dot, points).ptr != nameSize.data() + dot || points <= 0)
        return std::nullopt;

    QStringList words = QString::fromUtf8(nameSize.data() + dot + 1, static_cast<qsizetype>(nameSize.size() - dot - 1))
                            .split(u' ', Qt::SkipEmptyParts);
    bool bold = false;
    bool italic = false;
    // The last remaining word is never taken as a style: "10.Helv Bold Italic" gives Helv, while
    // "10.Bold" keeps Bold as its face.
    while (words.size() > 1) {
        if (words.back().compare(u"Bold", Qt::CaseInsensitive) == 0)
            bold = true;
        else if (words.back().compare(u"Italic", Qt::CaseInsensitive) == 0)
            italic = true;
        else
            break;
        words.removeLast();
    }
    const QString face = words.join(u' ');

    QFont font;
    if (face.compare(u"System VIO", Qt::CaseInsensitive) == 0 || !QFontDatabase::hasFamily(face))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else
        font = QFont(face);
    font.setPointSize(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace windowing
