// SPDX-License-Identifier: MIT
// The application's style as Qt would choose it, except that the icon of a menu bar's overflow
// button is read when first drawn. Every menu bar asks for it when it is made, and reading it
// loads every image plug-in of the system to learn the file's format: work before the first
// window appears for a button shown only when the window is too narrow for the menu.
#pragma once

#include <QProxyStyle>

namespace windowing {

class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override;
};

} // namespace windowing
