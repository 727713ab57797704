// SPDX-License-Identifier: MIT
#include "dialogWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace windowing {

namespace {

Qt::WindowFlags windowFlagsFor(ULONG createFlags)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (createFlags & FCF_TITLEBAR)
        flags |= Qt::WindowTitleHint;
    if (createFlags & FCF_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (createFlags & FCF_MINBUTTON)
        flags |= Qt::WindowMinimizeButtonHint;
    if (createFlags & FCF_MAXBUTTON)
        flags |= Qt::WindowMaximizeButtonHint;
    if (!(createFlags & FCF_TITLEBAR))
        flags |= Qt::FramelessWindowHint;
    return flags;
}

} // namespace

DialogWindow::DialogWindow(QWidget *transientParent, ULONG createFlags)
    : QDialog(transientParent, windowFlagsFor(createFlags))
{
    setModal(false);
}

void DialogWindow::reject()
{
    WinSendMsg(hwnd_, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    // The procedure decides what a close means; by default it becomes DID_CANCEL, which hides.
    event->ignore();
    WinSendMsg(hwnd_, WM_CLOSE, MPVOID(), MPVOID());
}

void DialogWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter alone presses the default button through QDialog; with Shift it presses the other.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier && shiftDefault_ &&
        shiftDefault_->isVisible() && shiftDefault_->isEnabled()) {
        shiftDefault_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace windowing
