// SPDX-License-Identifier: MIT
// The view's append protocol: batches, following and holding, page jumps, queue order.
#include <algorithm>
#include <string>

#include "tests/view/mainWindowFixture.h"

namespace {

class AppendTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        // Tall enough that the control never scrolls by itself in these tests: every move of
        // the first visible line is the view's own.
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

// One string of one line per handling; the view jumps once the end lies more than
// flushLines - 5 lines below the first visible one, and not at all below 16 lines.
TEST_F(AppendTest, FollowingViewMovesInPageJumps)
{
    struct Case {
        LONG flushLines;
        int jumpAt; // number of the string whose batch becomes the first visible text; 0: never
    };
    for (Case c : {Case{0, 0}, Case{15, 0}, Case{16, 12}, Case{30, 26}}) {
        SCOPED_TRACE(c.flushLines);
        send(MLM_DELETE, MPFROMLONG(0), MPFROMLONG(send(MLM_QUERYTEXTLENGTH)));
        send(MLM_SETFIRSTCHAR, MPFROMLONG(0));
        wi.flushLines = c.flushLines;
        for (int n = 1; n <= 40; ++n) {
            LONG end = send(MLM_QUERYTEXTLENGTH);
            append((std::to_string(n) + "\n").c_str());
            if (n < c.jumpAt || c.jumpAt == 0) {
                ASSERT_EQ(firstChar(), 0) << "string " << n;
            } else if (n == c.jumpAt) {
                ASSERT_EQ(firstChar(), end) << "string " << n;
                break;
            }
        }
    }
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
