// SPDX-License-Identifier: MIT
// The view's append protocol: batches, following and holding, queue order.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "mleView.h"
#include "tests/view/mainWindowFixture.h"
#include "window.h"

namespace {

class AppendTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        // Tall enough for batches of more than 45 strings.
        WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 700, 1100, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
        pumpFor(50);
        ASSERT_GT(wi.flushLines, 45);
    }

    static void post(const char *text)
    {
        ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text)), MPVOID()));
    }

    // One handling, as the message loop would dispatch the oldest queued string.
    static void handleOne()
    {
        QMSG qmsg;
        ASSERT_TRUE(WinPeekMsg(hab, &qmsg, wi.hwndEdit, UM_APPENDTEXT, UM_APPENDTEXT, PM_REMOVE));
        WinDispatchMsg(hab, &qmsg);
    }

    static void append(const char *text)
    {
        post(text);
        handleOne();
    }

    static long lines()
    {
        const std::string text = viewText();
        return std::count(text.begin(), text.end(), '\n');
    }
    static LONG minSel() { return send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)); }
    static LONG maxSel() { return send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)); }
    static LONG firstChar() { return send(MLM_QUERYFIRSTCHAR); }
    static textview::MleView *textView() { return windowing::widgetOf<textview::MleView>(wi.hwndEdit); }

    // One notch of the mouse wheel over the text: up for a positive delta.
    static void turnWheel(int delta)
    {
        QWidget *area = textView()->viewport();
        const QPointF inside(20, 20);
        QWheelEvent event(inside, area->mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area, &event);
    }

    // The text of a line without its line feed; empty below the last line.
    static std::string lineText(LONG line)
    {
        if (line >= send(MLM_QUERYLINECOUNT)) {
            return {};
        }
        const LONG start = send(MLM_CHARFROMLINE, MPFROMLONG(line));
        const std::string rest = viewText().substr(static_cast<std::size_t>(start));
        return rest.substr(0, rest.find('\n'));
    }
};

TEST_F(AppendTest, FirstStringGoesInAtTheStartAndFollows)
{
    append("first\n");
    EXPECT_EQ(viewText(), "first\n");
    EXPECT_EQ(minSel(), 6);
    EXPECT_EQ(maxSel(), 6);
    EXPECT_EQ(firstChar(), 0);
}

TEST_F(AppendTest, HoldingKeepsSelectionAndFirstVisibleLine)
{
    std::string before;
    for (int i = 0; i < 200; ++i) {
        before += "line " + std::to_string(i) + "\n";
    }
    send(MLM_INSERT, MPFROMP(before.c_str()));
    send(MLM_SETFIRSTCHAR, MPFROMLONG(70));
    send(MLM_SETSEL, MPFROMLONG(120), MPFROMLONG(90)); // made from the high end down

    append("new\n");

    EXPECT_EQ(viewText(), before + "new\n");
    EXPECT_EQ(firstChar(), 70);
    EXPECT_EQ(minSel(), 90);
    EXPECT_EQ(maxSel(), 120);
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), 120);
}

TEST_F(AppendTest, SelectionEndingAtTheEndTakesTextBehindItAndStays)
{
    append("abc\n");
    send(MLM_SETSEL, MPFROMLONG(2), MPFROMLONG(4));
    post("W\n");
    post("X\n");
    post("Y\n");
    handleOne();
    EXPECT_EQ(viewText(), "abc\nW\nX\nY\n") << "a batch behind the selection keeps its order";
    EXPECT_EQ(minSel(), 2);
    EXPECT_EQ(maxSel(), 4);
    append("Z\n");
    EXPECT_EQ(viewText(), "abc\nW\nX\nY\nZ\n");
    EXPECT_EQ(minSel(), 2) << "the view now holds";
    EXPECT_EQ(maxSel(), 4);
}

TEST_F(AppendTest, BatchTakesFlushLinesMoreStringsInOrder)
{
    wi.flushLines = 20;
    std::string all;
    for (int i = 0; i < 40; ++i) {
        std::string line = std::to_string(i) + "\n";
        all += line;
        post(line.c_str());
    }
    handleOne();
    EXPECT_EQ(lines(), 21);
    handleOne();
    EXPECT_EQ(viewText(), all);
    EXPECT_EQ(takeQueued(UM_APPENDTEXT), 0);
}

