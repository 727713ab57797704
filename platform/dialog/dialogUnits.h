// SPDX-License-Identifier: MIT
// Dialog units, the font-relative measure of templates: a quarter of the dialog font's average
// character width across, an eighth of its character height up, counted from the lower left.
#pragma once

#include <QFontMetrics>
#include <QRect>

#include "resourceTypes.h"

namespace windowing {

class DialogUnits {
public:
    explicit DialogUnits(const QFontMetrics &metrics);

    QSize size(const DLGITEM_TEMPLATE &item) const;
    // The item's rectangle with Qt's top-left origin inside a container `containerHeight` high.
    QRect rect(const DLGITEM_TEMPLATE &item, int containerHeight) const;

private:
    int charWidth_;
    int charHeight_;
};

} // namespace windowing
