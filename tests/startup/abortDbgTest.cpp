// SPDX-License-Identifier: MIT
// The error report: standard output twice, a box only with both windows, text never a format.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/view/mainWindowFixture.h"
#include "textBlocks.h"
#include "window.h"

namespace {

// Runs report() with file descriptor 1 going into a pipe, and returns what arrived there.
std::string capturedStandardOutput(const std::function<void()> &report)
{
    // Text still buffered from before the report has to leave while descriptor 1 is the real
    // output, or it would be counted as the report's own.
    std::fflush(stdout);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const int saved = dup(1);
    dup2(fds[1], 1);
    // Descriptor 1 is now the only write end, so restoring it below closes the pipe for writing
    // and the read loop meets its end instead of waiting forever.
    close(fds[1]);
    // Nothing reads until the report has returned, so its output must fit in the pipe's buffer.
    report();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(count));
    }
    close(fds[0]);
    return out;
}

struct BoxSeen {
    int count = 0;
    std::string title;
    std::string text;
};

// Closes every modal box that comes up while the report runs, noting what it showed.
void watchForBoxes(BoxSeen &seen, QTimer &timer)
{
    // The timer fires while a modal box waits inside the report, before the test gets control
    // back; rejecting the box there lets the report go on.
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++seen.count;
            seen.title = box->windowTitle().toStdString();
            seen.text = box->text().toStdString();
            box->reject();
        }
    });
    timer.start(20);
}

class AbortDbgTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // An error left pending by an earlier test would be reported here, so the queue is emptied
        // until it gives null.
        while (PERRINFO stale = WinGetErrorInfo(hab)) {
            WinFreeErrorInfo(stale);
        }
        watchForBoxes(boxes, timer);
    }

    // Declared before the timer, and so destroyed after it: the timer's handler holds a reference
    // to this record.
    BoxSeen boxes;
    QTimer timer;
};

TEST_F(AbortDbgTest, NoPendingErrorGivesOnlyTheBeep)
{
    const unsigned long bells = windowing::bellCount();
    const std::string out = capturedStandardOutput([] { AbortDbg(NULLHANDLE, NULLHANDLE, "hab"); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(windowing::bellCount(), bells + 1);
    EXPECT_EQ(boxes.count, 0);
}

TEST_F(AbortDbgTest, WithoutBothWindowsTheTextGoesOutTwiceAndNoBox)
{
    createMainWindow();
    // Each pass gives one window and leaves the other null: first the edit window alone, then the
    // frame alone.
    for (HWND frame : {NULLHANDLE, wi.hwndFrame}) {
        HWND edit = frame == NULLHANDLE ? wi.hwndEdit : NULLHANDLE;
        windowing::setLastError("window system said no: ");
        const std::string out = capturedStandardOutput([=] { AbortDbg(frame, edit, "hmq"); });
        EXPECT_EQ(out, "window system said no: hmq\nwindow system said no: hmq\n");
    }
    EXPECT_EQ(boxes.count, 0);
}

// Taken as a format, "%%" would shrink to one sign and "%s" would read an argument nobody passed.
TEST_F(AbortDbgTest, PercentSignsAreWrittenAsTheyAre)
{
    windowing::setLastError("100% %s %n failed: ");
    const std::string out = capturedStandardOutput([] { AbortDbg(NULLHANDLE, NULLHANDLE, "%d%%"); });
    EXPECT_EQ(out, "100% %s %n failed: %d%%\n100% %s %n failed: %d%%\n");
}

TEST_F(AbortDbgTest, BothWindowsAlsoShowTheBox)
{
    createMainWindow();
    windowing::setLastError("could not place: ");
    const std::string out = capturedStandardOutput([] { AbortDbg(wi.hwndFrame, wi.hwndEdit, "setWinPos"); });
    EXPECT_EQ(out, "could not place: setWinPos\ncould not place: setWinPos\n");
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(boxes.title, "Error Msg");
    EXPECT_EQ(boxes.text, "could not place: setWinPos\n");
}

TEST(NewStringTest, CopiesIntoAFreshArray)
{
    for (const char *text : {"", "a line\n"}) {
        PSZ copy = newString(text);
        // Compares the addresses; the next check compares the characters.
        EXPECT_NE(copy, text);
        EXPECT_STREQ(copy, text);
        releaseText(copy);
    }
}

} // namespace
