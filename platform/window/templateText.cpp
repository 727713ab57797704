// SPDX-License-Identifier: MIT
#include "templateText.h"

namespace windowing {

QString templateText(PCSZ text)
{
    QString result;
    for (const QChar c : QString::fromUtf8(text ? text : "")) {
        if (c == u'~')
            result += u'&';
        else if (c == u'&')
            result += QStringLiteral("&&");
        else if (c == u'\x08')
            result += u'\t'; // Qt shows what follows a tab right-aligned, as a shortcut
        else
            result += c;
    }
    return result;
}

} // namespace windowing
