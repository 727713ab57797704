// SPDX-License-Identifier: MIT
// The top-level widget behind a dialog window: a modeless QDialog whose keyboard and window
// manager closes reach the dialog procedure as commands instead of closing anything.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include "pmwin.h"

namespace windowing {

class DialogWindow : public QDialog {
public:
    DialogWindow(QWidget *transientParent, ULONG createFlags);

    void setHandle(HWND hwnd) { hwnd_ = hwnd; }
    // The push button that Shift+Enter presses (BS_SHIFTDEFAULT).
    void setShiftDefault(QAbstractButton *button) { shiftDefault_ = button; }

    // Escape lands here through QDialog's key handling.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    HWND hwnd_ = NULLHANDLE;
    QPointer<QAbstractButton> shiftDefault_;
};

} // namespace windowing
