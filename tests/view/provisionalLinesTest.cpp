// SPDX-License-Identifier: MIT
// The lines that children's pseudo-terminals are still building: shown last, replaced in place,
// taken away when finished, in step with Clear, the usage text and the user's place.
#include <string>

#include "tests/view/mainWindowFixture.h"

namespace {

class ProvisionalLinesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 700, 500, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
        pumpFor(50);
    }

    // A stream of 0 posts a text to append; any other, that stream's unfinished line.
    static void post(const char *text, ULONG stream = 0)
    {
        ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text)), MPFROMLONG(stream)));
    }

    // Everything queued, in the batches the message loop would dispatch.
    static void handleAll()
    {
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, wi.hwndEdit, UM_APPENDTEXT, UM_APPENDTEXT, PM_REMOVE)) {
            WinDispatchMsg(hab, &qmsg);
        }
    }

    static void shows(const char *text, ULONG stream = 0)
    {
        post(text, stream);
        handleAll();
    }

    static void command(USHORT id) { WinSendMsg(wi.hwndEdit, WM_COMMAND, MPFROMSHORT(id), MPVOID()); }
    static LONG length() { return send(MLM_QUERYTEXTLENGTH); }
    static LONG minSel() { return send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)); }
    static LONG maxSel() { return send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)); }
};

TEST_F(ProvisionalLinesTest, ReplacedInPlaceThenTheFinishedLineStands)
{
    shows("a\n");
    shows("step 1\n", 7);
    EXPECT_EQ(viewText(), "a\nstep 1\n");
    for (int step = 2; step <= 100; ++step)
        post(("step " + std::to_string(step) + "\n").c_str(), 7);
    handleAll();
    EXPECT_EQ(viewText(), "a\nstep 100\n") << "a batch of updates leaves the newest";
    EXPECT_EQ(minSel(), length()) << "the caret stays at the end: the view follows";

    post("", 7);
    post("step 100, done\n");
    handleAll();
    shows("b\n");
    EXPECT_EQ(viewText(), "a\nstep 100, done\nb\n");
    shows("", 7);
    EXPECT_EQ(viewText(), "a\nstep 100, done\nb\n") << "taking away a line not shown does nothing";
}

// The child's two terminals: a line finished on one stream goes above the line the other is
// still building, which stays last; every other source's text goes above them too.
TEST_F(ProvisionalLinesTest, FinishedLinesGoAboveTheUnfinishedOnes)
{
    shows("out 1\n", 1);
    shows("err 1\n", 2);
    shows("line\n");
    EXPECT_EQ(viewText(), "line\nout 1\nerr 1\n");
    shows("err 2\n", 2);
    EXPECT_EQ(viewText(), "line\nout 1\nerr 2\n");
    post("", 1);
    post("out done\n");
    post("--child Process <stdout> closed\n");
    handleAll();
    EXPECT_EQ(viewText(), "line\nout done\n--child Process <stdout> closed\nerr 2\n");
    shows("", 2);
    shows("err done\n");
    EXPECT_EQ(viewText(), "line\nout done\n--child Process <stdout> closed\nerr done\n");
}

TEST_F(ProvisionalLinesTest, ClearTakesThemAlongAndTheUsageTextGoesAbove)
{
    shows("old\n");
    shows("x\n", 3);
    command(IDM_CLEAR);
    EXPECT_EQ(viewText(), "");
    command(IDM_INFO);
    shows("y\n", 3);
    EXPECT_EQ(viewText(), std::string(infoText) + "y\n") << "nothing from before the Clear comes back";
    command(IDM_INFO);
    shows("z\n", 3);
    EXPECT_EQ(viewText(), std::string(infoText) + infoText + "z\n");
    command(IDM_CLEAR);
    shows("", 3);
    shows("after\n");
    EXPECT_EQ(viewText(), "after\n");
}

TEST_F(ProvisionalLinesTest, SearchAndSelectAllSeeThem)
{
    shows("a\n");
    shows("50%\n", 4);
    send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(length()));
    shows("60%\n", 4);
    EXPECT_EQ(minSel(), 0);
    EXPECT_EQ(maxSel(), length()) << "all stays selected";
    char find[] = "60%";
    MLE_SEARCHDATA data{sizeof(MLE_SEARCHDATA), find, nullptr, 3, 0, 0, -1, 0};
    EXPECT_EQ(send(MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&data)), TRUE);
    EXPECT_EQ(minSel(), 2);
}

TEST_F(ProvisionalLinesTest, AHoldingViewStaysWhereItIs)
{
    std::string before;
    for (int i = 0; i < 200; ++i)
        before += "line " + std::to_string(i) + "\n";
    shows(before.c_str());
    shows("p\n", 5);
    send(MLM_SETFIRSTCHAR, MPFROMLONG(70));
    send(MLM_SETSEL, MPFROMLONG(90), MPFROMLONG(120));
    shows("q\n", 5);
    shows("new\n");
    EXPECT_EQ(viewText(), before + "new\nq\n");
    EXPECT_EQ(send(MLM_QUERYFIRSTCHAR), 70);
    EXPECT_EQ(minSel(), 90);
    EXPECT_EQ(maxSel(), 120);
}

} // namespace
