// SPDX-License-Identifier: MIT
// Windows through their handles: lifetime, procedures, relatives, visibility and focus.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "platform/pm/messageQueue.h"
#include "platform/pm/window.h"

namespace {

// The window and all windows below it, parents before their children.
void collectTree(HWND hwnd, std::vector<HWND> &tree)
{
    tree.push_back(hwnd);
    for (const HWND child : pm::childWindows(hwnd))
        collectTree(child, tree);
}

} // namespace

// Works in three passes over one list of the tree: every procedure gets WM_DESTROY, then the
// records go, then the widgets. A failed check returns before the first message, so the tree is
// left untouched.
BOOL WinDestroyWindow(HWND hwnd)
{
    const auto window = pm::knownWindow(hwnd);
    if (!window)
        return FALSE;
    if (window->thread != std::this_thread::get_id()) {
        pm::setLastError("window belongs to another thread: ");
        return FALSE;
    }
    std::vector<HWND> tree;
    // The list is fixed before any procedure runs. A window A with children B and C, where B has a
    // child D, gives A, B, D, C.
    collectTree(hwnd, tree);
    std::vector<QPointer<QWidget>> widgets;
    for (const HWND member : tree) {
        WinSendMsg(member, WM_DESTROY, nullptr, nullptr);
        // Fetched while the handle still has its record. QPointer turns null when Qt deletes the
        // widget along with its parent, so the later delete does nothing for it.
        widgets.emplace_back(pm::widgetOf(member));
    }
    for (const HWND member : tree)
        pm::destroyWindowRecord(member);
    // Parents first: a child widget that is also a Qt child is gone by the time its turn comes.
    for (const QPointer<QWidget> &widget : widgets)
        delete widget.data();
    return TRUE;
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    const auto window = pm::knownWindow(hwnd);
    if (!window)
        return nullptr;
    // The swap hands back the previous procedure, which the caller needs to pass messages on or to
    // restore it.
    return window->proc.exchange(pfnwp);
}

// Only WM_CLOSE has an effect: it posts WM_QUIT to the queue of the window's own thread, whichever
// thread calls. The window itself is not destroyed here.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM)
{
    if (msg != WM_CLOSE)
        return nullptr;
    const auto window = pm::findWindow(hwnd);
    if (!window)
        return nullptr;
    QMSG quit{};
    quit.msg = WM_QUIT;
    quit.time = pm::messageTime();
    if (const auto queue = pm::queueOfThread(window->thread))
        queue->post(quit);
    return nullptr;
}

HWND WinQueryWindow(HWND hwnd, LONG cmd)
{
    if (cmd != QW_PARENT && cmd != QW_OWNER)
        return NULLHANDLE;
    if (!pm::knownWindow(hwnd))
        return NULLHANDLE;
    return pm::windowRelative(hwnd, cmd == QW_OWNER);
}

HWND WinWindowFromID(HWND hwndParent, ULONG id)
{
    // Looks at direct children only; if several share the id, the first one listed wins.
    for (const HWND child : pm::childWindows(hwndParent)) {
        const auto window = pm::findWindow(child);
        if (window && window->id == id)
            return child;
    }
    return NULLHANDLE;
}

BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL)
{
    // These two constants are accepted as parents without a window lookup.
    const bool specialParent = hwndNewParent == HWND_DESKTOP || hwndNewParent == HWND_OBJECT;
    if (!specialParent && !pm::findWindow(hwndNewParent)) {
        pm::setLastError("invalid parent window handle: ");
        return FALSE;
    }
    if (!pm::setWindowParent(hwnd, hwndNewParent)) {
        pm::setLastError("invalid window handle: ");
        return FALSE;
    }
    return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow)
{
    const auto window = pm::knownWindow(hwnd);
    if (!window)
        return FALSE;
    // A window without a widget still counts as success.
    if (window->widget)
        window->widget->setVisible(fShow != FALSE);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return pm::findWindow(hwnd) ? TRUE : FALSE; }

BOOL WinIsWindowVisible(HWND hwnd)
{
    const QWidget *widget = pm::widgetOf(hwnd);
    // Qt reports a widget as hidden while an ancestor is hidden, so this can be FALSE after
    // WinShowWindow(hwnd, TRUE).
    return widget && widget->isVisible() ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND, HWND hwndFocus)
{
    const auto window = pm::knownWindow(hwndFocus);
    if (!window)
        return FALSE;
    if (window->widget) {
        // Qt gives keyboard focus only within an active window, so activation is requested as
        // well.
        window->widget->activateWindow();
        window->widget->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}

HWND WinQueryFocus(HWND)
{
    QWidget *focus = QApplication::focusWidget();
    // With no application-wide focus widget, the active window may still remember which of its
    // children would get it.
    if (focus == nullptr && QApplication::activeWindow() != nullptr)
        focus = QApplication::activeWindow()->focusWidget();
    // The focus may sit on an inner widget of a control (a scroll area's viewport).
    for (; focus != nullptr; focus = focus->parentWidget()) {
        // Climbs to the nearest ancestor that has a handle; NULLHANDLE if none does.
        if (const HWND hwnd = pm::windowFromWidget(focus))
            return hwnd;
    }
    return NULLHANDLE;
}
