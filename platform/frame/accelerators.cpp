// SPDX-License-Identifier: MIT
#include "accelerators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include "crossThreadEvents.h"
#include "frameWindow.h"

namespace windowing {

namespace {

int qtKeyOf(const ACCEL &accel)
{
    if (accel.fs & AF_VIRTUALKEY) {
        switch (accel.key) {
        case VK_F3:
            return Qt::Key_F3;
        case VK_F4:
            return Qt::Key_F4;
        case VK_F8:
            return Qt::Key_F8;
        case VK_NEWLINE:
            return Qt::Key_Return;
        case VK_ENTER:
            return Qt::Key_Enter;
        default:
            return 0;
        }
    }
    // Qt names a letter key by its upper-case code whatever the modifiers.
    if (accel.key >= 'a' && accel.key <= 'z')
        return Qt::Key_A + (accel.key - 'a');
    return accel.key;
}

Qt::KeyboardModifiers modifiersOf(const ACCEL &accel)
{
    Qt::KeyboardModifiers m;
    m.setFlag(Qt::ShiftModifier, (accel.fs & AF_SHIFT) != 0);
    m.setFlag(Qt::ControlModifier, (accel.fs & AF_CONTROL) != 0);
    m.setFlag(Qt::AltModifier, (accel.fs & AF_ALT) != 0);
    return m;
}

bool commandDisabled(HWND frame, USHORT cmd)
{
    const HWND menu = WinWindowFromID(frame, FID_MENU);
    return menu && WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(cmd, TRUE), MPFROMSHORT(MIA_DISABLED));
}

class AcceleratorTranslation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        takeOverEvent(event);
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *frame = widget ? qobject_cast<FrameWindow *>(widget->window()) : nullptr;
        if (!frame || !frame->accelerators())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return in a line-entry field of the frame (the filter's) finishes the entry there, as it
        // does in any dialog, rather than opening the selected location.
        if (qobject_cast<QLineEdit *>(widget) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return false;
        const ACCEL *accel = findAccelerator(*frame->accelerators(), key->key(), key->modifiers());
        if (!accel || commandDisabled(frame->handle(), accel->cmd))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claim the key so that neither a Qt shortcut nor the control's own override
            // takes it; the key press that follows is translated below.
            event->accept();
            return true;
        }
        WinPostMsg(frame->handle(), WM_COMMAND, MPFROMSHORT(accel->cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
    }
};

} // namespace

const ACCEL *findAccelerator(const ACCEL_TABLE &table, int qtKey, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers pressed = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                       Qt::MetaModifier);
    for (ULONG i = 0; i < table.count; ++i) {
        const ACCEL &accel = table.entries[i];
        if (qtKey != 0 && qtKeyOf(accel) == qtKey && modifiersOf(accel) == pressed)
            return &accel;
    }
    return nullptr;
}

void installAcceleratorTranslation()
{
    static QPointer<AcceleratorTranslation> translation;
    if (translation)
        return;
    translation = new AcceleratorTranslation(qApp);
    qApp->installEventFilter(translation);
}

} // namespace windowing
