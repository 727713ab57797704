// SPDX-License-Identifier: MIT
// F8 and Shift+F8 through the locations of the program's own view, with the directories that
// make announces, the bell at the wrap, and the link that the pointer asks for.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/view/mainWindowFixture.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;

// Appends build output to the view, then steps through its locations by command, queries links by
// character offset and moves the pointer over them. The files created in SetUp must exist before
// the output is examined, because a name counts as a location only if it leads to a file from the
// directory in force at its line. Results are read from the view itself: the selection, the link
// record, the cursor shape, the bell count and the text.
class LocationWalkTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        createMainWindow();
        root = fs::temp_directory_path() / ("strimble-walk-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char *name : {"a.c", "lib/b.c", "lib/deep/c.c"}) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name) << "x\n";
        }
    }
    void TearDown() override
    {
        fs::remove_all(root);
        MainWindowTest::TearDown();
    }

    static void command(USHORT id) { WinSendMsg(wi.hwndEdit, WM_COMMAND, MPFROMSHORT(id), MPVOID()); }

    static void append(const std::string &text)
    {
        WinSendMsg(wi.hwndEdit, UM_APPENDTEXT, MPFROMP(newString(text.c_str())), MPVOID());
    }

    // The upper offset is exclusive, so a bare caret gives an empty string.
    static std::string selected()
    {
        const LONG low = send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL));
        const LONG high = send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL));
        return viewText().substr(static_cast<std::size_t>(low), static_cast<std::size_t>(high - low));
    }

    fs::path root;
};

TEST_F(LocationWalkTest, F8WalksTheLocationsThroughDirectoryChangesAndWrapsWithTheBell)
{
    const std::string r = root.string();
    append("make: Entering directory '" + r +
           "'\n"                                   // line 0
           "a.c:1:2: error: one\n"                 // 1
           "b.c:9:1: not here: b.c is under lib\n" // 2
           "make[1]: Entering directory '" +
           r +
           "/lib'\n"                                          // 3
           "see https://example.org/x and b.c:3:4: warning\n" // 4
           "make[2]: Entering directory `deep'\n"             // 5
           "c.c:5: note\n"                                    // 6
           "make[2]: Leaving directory '" +
           r +
           "/lib/deep'\n" // 7
           "make[1]: Leaving directory '" +
           r +
           "/lib'\n" // 8
           "c.c:7: not here: the build left lib/deep\n"
           "a.c:8:1: again a.c: of the first directory\n");
    // The view followed the append, so the caret is at the end; without going back to the start
    // the first step would already wrap.
    send(MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    // Only differences are compared, so the test does not depend on how often the bell rang
    // before.
    const auto bells = windowing::bellCount();
    const char *const forward[] = {"a.c:1:2", "b.c:3:4", "c.c:5", "a.c:8:1"};
    for (const char *expected : forward) {
        command(IDM_NEXTLOCATION);
        EXPECT_EQ(selected(), expected);
    }
    EXPECT_EQ(windowing::bellCount(), bells);
    // The step past the last location selects the first and rings once; the step back from there
    // crosses the same border and rings again.
    command(IDM_NEXTLOCATION);
    EXPECT_EQ(selected(), "a.c:1:2");
    EXPECT_EQ(windowing::bellCount(), bells + 1);
    command(IDM_PREVIOUSLOCATION);
    EXPECT_EQ(selected(), "a.c:8:1");
    EXPECT_EQ(windowing::bellCount(), bells + 2);
    command(IDM_PREVIOUSLOCATION);
    EXPECT_EQ(selected(), "c.c:5");
}

TEST_F(LocationWalkTest, WithoutLocationsF8RingsAndLeavesTheSelection)
{
    // The first line has the form of a location, but its file does not exist; the second has only
    // a URL, which the walk passes over.
    append("nothing here.c:3:4 at all\nhttps://example.org/only-a-url\n");
    // A selection with two different ends, so that a moved caret or a dropped selection would
    // show.
    send(MLM_SETSEL, MPFROMLONG(2), MPFROMLONG(5));
    const auto bells = windowing::bellCount();
    command(IDM_NEXTLOCATION);
    EXPECT_EQ(windowing::bellCount(), bells + 1);
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL)), 2);
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 5);
}

TEST_F(LocationWalkTest, ThePointerFindsLocationsAndUrlsAndNothingElse)
{
    const std::string line = root.string() + "/a.c:4:1: see http://example.org/doc.\n";
    append("plain text\n" + line);
    const LONG start = static_cast<LONG>(std::string("plain text\n").size());
    const LONG url = start + static_cast<LONG>(line.find("http"));
    MLE_LINK link{};
    EXPECT_FALSE(send(MLM_QUERYLINK, MPFROMLONG(3), MPFROMP(&link)));
    ASSERT_TRUE(send(MLM_QUERYLINK, MPFROMLONG(start + 2), MPFROMP(&link)));
    EXPECT_EQ(link.iptStart, start);
    EXPECT_EQ(link.iptEnd, start + static_cast<LONG>(line.find(": see")));
    // A location recognised in the text comes without a separate target string, so there is
    // nothing to free.
    EXPECT_EQ(link.pszTarget, nullptr);
    ASSERT_TRUE(send(MLM_QUERYLINK, MPFROMLONG(url + 4), MPFROMP(&link)));
    EXPECT_EQ(link.iptStart, url);
    EXPECT_EQ(link.iptEnd, url + static_cast<LONG>(std::string("http://example.org/doc").size()));
    // The last character is the line feed, so size() - 2 is the full stop behind the URL, which
    // belongs to no link.
    EXPECT_FALSE(send(MLM_QUERYLINK, MPFROMLONG(static_cast<LONG>(start + line.size() - 2)), MPFROMP(&link)));
}

