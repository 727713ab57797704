// SPDX-License-Identifier: MIT
#include "dialogControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string_view>

#include "templateText.h"
#include "window.h"

namespace windowing {

namespace {

// Builds the widget for one dialog template item, registers it as a window and connects the two
// worlds. Messages sent to the handle reach a class procedure, which applies them to the widget or
// passes them to WinDefWindowProc. In the other direction, widget signals become WM_COMMAND or
// WM_CONTROL messages to the dialog. Labels are tied to their controls in a separate pass, because
// a label precedes the control it names.
constexpr ULONG BUTTON_KIND_MASK = 0x000F;

// Entry-field offsets count UTF-8 bytes; the widget counts UTF-16 units.
int positionFromByteOffset(const QString &text, unsigned offset)
{
    const QByteArray bytes = text.toUtf8();
    // An offset past the end counts as the end. For "héllo", offset 3 covers the bytes of "hé" and
    // gives position 2.
    const auto clamped = static_cast<qsizetype>(std::min<std::size_t>(offset, static_cast<std::size_t>(bytes.size())));
    return static_cast<int>(QString::fromUtf8(bytes.left(clamped)).size());
}

MRESULT entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *edit = widgetOf<QLineEdit>(hwnd);
    if (!edit)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case EM_SETSEL: {
        const QString text = edit->text();
        const int first = positionFromByteOffset(text, SHORT1FROMMP(mp1));
        const int last = positionFromByteOffset(text, SHORT2FROMMP(mp1));
        // The widget takes a start and a length, while the message carries two offsets.
        edit->setSelection(first, last - first);
        return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT:
        edit->setMaxLength(SHORT1FROMMP(mp1));
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *button = widgetOf<QAbstractButton>(hwnd);
    if (!button)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case BM_CLICK:
        // click() emits the same signal as a user's press, so the dialog is told in both cases; a
        // disabled button ignores it.
        button->click();
        return MRFROMLONG(0);
    case BM_QUERYCHECK:
        // The partial state is tested first because isChecked() is true for it as well.
        if (auto *box = qobject_cast<QCheckBox *>(button))
            return MRFROMLONG(box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0);
        return MRFROMLONG(0);
    case BM_SETCHECK: {
        auto *box = qobject_cast<QCheckBox *>(button);
        if (!box)
            return MRFROMLONG(0);
        const long previous = box->isChecked() ? 1 : 0;
        const USHORT state = SHORT1FROMMP(mp1);
        // Any state other than 0 and 2 checks the box.
        box->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked);
        return MRFROMLONG(previous);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefWindowProc(hwnd, msg, mp1, mp2); }

// A null widget means that the template's class is not known.
struct NewControl {
    QWidget *widget = nullptr;
    PFNWP proc = nullptr;
};

NewControl makeControl(const DLGITEM_TEMPLATE &item, QWidget *dialog, HWND hwndDialog)
{
    const std::string_view windowClass = item.windowClass ? item.windowClass : "";
    if (windowClass == WC_STATIC) {
        auto *label = new QLabel(QString::fromUtf8(item.text ? item.text : ""), dialog);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return {label, staticProc};
    }
    if (windowClass == WC_ENTRYFIELD) {
        auto *edit = new QLineEdit(dialog);
        // The limit also cuts the template's own text: of 40 characters, 32 stay.
        edit->setMaxLength(ENTRYFIELD_DEFAULT_LIMIT);
        edit->setText(QString::fromUtf8(item.text ? item.text : ""));
        return {edit, entryFieldProc};
    }
    if (windowClass != WC_BUTTON)
        return {};
    const QString text = templateText(item.text);
    // Only the low four style bits tell the kind of button; every kind but BS_AUTOCHECKBOX becomes
    // a push button.
    if ((item.style & BUTTON_KIND_MASK) == BS_AUTOCHECKBOX)
        return {new QCheckBox(text, dialog), buttonProc};
    auto *button = new QPushButton(text, dialog);
    button->setDefault((item.style & BS_DEFAULT) != 0);
    // Copied because the handler runs long after the reference to the item may have ended.
    const USHORT id = item.id;
    QObject::connect(button, &QPushButton::clicked, button, [hwndDialog, id] {
        WinSendMsg(hwndDialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    return {button, buttonProc};
}

// A control never gets smaller than its content needs; extra height is shared above and below
// so that it stays centred on the place the template gives it.
QRect fitted(QRect geometry, QSize minimum)
{
    // A 10 pixel high item at top 100 that needs 24 pixels moves up by 7 to top 93. Extra width
    // goes to the right only, so left edges stay aligned.
    const int height = std::max(geometry.height(), minimum.height());
    const int top = geometry.top() - (height - geometry.height()) / 2;
    return {geometry.left(), top, std::max(geometry.width(), minimum.width()), height};
}

} // namespace

HWND createDialogControl(const DLGITEM_TEMPLATE &item, QWidget *dialog, HWND hwndDialog, QRect geometry)
{
    const NewControl control = makeControl(item, dialog, hwndDialog);
    if (!control.widget)
        return NULLHANDLE;
    QWidget *widget = control.widget;
    widget->setGeometry(fitted(geometry, widget->minimumSizeHint()));
    widget->setEnabled(!(item.style & WS_DISABLED));
    widget->setVisible(item.style & WS_VISIBLE);
    // Without WS_TABSTOP the control leaves the tab order but still takes focus from a click;
    // labels keep having no focus.
    if (!(item.style & WS_TABSTOP) && widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy(Qt::ClickFocus);
    const HWND hwnd = createWindow(item.windowClass, control.proc, widget, hwndDialog, hwndDialog, item.id, item.style);
    // Changes the dialog procedure may follow as they happen; those of the template are not news.
    const USHORT id = item.id;
    const auto tell = [hwndDialog, hwnd, id](USHORT code) {
        WinSendMsg(hwndDialog, WM_CONTROL, MPFROM2SHORT(id, code), MPFROMHWND(hwnd));
    };
    // textChanged also fires when code changes the text, so EN_CHANGE is not limited to typing. A
    // check box uses clicked, which BM_SETCHECK does not emit but BM_CLICK does.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        QObject::connect(edit, &QLineEdit::textChanged, edit, [tell] { tell(EN_CHANGE); });
    else if (auto *box = qobject_cast<QCheckBox *>(widget))
        QObject::connect(box, &QCheckBox::clicked, box, [tell] { tell(BN_CLICKED); });
    return hwnd;
}

void giveLabelsTheirControls(const std::vector<QWidget *> &controlsInTemplateOrder)
{
    for (auto it = controlsInTemplateOrder.begin(); it != controlsInTemplateOrder.end(); ++it) {
        auto *label = qobject_cast<QLabel *>(*it);
        if (!label)
            continue;
        // Labels in between are skipped, so two in a row share the next control; a label with no
        // control after it gets no buddy.
        const auto labelled = std::find_if(it + 1, controlsInTemplateOrder.end(),
                                           [](QWidget *control) { return !qobject_cast<QLabel *>(control); });
        if (labelled != controlsInTemplateOrder.end())
            label->setBuddy(*labelled);
    }
}

} // namespace windowing
