// SPDX-License-Identifier: MIT
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "runtime.h"
#include "tests/system/childHarness.h"

namespace fs = std::filesystem;

namespace {

// Runs real shells and programs as child trees and checks how their end is reported, what they
// receive at the start, and that waits and kills reach the whole tree, even a descendant in a
// session of its own. A typical test starts a child, reads its output to learn how far it has got,
// waits for or kills the tree by its id, and compares the end codes. Helpers further down count
// descriptors, threads and children through /proc to show that nothing is left over.
struct EndCase {
    const char *script;
    ULONG codeTerminate;
    ULONG codeResult;
};

void PrintTo(const EndCase &value, std::ostream *out) { *out << value.script; }

class ChildEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ChildEnd, GivesTerminationAndResultCode)
{
    StartedChild child = startShell(GetParam().script);
    ASSERT_EQ(child.rc, NO_ERROR);
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_EQ(codes.codeTerminate, GetParam().codeTerminate);
    EXPECT_EQ(codes.codeResult, GetParam().codeResult);
    DosClose(child.output);
}

// SIGKILL counts as a kill of the process and the other signals as exceptions. For both, the
// result code is the signal's number, such as 9 for SIGKILL, while an exit gives its status.
INSTANTIATE_TEST_SUITE_P(Codes, ChildEnd,
                         testing::Values(EndCase{"exit 0", TC_EXIT, 0}, EndCase{"exit 3", TC_EXIT, 3},
                                         EndCase{"kill -KILL $$", TC_KILLPROCESS, SIGKILL},
                                         EndCase{"kill -TERM $$", TC_EXCEPTION, SIGTERM},
                                         EndCase{"kill -PIPE $$", TC_EXCEPTION, SIGPIPE}));

TEST(ChildStart, MissingProgramGivesErrnoAndItsName)
{
    StartedChild child = startChild({"strimble-no-such-program"});
    // 2 is ENOENT: the start itself reports the missing program, so there is no child to wait for.
    EXPECT_EQ(child.rc, 2u);
    EXPECT_EQ(child.objectName, "strimble-no-such-program");
    EXPECT_EQ(readToEnd(child.output), ""); // nobody holds the pipe's write end any more
    DosClose(child.output);
}

TEST(ChildStart, WithoutProgramNameFails)
{
    char objectName[256] = {};
    RESULTCODES codes{};
    EXPECT_NE(DosExecPgm(objectName, sizeof objectName, EXEC_ASYNC, nullptr, nullptr, &codes, ""), NO_ERROR);
}

