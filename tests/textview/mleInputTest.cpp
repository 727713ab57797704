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

// One key press and the selection expected after it, in byte offsets.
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
    // The steps build on each other: each starts from the selection the one before it left, so a
    // step put in or taken out changes what the later ones must expect. In the third, the cursor
    // stands at column 2 of "abc"; column 2 of the next line is 4 + 1 byte + 2 bytes = 7.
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
    // The page depends on the font and the window height, so it is asked of the view, not written
    // as a number.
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
    // A selection that isn't empty gives Backspace, Delete and the letters something to remove or
    // replace, so a key that edits would show in the text.
    send(MLM_SETSEL, 2, 6);
    QTest::keyClicks(view, "xyz");
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab})
        QTest::keyClick(view, key);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), sample);
}

TEST_F(MleTest, SelectAllAndCopyPutTheExactTextOnTheClipboard)
{
    // A tab, line feeds and letters of two and three bytes are what a copy could lose or convert.
    const char *const exact = "first line\n\tindented \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\nlast";
    insert(exact);
    send(MLM_SETSEL, 3, 3);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // The end of the selection is a byte offset, hence strlen and not a count of characters.
    EXPECT_EQ(selection(), std::make_pair(0, static_cast<LONG>(std::strlen(exact))));
    // The clipboard is emptied before each key; otherwise the text left by the key before would
    // pass for a new copy, and the last check, that nothing is copied, could not hold.
    auto copied = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(view, key, modifiers);
        return QGuiApplication::clipboard()->text().toStdString();
    };
    EXPECT_EQ(copied(Qt::Key_Insert, Qt::ControlModifier), exact);
    EXPECT_EQ(copied(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier), exact) << "a terminal user's copy";
    EXPECT_EQ(text(), exact) << "a copy keeps the text";
    EXPECT_EQ(copied(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier), "");
}

namespace {

// Delivers one mouse event straight to the target and returns when it is handled. buttons holds
// what is down after the event, so a release passes Qt::NoButton.
void sendMouse(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint64 timestamp = 0)
{
    // In Qt a move is caused by no button; the one held during a drag appears in buttons only.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(target, &event);
}

// A click as Qt reports the clicks of a quick series: the second one as a double click.
void click(QWidget *target, QPointF pos, quint64 timestamp, bool doubleClick = false)
{
    // The time is given by the caller, so a series can be fast or slow without the test waiting.
    sendMouse(target, doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, pos, Qt::LeftButton,
              Qt::NoModifier, timestamp);
    sendMouse(target, QEvent::MouseButtonRelease, pos, Qt::NoButton, Qt::NoModifier, timestamp + 10);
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
    // Turns a column and a line into a point: a fifth of a character past the column's left edge,
    // so the nearest cursor place is that column, and halfway down the row. at(4, 1) is 4.2
    // characters across and 1.5 rows down. This relies on the characters being as wide as the 'm'.
    auto at = [&](int col, int line) { return QPointF(col * column + column * 0.2, line * row + row / 2); };

    sendMouse(area, QEvent::MouseButtonPress, at(2, 0), Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, at(4, 1), Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, at(4, 1), Qt::NoButton);
    // "hello world" and its line feed take 12 bytes, so column 4 of the second line is offset 12 +
    // 4.
    EXPECT_EQ(selection(), std::make_pair(2, 12 + 4)) << "a drag selects from press to release";

    sendMouse(area, QEvent::MouseButtonPress, at(1, 0), Qt::LeftButton);
    sendMouse(area, QEvent::MouseButtonRelease, at(1, 0), Qt::NoButton);
    EXPECT_EQ(selection(), std::make_pair(1, 1)) << "a click places the cursor";
    // The click before left the anchor at 1; shift keeps it there and moves only the cursor.
    sendMouse(area, QEvent::MouseButtonPress, at(8, 1), Qt::LeftButton, Qt::ShiftModifier);
    sendMouse(area, QEvent::MouseButtonRelease, at(8, 1), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::make_pair(1, 12 + 8)) << "shift+click extends";

    // Column 8 lies inside "world", which takes the bytes 6 to 10, so the selection ends at 11,
    // behind the "d".
    sendMouse(area, QEvent::MouseButtonDblClick, at(8, 0), Qt::LeftButton);
    EXPECT_EQ(selection(), std::make_pair(6, 11)) << "a double click selects the word";
    EXPECT_EQ(text(6, 5), "world");
}

TEST_F(MleTest, TripleClickSelectsTheLineAsThePrimarySelection)
{
    insert("hello world\nsecond line\nlast");
    send(MLM_SETFIRSTCHAR, 0);
    QWidget *area = view->viewport();
    const qreal row = QFontMetricsF(view->font()).lineSpacing();
    const QPointF second(30, row * 1.5);
    const QPointF last(10, row * 2.5);
    const auto interval = static_cast<quint64>(QApplication::doubleClickInterval());
    QClipboard *clipboard = QGuiApplication::clipboard();

    // Three presses 100 ms apart. The third comes as a plain press, so the control has to tell
    // from its time that it belongs to the double click before it.
    click(area, second, 1000);
    click(area, second, 1100, true);
    click(area, second, 1200);
    EXPECT_EQ(selection(), std::make_pair(12, 24)) << "the line with its line feed";
    // Not every platform has a primary selection; where there is none, only the offsets are
    // checked.
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(clipboard->text(QClipboard::Selection).toStdString(), "second line\n");
    }

