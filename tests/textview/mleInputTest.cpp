// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "tests/textview/mleFixture.h"

namespace {

// "abc\n" 0..3, "d\xC3\xA9f\n" 4..8 (the e-acute takes 5 and 6), "\n" 9, "last" 10..13.
const char *const sample =
    "abc\nd\xC3\xA9"
    "f\n\nlast";

struct KeyStep {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    LONG anchor;
    LONG cursor;
};

} // namespace

TEST_F(MleTest, KeysMoveTheCursorAndShiftSelects)
{
    insert(sample);
    send(MLM_SETSEL, 0, 0);
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    const KeyStep steps[] = {
        {Qt::Key_Right, none, 1, 1},
        {Qt::Key_Right, shift, 1, 2},
        {Qt::Key_Down, shift, 1, 7}, // same column on the next line, past the two-byte letter
        {Qt::Key_End, none, 8, 8},   // before the line feed
        {Qt::Key_Left, none, 7, 7},
        {Qt::Key_Left, none, 5, 5},   // over both bytes of the letter
        {Qt::Key_Down, none, 9, 9},   // the empty line
        {Qt::Key_Down, none, 11, 11}, // back to the remembered column
        {Qt::Key_Home, shift, 11, 10},
        {Qt::Key_Right, none, 11, 11}, // the selection collapses at the cursor's new place
        {Qt::Key_Home, control, 0, 0},
        {Qt::Key_End, control | shift, 0, 14},
        {Qt::Key_Up, none, 9, 9},   // from the end of "last" (column 4) to the empty line
        {Qt::Key_Left, none, 8, 8}, // over a line end
        {Qt::Key_Right, none, 9, 9},
        {Qt::Key_Right, none, 10, 10},
    };
    for (const KeyStep &step : steps) {
        QTest::keyClick(view, step.key, step.modifiers);
        EXPECT_EQ(selection(), std::make_pair(step.anchor, step.cursor))
            << "after key " << QKeySequence(step.key | step.modifiers).toString().toStdString();
    }
}

TEST_F(MleTest, PageKeysScrollAndTheCursorStaysInSight)
{
    insertNumberedLines(100);
    send(MLM_SETFIRSTCHAR, 0);
    send(MLM_SETSEL, 0, 0);
    const int page = view->wholeVisibleLines();
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(selection().second, lineStart(page));
    EXPECT_EQ(firstChar(), lineStart(page));
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(selection().second, 0);
    EXPECT_EQ(firstChar(), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const LONG last = send(MLM_LINEFROMCHAR, firstChar());
    EXPECT_GT(last + page, 100) << "the end of the text is in sight";
}

TEST_F(MleTest, TypingChangesNothing)
{
    insert(sample);
    send(MLM_SETSEL, 2, 6);
    QTest::keyClicks(view, "xyz");
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab})
        QTest::keyClick(view, key);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), sample);
}

TEST_F(MleTest, SelectAllAndCopyPutTheExactTextOnTheClipboard)
{
    const char *const exact = "first line\n\tindented \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\nlast";
    insert(exact);
    send(MLM_SETSEL, 3, 3);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection(), std::make_pair(0, static_cast<LONG>(std::strlen(exact))));
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), exact);
}

namespace {

void sendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(MleTest, MouseClickDragShiftClickAndDoubleClick)
{
    insert("hello world\nsecond line\n");
    send(MLM_SETFIRSTCHAR, 0);
    QWidget *area = view->viewport();
    const QFontMetricsF metrics(view->font());
    const qreal column = metrics.horizontalAdvance(QLatin1Char('m'));
    const qreal row = metrics.lineSpacing();
    auto at = [&](int col, int line) { return QPointF(col * column + column * 0.2, line * row + row / 2); };

    sendMouse(area, QEvent::MouseButtonPress, at(2, 0), Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, at(4, 1), Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, at(4, 1), Qt::NoButton);
    EXPECT_EQ(selection(), std::make_pair(2, 12 + 4)) << "a drag selects from press to release";

    sendMouse(area, QEvent::MouseButtonPress, at(1, 0), Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, at(1, 0), Qt::NoButton);
    EXPECT_EQ(selection(), std::make_pair(1, 1)) << "a click places the cursor";
    sendMouse(area, QEvent::MouseButtonPress, at(8, 1), Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(area, QEvent::MouseButtonRelease, at(8, 1), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(1, 12 + 8)) << "shift+click extends";

    sendMouse(area, QEvent::MouseButtonDblClick, at(8, 0), Qt::LeftButton);
    EXPECT_EQ(selection(), std::make_pair(6, 11)) << "a double click selects the word";
    EXPECT_EQ(text(6, 5), "world");
}

TEST_F(MleTest, WheelScrollsWithoutMovingTheCursor)
{
    insertNumberedLines(100);
    send(MLM_SETFIRSTCHAR, 0);
    send(MLM_SETSEL, 0, 0);
    const QPointF inside(20, 20);
    auto turn = [&](int delta) {
        QWheelEvent wheel(inside, view->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
    };
    turn(-120);
    EXPECT_EQ(firstChar(), lineStart(QApplication::wheelScrollLines()));
    turn(120);
    turn(120);
    EXPECT_EQ(firstChar(), 0) << "not above the first line";
    EXPECT_EQ(selection(), std::make_pair(0, 0));
}
