// SPDX-License-Identifier: MIT
#include "dialogUnits.h"

namespace windowing {

// Turns template measures into pixels using the character width and height taken from the font
// metrics at construction.
DialogUnits::DialogUnits(const QFontMetrics &metrics)
    : charWidth_(metrics.averageCharWidth()), charHeight_(metrics.height())
{
}

QSize DialogUnits::size(const DLGITEM_TEMPLATE &item) const
{
    return {item.cx * charWidth_ / 4, item.cy * charHeight_ / 8};
}

QRect DialogUnits::rect(const DLGITEM_TEMPLATE &item, int containerHeight) const
{
    const QSize pixels = size(item);
    const int bottom = item.y * charHeight_ / 8;
    // Item y names the lower edge: container 200, bottom 40 and height 20 give top 140.
    return {item.x * charWidth_ / 4, containerHeight - bottom - pixels.height(), pixels.width(), pixels.height()};
}

} // namespace windowing
