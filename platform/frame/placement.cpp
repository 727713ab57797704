// SPDX-License-Identifier: MIT
// Placement in desktop coordinates: pixels with the origin at the lower left of the primary
// screen (for a child window, of its parent), converted to Qt's top-left origin.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "frameWindow.h"
#include "handles.h"
#include "window.h"

namespace {

QRect desktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

QWidget *placedWidget(HWND hwnd)
{
    const auto window = windowing::knownWindow(hwnd);
    if (!window)
        return nullptr;
    if (!window->widget) {
        windowing::setLastError("window has no place of its own: ");
        return nullptr;
    }
    if (!windowing::isQtThread()) {
        windowing::setLastError("window placed from a thread without the window system: ");
        return nullptr;
    }
    return window->widget.data();
}

// The rectangle that a window's position is measured against, in Qt's coordinates.
QRect referenceRect(const QWidget *widget)
{
    return widget->isWindow() ? desktopRect() : QRect(QPoint(0, 0), widget->parentWidget()->size());
}

// The window's rectangle, decorations included, in the coordinates of its reference.
QRect outerRect(const QWidget *widget) { return widget->isWindow() ? widget->frameGeometry() : widget->geometry(); }

// Any LONG may be asked for (-geometry takes what it scans); brought within what a widget can
// take, the sums below and inside QRect cannot overflow.
int withinReach(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void applyPlacement(QWidget *widget, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    const QRect reference = referenceRect(widget);
    const QRect current = outerRect(widget);
    const int width = fl & SWP_SIZE ? withinReach(cx) : current.width();
    const int height = fl & SWP_SIZE ? withinReach(cy) : current.height();
    // Without SWP_MOVE the lower-left corner stays where it is.
    const int left = fl & SWP_MOVE ? withinReach(reference.left() + static_cast<long long>(x)) : current.left();
    const int bottom = fl & SWP_MOVE ? withinReach(reference.top() + reference.height() - static_cast<long long>(y))
                                     : current.top() + current.height();
    const QRect target(left, bottom - height, width, height);
    if (auto *frame = qobject_cast<windowing::FrameWindow *>(widget))
        frame->placeFrame(target);
    else if (widget->isWindow()) {
        widget->move(target.topLeft());
        widget->resize(target.size());
    } else
        widget->setGeometry(target);
}

void applyZOrder(QWidget *widget, HWND behind)
{
    if (behind == HWND_TOP) {
        widget->raise();
    } else if (behind == HWND_BOTTOM) {
        widget->lower();
        if (auto *frame = qobject_cast<windowing::FrameWindow *>(widget))
            frame->lowerAgainWhenMapped();
    } else if (QWidget *other = windowing::widgetOf(behind)) {
        widget->stackUnder(other);
    }
}

} // namespace

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl)
{
    QWidget *widget = placedWidget(hwnd);
    if (!widget)
        return FALSE;
    if (fl & (SWP_MOVE | SWP_SIZE))
        applyPlacement(widget, x, y, cx, cy, fl);
    if (fl & SWP_HIDE)
        widget->hide();
    if (fl & SWP_SHOW) {
        if (fl & SWP_DEACTIVATE)
            widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        widget->show();
    }
    if (fl & SWP_ZORDER)
        applyZOrder(widget, hwndInsertBehind);
    if (fl & SWP_ACTIVATE)
        widget->activateWindow();
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    if (!pswp)
        return FALSE;
    *pswp = SWP{};
    pswp->hwnd = hwnd;
    if (hwnd == HWND_DESKTOP) {
        const QRect desktop = desktopRect();
        pswp->cx = desktop.width();
        pswp->cy = desktop.height();
        return TRUE;
    }
    const QWidget *widget = placedWidget(hwnd);
    if (!widget)
        return FALSE;
    const QRect reference = referenceRect(widget);
    const QRect outer = outerRect(widget);
    pswp->x = outer.left() - reference.left();
    pswp->y = reference.top() + reference.height() - (outer.top() + outer.height());
    pswp->cx = outer.width();
    pswp->cy = outer.height();
    return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl)
{
    if (!prcl)
        return FALSE;
    *prcl = RECTL{};
    if (hwnd == HWND_DESKTOP) {
        prcl->xRight = desktopRect().width();
        prcl->yTop = desktopRect().height();
        return TRUE;
    }
    const QWidget *widget = placedWidget(hwnd);
    if (!widget)
        return FALSE;
    prcl->xRight = widget->width();
    prcl->yTop = widget->height();
    return TRUE;
}
