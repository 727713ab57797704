// SPDX-License-Identifier: MIT
// Sources as users meet them, through the real command line, listeners, runner and view: the
// end report of a child after everything its tree wrote, files written with CR LF, pipes and
// FIFOs named as files, and terminals followed with -tail.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"
#include "tests/startup/leakCounts.h"
#include "tests/support/followerState.h"
#include "tests/support/standardInput.h"
#include "tests/support/writingThread.h"

namespace {

using EverydaySourcesTest = CommandLineTest;

const std::string stdoutClosed = "--child Process <stdout> closed\n";
const std::string stderrClosed = "--child Process <stderr> closed\n";

std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

std::string numbered(int from, int to, const std::string &prefix = "")
{
    std::string lines;
    for (int i = from; i <= to; ++i) {
        lines += prefix + std::to_string(i) + "\n";
    }
    return lines;
}

struct ChildCase : LabelledRow {
    std::vector<std::string> words;
    std::string out; // what the child's tree writes to standard output, in order
    std::string err; // to standard error, every line beginning with "err"
    std::string report;
};

using EndReport = RowsTest<ChildCase>;

// Everything arrives, each stream in its order, and the report stands last: behind the last
// line of each stream and both closing notices.
TEST_P(EndReport, ComesAfterEverythingTheTreeWrote)
{
    const ChildCase &c = GetParam();
    const LeakCounts before;
    std::vector<std::string> arguments{"-exec"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    run(arguments);
    // The run's threads have ended and the view has taken all they posted.
    ASSERT_TRUE(pumpUntil([&] { return LeakCounts{} == before && nothingQueued() && !viewEnd(1).empty(); }, 120000))
        << viewEnd(300);

    std::vector<std::string> lines = linesOf(viewText());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.report);
    lines.pop_back();
    std::string out;
    std::string err;
    for (const std::string &line : lines) {
        (line.starts_with("err") || line == stderrClosed ? err : out) += line;
    }
    EXPECT_EQ(out, c.out + stdoutClosed);
    EXPECT_EQ(err, c.err + stderrClosed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EndReport,
    testing::Values(
        ChildCase{"ExitsAtOnce", {"sh", "-c", "exit 3"}, "", "", "--ChildProcess returned 3\n"},
        ChildCase{"AFewLinesThenExits", {"seq", "1", "12"}, numbered(1, 12), "", "--ChildProcess returned 0\n"},
        ChildCase{"ALongFlood", {"seq", "1", "200000"}, numbered(1, 200000), "", "--ChildProcess returned 0\n"},
        ChildCase{"BothStreams",
                  {"sh", "-c", "for i in 1 2 3; do echo out$i; echo err$i >&2; done; kill -TERM $$"},
                  numbered(1, 3, "out"),
                  numbered(1, 3, "err"),
                  "--ChildProcess Exception 15\n"},
        ChildCase{"AGrandchildWritesLast",
                  {"sh", "-c", "(sleep 0.3; echo late) & echo early"},
                  "early\nlate\n",
                  "",
                  "--ChildProcess returned 0\n"}),
    rowLabel<ChildCase>);

// Text mode: every CR LF reads as LF, wherever the chunks of the read fall; any other CR stays.
struct CrLfCase : LabelledRow {
    std::string bytes;
    std::string shown;
};

using FileWithCrLf = RowsTest<CrLfCase>;

TEST_P(FileWithCrLf, LineEndsShowAsLf)
{
    run({makeFile("text", GetParam().bytes)});
    EXPECT_EQ(viewText(), GetParam().shown);
}

const std::string chunkMinusOne(32767, 'x');

INSTANTIATE_TEST_SUITE_P(
    Rows, FileWithCrLf,
    testing::Values(CrLfCase{"CrLf", "one\r\ntwo\r\n", "one\ntwo\n"}, CrLfCase{"LfOnly", "one\ntwo\n", "one\ntwo\n"},
                    CrLfCase{"LoneCrs", "one\rtwo\r", "one\rtwo\r"},
                    CrLfCase{"CrBeforeCrLf", "one\r\r\ntwo", "one\r\ntwo"},
                    CrLfCase{"CrLfAcrossTwoChunks", chunkMinusOne + "\r\nnext\r\n", chunkMinusOne + "\nnext\n"},
                    CrLfCase{"CrAtAChunksEndNoLf", chunkMinusOne + "\rnext", chunkMinusOne + "\rnext"},
                    CrLfCase{"CrEndsTheFile", "one\r", "one\r"}),
    rowLabel<CrLfCase>);

// Pipes and FIFOs named as files are read to their end before start-up goes on; /dev/null
// is an empty file.
const std::string pipedText = numbered(1, 20000, "line ");

TEST_F(EverydaySourcesTest, PipeNamedAsAFileIsRead)
{
    // As process substitution names it.
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string name = "/dev/fd/" + std::to_string(ends[0]);
    {
        const WritingThread writer(ends[1], pipedText);
        run({name});
    }
    close(ends[0]);
    EXPECT_EQ(viewText(), pipedText);
    EXPECT_EQ(frameTitle(), "Strimble: " + name);
}

TEST_F(EverydaySourcesTest, DevStdinAtTheEndOfAPipelineIsRead)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    {
        const StandardInputFrom input(ends[0]);
        const WritingThread writer(ends[1], "from the pipeline\r\n");
        run({"/dev/stdin"});
    }
    EXPECT_EQ(viewText(), "from the pipeline\n");
}

TEST_F(EverydaySourcesTest, FifoWithAWriterIsRead)
{
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    files.push_back(fifo);
    {
        const WritingThread writer(fifo, pipedText);
        run({fifo});
    }
    EXPECT_EQ(viewText(), pipedText);
}

TEST_F(EverydaySourcesTest, DevNullIsAnEmptyFile)
{
    run({"/dev/null"});
    EXPECT_EQ(viewText(), "") << "no banner: an empty file is something displayed";
    EXPECT_EQ(frameTitle(), "Strimble: /dev/null");
}

// A terminal is followed from what arrives after the start; what waits in it at the start is
// skipped like a file's old content.
TEST_F(EverydaySourcesTest, TailFollowsATerminal)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    const auto type = [&](const std::string &line) {
        ASSERT_EQ(write(master, line.data(), line.size()), ssize_t(line.size()));
    };

    type("waiting before the start\n");
    // The line reaches the terminal's input queue a moment after the write.
    ASSERT_TRUE(waitUntil([&] { return !followerHasRead(slave); }, 10000));
    run({"-tail", slave});
    EXPECT_EQ(viewText(), "") << "no refusal, no banner";
    EXPECT_TRUE(followerHasRead(slave)) << "what waited is skipped by the start itself";
    type("typed after the start\n");
    EXPECT_TRUE(pumpUntil([] { return viewEnd(100).ends_with("typed after the start\n"); }, 10000)) << viewText();
    EXPECT_EQ(viewText(), "typed after the start\n");
    close(master);
    pumpFor(300); // a terminal hung up reads as nothing more, and nothing breaks
    EXPECT_EQ(viewText(), "typed after the start\n");
}

} // namespace
