// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "runtime.h"
#include "sources/childTerminal.h"
#include "sources/sources.h"
#include "tests/sources/viewDouble.h"

namespace {

const std::string stdoutClosed = "--child Process <stdout> closed\n";
const std::string stderrClosed = "--child Process <stderr> closed\n";

// childName and childArgs as the command line leaves them for `program words...`.
class ChildCommand {
public:
    explicit ChildCommand(const std::vector<std::string> &words)
    {
        block = words.at(0) + '\0';
        for (size_t i = 1; i < words.size(); ++i) {
            std::string encoded(dosEncodeArgument(words[i].c_str(), nullptr), '\0');
            dosEncodeArgument(words[i].c_str(), encoded.data());
            block += (i > 1 ? " " : "") + encoded;
        }
        block += std::string(2, '\0');
        name = words.at(0);
        childName = name.data();
        childArgs = block.data();
    }
    ~ChildCommand()
    {
        childName = nullptr;
        childArgs = nullptr;
        childId = 0;
    }

private:
    std::string name;
    std::string block;
};

struct RunCase {
    const char *label;
    const char *script;
    std::vector<std::string> shown; // besides the start and the closing notices, in any order but the report last
};

void PrintTo(const RunCase &value, std::ostream *out) { *out << value.label; }

class RunnerRun : public testing::TestWithParam<RunCase> {};

// One run of the case's script to its end: what it shows, begun before its first line and
// ended by the two closing notices and the report, behind every line of both streams.
std::vector<std::string> expectRunShows(const RunCase &run)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", run.script});
    EXPECT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    std::vector<std::string> expected = run.shown;
    expected.push_back(stdoutClosed);
    expected.push_back(stderrClosed);
    expected.push_back(ViewDouble::runBegins);
    std::vector<std::string> shown = view.lines();
    EXPECT_GE(shown.size(), 4u);
    if (shown.size() < 4)
        return shown;
    EXPECT_EQ(shown.front(), ViewDouble::runBegins);
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end() - 1),
              (std::vector<std::string>{stdoutClosed, stderrClosed}));
    EXPECT_TRUE(shown.back().starts_with("--ChildProcess ")) << "the report comes last, not " << shown.back();
    const std::vector<std::string> inOrder = shown;
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(childId.load(), 0u);
    return inOrder;
}

TEST_P(RunnerRun, ShowsOutputReportAndClosingMessages) { expectRunShows(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Children, RunnerRun,
    testing::Values(
        RunCase{"LineAndExit3", "echo hello; exit 3", {"hello\n", "--ChildProcess returned 3\n"}},
        RunCase{"StandardError", "echo oops >&2", {"oops\n", "--ChildProcess returned 0\n"}},
        RunCase{"Segv", "kill -SEGV $$", {"--ChildProcess Exception 11\n"}},
        RunCase{"GrandchildLastLine", "(sleep 0.2; echo late) & exit 0", {"late\n", "--ChildProcess returned 0\n"}},
        RunCase{"EmptyLinesOfBothStreams",
                "printf 'a\\n\\nb\\n'; printf '\\n' >&2",
                {"a\n", "\n", "b\n", "\n", "--ChildProcess returned 0\n"}},
        // A mebibyte of output goes ahead before the child waits on the view (1032: F_GETPIPE_SZ).
        RunCase{"PipesHoldAMebibyte",
                "python3 -c 'import fcntl; print(fcntl.fcntl(1, 1032), fcntl.fcntl(2, 1032))'",
                {"1048576 1048576\n", "--ChildProcess returned 0\n"}}),
    [](const testing::TestParamInfo<RunCase> &param) { return param.param.label; });

// Both streams end together, each with lines still to post: neither closing notice may stand
// among the other stream's last lines, whichever listener ends first.
TEST(Runner, ClosingNoticesFollowTheLastLinesOfBothStreams)
{
    RunCase run{"BothStreams", "seq 1 300; seq 1 300 >&2", {"--ChildProcess returned 0\n"}};
    for (int i = 1; i <= 300; ++i) {
        run.shown.push_back(std::to_string(i) + "\n");
        run.shown.push_back(std::to_string(i) + "\n");
    }
    for (int round = 0; round < 5; ++round)
        expectRunShows(run);
}

// Each end tells how the run ended and whether a restart ended it, behind its report.
TEST(Runner, AnEndSaysHowLongTheRunTookAndWhetherItEndedByItself)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "sleep 0.3; exit 3"});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    ASSERT_EQ(view.ends().size(), 1u);
    EXPECT_STREQ(view.ends()[0].how, "returned 3");
    EXPECT_TRUE(view.ends()[0].byItself);
    EXPECT_GE(view.ends()[0].ranMs, 300u);

    ChildCommand waiting({"sleep", "1000"});
    TID first = beginThread(restartChild, 65536, view.pwi());
    ASSERT_TRUE(view.pumpUntil([] { return childId.load() != 0; }));
    ChildCommand quick({"true"});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    DosWaitThread(&first, DCWW_WAIT);
    ASSERT_EQ(view.ends().size(), 3u);
    EXPECT_STREQ(view.ends()[1].how, "killed");
    EXPECT_FALSE(view.ends()[1].byItself) << "a restart ended it";
    EXPECT_STREQ(view.ends()[2].how, "returned 0");
    EXPECT_TRUE(view.ends()[2].byItself);
}