TEST_F(AppendTest, NoRoomForALineMeansOneStringPerHandling)
{
    wi.flushLines = 0;
    for (const char *text : {"a\n", "b\n", "c\n"}) {
        post(text);
    }
    handleOne();
    EXPECT_EQ(viewText(), "a\n");
    handleOne();
    EXPECT_EQ(viewText(), "a\nb\n");
}

// Lines "1", "2", ... come in one string a handling (a slow stream), then the action, then
// more at once (a burst, drained as the loop would). The view is checked on what its first and
// last rows show: following keeps the newest line on the last row, or the first line on the
// first while the text fits; a hold keeps the first visible line and the selection.
TEST_F(AppendTest, FollowingKeepsTheWindowFullAndScrollingAwayHolds)
{
    textview::MleView *view = textView();
    ASSERT_NE(view, nullptr);
    QScrollBar *bar = view->verticalScrollBar();
    const int rows = view->wholeVisibleLines();
    const int notch = QApplication::wheelScrollLines();
    auto clickRow = [&](int row) {
        const QPointF at(5, (row + 0.5) * view->lineSpacing());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(view, &event);
    };
    // The scroll bar is set once a frame: a click on it acts on what it was last set to.
    auto clickBar = [&](QAbstractSlider::SliderAction action) {
        const LONG firstLine = send(MLM_LINEFROMCHAR, MPFROMLONG(firstChar()));
        const LONG endLine = std::max<LONG>(0, send(MLM_QUERYLINECOUNT) - 1 - rows);
        ASSERT_TRUE(pumpUntil([&] { return bar->value() == firstLine && bar->maximum() == endLine; }, 2000));
        bar->triggerAction(action);
    };
    auto none = [] {};

    struct Case {
        const char *what;
        int slow; // lines that come one a handling before the action
        std::function<void()> action;
        int burst;  // lines that come at once after it
        int first;  // the line shown on the first row
        int last;   // and on the last row (0: none)
        bool holds; // the burst leaves the first visible line where it was
    };
    const Case cases[] = {
        {"text that fits", rows - 3, none, 3, 1, rows, false},
        {"text that overflows by one line", rows, none, 1, 2, rows + 1, false},
        {"a flood", 0, none, 6 * rows, 5 * rows + 1, 6 * rows, false},
        {"a hold by a click", 2 * rows, [&] { clickRow(2); }, rows, rows + 1, 2 * rows, true},
        {"a hold by the wheel", 2 * rows, [&] { turnWheel(120); }, rows, rows + 1 - notch, 2 * rows - notch, true},
        {"a hold by the scroll bar", 2 * rows, [&] { clickBar(QAbstractSlider::SliderPageStepSub); }, rows, 1, rows,
         true},
        // The caret, below the last row, comes into sight a page up.
        {"a hold by Page Up", 2 * rows, [&] { key(Qt::Key_PageUp, Qt::NoModifier); }, rows, 2, rows + 1, true},
        {"the wheel back to the end", 2 * rows,
         [&] {
             turnWheel(120);
             turnWheel(-120);
         },
         rows, 2 * rows + 1, 3 * rows, false},
        {"the scroll bar back to the end", 2 * rows,
         [&] {
             clickBar(QAbstractSlider::SliderPageStepSub);
             clickBar(QAbstractSlider::SliderToMaximum);
         },
         rows, 2 * rows + 1, 3 * rows, false},
        {"Ctrl+End after a click", 2 * rows,
         [&] {
             clickRow(2);
             key(Qt::Key_End, Qt::ControlModifier);
         },
         rows, 2 * rows + 1, 3 * rows, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        send(MLM_DELETE, MPFROMLONG(0), MPFROMLONG(send(MLM_QUERYTEXTLENGTH)));
        int n = 0;
        while (n < c.slow) {
            append((std::to_string(++n) + "\n").c_str());
        }
        c.action();
        const LONG first = firstChar();
        const LONG anchor = send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL));
        const LONG cursor = send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL));
        const bool caretAtEnd = anchor == cursor && cursor == send(MLM_QUERYTEXTLENGTH);
        for (int i = 0; i < c.burst; ++i) {
            post((std::to_string(++n) + "\n").c_str());
        }
        QMSG queued;
        while (WinPeekMsg(hab, &queued, wi.hwndEdit, UM_APPENDTEXT, UM_APPENDTEXT, PM_NOREMOVE)) {
            handleOne();
        }
        const LONG firstLine = send(MLM_LINEFROMCHAR, MPFROMLONG(firstChar()));
        EXPECT_EQ(lineText(firstLine), std::to_string(c.first));
        EXPECT_EQ(lineText(firstLine + rows - 1), c.last != 0 ? std::to_string(c.last) : "");
        if (c.holds) {
            EXPECT_EQ(firstChar(), first);
        }
        if (caretAtEnd) {
            EXPECT_EQ(minSel(), send(MLM_QUERYTEXTLENGTH)) << "the caret stays at the end";
            EXPECT_EQ(maxSel(), send(MLM_QUERYTEXTLENGTH));
        } else {
            EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_ANCHORSEL)), anchor);
            EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_CURSORSEL)), cursor);
        }
    }
}

