// SPDX-License-Identifier: MIT
// The menu commands, the restart request and the count of lines that fit.
#include <cstdio>
#include <string>

#include "sources/sources.h"
#include "startup/texts.h"
#include "tests/view/mainWindowFixture.h"

namespace {

// Sends menu commands and run messages to the edit window and checks the view's text and
// selection, the menu marks, the frame title and wi.flushLines. The fixture creates the main
// window, gives it a fixed place and size and pumps for a moment, so each test starts from a
// laid-out view. Where the helpers send a message, its effect can be checked at once; tests about
// queue order post instead, then pump until the last effect shows. The tests change shared program
// state such as wi and childName directly.
class CommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 600, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
        pumpFor(50);
    }

    static void command(USHORT id) { WinSendMsg(wi.hwndEdit, WM_COMMAND, MPFROMSHORT(id), MPVOID()); }

    // The string from newString goes along with the message, and the test does not release it
    // afterwards.
    static void append(const char *text) { WinSendMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text)), MPVOID()); }

    // Works the count out independently of wi.flushLines: window height divided by the font's line
    // height. The integer division drops a partly visible row, so a height of 395 with lines of 18
    // gives 21. A window's own rectangle starts at 0, so yTop is the height.
    static LONG linesThatFit()
    {
        FATTRS fattrs{};
        fattrs.usRecordLength = sizeof fattrs;
        send(MLM_QUERYFONT, MPFROMP(&fattrs));
        RECTL rectl{};
        WinQueryWindowRect(wi.hwndEdit, &rectl);
        return rectl.yTop / fattrs.lMaxBaselineExt;
    }
};

TEST_F(CommandTest, InfoPutsTheUsageTextAboveEverythingAndHolds)
{
    append("x\n");
    command(IDM_INFO);
    EXPECT_EQ(viewText(), std::string(usageText) + "x\n");
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 0);
    // Taken after the command, so the comparison below sees only what the second append does: with
    // the caret at 0 the view holds and must not scroll.
    const LONG first = send(MLM_QUERYFIRSTCHAR);
    append("y\n");
    EXPECT_EQ(viewText(), std::string(usageText) + "x\ny\n");
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 0);
    EXPECT_EQ(send(MLM_QUERYFIRSTCHAR), first);
}

TEST_F(CommandTest, ClearEmptiesTheViewAndTheNextStringFollows)
{
    append("a\nb\n");
    // Moving the caret to the start takes the view out of following. The 2 expected at the end,
    // just behind "c\n", therefore shows that the clear brought following back.
    send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    command(IDM_CLEAR);
    EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), 0);
    append("c\n");
    EXPECT_EQ(viewText(), "c\n");
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), 2);
}

TEST_F(CommandTest, ToggleClearOnRestartTwiceRestoresTheMark)
{
    ASSERT_NE(menuItemAttr(IDM_CLEARONRESTART, MIA_CHECKED), 0u);
    command(IDM_CLEARONRESTART);
    EXPECT_EQ(menuItemAttr(IDM_CLEARONRESTART, MIA_CHECKED), 0u);
    command(IDM_CLEARONRESTART);
    EXPECT_NE(menuItemAttr(IDM_CLEARONRESTART, MIA_CHECKED), 0u);
    EXPECT_NE(menuItemAttr(IDM_CLEARONRESTART, MIA_DISABLED), 0u);
}

// The Restart Child command runs a real child each time; its end report arrives through the
// queue, after the clearing if there is one.
TEST_F(CommandTest, RestartClearsOnlyWhileTheMarkIsSet)
{
    // With the literal's own terminator the array ends in two zeros, which closes an argument list
    // of zero-terminated strings; read as a plain string it is just "true". It is static because
    // the two globals still point to it after the test returns.
    static char trueArgs[] = "true\0";
    childName = trueArgs;
    childArgs = trueArgs;
    // Tells whether the restart cleared the view by looking for a marker line once the child's end
    // report has come in. The final clear removes that report; otherwise the next call would find
    // the old one at once and judge too early.
    auto restartAndWait = [] {
        append("before\n");
        command(IDM_RESTARTCHILD);
        EXPECT_TRUE(pumpUntil([] { return viewText().find("--ChildProcess returned 0") != std::string::npos; }, 10000));
        const bool cleared = viewText().find("before") == std::string::npos;
        command(IDM_CLEAR);
        return cleared;
    };

    EXPECT_TRUE(restartAndWait());
    command(IDM_CLEARONRESTART);
    EXPECT_FALSE(restartAndWait());
    command(IDM_CLEARONRESTART);
    // The mark was set again just before, so the false result comes from the frame no longer
    // having its menu and not from the switch being off.
    WinSetParent(WinWindowFromID(wi.hwndFrame, FID_MENU), HWND_OBJECT, TRUE);
    EXPECT_FALSE(restartAndWait()) << "without a menu the switch reads as off";
}