// What a notification of the end quotes: how the run ended, signals named as such, and the last
// line with something to show of either stream, without its colours, cut on a character's start.
struct LastWordsCase {
    const char *script;
    BOOL terminal;
    const char *endedAs;
    std::string lastLine;
};

TEST(Runner, AnEndCarriesHowItEndedInFullAndTheLastLineWritten)
{
    const std::string longLine(300, 'x');
    std::string cutAccents;
    while (cutAccents.size() + 2 < lastLineSize)
        cutAccents += "\u00e9";
    const LastWordsCase cases[] = {
        {"printf 'one\\ntwo\\n\\n  \\n'; exit 3", FALSE, "returned 3", "two"},
        {"echo out; sleep 0.2; echo 'on stderr' >&2; kill -TERM $$", FALSE, "killed by signal 15", "on stderr"},
        {"printf 'no line feed'; kill -KILL $$", FALSE, "killed by signal 9", "no line feed"},
        {"printf '\\033[31mred\\033[m\\n\\033[m\\n'", FALSE, "returned 0", "red"},
        {"true", FALSE, "returned 0", ""},
        {"printf 'x%.0s' $(seq 300); echo", FALSE, "returned 0", longLine.substr(0, lastLineSize - 1)},
        {"for i in $(seq 200); do printf '\\303\\251'; done; echo", FALSE, "returned 0", cutAccents},
        {"printf 'abc\\rxy\\n\\n'", TRUE, "returned 0", "xyc"},
    };
    setTerminalSize(33, 101);
    for (const LastWordsCase &run : cases) {
        childPty = run.terminal;
        ViewDouble view;
        ChildCommand command({"sh", "-c", run.script});
        ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
        childPty = FALSE;
        ASSERT_EQ(view.ends().size(), 1u) << run.script;
        EXPECT_STREQ(view.ends()[0].endedAs, run.endedAs) << run.script;
        EXPECT_EQ(view.ends()[0].lastLine, run.lastLine) << run.script;
    }
}

