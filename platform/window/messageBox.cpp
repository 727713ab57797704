// SPDX-License-Identifier: MIT
// The modal message box, owned by the owner window's top-level widget.
#include <QMessageBox>

#include "handles.h"
#include "window.h"

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG, ULONG flStyle)
{
    if (!windowing::applicationReady() || !windowing::isQtThread()) {
        windowing::setLastError("no application to show a message box: ");
        return MBID_ERROR;
    }
    QWidget *ownerWidget = nullptr;
    // An unknown owner, or one without a widget, leaves this null and the box has no parent.
    if (const QWidget *owner = windowing::widgetOf(hwndOwner))
        ownerWidget = owner->window();
    const bool critical = (flStyle & MB_CUACRITICAL) == MB_CUACRITICAL;
    // The low four bits choose the button: anything but MB_CANCEL gets OK.
    const bool cancelOnly = (flStyle & 0x000F) == MB_CANCEL;
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromUtf8(pszCaption != nullptr ? pszCaption : ""),
                    QString::fromUtf8(pszText != nullptr ? pszText : ""),
                    cancelOnly ? QMessageBox::Cancel : QMessageBox::Ok, ownerWidget);
    box.setWindowModality(Qt::ApplicationModal);
    // Blocks in Qt's own loop, where messages sent from other threads are still answered through
    // the queue's pump.
    const int answer = box.exec();
    // With a single button Escape counts as pressing it, so an OK box dismissed that way gives
    // MBID_OK.
    return answer == QMessageBox::Ok ? MBID_OK : MBID_CANCEL;
}