TEST(ChildStart, WordsReachTheChildExactly)
{
    const std::vector<std::string> words = {"two words", "",          "\"quoted\"", "back\\slash", "\\\"", "trail\\",
                                            "'single'",  "tab\there", "  ",         "$HOME",       "*"};
    // The last sh becomes $0, so the words are $1 onwards. printf repeats its format for each word
    // and ends it with a NUL, which no argument can contain, so blanks, tabs and newlines inside a
    // word cannot be taken for its end.
    std::vector<std::string> command = {"sh", "-c", "printf '%s\\0' \"$@\"", "sh"};
    command.insert(command.end(), words.begin(), words.end());
    StartedChild child = startChild(command);
    ASSERT_EQ(child.rc, NO_ERROR);
    const std::string output = readToEnd(child.output);
    std::vector<std::string> received;
    // An empty word has its NUL at start itself and gives an empty piece, so it is counted like
    // the others.
    for (size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
        received.push_back(output.substr(start, end - start));
    EXPECT_EQ(received, words);
    EXPECT_EQ(waitForTree(child.id).codeTerminate, TC_EXIT);
    DosClose(child.output);
}

TEST(ChildStart, ChildGetsTheEnvironmentAndNoOtherDescriptor)
{
    setenv("STRIMBLE_TEST_MARK", "inherited", 1);
    // tr turns newlines into blanks, so the second line has no newline: readLine stops at the end
    // of data, and a blank follows the 3.
    StartedChild child = startShell("echo $STRIMBLE_TEST_MARK; ls /proc/self/fd | sort -n | tr '\\n' ' '");
    ASSERT_EQ(child.rc, NO_ERROR);
    EXPECT_EQ(readLine(child.output), "inherited");
    // 0, 1, 2, and the descriptor ls opened to list the folder
    EXPECT_EQ(readLine(child.output), "0 1 2 3 ");
    waitForTree(child.id);
    DosClose(child.output);
}

// Descendants that outlive the child, also in a session of their own, hold up the wait.
class OutlivingDescendant : public testing::TestWithParam<const char *> {};

TEST_P(OutlivingDescendant, IsWaitedFor)
{
    const fs::path marker = fs::temp_directory_path() / ("strimble-marker-" + std::to_string(getpid()));
    fs::remove(marker);
    // The shell exits at once while the descendant makes the marker 0.3 seconds later, so a wait
    // for the shell alone would return before the marker exists.
    StartedChild child = startShell(std::string(GetParam()) + " sh -c 'sleep 0.3; touch " + marker.string() +
                                    "' >/dev/null 2>&1 & exit 0");
    ASSERT_EQ(child.rc, NO_ERROR);
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(codes.codeTerminate, TC_EXIT);
    fs::remove(marker);
    DosClose(child.output);
}

INSTANTIATE_TEST_SUITE_P(Descendants, OutlivingDescendant, testing::Values("", "setsid"));

TEST(ChildEndBySignal, SegvFromOutsideIsAnException)
{
    // exec keeps the process id, so the number printed by the shell is that of sleep when the
    // signal arrives.
    StartedChild child = startShell("echo $$; exec sleep 100");
    ASSERT_EQ(child.rc, NO_ERROR);
    kill(std::stoi(readLine(child.output)), SIGSEGV);
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_EQ(codes.codeTerminate, TC_EXCEPTION);
    EXPECT_EQ(codes.codeResult, 11u);
    DosClose(child.output);
}

// The tree: the child, a background descendant, and one that left the session.
const char *treeScript = "sleep 100 & echo $!; setsid sleep 100 & echo $!; echo $$; wait";

// Expects one number per line. stol throws on an empty line, so a tree that ended before printing
// all its ids does not pass as a list of zeros.
std::vector<long> readPids(HFILE hf, int count)
{
    std::vector<long> pids;
    for (int i = 0; i < count; ++i)
        pids.push_back(std::stol(readLine(hf)));
    return pids;
}

TEST(TreeKill, EndsEveryProcessOfTheTree)
{
    StartedChild child = startShell(treeScript);
    ASSERT_EQ(child.rc, NO_ERROR);
    // The shell prints its own id last, after starting both background processes, so with three
    // ids read the whole tree is there to be killed.
    const std::vector<long> pids = readPids(child.output, 3);
    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, child.id), NO_ERROR);
    const RESULTCODES codes = waitForTree(child.id);
    EXPECT_EQ(codes.codeTerminate, TC_KILLPROCESS);
    // Checked without polling: once the wait has returned, the processes must be gone from /proc,
    // where even an ended process stays listed until it is reaped.
    for (long pid : pids)
        EXPECT_FALSE(processExists(pid)) << pid;
    DosClose(child.output);
}

