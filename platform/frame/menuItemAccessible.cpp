// SPDX-License-Identifier: MIT
#include "menuItemAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace windowing {

namespace {

// "&Save &As..." reads "Save As...": a single '&' marks the mnemonic, "&&" stands for '&'.
QString withoutMnemonic(const QString &label)
{
    QString out;
    for (qsizetype i = 0; i < label.size(); ++i) {
        // Skipping one '&' and copying whatever follows handles both cases: "&Save" gives "Save",
        // and "A && B" gives "A & B". A lone '&' at the very end has nothing to mark and is kept.
        if (label[i] == u'&' && i + 1 < label.size())
            ++i;
        out += label[i];
    }
    return out;
}

// A shortcut text as Qt writes a key sequence ("Ctrl-S" as "Ctrl+S"), or as it stands where Qt
// cannot read it.
QString keyBindingOf(const QString &shortcutText)
{
    const QKeySequence keys = QKeySequence::fromString(QString(shortcutText).replace(u'-', u'+'));
    // The empty test must come first, since keys[0] needs at least one key. Text that Qt cannot
    // read is returned with its hyphens intact.
    return keys.isEmpty() || keys[0].key() == Qt::Key_unknown ? shortcutText : keys.toString();
}

// Describes one action as it appears in one menu or menu bar. It is a leaf without children, reads
// its text and state from the live action at each call, and takes its position from the owner.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QAction *action, QWidget *owner) : action_(action), owner_(owner) {}

    // Both pointers become null when their objects are deleted. text, rect and state dereference
    // them without a test, so they may be called only while this holds.
    bool isValid() const override { return action_ && owner_; }
    QObject *object() const override { return action_; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text t) const override
    {
        // For "&Search\tCtrl-S" the part before the tab gives the name "Search" and the part after
        // it the accelerator "Ctrl+S".
        const QString shown = action_->text();
        const qsizetype tab = shown.indexOf(u'\t');
        if (t == QAccessible::Name)
            return withoutMnemonic(shown.left(tab));
        if (t == QAccessible::Accelerator)
            return keyBindingOf(shown.mid(tab + 1));
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        QRect place;
        if (const auto *bar = qobject_cast<QMenuBar *>(owner_))
            place = bar->actionGeometry(action_);
        else if (const auto *menu = qobject_cast<QMenu *>(owner_))
            place = menu->actionGeometry(action_);
        // actionGeometry is relative to the menu or bar, while accessibility clients expect screen
        // coordinates.
        return place.translated(owner_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !owner_->isVisible() || !action_->isVisible();
        if (const auto *menu = qobject_cast<QMenu *>(owner_))
            s.focused = menu->activeAction() == action_;
        else if (const auto *bar = qobject_cast<QMenuBar *>(owner_))
            s.focused = bar->activeAction() == action_;
        s.disabled = !action_->isEnabled();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast moves the pointer to the second base class. A plain this turned into void *
        // would point at the wrong part of the object.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // trigger emits the same signal as a click, so in a FrameMenuBar it ends in the same
        // WM_COMMAND. Disabled items and other action names are ignored.
        if (name == pressAction() && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {text(QAccessible::Accelerator)}; }

private:
    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

QAccessibleInterface *menuItemFactory(const QString &className, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    // Qt offers the object under each class name of its hierarchy; answering only to QAction
    // serves derived actions as well. Null for items without a tab lets Qt go on to its other
    // factories.
    if (className != QLatin1String("QAction") || !action || !action->text().contains(u'\t'))
        return nullptr;
    // The first menu or bar that shows the action becomes the owner, and so the accessible parent;
    // toolbars and other widgets are passed over.
    for (QObject *shownIn : action->associatedObjects())
        if (qobject_cast<QMenu *>(shownIn) || qobject_cast<QMenuBar *>(shownIn))
            return new MenuItemAccessible(action, static_cast<QWidget *>(shownIn));
    return nullptr;
}

} // namespace

// Qt installs a factory once, however often it is given.
void installMenuItemAccessibleFactory() { QAccessible::installFactory(menuItemFactory); }

} // namespace windowing