// The pointer over a location with Ctrl held: a hand; without Ctrl, or over plain text, the
// text cursor. Ctrl+click opens the location in the editor (here one that cannot start).
TEST_F(LocationWalkTest, CtrlOverALocationMakesAHandAndCtrlClickOpensIt)
{
    append(root.string() + "/a.c:4:1: error\nplain\n");
    auto *view = windowing::widgetOf<QAbstractScrollArea>(wi.hwndEdit);
    ASSERT_NE(view, nullptr);
    QWidget *area = view->viewport();
    WinSetWindowPos(wi.hwndFrame, HWND_TOP, 10, 10, 900, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return area->isVisible() && area->width() > 400; }, 10000));
    // sendEvent returns after the view has handled the move, so the cursor shape can be read
    // straight away.
    auto move = [&](QPoint at, Qt::KeyboardModifiers modifiers) {
        QMouseEvent event(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(area, &event);
        return area->cursor().shape();
    };
    // Takes the row height from the font in use, so the points below fall in the middle of a row:
    // with a height of 20, y is 10 for the first line and 30 for the second.
    const int lineSpacing = [] {
        FATTRS fattrs{};
        fattrs.usRecordLength = sizeof fattrs;
        send(MLM_QUERYFONT, MPFROMP(&fattrs));
        return static_cast<int>(fattrs.lMaxBaselineExt);
    }();
    const QPoint onLocation(4, lineSpacing / 2);
    EXPECT_EQ(move(onLocation, Qt::NoModifier), Qt::IBeamCursor);
    EXPECT_EQ(move(onLocation, Qt::ControlModifier), Qt::PointingHandCursor);
    EXPECT_EQ(move(QPoint(4, lineSpacing * 3 / 2), Qt::ControlModifier), Qt::IBeamCursor);
    EXPECT_EQ(move(QPoint(area->width() - 4, lineSpacing / 2), Qt::ControlModifier), Qt::IBeamCursor)
        << "past the end of the line";
    // The pointer stays in place while Ctrl is let go, so the cursor must follow the key and not
    // just the position.
    EXPECT_EQ(move(onLocation, Qt::ControlModifier), Qt::PointingHandCursor);
    EXPECT_EQ(move(onLocation, Qt::NoModifier), Qt::IBeamCursor);

    editorCommand = "/nonexistent/editor %f";
    const LONG before = send(MLM_QUERYTEXTLENGTH);
    QMouseEvent press(QEvent::MouseButtonPress, onLocation, area->mapToGlobal(onLocation), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(area, &press);
    // Not an ASSERT, which would leave the test at once and skip the reset of editorCommand below,
    // so later tests would see this command.
    EXPECT_TRUE(pumpUntil([&] { return send(MLM_QUERYTEXTLENGTH) > before; }, 10000));
    editorCommand = nullptr;
    EXPECT_NE(viewText().find("--could not start /nonexistent/editor: No such file or directory--"), std::string::npos);
}

TEST_F(LocationWalkTest, AHyperlinkShowsItsTextAndKeepsItsTarget)
{
    // An OSC 8 hyperlink: the first sequence carries the target, the text follows, and a sequence
    // with an empty target ends it. Only the text between them reaches the view.
    append("x \x1b]8;;https://gcc.gnu.org/onlinedocs/Warning-Options.html#Wunused\x1b\\-Wunused\x1b]8;;\x1b\\ y\n");
    EXPECT_EQ(viewText(), "x -Wunused y\n");
    MLE_LINK link{};
    EXPECT_FALSE(send(MLM_QUERYLINK, MPFROMLONG(1), MPFROMP(&link)));
    ASSERT_TRUE(send(MLM_QUERYLINK, MPFROMLONG(5), MPFROMP(&link)));
    // "-Wunused" begins behind "x " at 2 and has eight characters, so the exclusive end is 10.
    EXPECT_EQ(link.iptStart, 2);
    EXPECT_EQ(link.iptEnd, 10);
    ASSERT_NE(link.pszTarget, nullptr);
    EXPECT_STREQ(link.pszTarget, "https://gcc.gnu.org/onlinedocs/Warning-Options.html#Wunused");
    // The query hands over the target as an array that the caller has to delete after each
    // successful call.
    delete[] link.pszTarget;
    // Text put in front moves the link with its text; a clear takes it away.
    WinSendMsg(wi.hwndEdit, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    char above[] = "abc\n";
    WinSendMsg(wi.hwndEdit, MLM_INSERT, MPFROMP(above), MPVOID());
    // The four characters of "abc\n" in front move the link from 2 to 6, and offset 9 lies inside
    // it.
    ASSERT_TRUE(send(MLM_QUERYLINK, MPFROMLONG(9), MPFROMP(&link)));
    EXPECT_EQ(link.iptStart, 6);
    delete[] link.pszTarget;
    command(IDM_CLEAR);
    // The same words come back as plain text at the old place, so a link left over from before the
    // clear would be found at offset 5.
    append("x -Wunused y\n");
    EXPECT_FALSE(send(MLM_QUERYLINK, MPFROMLONG(5), MPFROMP(&link)));
}

} // namespace