TEST(Runner, MissingProgramReportsTheErrorAndStartsNoListener)
{
    ViewDouble view;
    ChildCommand command({"strimble-no-such-program", "a"});
    childId = 0;
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    EXPECT_EQ(view.lines(),
              (std::vector<std::string>{ViewDouble::runBegins, "Execution error 2: strimble-no-such-program\n"}));
    EXPECT_EQ(childId.load(), 0u);
}

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// With room for 0 to 7 more descriptors, each start fails at another step (the copy of a
// standard handle, a pipe, the copy onto 1 or 2, the helper's socket) or runs: a failure is
// reported, and the program's own standard handles are as before. Once descriptors are free
// again, the child runs. Returns what went wrong; run in a process of its own, since the limit
// holds for the whole process.
std::string startsAsDescriptorsRunOut()
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "echo ran"});
    struct stat input {
    }, output{}, error{};
    fstat(0, &input);
    fstat(1, &output);
    fstat(2, &error);
    rlimit normal{};
    getrlimit(RLIMIT_NOFILE, &normal);
    const int lowestFree = dup(0);
    close(lowestFree);
    std::string wrong;
    int failed = 0;
    for (rlim_t room = 0; room < 8; ++room) {
        rlimit low = normal;
        low.rlim_cur = static_cast<rlim_t>(lowestFree) + room;
        setrlimit(RLIMIT_NOFILE, &low);
        const bool ended = runThreadPumping(view, restartChild, 65536, view.pwi());
        setrlimit(RLIMIT_NOFILE, &normal);
        const std::string last = view.lines().empty() ? "" : view.lines().back();
        failed += last.starts_with("Execution error 24: sh") ? 1 : 0;
        struct stat now {};
        const bool handlesKept = fstat(0, &now) == 0 && sameFile(now, input) && fstat(1, &now) == 0 &&
                                 sameFile(now, output) && fstat(2, &now) == 0 && sameFile(now, error);
        if (!ended || !handlesKept ||
            (!last.starts_with("Execution error 24: sh") && last != "--ChildProcess returned 0\n"))
            wrong += "room " + std::to_string(room) + ": last '" + last + "'" +
                     (handlesKept ? "" : ", handles changed") + "; ";
    }
    if (failed < 3)
        wrong += "only " + std::to_string(failed) + " starts failed; ";
    const bool ran = runThreadPumping(view, restartChild, 65536, view.pwi()) && view.contains("ran\n");
    return wrong + (ran ? "" : "no run once descriptors were free");
}

TEST(RunnerDeathTest, DescriptorsRunningOutAreReportedAndTheStandardHandlesStay)
{
#if defined(__SANITIZE_ADDRESS__)
    // UndefinedBehaviorSanitizer tests memory through a pipe of its own, which the lowered limit
    // refuses: it then takes every object for a bad one. The plain and thread modes run it.
    GTEST_SKIP() << "the sanitizer's own checks need descriptors";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string wrong = startsAsDescriptorsRunOut();
            std::fputs(wrong.c_str(), stderr);
            // Without the program's end: threads of the runs may still be on their way out.
            _exit(wrong.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

TEST(Runner, WordsReachTheChildExactly)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "for w in \"$@\"; do echo \"[$w]\"; done", "sh", "a b", "", "\"q\"", "x\\y"});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    for (const char *word : {"[a b]\n", "[]\n", "[\"q\"]\n", "[x\\y]\n"})
        EXPECT_TRUE(view.contains(word)) << word;
}

// A restart kills the running tree; the old run reports that and closes, then the new run
// begins and its child's id is the one kept.
TEST(Runner, RestartWhileRunning)
{
    ViewDouble view;
    ChildCommand command({"sh", "-c", "echo running; exec sleep 100"});
    const auto count = [&](const std::string &text) {
        return std::count(view.lines().begin(), view.lines().end(), text);
    };

    TID first = beginThread(restartChild, 65536, view.pwi());
    ASSERT_TRUE(view.pumpUntil([&] { return count("running\n") == 1; }));
    const PID firstChild = childId.load();
    EXPECT_NE(firstChild, 0u);

    TID second = beginThread(restartChild, 65536, view.pwi());
    ASSERT_TRUE(view.pumpUntil([&] { return count("running\n") == 2; }));
    // The new run begins behind the old one's last words, so a clear for it takes them too.
    EXPECT_EQ(view.lines(), (std::vector<std::string>{ViewDouble::runBegins, "running\n", stdoutClosed, stderrClosed,
                                                      "--ChildProcess killed\n", ViewDouble::runBegins, "running\n"}));
    EXPECT_NE(childId.load(), firstChild);
    EXPECT_NE(childId.load(), 0u);

    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, childId.load()), NO_ERROR);
    ASSERT_TRUE(view.pumpUntil([&] { return count("--ChildProcess killed\n") == 2 && count(stdoutClosed) == 2; }));
    DosWaitThread(&first, DCWW_WAIT);
    DosWaitThread(&second, DCWW_WAIT);
}

