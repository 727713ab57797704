// SPDX-License-Identifier: MIT
#include "mleAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "lineWalk.h"
#include "mleView.h"

namespace textview {

namespace {

using Offset = TextModel::Offset;

int unitsOf(const Glyphs &shown) { return shown.count == 1 && shown.chars[0] > 0xFFFF ? 2 : 1; }

// Character (UTF-16) offsets against byte offsets: a walk from the start of the text, which
// assistive tools can afford and the control spends nothing on otherwise.
int characterOf(const TextModel &model, Offset byte)
{
    int units = 0;
    decodeLine(model, 0, std::clamp<Offset>(byte, 0, model.length()), [&](Offset, int, const Glyphs &shown) {
        units += unitsOf(shown);
        return true;
    });
    return units;
}

Offset byteOf(const TextModel &model, int character)
{
    int units = 0;
    return decodeLine(model, 0, model.length(), [&](Offset, int, const Glyphs &shown) {
        if (units >= character)
            return false;
        units += unitsOf(shown);
        return true;
    });
}

// Events cost a walk over the text: they are made only while an assistive tool listens.
bool listened() { return QAccessible::isActive(); }

class MleAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MleAccessible(MleView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return toDisplayString(model(), 0, model().length());
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || view()->anchor() == view()->cursor())
            return;
        *startOffset = characterOf(model(), std::min(view()->anchor(), view()->cursor()));
        *endOffset = characterOf(model(), std::max(view()->anchor(), view()->cursor()));
    }
    int selectionCount() const override { return view()->anchor() != view()->cursor() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { view()->setSelection(view()->cursor(), view()->cursor()); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        view()->setSelection(byteOf(model(), startOffset), byteOf(model(), endOffset));
    }

    int cursorPosition() const override { return characterOf(model(), view()->cursor()); }
    void setCursorPosition(int position) override
    {
        const Offset at = byteOf(model(), position);
        view()->setSelection(at, at);
    }

    QString text(int startOffset, int endOffset) const override
    {
        const Offset start = byteOf(model(), startOffset);
        return toDisplayString(model(), start, byteOf(model(), endOffset) - start);
    }
    int characterCount() const override { return characterOf(model(), model().length()); }

    QRect characterRect(int offset) const override
    {
        const Offset at = byteOf(model(), offset);
        QRectF rect = view()->caretRect(at);
        rect.setRight(std::max(rect.right(), view()->caretRect(std::min(at + 1, model().length())).x()));
        return rect.toAlignedRect().translated(view()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return characterOf(model(), view()->offsetAtPoint(view()->viewport()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int startIndex, int) override { view()->setFirstChar(byteOf(model(), startIndex)); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    MleView *view() const { return static_cast<MleView *>(widget()); }
    const TextModel &model() const { return view()->model(); }
};

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(MleView::staticMetaObject.className()) && object && object->isWidgetType())
        return new MleAccessible(static_cast<MleView *>(object));
    return nullptr;
}

} // namespace

void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

void announceInsert(MleView *view, Offset at, std::string_view bytes)
{
    if (!listened())
        return;
    const QString inserted = toDisplayString(view->model(), at, static_cast<Offset>(bytes.size()));
    QAccessibleTextInsertEvent event(view, characterOf(view->model(), at), inserted);
    QAccessible::updateAccessibility(&event);
}

QString textForRemoveEvent(const MleView *view, Offset at, Offset count)
{
    return listened() ? toDisplayString(view->model(), at, count) : QString();
}

void announceRemove(MleView *view, Offset at, const QString &removed)
{
    if (removed.isEmpty())
        return;
    QAccessibleTextRemoveEvent event(view, characterOf(view->model(), at), removed);
    QAccessible::updateAccessibility(&event);
}

void announceCaret(MleView *view)
{
    if (!listened())
        return;
    const TextModel &model = view->model();
    if (view->anchor() != view->cursor()) {
        QAccessibleTextSelectionEvent selection(view, characterOf(model, std::min(view->anchor(), view->cursor())),
                                                characterOf(model, std::max(view->anchor(), view->cursor())));
        selection.setCursorPosition(characterOf(model, view->cursor()));
        QAccessible::updateAccessibility(&selection);
    } else {
        QAccessibleTextCursorEvent cursor(view, characterOf(model, view->cursor()));
        QAccessible::updateAccessibility(&cursor);
    }
}

} // namespace textview