    click(area, last, 5000);
    click(area, last, 5100, true);
    // One millisecond more than the double click interval after the press of the double click.
    click(area, last, 5100 + interval + 1);
    EXPECT_EQ(selection().first, selection().second) << "a third click too late only places the cursor";

    click(area, last, 9000);
    click(area, last, 9100, true);
    click(area, last, 9200);
    EXPECT_EQ(selection(), std::make_pair(24, 28)) << "the last line has no line feed";
    // Only 100 ms after the third click, so it is the count of clicks or the new place, not the
    // time, that ends the series.
    click(area, second, 9300);
    // Which character lies 30 pixels in depends on the font, so the view is asked for the offset.
    const auto under = static_cast<LONG>(view->offsetAtPoint(second.toPoint()));
    EXPECT_EQ(selection(), std::make_pair(under, under)) << "a fourth click starts anew";
}

TEST_F(MleTest, ControlKeysAndWheelZoomTheFontWithinBounds)
{
    QFont given = view->font();
    // A known size to start from makes the point sizes below plain sums.
    given.setPointSize(11);
    view->setFont(given);
    auto points = [&] { return view->font().pointSize(); };
    // Qt reports 120 for one notch of a common wheel, so 240 is two notches and two points: 12
    // becomes 14.
    auto wheel = [&](int delta) {
        const QPointF inside(20, 20);
        QWheelEvent turn(inside, view->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &turn);
    };
    const int lines = view->wholeVisibleLines();
    // Plus with shift held and the equals key both count as zooming in, as many keyboards have the
    // two on one key: 11 + 1 + 1 = 13.
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(points(), 13);
    EXPECT_LT(view->wholeVisibleLines(), lines) << "fewer lines of larger text fit";
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(points(), 12);
    wheel(240);
    EXPECT_EQ(points(), 14);
    wheel(-120);
    EXPECT_EQ(points(), 13);
    EXPECT_EQ(firstChar(), 0) << "a zooming wheel does not scroll";
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(points(), 11) << "Ctrl+0: the size the font was given";
    EXPECT_EQ(view->wholeVisibleLines(), lines);
    // A hundred steps are more than the way to either bound: 6 or so down to 5, then 67 up from 5
    // to 72. The steps left over must change nothing.
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(points(), 5);
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(points(), 72);
    // The size to go back to has to survive both bounds.
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(points(), 11);
    given.setPointSize(9);
    view->setFont(given);
    // From 9 to 10 and back, where a remembered 11 would show.
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(points(), 9) << "a font given anew is the one Ctrl+0 goes back to";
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
    // One notch scrolls by the system's number of lines, which can differ from desktop to desktop.
    EXPECT_EQ(firstChar(), lineStart(QApplication::wheelScrollLines()));
    // Two notches up after one down: the first returns to the top, the second has nowhere to go.
    turn(120);
    turn(120);
    EXPECT_EQ(firstChar(), 0) << "not above the first line";
    EXPECT_EQ(selection(), std::make_pair(0, 0));
}
