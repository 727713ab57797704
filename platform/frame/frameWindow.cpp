// SPDX-License-Identifier: MIT
#include "frameWindow.h"

#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QWindow>
#include <algorithm>

namespace windowing {

// Keeps a top-level window in step with its frame controls and places it by its outer rectangle.
// updateFrameControls derives the menu's visibility and the decorations from the child windows
// still attached. placeFrame subtracts the margins known so far and remembers the request, and
// event repeats it when the shown window reports different margins. Closing is only passed on, as
// WM_CLOSE.
FrameWindow::FrameWindow() : QMainWindow(nullptr) {}

void FrameWindow::setFrameMenuBar(QMenuBar *bar)
{
    menuBar_ = bar;
    setMenuBar(bar);
}

void FrameWindow::updateFrameControls()
{
    const auto attached = [this](ULONG id) { return WinWindowFromID(hwnd_, id) != NULLHANDLE; };

    // A detached menu keeps its widget (its record lives on under HWND_OBJECT), so it is only
    // taken out of the layout, not deleted.
    if (menuBar_ && menuBar_->parentWidget() == this) {
        const bool showMenu = attached(FID_MENU);
        // Goes through the layout because QMainWindow::setMenuBar would delete the bar it
        // replaces.
        layout()->setMenuBar(showMenu ? menuBar_.data() : nullptr);
        menuBar_->setVisible(showMenu);
    }

    Qt::WindowFlags flags = Qt::Window;
    const bool titleBar = attached(FID_TITLEBAR);
    const bool systemMenu = attached(FID_SYSMENU);
    const bool minMax = attached(FID_MINMAX);
    if (!titleBar) {
        flags |= Qt::FramelessWindowHint;
    } else if (!systemMenu || !minMax) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (systemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (minMax)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    // Setting flags hides the window, so unchanged flags must not get that far.
    if (flags == windowFlags())
        return;
    const bool visible = isVisible();
    setWindowFlags(flags); // hides the window
    if (visible)
        show();
}

QMargins FrameWindow::decorationMargins() const
{
    const QWindow *window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void FrameWindow::placeFrame(const QRect &frame)
{
    const QMargins margins = decorationMargins();
    move(frame.topLeft()); // a window's position is that of its decorations
    // resize takes the size without decorations: a frame of 800 by 600 with margins of 4 left,
    // right and bottom and 30 on top gives 792 by 566. The minimum of 1 covers frames smaller than
    // their decorations.
    resize(std::max(1, frame.width() - margins.left() - margins.right()),
           std::max(1, frame.height() - margins.top() - margins.bottom()));
    marginsUsed_ = margins;
    pendingFrame_ = frame;
}

bool FrameWindow::event(QEvent *event)
{
    const bool result = QMainWindow::event(event);
    const bool geometryEvent = event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Show;
    if (geometryEvent && isVisible() && decorationMargins() != marginsUsed_) {
        // Recorded before placeFrame, whose move and resize can deliver events back here; the
        // margins then match and the nested call does nothing.
        marginsUsed_ = decorationMargins();
        if (pendingFrame_) {
            const QRect frame = *pendingFrame_;
            placeFrame(frame);
            // placeFrame stores the rectangle again, so the reset has to follow it; otherwise a
            // later change of margins would bring the window back to this place.
            pendingFrame_.reset();
        }
        if (lowerWhenMapped_) {
            lowerWhenMapped_ = false;
            lower();
        }
    }
    return result;
}

void FrameWindow::closeEvent(QCloseEvent *event)
{
    // Whether the window closes is the program's decision, taken on WM_CLOSE.
    event->ignore();
    WinSendMsg(hwnd_, WM_CLOSE, MPVOID(), MPVOID());
}

} // namespace windowing
