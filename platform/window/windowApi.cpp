// SPDX-License-Identifier: MIT
// Windows through their handles: lifetime, procedures, relatives, visibility and focus.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "messageQueue.h"
#include "window.h"

namespace {

// The window and all windows below it, parents before their children.
void collectTree(HWND hwnd, std::vector<HWND> &tree)
{
    tree.push_back(hwnd);
    // childWindows returns a copy and has released the table's lock by then, so the recursion
    // never holds it twice.
    for (const HWND child : windowing::childWindows(hwnd))
        collectTree(child, tree);
}

} // namespace

BOOL WinDestroyWindow(HWND hwnd)
{
    const auto window = windowing::knownWindow(hwnd);
    if (!window)
        return FALSE;
    if (window->thread != std::this_thread::get_id()) {
        windowing::setLastError("window belongs to another thread: ");
        return FALSE;
    }
    std::vector<HWND> tree;
    collectTree(hwnd, tree);
    std::vector<QPointer<QWidget>> widgets;
    // No record is removed here until the round of WM_DESTROY is over, so a procedure can still
    // look up its relatives. For frame 1 with child 2, which has child 3, the order is 1, 2, 3.
    for (const HWND member : tree) {
        WinSendMsg(member, WM_DESTROY, nullptr, nullptr);
        widgets.emplace_back(windowing::widgetOf(member));
    }
    // Records go before widgets: a widget's destroyed signal then calls destroyWindowRecord for a
    // handle that is already gone, which returns at once.
    for (const HWND member : tree)
        windowing::destroyWindowRecord(member);
    // Parents first: a child widget that is also a Qt child is gone by the time its turn comes.
    for (const QPointer<QWidget> &widget : widgets)
        delete widget.data();
    return TRUE;
}

// Swaps in one atomic step and returns the replaced procedure, so that the new one can pass
// messages on to it.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    const auto window = windowing::knownWindow(hwnd);
    if (!window)
        return nullptr;
    return window->proc.exchange(pfnwp);
}

// Only WM_CLOSE has an effect: it posts WM_QUIT to the queue of the window's thread, whichever
// thread calls. The window itself stays.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    if (msg != WM_CLOSE)
        return nullptr;
    const auto window = windowing::findWindow(hwnd);
    if (!window)
        return nullptr;
    QMSG quit{};
    quit.msg = WM_QUIT;
    quit.time = windowing::messageTime();
    if (const auto queue = windowing::queueOfThread(window->thread))
        queue->post(quit);
    return nullptr;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    if (cmd != QW_PARENT && cmd != QW_OWNER)
        return NULLHANDLE;
    // Needed for the error it sets: windowRelative returns a bare NULLHANDLE for an unknown
    // window.
    if (!windowing::knownWindow(hwnd))
        return NULLHANDLE;
    return windowing::windowRelative(hwnd, cmd == QW_OWNER);
}

// Searches direct children only. They come in creation order, so of two with the same id the older
// wins.
HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    for (const HWND child : windowing::childWindows(hwndParent)) {
        const auto window = windowing::findWindow(child);
        if (window && window->id == id)
            return child;
    }
    return NULLHANDLE;
}

// Changes the parent in the record only; the Qt widget keeps its own. The desktop and object
// parents are accepted without a look-up.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL)
{
    const bool specialParent = hwndNewParent == HWND_DESKTOP || hwndNewParent == HWND_OBJECT;
    if (!specialParent && !windowing::findWindow(hwndNewParent)) {
        windowing::setLastError("invalid parent window handle: ");
        return FALSE;
    }
    if (!windowing::setWindowParent(hwnd, hwndNewParent)) {
        windowing::setLastError("invalid window handle: ");
        return FALSE;
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    const auto window = windowing::knownWindow(hwnd);
    if (!window)
        return FALSE;
    if (window->widget)
        window->widget->setVisible(fShow != FALSE);
    return TRUE;
}

// Uses findWindow, not knownWindow: a negative answer is no error and leaves the last one as it
// was.
BOOL WinIsWindow(HAB, HWND hwnd) { return windowing::findWindow(hwnd) ? TRUE : FALSE; }

BOOL WinIsWindowVisible(HWND hwnd)
{
    const QWidget *widget = windowing::widgetOf(hwnd);
    return widget && widget->isVisible() ? TRUE : FALSE;
}

// TRUE means that the handle is known, not that the focus has arrived: Qt may give it only once
// the window becomes active.
BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    const auto window = windowing::knownWindow(hwndFocus);
    if (!window)
        return FALSE;
    if (window->widget) {
        window->widget->activateWindow();
        window->widget->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    QWidget *focus = QApplication::focusWidget();
    // With no focus widget in the application, the active window may still remember which of its
    // children had it last.
    if (focus == nullptr && QApplication::activeWindow() != nullptr)
        focus = QApplication::activeWindow()->focusWidget();
    // The focus may sit on an inner widget of a control (a scroll area's viewport).
    for (; focus != nullptr; focus = focus->parentWidget()) {
        if (const HWND hwnd = windowing::windowFromWidget(focus))
            return hwnd;
    }
    return NULLHANDLE;
}

HWND WinQueryActiveWindow(HWND)
{
    // An active window without a record, such as a plain Qt dialog, counts as its nearest parent
    // that has one.
    for (QWidget *active = QApplication::activeWindow(); active != nullptr; active = active->parentWidget()) {
        if (const HWND hwnd = windowing::windowFromWidget(active))
            return hwnd;
    }
    return NULLHANDLE;
}

BOOL WinFlashWindow(HWND hwnd, BOOL fFlash)
{
    QWidget *widget = windowing::widgetOf(hwnd);
    if (widget == nullptr)
        return FALSE;
    // FALSE is accepted but stops nothing; Qt ends the alert itself when the window becomes
    // active.
    if (fFlash)
        QApplication::alert(widget);
    return TRUE;
}
