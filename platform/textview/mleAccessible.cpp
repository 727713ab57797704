// SPDX-License-Identifier: MIT
#include "mleAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>

#include "lineWalk.h"
#include "lookAttributes.h"
#include "mleView.h"

namespace textview {

namespace {

using Offset = TextModel::Offset;

// The most text one insert event carries, in whole lines (a longer line goes whole). A flood
// brings megabytes a frame; told at once, every copy of it on its way to the bus (the text here,
// Qt's UTF-8, the bus message) is a buffer too large to be kept for the next frame, so its pages
// are mapped afresh and handed back each time, which cost more than the copying. Pieces this
// size reuse the same memory event after event.
constexpr Offset tellPieceBytes = 16 * 1024;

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

// A stretch of text on its own. Qt's answers to the questions about boundaries (the line at an
// offset, or before or after it) read all the text they are given: given this, they read the
// lines around the question instead of the whole text at every caret move.
class TextStretch : public QAccessibleTextInterface {
public:
    explicit TextStretch(QString text) : text_(std::move(text)) {}

    QString text(int startOffset, int endOffset) const override
    {
        return text_.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(text_.size()); }

    // Never asked by those answers: there is no caret, selection or screen here.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString text_;
};

using BoundaryQuestion = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;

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

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        if (!byLines(type))
            return QAccessibleTextInterface::textBeforeOffset(offset, type, startOffset, endOffset);
        return askAround(offset, type, startOffset, endOffset, &QAccessibleTextInterface::textBeforeOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        if (!byLines(type))
            return QAccessibleTextInterface::textAtOffset(offset, type, startOffset, endOffset);
        return askAround(offset, type, startOffset, endOffset, &QAccessibleTextInterface::textAtOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        if (!byLines(type))
            return QAccessibleTextInterface::textAfterOffset(offset, type, startOffset, endOffset);
        return askAround(offset, type, startOffset, endOffset, &QAccessibleTextInterface::textAfterOffset);
    }

    // The look of the text as drawn, in runs that end with the line, as a stock text widget gives
    // the look of its text in runs that end with the paragraph.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int count = characterCount();
        if (offset == -2) // the caret's place
            offset = cursorPosition();
        if (offset == -1 || offset == count) // the end: the look of what stands before it
            offset = count - 1;
        if (offset < 0 || offset > count) {
            *startOffset = *endOffset = -1;
            return {};
        }
        const TextModel &m = model();
        const Offset at = byteOf(m, offset);
        const TextModel::Line line = m.lineFromOffset(at);
        const Offset lineStart = m.offsetOfLine(line);
        const Offset end = std::min(m.lineEnd(line) + 1, m.length()); // with its line feed
        const AttributeRun run = attributeRunAt(view()->looksOf(lineStart, end), formatOf({}, view()->palette()),
                                                view()->font(), lineStart, end, at);
        *startOffset = characterOf(m, run.start);
        *endOffset = characterOf(m, run.end);
        return run.attributes;
    }

private:
    // Lines and paragraphs (one and the same here) are what a screen reader asks for at every
    // caret move, and Qt's answer reads the whole text for them. No such answer reaches past the
    // line beside the one asked about: Qt's answer over those three lines is its answer over the
    // whole text. Characters, words and sentences go to Qt over the whole text as before.
    static bool byLines(QAccessible::TextBoundaryType type)
    {
        return type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary;
    }
    QString askAround(int offset, QAccessible::TextBoundaryType type, int *startOffset, int *endOffset,
                      BoundaryQuestion question) const
    {
        if (offset == -2) // the caret's place, in Qt's terms
            offset = cursorPosition();
        else if (offset == -1) // the end
            offset = characterCount();
        const TextModel &m = model();
        const TextModel::Line line = m.lineFromOffset(byteOf(m, std::clamp(offset, 0, characterCount())));
        const Offset first = m.offsetOfLine(std::max<TextModel::Line>(line - 1, 0));
        const Offset last = std::min(m.lineEnd(std::min(line + 1, m.lineCount() - 1)) + 1, m.length());
        const int base = characterOf(m, first);
        const TextStretch stretch(shownText(m, first, last - first));
        const QString answer = (stretch.*question)(offset - base, type, startOffset, endOffset);
        if (*startOffset >= 0) {
            *startOffset += base;
            *endOffset += base;
        }
        return answer;
    }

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
    const TextModel &model = view_->model();
    for (Offset start = untoldStart_; start < untoldEnd_;) {
        Offset end = untoldEnd_;
        if (end - start > tellPieceBytes)
            end = std::min(model.lineEnd(model.lineFromOffset(start + tellPieceBytes - 1)) + 1, untoldEnd_);
        QAccessibleTextInsertEvent event(view_, static_cast<int>(model.unitsBefore(start) - unitsAhead),
                                         shownText(model, start, end - start));
        send(event);
        start = end;
    }
    untoldStart_ = untoldEnd_ = 0;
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
