// SPDX-License-Identifier: MIT
// WinCreateStdWindow: the frame window with its frame controls and its client.
#include <QApplication>
#include <QThread>
#include <cstring>

#include "accelerators.h"
#include "frameMenu.h"
#include "frameWindow.h"
#include "mleWindow.h"
#include "pointerIcon.h"
#include "window.h"

namespace {

constexpr PCSZ titleBarClass = "#9";
constexpr PCSZ systemMenuClass = "#4";
constexpr PCSZ minMaxClass = "#4";

// Where the shell puts a new window: this size, at a place the window manager picks.
constexpr int shellWidth = 800;
constexpr int shellHeight = 560;

// The frame passes commands and close requests to its client and returns the client's answer, so
// the client decides what they do. A frame without a client falls through to the default
// procedure.
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND:
    case WM_CLOSE:
        if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return WinSendMsg(client, msg, mp1, mp2);
        break;
    case WM_UPDATEFRAME:
        if (windowing::FrameWindow *frame = windowing::widgetOf<windowing::FrameWindow>(hwnd))
            frame->updateFrameControls();
        // Ends here even when the handle has no FrameWindow; the default procedure does not see
        // this message.
        return nullptr;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The decorations are drawn by the window manager; these records only stand for them, so
// that detaching one can take it away.
void createDecorationWindows(HWND frame, ULONG flags)
{
    if (flags & FCF_TITLEBAR)
        windowing::createWindow(titleBarClass, WinDefWindowProc, nullptr, frame, frame, FID_TITLEBAR, WS_VISIBLE);
    if (flags & FCF_SYSMENU)
        windowing::createWindow(systemMenuClass, WinDefWindowProc, nullptr, frame, frame, FID_SYSMENU, WS_VISIBLE);
    // FCF_MINMAX is two bits, 0x10 and 0x20, so either button flag alone is enough to create the
    // one record for both.
    if (flags & FCF_MINMAX)
        windowing::createWindow(minMaxClass, WinDefWindowProc, nullptr, frame, frame, FID_MINMAX, WS_VISIBLE);
}

} // namespace

// Refuses bad calls before anything is created, then builds the frame, its decorations, menu,
// accelerators, icon and client, and shows it last. idResources serves as the frame's window id
// and as the id of its menu, accelerator table and icon.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG styleClient, HMODULE, ULONG idResources, PHWND phwndClient)
{
    // Cleared first so that the caller holds no stale handle after a failure, or when the frame is
    // made without a client.
    if (phwndClient)
        *phwndClient = NULLHANDLE;
    // The order matters: qApp is used only once applicationReady() has answered yes. Widgets must
    // be created on the application's own thread.
    if (!windowing::applicationReady() || QThread::currentThread() != qApp->thread()) {
        windowing::setLastError("no window-system application on this thread: ");
        return NULLHANDLE;
    }
    if (hwndParent != HWND_DESKTOP) {
        windowing::setLastError("a standard window must be a child of the desktop: ");
        return NULLHANDLE;
    }
    const bool mleClient = pszClientClass && std::strcmp(pszClientClass, WC_MLE) == 0;
    // A null or empty class name is accepted and gives a frame without a client; any other name
    // than WC_MLE is an error.
    if (pszClientClass && *pszClientClass && !mleClient) {
        windowing::setLastError("unknown client window class: ");
        return NULLHANDLE;
    }
    const ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;

    auto *widget = new windowing::FrameWindow();
    widget->setWindowTitle(QString::fromUtf8(pszTitle ? pszTitle : ""));
    const HWND frame = windowing::createWindow(WC_FRAME, frameProc, widget, HWND_DESKTOP, NULLHANDLE, idResources,
                                               flStyle);
    // The widget needs its handle before the menu, client and frame controls below are set up.
    widget->setHandle(frame);

    createDecorationWindows(frame, flags);
    if (flags & FCF_MENU) {
        // A missing menu resource is no error: the frame is still created, just without a menu
        // bar. The icon below is treated the same way.
        if (const auto *menu = static_cast<const MENU_TEMPLATE *>(findProgramResource(RT_MENU, idResources)))
            widget->setFrameMenuBar(windowing::createMenuWindow(*menu, widget, frame));
    }
    if (flags & FCF_ACCELTABLE) {
        widget->setAccelerators(static_cast<const ACCEL_TABLE *>(findProgramResource(RT_ACCELTABLE, idResources)));
        windowing::installAcceleratorTranslation();
    }
    if (flags & FCF_ICON) {
        if (const auto *icon = static_cast<const POINTER_RESOURCE *>(findProgramResource(RT_POINTER, idResources)))
            widget->setWindowIcon(windowing::iconFromPointerResource(*icon));
    }
    if (mleClient) {
        // The id FID_CLIENT is what lets frameProc find this window again to forward WM_COMMAND
        // and WM_CLOSE.
        const HWND client = windowing::createMleWindow(widget, frame, frame, FID_CLIENT, styleClient);
        if (QWidget *view = windowing::widgetOf(client)) {
            widget->setCentralWidget(view);
            view->setFocus(Qt::OtherFocusReason);
        }
        if (phwndClient)
            *phwndClient = client;
    }
    // Runs after the decoration records, menu and client exist, so that it works from the complete
    // set.
    widget->updateFrameControls();
    if (flags & FCF_SHELLPOSITION)
        widget->resize(shellWidth, shellHeight);
    // Showing comes last, so the window first appears with its title, menu, client and size in
    // place.
    if (flStyle & WS_VISIBLE)
        widget->show();
    return frame;
}
