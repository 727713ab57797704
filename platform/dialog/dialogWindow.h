// SPDX-License-Identifier: MIT
// The top-level widget behind a dialog window: a modeless QDialog whose keyboard and window
// manager closes reach the dialog procedure as commands instead of closing anything.
#pragma once

#include <QDialog>

#include "pmwin.h"

namespace windowing {

class DialogWindow : public QDialog {
public:
    DialogWindow(QWidget *transientParent, ULONG createFlags);

    void setHandle(HWND hwnd) { hwnd_ = hwnd; }

    // Escape lands here through QDialog's key handling.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    HWND hwnd_ = NULLHANDLE;
};

} // namespace windowing
