// SPDX-License-Identifier: MIT
// Presentation parameters: a window's font and colours. The window hears of each change
// through WM_PRESPARAMCHANGED.
#include <QPalette>
#include <QWidget>
#include <cstring>
#include <initializer_list>

#include "fontNameSize.h"
#include "handles.h"
#include "window.h"

namespace {

// The value is copied out with memcpy because a caller's buffer need not be aligned for a ULONG.
// The layout is 0xRRGGBB and the top byte is ignored: 0x00FF8000 gives red 255, green 128, blue 0.
// It reads four bytes unconditionally, so WinSetPresParam checks the size first.
QColor colourOf(const void *value)
{
    ULONG rgb = 0;
    std::memcpy(&rgb, value, sizeof rgb);
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Works on a copy of the widget's palette, so roles not listed keep their colours, and sets it
// back once after all roles are changed.
void setColour(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const QColor &colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    QWidget *widget = windowing::widgetOf(hwnd);
    if (!widget) {
        windowing::setLastError("invalid window handle: ");
        return FALSE;
    }
    // Qt widgets may only be touched on the GUI thread, so a call from another thread is refused
    // rather than passed over.
    if (!windowing::isQtThread()) {
        windowing::setLastError("presentation parameter set from a thread without the window system: ");
        return FALSE;
    }
    if (!pbParam) {
        windowing::setLastError("presentation parameter without a value: ");
        return FALSE;
    }
    switch (id) {
    case PP_FONTNAMESIZE: {
        const auto *text = static_cast<const char *>(pbParam);
        // strnlen stops at the terminator or at cbParam bytes, whichever comes first, so the text
        // may come without a NUL, and a NUL counted in cbParam does not become part of the name.
        const auto font = windowing::fontFromNameSize(std::string_view(text, strnlen(text, cbParam)));
        if (!font) {
            windowing::setLastError("font name and size not understood: ");
            return FALSE;
        }
        widget->setFont(*font);
        break;
    }
    case PP_FOREGROUNDCOLOR:
    case PP_BACKGROUNDCOLOR:
        if (cbParam != sizeof(ULONG)) {
            windowing::setLastError("a colour takes four bytes: ");
            return FALSE;
        }
        if (id == PP_FOREGROUNDCOLOR)
            setColour(widget, {QPalette::WindowText, QPalette::Text}, colourOf(pbParam));
        else
            setColour(widget, {QPalette::Window, QPalette::Base}, colourOf(pbParam));
        break;
    default:
        windowing::setLastError("presentation parameter not supported: ");
        return FALSE;
    }
    // Sent only after the change has been applied, so the window procedure already finds the new
    // font or colour; every failure above returns before it and sends nothing.
    WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(static_cast<long>(id)), MPVOID());
    return TRUE;
}