// A run's start stands between the old run's texts and the new one's in the queue: a batch
// that takes the old texts stops there, so the clear takes all the old texts and none of the new.
TEST_F(CommandTest, ARunBeginsBetweenTheTextsQueuedAroundIt)
{
    append("shown before\n");
    for (const char *text : {"old 1\n", "old 2\n"})
        ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text)), MPVOID()));
    ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_RUNBEGINS, MPVOID(), MPVOID()));
    for (const char *text : {"new 1\n", "new 2\n"})
        ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text)), MPVOID()));
    ASSERT_GT(wi.flushLines, 4) << "one batch could take every text";
    // "new 2" was posted last, so once it shows, the texts and the run's start queued before it
    // have been handled.
    EXPECT_TRUE(pumpUntil([] { return viewText().find("new 2") != std::string::npos; }, 10000));
    EXPECT_EQ(viewText(), "new 1\nnew 2\n");
}

// The title says how the last run ended and for how long it ran, until the next run begins; the
// view's text is left as it is.
TEST_F(CommandTest, TheTitleSaysHowTheLastRunEndedUntilTheNextBegins)
{
    WinSetWindowText(wi.hwndFrame, "Strimble: make -k");
    append("--ChildProcess returned 3\n");
    // Times are cut, not rounded, and the units grow with the length: 4270 ms gives 4.2 s, 187000
    // ms is 187 s or 3 min 07 s, and 7500000 ms is 7500 s or 2 h 05 min.
    const struct {
        const char *how;
        ULONG ranMs;
        const char *title;
    } ends[] = {
        {"returned 3", 4270, "Strimble: make -k (returned 3 after 4.2 s)"},
        {"killed", 187000, "Strimble: make -k (killed after 3 min 07 s)"},
        {"exception 11", 7500000, "Strimble: make -k (exception 11 after 2 h 05 min)"},
    };
    for (const auto &end : ends) {
        // The record travels with the message, so the test does not delete it after posting.
        runEnd *record = new runEnd{{}, end.ranMs, TRUE, {}, {}};
        std::snprintf(record->how, sizeof record->how, "%s", end.how);
        ASSERT_TRUE(WinPostMsg(wi.hwndEdit, UM_RUNENDED, MPFROMP(record), MPVOID()));
        // The whole title is compared, so a new end must replace the bracketed part of the
        // previous one and not add a second.
        EXPECT_TRUE(pumpUntil([&] { return frameTitle() == end.title; }, 10000)) << frameTitle();
    }
    EXPECT_EQ(viewText(), "--ChildProcess returned 3\n");
    // With the mark off, the title must still go back to its plain form when a run begins.
    command(IDM_CLEARONRESTART);
    WinSendMsg(wi.hwndEdit, UM_RUNBEGINS, MPVOID(), MPVOID());
    EXPECT_EQ(frameTitle(), "Strimble: make -k");
}

TEST_F(CommandTest, LinesThatFitFollowSizeAndFontButNotColours)
{
    EXPECT_EQ(wi.flushLines, linesThatFit());
    WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 600, 700, SWP_SIZE | SWP_MOVE);
    pumpFor(50);
    EXPECT_EQ(wi.flushLines, linesThatFit());

    // 7 is a planted value: a recount would overwrite it, so finding it after the colour change
    // shows that none took place.
    wi.flushLines = 7;
    ULONG red = 0xFF0000;
    WinSetPresParam(wi.hwndEdit, PP_FOREGROUNDCOLOR, sizeof red, &red);
    pumpFor(20);
    EXPECT_EQ(wi.flushLines, 7);

    char font[] = "20.System VIO";
    WinSetPresParam(wi.hwndEdit, PP_FONTNAMESIZE, sizeof font, font);
    pumpFor(20);
    EXPECT_EQ(wi.flushLines, linesThatFit());
    // Makes sure the real count differs from the planted 7; if they were equal, the check above
    // would pass without a recount.
    EXPECT_NE(wi.flushLines, 7);
}

TEST_F(CommandTest, SearchLoadsOneDialogAndShowsItAgain)
{
    command(IDM_SEARCH);
    const HWND dialog = wi.hwndFind;
    ASSERT_NE(dialog, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(dialog));

    // The dialog is hidden, not destroyed, so the same handle must come back visible on the second
    // command.
    WinShowWindow(dialog, FALSE);
    command(IDM_SEARCH);
    EXPECT_EQ(wi.hwndFind, dialog);
    EXPECT_TRUE(WinIsWindowVisible(dialog));
    const HWND entryField = WinWindowFromID(dialog, IDC_SEARCHTEXT);
    // The focus may arrive only through later events, so it is waited for and not read once.
    EXPECT_TRUE(pumpUntil([=] { return WinQueryFocus(HWND_DESKTOP) == entryField; }, 2000));
}

} // namespace
