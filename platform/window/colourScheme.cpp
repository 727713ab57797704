// SPDX-License-Identifier: MIT
// The colour scheme of every window: the platform's light palette, or a dark one asked for on
// the command line or by the desktop.
#include <QApplication>
#include <QPalette>
#include <QTimer>

#include "anchorBlock.h"
#include "desktopColourScheme.h"
#include "handles.h"
#include "pmwin.h"
#include "window.h"

namespace {

// Light text on near black, a selection that stands out from both, and the links' colour (which
// the text view gives characters shown in caret notation) light enough to read there.
QPalette darkPalette()
{
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xdc, 0xdc, 0xdc);
    const QColor muted(0x80, 0x80, 0x80);
    QPalette palette(text, window, window.lighter(150), window.darker(150), window.darker(120), text, Qt::white, base,
                     window);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x5f, 0xb8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x7c, 0xa8, 0xff));
    palette.setColor(QPalette::LinkVisited, QColor(0xc0, 0x90, 0xff));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, muted);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    return palette;
}

void applyDark() { QApplication::setPalette(darkPalette()); }

} // namespace

BOOL WinSetColourScheme(HAB hab, ULONG scheme)
{
    if (!windowing::isCurrentAnchorBlock(hab) || !windowing::applicationReady() || !windowing::isQtThread()) {
        windowing::setLastError("the colour scheme is set on the window system's main thread: ");
        return FALSE;
    }
    switch (scheme) {
    case SCHEME_DARK:
        applyDark();
        return TRUE;
    case SCHEME_DESKTOP:
        // Asked once the loop runs, when the window is on its way to the screen: the answer may
        // come after the window has appeared, never delays it.
        QTimer::singleShot(0, qApp, [] {
            windowing::askWhetherDesktopPrefersDark([](bool prefersDark) {
                if (prefersDark)
                    applyDark();
            });
        });
        return TRUE;
    default:
        windowing::setLastError("no such colour scheme: ");
        return FALSE;
    }
}