// The child on pseudo-terminals (-pty), as the command line leaves it.
class OnTerminals {
public:
    OnTerminals() { childPty = TRUE; }
    ~OnTerminals() { childPty = FALSE; }
};

class PtyRun : public testing::TestWithParam<RunCase> {};

TEST_P(PtyRun, ShowsOutputReportAndClosingMessages)
{
    OnTerminals terminals;
    setTerminalSize(33, 101);
    expectRunShows(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Children, PtyRun,
    testing::Values(
        RunCase{"BothStreamsAreTerminals",
                "[ -t 1 ] && [ -t 2 ] && echo both; exit 3",
                {"both\n", "--ChildProcess returned 3\n"}},
        RunCase{"StandardErrorShown", "echo oops >&2", {"oops\n", "--ChildProcess returned 0\n"}},
        // Not the child's terminal, whatever ours is (a terminal too when the suite runs in one).
        RunCase{"StandardInputStaysOurs",
                "[ \"$(readlink /proc/$$/fd/0)\" != \"$(readlink /proc/$$/fd/1)\" ] && echo input",
                {"input\n", "--ChildProcess returned 0\n"}},
        RunCase{"TerminalEnvironment",
                "echo \"$TERM $PAGER $GIT_PAGER\"",
                {"xterm-256color cat cat\n", "--ChildProcess returned 0\n"}},
        RunCase{"WindowSizeOfTheView", "stty size </dev/tty", {"33 101\n", "--ChildProcess returned 0\n"}},
        // /proc/PID/stat: pid comm state ppid pgrp session tty_nr tpgid (the terminal's foreground group).
        RunCase{"SessionLeaderWithControllingTerminal",
                "set -- $(cat /proc/$$/stat); [ \"$6\" = $$ ] && [ \"$7\" != 0 ] && [ \"$8\" = \"$5\" ] && echo leader",
                {"leader\n", "--ChildProcess returned 0\n"}},
        RunCase{"CarriageReturnProgress", "printf '10%%\\r50%%\\r100%%\\n'", {"100%\n", "--ChildProcess returned 0\n"}},
        // The view starts every line plain: the stream brings an unreset colour back on each.
        RunCase{
            "ColourGoesOnToTheNextLinesUntilReset",
            "printf '\\033[31mred\\nstill\\n\\033[mplain\\nplain\\n'",
            {"\x1b[31mred\n", "\x1b[31mstill\n", "\x1b[31m\x1b[mplain\n", "plain\n", "--ChildProcess returned 0\n"}},
        RunCase{
            "LastWordsBeforeTheEnd", "printf 'no newline'; exit 1", {"no newline\n", "--ChildProcess returned 1\n"}},
        RunCase{"GrandchildInItsOwnGroupOutlivesTheChild",
                "set -m; (sleep 0.3; echo late) & exit 0",
                {"late\n", "--ChildProcess returned 0\n"}}),
    [](const testing::TestParamInfo<RunCase> &param) { return param.param.label; });

// Ends the running child's tree and waits for its runner, serving the report it sends.
void killAndWait(ViewDouble &view, TID runner)
{
    DosKillProcess(DKP_PROCESSTREE, childId.load());
    EXPECT_TRUE(view.pumpUntil([&] {
        return view.contains("--ChildProcess killed\n") && view.contains(stdoutClosed) && view.contains(stderrClosed);
    }));
    DosWaitThread(&runner, DCWW_WAIT);
}

// A program that leaves flushing to its C library writes each line at once to a terminal: the
// line shows while the program still runs.
TEST(PtyRunner, UnflushedLinesArriveWhileTheChildRuns)
{
    ViewDouble view;
    OnTerminals terminals;
    ChildCommand command({"python3", "-c", "import time; print('one'); time.sleep(120)"});
    TID runner = beginThread(restartChild, 65536, view.pwi());
    const bool shown = view.pumpUntil([&] { return view.contains("one\n"); }, 60000);
    killAndWait(view, runner);
    EXPECT_TRUE(shown) << testing::PrintToString(view.lines());
}

// The line being built shows as it changes, in the stream's colours, before its line feed;
// at the line feed it goes away just before it comes as a finished line. The child goes on
// only when the test has seen each state.
TEST(PtyRunner, LineBeingBuiltShowsBeforeItsLineFeed)
{
    ViewDouble view;
    OnTerminals terminals;
    char folder[] = "/tmp/strimble-unfinished-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string seen1 = std::string(folder) + "/1";
    const std::string seen2 = std::string(folder) + "/2";
    ChildCommand command({"sh", "-c",
                          "printf '\\033[31mred\\nstep 1\\033[0m'; until [ -e \"$1\" ]; do sleep 0.01; done\n"
                          "printf '\\rstep 2'; until [ -e \"$2\" ]; do sleep 0.01; done; printf '\\nafter\\n'",
                          "sh", seen1, seen2});
    const auto shows = [&](const std::string &text) {
        return view.pumpUntil([&] { return !view.unfinished().empty() && view.unfinished().back().text == text; });
    };
    TID runner = beginThread(restartChild, 65536, view.pwi());
    const bool first = shows("\x1b[31mstep 1\x1b[0m\n");
    std::fclose(std::fopen(seen1.c_str(), "w"));
    const bool second = first && shows("\x1b[31mstep 2\x1b[0m\n");
    EXPECT_FALSE(view.contains("\x1b[31mstep 2\x1b[0m\n")) << "finished before its line feed";
    std::fclose(std::fopen(seen2.c_str(), "w"));
    EXPECT_TRUE(view.pumpUntil([&] { return view.contains("--ChildProcess returned 0\n"); }));
    DosWaitThread(&runner, DCWW_WAIT);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(first && second) << testing::PrintToString(view.lines());

    const std::vector<std::string> &texts = view.lines();
    const auto finished = std::find(texts.begin(), texts.end(), "\x1b[31mstep 2\x1b[0m\n");
    ASSERT_NE(finished, texts.end()) << testing::PrintToString(texts);
    EXPECT_EQ(*std::next(finished), "after\n") << "the stream's colours are those of its finished lines";
    const auto &unfinished = view.unfinished();
    ASSERT_EQ(unfinished.size(), 3u);
    EXPECT_EQ(unfinished.back().text, "");
    EXPECT_EQ(unfinished.back().after, static_cast<size_t>(finished - texts.begin())) << "taken away just before";
    for (const ViewDouble::Unfinished &line : unfinished)
        EXPECT_EQ(line.stream, unfinished.front().stream);
}

// A resize reaches the running child as SIGWINCH with the new size.
TEST(PtyRunner, ResizeReachesTheRunningChild)
{
    ViewDouble view;
    OnTerminals terminals;
    setTerminalSize(24, 80);
    ChildCommand command({"sh", "-c", "trap 'stty size </dev/tty' WINCH; echo ready; while :; do sleep 0.05; done"});
    TID runner = beginThread(restartChild, 65536, view.pwi());
    bool resized = view.pumpUntil([&] { return view.contains("ready\n"); });
    if (resized) {
        setTerminalSize(40, 120);
        resized = view.pumpUntil([&] { return view.contains("40 120\n"); }, 30000);
    }
    killAndWait(view, runner);
    EXPECT_TRUE(resized) << testing::PrintToString(view.lines());
}

// Everything written just before the end arrives, in order, before the closing message.
TEST(PtyRunner, AMillionLinesThenExitLoseNothing)
{
    constexpr long lineCount = 1000000;
    ViewDouble view;
    OnTerminals terminals;
    long expected = 1;
    long wrong = 0;
    bool closedAfterAll = false;
    view.onLine = [&](const std::string &text) {
        if (expected <= lineCount && std::to_string(expected) + "\n" == text)
            ++expected;
        else if (text == stdoutClosed)
            closedAfterAll = expected == lineCount + 1;
        else if (text[0] != '-')
            ++wrong;
    };
    ChildCommand command({"seq", std::to_string(lineCount)});
    ASSERT_TRUE(runThreadPumping(view, restartChild, 65536, view.pwi()));
    EXPECT_EQ(expected, lineCount + 1);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(closedAfterAll);
}

} // namespace
