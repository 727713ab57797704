// SPDX-License-Identifier: MIT
// The text of a window, UTF-8: a top-level window's title, or the text of an entry field,
// button or label.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstring>

#include "window.h"

namespace {

// Null has two causes, told apart by the last error: an unknown handle, for which knownWindow sets
// it, or a window without a widget.
QWidget *textWidget(HWND hwnd)
{
    const auto window = windowing::knownWindow(hwnd);
    if (!window)
        return nullptr;
    if (!window->widget)
        windowing::setLastError("window has no text: ");
    return window->widget.data();
}

// The order matters: a label shown as a top-level window yields its title, not its label text.
// WinSetWindowText tests in the same order, so both reach the same property.
QByteArray windowText(const QWidget *widget)
{
    if (widget->isWindow())
        return widget->windowTitle().toUtf8();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text().toUtf8();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text().toUtf8();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text().toUtf8();
    return {};
}

} // namespace

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    QWidget *widget = textWidget(hwnd);
    if (widget == nullptr)
        return FALSE;
    // A null text clears the window's text.
    const QString text = QString::fromUtf8(pszText != nullptr ? pszText : "");
    if (widget->isWindow())
        widget->setWindowTitle(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else {
        windowing::setLastError("window has no text: ");
        return FALSE;
    }
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer)
{
    if (pchBuffer == nullptr || cchBufferMax <= 0)
        return 0;
    // From here on the caller has a terminated string, even when the look-up fails.
    pchBuffer[0] = '\0';
    const QWidget *widget = textWidget(hwnd);
    if (widget == nullptr)
        return 0;
    const QByteArray text = windowText(widget);
    // One byte is kept for the terminator. "aé" has 3 bytes; with a buffer of 3, length starts at
    // 2, which falls inside the é, and drops to 1, leaving "a".
    auto length = std::min<qsizetype>(text.size(), cchBufferMax - 1);
    // Cut before a character, not inside its UTF-8 sequence.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(pchBuffer, text.constData(), static_cast<std::size_t>(length));
    pchBuffer[length] = '\0';
    return static_cast<LONG>(length);
}

// Counts UTF-8 bytes without the terminator, so a buffer for the whole text needs one more: "aé"
// gives 3 and takes 4. An empty text and a failed look-up both give 0.
LONG WinQueryWindowTextLength(HWND hwnd)
{
    const QWidget *widget = textWidget(hwnd);
    return widget == nullptr ? 0 : static_cast<LONG>(windowText(widget).size());
}
