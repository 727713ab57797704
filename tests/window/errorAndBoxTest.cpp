// SPDX-License-Identifier: MIT
// Error information, the start without a display, the message box and the bell.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "runtime.h"
#include "tests/support/windowTestSupport.h"
#include "window.h"

// POSIX leaves this declaration to the program; runChild copies the inherited entries from it.
extern char **environ;

namespace {

// The message text the way the error report finds it.
std::string messageOf(const ERRINFO *info)
{
    // Two steps lead to the text: offaoffszMsg is the offset of a USHORT, and that USHORT is the
    // offset of the string. Both count from the start of the block.
    const char *base = reinterpret_cast<const char *>(info);
    return base + *reinterpret_cast<const USHORT *>(base + info->offaoffszMsg);
}

TEST(ErrorInfo, BlockCarriesTheTextOnceAndPerThread)
{
    // A test that ran before on this thread may have left a failure of its own.
    if (PERRINFO left = WinGetErrorInfo(NULLHANDLE)) {
        WinFreeErrorInfo(left);
    }
    windowing::setLastError("first: ");
    // Replaces the first text instead of adding to it, and the percent sign must come through as
    // it is, not as a format.
    windowing::setLastError("100% wrong: ");
    PERRINFO info = WinGetErrorInfo(NULLHANDLE);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->cbFixedErrInfo, sizeof(ERRINFO));
    EXPECT_GE(info->offaoffszMsg, sizeof(ERRINFO));
    EXPECT_EQ(messageOf(info), "100% wrong: ");
    EXPECT_TRUE(WinFreeErrorInfo(info));
    EXPECT_EQ(WinGetErrorInfo(NULLHANDLE), nullptr) << "fetching clears it";

    // The join makes sure that the other thread's failure is recorded before this thread looks for
    // one.
    std::thread([] { windowing::setLastError("elsewhere: "); }).join();
    EXPECT_EQ(WinGetErrorInfo(NULLHANDLE), nullptr) << "another thread's failure is its own";
}

// Runs this test program again with one test and a changed environment; its exit status.
int runChild(const char *filter, const std::vector<std::string> &extraEnvironment)
{
    // The extra entries go in ahead of the inherited ones, and lookups depend on that order.
    std::vector<std::string> environment(extraEnvironment);
    for (char **entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    // Collected only after the last entry is in, because a growing vector moves its strings and
    // would leave these pointers dangling.
    std::vector<char *> envp;
    for (auto &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filterArgument = std::string("--gtest_filter=") + filter;
    char *argv[] = {self.data(), filterArgument.data(), nullptr};
    pid_t pid = 0;
    // A failed start gives -1, which no exit status can be.
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, for example 139 for signal 11, so a
    // crash cannot pass for the 0 of a successful run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child: no display, so WinInitialize must fail with a text instead of ending the process,
// whether the platform was named or Qt's list was tried (X first, as placement asks).
TEST(Display, UnreachableDisplayFailsSoftly)
{
    // The test plays both parts: without the variable it is the parent and starts itself three
    // times, with it the child that does the checking. The child's failed expectations reach the
    // parent as a nonzero exit status.
    const char *mode = std::getenv("STRIMBLE_DISPLAY_CHILD");
    if (mode == nullptr) {
        // getenv keeps the first of duplicate entries, so the extra ones win.
        EXPECT_EQ(runChild("Display.*", {"STRIMBLE_DISPLAY_CHILD=xcb", "QT_QPA_PLATFORM=xcb", "DISPLAY=:9999"}), 0);
        EXPECT_EQ(runChild("Display.*", {"STRIMBLE_DISPLAY_CHILD=default", "DISPLAY=:9999", "WAYLAND_DISPLAY=none"}),
                  0);
        EXPECT_EQ(runChild("Display.*", {"STRIMBLE_DISPLAY_CHILD=placed", "DISPLAY=:9999", "WAYLAND_DISPLAY=none"}), 0);
        return;
    }
    // A platform inherited from the test run would otherwise be the one named, and Qt's list would
    // not be tried.
    if (std::string(mode) != "xcb")
        unsetenv("QT_QPA_PLATFORM");
    // Has to come before WinInitialize, which makes the choice.
    if (std::string(mode) == "placed")
        WinPreferPlacement();
    EXPECT_EQ(WinInitialize(0), NULLHANDLE);
    PERRINFO info = WinGetErrorInfo(NULLHANDLE);
    ASSERT_NE(info, nullptr);
    const std::string message = messageOf(info);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(message.rfind("cannot open display (DISPLAY=\":9999\", ", 0), 0u) << message;
    EXPECT_NE(message.find("could not connect to display :9999"), std::string::npos) << message;
    EXPECT_EQ(message.substr(message.size() - 2), ": ");
    WinFreeErrorInfo(info);
    EXPECT_FALSE(windowing::applicationReady());
    // With no application there can be no box, so the call reports an error instead of opening
    // one.
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, NULLHANDLE, "text", "title", 17, MB_CANCEL), MBID_ERROR);
}

TEST(MessageBox, ModalCriticalBoxOwnedByTheFrameWithOneCancelButton)
{
    ensureMainQueue();
    QWidget top;
    auto *inner = new QWidget(&top);
    // The client is owned by the frame, and the box below is asked for with the client as its
    // owner.
    const HWND frame = windowing::createWindow(WC_FRAME, WinDefWindowProc, &top, HWND_DESKTOP, NULLHANDLE, 0, 0);
    const HWND client = windowing::createWindow(WC_MLE, WinDefWindowProc, inner, frame, frame, FID_CLIENT, 0);
    top.show();

    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        bool cancel = false;
        QWidget *parent = nullptr;
        bool modal = false;
    } seen;
    QTimer probe;
    // WinMessageBox does not return until the box is closed, so the timer looks at it from inside
    // that wait. It fires every 10 ms until a modal box is up, notes what it sees and then
    // dismisses it; without the reject the test would hang.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        probe.stop();
        seen = {box->windowTitle(),
                box->text(),
                box->icon(),
                static_cast<int>(box->buttons().size()),
                box->button(QMessageBox::Cancel) != nullptr,
                box->parentWidget(),
                box->isModal()};
        box->reject();
    });
    probe.start(10);
    const ULONG answer = WinMessageBox(HWND_DESKTOP, client, "failed: hab\n", "Error Msg", 17,
                                       MB_CANCEL | MB_CUACRITICAL | MB_MOVEABLE);
    EXPECT_EQ(answer, MBID_CANCEL);
    EXPECT_EQ(seen.title, "Error Msg");
    EXPECT_EQ(seen.text, "failed: hab\n");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.cancel);
    // The owner passed was the client, yet the parent is the frame's widget.
    EXPECT_EQ(seen.parent, &top);
    EXPECT_TRUE(seen.modal);
    // The records go while both widgets still exist, the client before the frame that owns it.
    windowing::destroyWindowRecord(client);
    windowing::destroyWindowRecord(frame);
}

TEST(Bell, RingsFromAnyThreadAndIsCounted)
{
    ensureMainQueue();
    // The count runs on through the whole process, so only the difference counts.
    const unsigned long before = windowing::bellCount();
    EXPECT_TRUE(WinAlarm(HWND_DESKTOP, WA_NOTE));
    std::thread([] { WinAlarm(HWND_DESKTOP, WA_ERROR); }).join();
    // Lets the main thread handle what the other thread's alarm may have queued before the count
    // is read.
    pumpFor(0);
    EXPECT_EQ(windowing::bellCount(), before + 2);
}

} // namespace
