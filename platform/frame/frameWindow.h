// SPDX-License-Identifier: MIT
// The top-level widget of a standard frame window: menu bar, client, icon, decorations that
// follow the frame controls still attached, and placement in desktop coordinates.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <optional>

#include "pmwin.h"
#include "resourceTypes.h"

namespace windowing {

class FrameWindow : public QMainWindow {
    Q_OBJECT

public:
    FrameWindow();

    HWND handle() const { return hwnd_; }
    void setHandle(HWND hwnd) { hwnd_ = hwnd; }
    const ACCEL_TABLE *accelerators() const { return accelerators_; }
    void setAccelerators(const ACCEL_TABLE *table) { accelerators_ = table; }
    void setFrameMenuBar(QMenuBar *bar);

    // Shows or hides the menu bar and chooses the decorations from the frame controls
    // (FID_MENU, FID_TITLEBAR, FID_SYSMENU, FID_MINMAX) that are still children of the frame.
    void updateFrameControls();

    // Moves and sizes the whole window, decorations included, to this rectangle of the
    // screen (Qt's coordinates).
    void placeFrame(const QRect &frame);
    // A window manager may raise a window when it maps it; lower it once more then.
    void lowerAgainWhenMapped() { lowerWhenMapped_ = true; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QMargins decorationMargins() const;

    HWND hwnd_ = NULLHANDLE;
    const ACCEL_TABLE *accelerators_ = nullptr;
    QPointer<QMenuBar> menuBar_;
    // The window manager tells the size of its decorations only once the window is mapped;
    // until then a placement is kept here to be made again with the real margins.
    std::optional<QRect> pendingFrame_;
    QMargins marginsUsed_;
    bool lowerWhenMapped_ = false;
};

} // namespace windowing
