// SPDX-License-Identifier: MIT
// Reaching the widgets behind dialog windows, and real key presses for them.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "window.h"

template <typename Widget = QWidget>
Widget *dialogItem(HWND hwndDlg, ULONG id)
{
    return windowing::widgetOf<Widget>(WinWindowFromID(hwndDlg, id));
}

// Delivered like a key from the window system: an ignored key travels up to the dialog.
inline void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}