// A following view keeps following when its window or font changes size: the newest line on
// the last row, or the first line on the first once the text fits. A held one stays put.
TEST_F(AppendTest, FollowingOutlastsChangesOfSizeAndFont)
{
    textview::MleView *view = textView();
    ASSERT_NE(view, nullptr);
    int n = 0;
    auto appendLines = [&](int count) {
        for (int i = 0; i < count; ++i) {
            append((std::to_string(++n) + "\n").c_str());
        }
    };
    auto resize = [](int height) { WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 700, height, SWP_SIZE | SWP_MOVE); };
    auto setFont = [](const char *name) {
        WinSetPresParam(wi.hwndEdit, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(name) + 1),
                        const_cast<char *>(name));
    };
    // Waits for the view to measure its new height, then checks what its rows show.
    auto expectFollowing = [&](int rowsBefore) {
        ASSERT_TRUE(pumpUntil([&] { return view->wholeVisibleLines() != rowsBefore; }, 2000));
        const int rows = view->wholeVisibleLines();
        const LONG first = send(MLM_LINEFROMCHAR, MPFROMLONG(firstChar()));
        if (n <= rows) {
            EXPECT_EQ(first, 0) << "text that fits is shown from its first line";
        } else {
            EXPECT_EQ(lineText(first + rows - 1), std::to_string(n)) << "the newest line on the last row";
        }
    };

    appendLines(3 * view->wholeVisibleLines());
    int rowsBefore = view->wholeVisibleLines();
    resize(300);
    expectFollowing(rowsBefore);

    rowsBefore = view->wholeVisibleLines();
    setFont("20.System VIO");
    expectFollowing(rowsBefore);

    send(MLM_DELETE, MPFROMLONG(0), MPFROMLONG(send(MLM_QUERYTEXTLENGTH)));
    n = 0;
    appendLines(view->wholeVisibleLines() + 3);
    rowsBefore = view->wholeVisibleLines();
    resize(1100);
    expectFollowing(rowsBefore);
    ASSERT_LE(n, view->wholeVisibleLines()) << "the text fits the taller window";

    // Held by the wheel, the view keeps its first visible line through a resize.
    appendLines(3 * view->wholeVisibleLines());
    turnWheel(120);
    const LONG held = firstChar();
    rowsBefore = view->wholeVisibleLines();
    resize(500);
    ASSERT_TRUE(pumpUntil([&] { return view->wholeVisibleLines() != rowsBefore; }, 2000));
    appendLines(5);
    EXPECT_EQ(firstChar(), held);
}

TEST_F(AppendTest, OtherMessagesStayQueuedInTheirOrder)
{
    HWND other = createTestWindow(WinDefWindowProc);
    wi.flushLines = 20;
    post("a\n");
    WinPostMsg(wi.hwndEdit, WM_USER + 10, MPVOID(), MPVOID());
    WinPostMsg(other, UM_APPENDTEXT, MPFROMP(newString("elsewhere\n")), MPVOID());
    post("b\n");
    WinPostMsg(wi.hwndEdit, WM_USER + 11, MPVOID(), MPVOID());

    handleOne();

    EXPECT_EQ(viewText(), "a\nb\n");
    QMSG qmsg;
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, WM_USER + 10);
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.hwnd, other);
    EXPECT_EQ(qmsg.msg, UM_APPENDTEXT);
    releaseText(static_cast<char *>(qmsg.mp1));
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, WM_USER + 11);
    WinDestroyWindow(other);
}

} // namespace