// Were the stale id to name the running tree, its kill would reach that tree's keeper ahead of
// the stop asked for after it, and the tree would end killed: the child's own exit on the stop
// shows that the stop was the first request its keeper got.
TEST(TreeKill, StaleIdSignalsNothing)
{
    StartedChild ended = startShell("exit 0");
    ASSERT_EQ(ended.rc, NO_ERROR);
    // The wait uses up the id, which makes it stale for the calls below.
    waitForTree(ended.id);
    // The trap is set before "ready" is printed, so the stop cannot arrive ahead of it. The short
    // sleeps matter because a shell runs a trap only after its foreground command ends.
    StartedChild running = startShell("trap 'exit 7' TERM; echo ready; while :; do sleep 0.05; done");
    ASSERT_EQ(running.rc, NO_ERROR);
    ASSERT_EQ(readLine(running.output), "ready");

    EXPECT_NE(DosKillProcess(DKP_PROCESSTREE, ended.id), NO_ERROR);
    RESULTCODES codes{};
    PID whoDied = 0;
    EXPECT_NE(DosWaitChild(DCWA_PROCESSTREE, DCWW_WAIT, &codes, &whoDied, ended.id), NO_ERROR);
    EXPECT_NE(ended.id, running.id);

    ASSERT_EQ(DosStopProcessTree(running.id, 60000), NO_ERROR);
    codes = waitForTree(running.id);
    EXPECT_EQ(codes.codeTerminate, TC_EXIT) << "the tree was killed before its stop";
    EXPECT_EQ(codes.codeResult, 7u);
    DosClose(ended.output);
    DosClose(running.output);
}

// A process that starts a tree and then dies by SIGKILL takes the tree with it.
TEST(TreeKill, SigkillOfTheStarterLeavesNoProcessOfTheTree)
{
    HFILE readEnd = 0, writeEnd = 0;
    ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    const pid_t starter = fork();
    if (starter == 0) {
        HFILE standard = 1;
        DosDupHandle(writeEnd, &standard);
        RESULTCODES codes{};
        const std::string block = argumentBlock({"sh", "-c", treeScript});
        DosExecPgm(nullptr, 0, EXEC_ASYNC, block.data(), nullptr, &codes, "sh");
        // The forked copy must not return into the test program, so it stays here until SIGKILL
        // ends it.
        for (;;)
            pause();
    }
    // The starter has its own copy; this one would keep the read to the end below from finishing.
    DosClose(writeEnd);
    const std::vector<long> pids = readPids(readEnd, 3);
    kill(starter, SIGKILL);
    waitpid(starter, nullptr, 0);
    // With its starter dead, the tree cannot be waited for through the control program, so its end
    // is polled. The three processes share one limit of 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (long pid : pids) {
        while (processExists(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(processExists(pid)) << pid;
    }
    // Returns only when the last write end is closed, so a survivor that still had the pipe as its
    // output would hold it up.
    EXPECT_EQ(readToEnd(readEnd), "");
    DosClose(readEnd);
}

// For /proc/self/fd the count includes the descriptor that the iterator itself opens. Both counts
// of a comparison include it, so it cancels out.
size_t entriesOf(const fs::path &folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The kernel lists children under the thread that created them, so every thread's list is read,
// not just the main one's.
std::string childrenOfThisProcess()
{
    std::string all;
    for (const auto &task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        all.append(std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>());
    }
    return all;
}

void startAndKillRepeatedly(void *failures)
{
    for (int i = 0; i < 200; ++i) {
        StartedChild child = startChild({"sleep", "100"});
        // The chain stops at the first failure: a child that did not start is neither killed nor
        // waited for, and a round adds at most 1 to the failures.
        const bool killed = child.rc == NO_ERROR && DosKillProcess(DKP_PROCESSTREE, child.id) == NO_ERROR &&
                            waitForTree(child.id).codeTerminate == TC_KILLPROCESS;
        *static_cast<int *>(failures) += killed ? 0 : 1;
        DosClose(child.output);
    }
}

TEST(TreeKill, RepeatedStartAndKillLeaveNothingBehind)
{
    const size_t descriptors = entriesOf("/proc/self/fd");
    const size_t threads = entriesOf("/proc/self/task");
    int failures = 0;
    // The thread writes to failures on this stack without a lock, so the wait has to come before
    // the count is read.
    TID runner = beginThread(startAndKillRepeatedly, 65536, &failures);
    ASSERT_EQ(DosWaitThread(&runner, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
    EXPECT_EQ(childrenOfThisProcess(), "");
    // An ended thread can remain listed in /proc for a moment after the wait for it returns, hence
    // the polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (entriesOf("/proc/self/task") != threads && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(entriesOf("/proc/self/task"), threads);
}

} // namespace
