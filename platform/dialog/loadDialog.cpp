// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogControls.h"
#include "dialogUnits.h"
#include "dialogWindow.h"
#include "window.h"

namespace {

// Builds a modeless dialog from a template in the program's resources and returns its handle, or
// NULLHANDLE with a reason recorded by failLoad. The dialog widget comes first, because its font
// sets the DialogUnits that size the dialog and its controls. It then gets a window handle, which
// the controls need as their parent. Once all the controls exist, labels and tab order are linked,
// the procedure gets WM_INITDLG, and only then may the dialog be shown.
QWidget *topLevelWidgetOf(HWND hwnd)
{
    const QWidget *widget = windowing::widgetOf(hwnd);
    return widget ? widget->window() : nullptr;
}

// A dialog with a shown owner opens centred over the owner's window, inside its screen, where
// the user is looking; without one, at its template's place on the desktop.
QRect placeOver(const QWidget *owner, QRect place)
{
    if (!owner || !owner->isVisible())
        return place;
    place.moveCenter(owner->frameGeometry().center());
    const QRect screen = owner->screen()->availableGeometry();
    // The inner std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. With a screen from 0 to 1919 and a dialog 400 wide, left ends between 0 and 1519;
    // a dialog wider than the screen starts at the screen's left edge.
    place.moveLeft(std::clamp(place.left(), screen.left(), std::max(screen.left(), screen.right() - place.width())));
    place.moveTop(std::clamp(place.top(), screen.top(), std::max(screen.top(), screen.bottom() - place.height())));
    return place;
}

HWND failLoad(const std::string &reason)
{
    windowing::setLastError(reason + ": ");
    return NULLHANDLE;
}

} // namespace

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams)
{
    // Widgets may be created only on the thread that runs the QApplication, so this test comes
    // before anything touches Qt's widgets.
    if (!windowing::applicationReady() || QThread::currentThread() != qApp->thread())
        return failLoad("dialogs are loaded only on the window system's main thread");
    if (hmod != NULLHANDLE)
        return failLoad("no resource module " + std::to_string(hmod) + " loaded");
    const auto *dialogTemplate = static_cast<const DLG_TEMPLATE *>(findProgramResource(RT_DIALOG, idDlg));
    if (!dialogTemplate)
        return failLoad("no dialog template " + std::to_string(idDlg) + " among the program's resources");

    const DLGITEM_TEMPLATE &frame = dialogTemplate->frame;
    // Owned by the owner's top-level window, the dialog stays above it and goes with it.
    QWidget *owner = topLevelWidgetOf(hwndOwner);
    auto *dialog = new windowing::DialogWindow(owner, frame.createFlags);
    dialog->setWindowTitle(QString::fromUtf8(frame.text ? frame.text : ""));
    const windowing::DialogUnits units(dialog->fontMetrics());
    const QSize size = units.size(frame);
    const int desktopHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The template's y counts from the bottom of the desktop, hence the screen height; placeOver
    // keeps this place only when there is no visible owner.
    dialog->setGeometry(placeOver(owner, units.rect(frame, desktopHeight)));
    if (!(frame.createFlags & FCF_SIZEBORDER))
        dialog->setFixedSize(size);

    const HWND hwndDlg = windowing::createWindow(frame.windowClass, pfnDlgProc ? pfnDlgProc : WinDefDlgProc, dialog,
                                                 hwndParent, hwndOwner, idDlg, frame.style);
    // Until this call the dialog's handle is NULLHANDLE, and Escape or a close would not reach the
    // procedure.
    dialog->setHandle(hwndDlg);

    std::vector<QWidget *> controls;
    std::vector<QWidget *> tabStops;
    HWND firstTabStop = NULLHANDLE;
    for (ULONG i = 0; i < dialogTemplate->count; ++i) {
        const DLGITEM_TEMPLATE &item = dialogTemplate->controls[i];
        const HWND hwndControl = windowing::createDialogControl(item, dialog, hwndDlg, units.rect(item, size.height()));
        if (hwndControl == NULLHANDLE) {
            delete dialog; // its records go with the widgets
            return failLoad("dialog template " + std::to_string(idDlg) + " holds a control of an unknown class");
        }
        controls.push_back(windowing::widgetOf(hwndControl));
        if (item.style & BS_SHIFTDEFAULT)
            dialog->setShiftDefault(windowing::widgetOf<QAbstractButton>(hwndControl));
        if (item.style & WS_TABSTOP) {
            tabStops.push_back(windowing::widgetOf(hwndControl));
            if (firstTabStop == NULLHANDLE)
                firstTabStop = hwndControl;
        }
    }
    windowing::giveLabelsTheirControls(controls);
    // Each call links one neighbouring pair: stops A, B, C give A to B, then B to C. With fewer
    // than two stops the loop does not run.
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);

    // Sent while the dialog is still hidden, so that the procedure can fill the controls before
    // they are seen. A zero result leaves the focus to the first tab stop; any other result means
    // the procedure has dealt with the focus itself.
    if (!WinSendMsg(hwndDlg, WM_INITDLG, MPFROMHWND(firstTabStop), pCreateParams) && !tabStops.empty())
        tabStops.front()->setFocus();
    if (frame.style & WS_VISIBLE) {
        dialog->show();
        dialog->activateWindow();
    }
    return hwndDlg;
}
