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

// Assistive tools count UTF-16 units; the model keeps that count beside its bytes.
int characterOf(const TextModel &model, Offset byte) { return static_cast<int>(model.unitsBefore(byte)); }
Offset byteOf(const TextModel &model, int character) { return model.offsetOfUnits(character); }

// What a tool reads is what is seen.
QString shownText(const TextModel &model, Offset start, Offset count) { return toShownString(model, start, count); }

// The units [start, end) of the text, also where they begin or end inside a character's notation.
QString shownUnits(const TextModel &model, int start, int end)
{
    const Offset first = byteOf(model, start);
    const Offset last = byteOf(model, end + 3); // no character is shown as more than four units
    const QString shown = shownText(model, first, last - first);
    return shown.mid(start - characterOf(model, first), std::max(0, end - start));
}

QAccessible::UpdateHandler installedHandler()
{
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    return handler;
}

// Events are made only while an assistive tool may listen: through the platform's bridge, or in
// the process through an update handler, which takes every event in the bridge's place.
bool listened() { return QAccessible::isActive() || installedHandler() != nullptr; }

// Qt passes an event on only while the bridge is on; a handler in the process gets it either way.
void send(QAccessibleEvent &event)
{
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
    else if (const QAccessible::UpdateHandler handler = installedHandler())
        handler(&event);
}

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
            return shownText(model(), 0, model().length());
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
        view()->revealCursor();
    }

    int cursorPosition() const override { return characterOf(model(), view()->cursor()); }
    void setCursorPosition(int position) override
    {
        const Offset at = byteOf(model(), position);
        view()->setSelection(at, at);
        view()->revealCursor();
    }

    QString text(int startOffset, int endOffset) const override { return shownUnits(model(), startOffset, endOffset); }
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

void AccessibleNews::inserted(Offset at, Offset count)
{
    if (!listened())
        return;
    if (untoldStart_ == untoldEnd_) {
        untoldStart_ = at;
        untoldEnd_ = at + count;
        return;
    }
    if (at >= untoldStart_ && at <= untoldEnd_) {
        untoldEnd_ += count;
        return;
    }
    // Elsewhere: what was gathered is told first, where it stood before this insert.
    const TextModel &model = view_->model();
    Offset unitsAhead = 0;
    if (at < untoldStart_) {
        untoldStart_ += count;
        untoldEnd_ += count;
        unitsAhead = model.unitsBefore(at + count) - model.unitsBefore(at);
    }
    tellInserted(unitsAhead);
    untoldStart_ = at;
    untoldEnd_ = at + count;
}

void AccessibleNews::tellInserted(Offset unitsAhead)
{
    if (untoldStart_ == untoldEnd_)
        return;
    const TextModel &model = view_->model();
    const QString text = shownText(model, untoldStart_, untoldEnd_ - untoldStart_);
    QAccessibleTextInsertEvent event(view_, static_cast<int>(model.unitsBefore(untoldStart_) - unitsAhead), text);
    untoldStart_ = untoldEnd_ = 0;
    send(event);
}

QString AccessibleNews::aboutToRemove(Offset at, Offset count)
{
    if (!listened())
        return {};
    tellInserted();
    return shownText(view_->model(), at, count);
}

void AccessibleNews::removed(Offset at, const QString &text)
{
    if (text.isEmpty())
        return;
    QAccessibleTextRemoveEvent event(view_, characterOf(view_->model(), at), text);
    send(event);
}

void AccessibleNews::tell()
{
    const Offset anchor = view_->anchor();
    const Offset cursor = view_->cursor();
    // As a stock text widget tells them: a moved caret, and a selection that changed, appeared or
    // went away; both when a move changes both.
    const bool caretMoved = cursor != toldCursor_;
    const bool selecting = anchor != cursor;
    const bool selectionChanged = selecting != (toldAnchor_ != toldCursor_) ||
                                  (selecting && (caretMoved || anchor != toldAnchor_));
    toldAnchor_ = anchor;
    toldCursor_ = cursor;
    if (!listened())
        return;
    tellInserted();
    const TextModel &model = view_->model();
    if (caretMoved) {
        QAccessibleTextCursorEvent event(view_, characterOf(model, cursor));
        send(event);
    }
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(view_, characterOf(model, std::min(anchor, cursor)),
                                            characterOf(model, std::max(anchor, cursor)));
        event.setCursorPosition(characterOf(model, cursor));
        send(event);
    }
}

} // namespace textview
