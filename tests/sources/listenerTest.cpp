// SPDX-License-Identifier: MIT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/sources/viewDouble.h"

namespace {

// Writes the bytes into a pipe from a thread of its own (they may exceed the pipe's size),
// then closes the write end; returns the read end.
HFILE pipeCarrying(const std::string &bytes)
{
    HFILE readEnd = 0, writeEnd = 0;
    EXPECT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    std::thread([bytes, writeEnd] {
        for (size_t done = 0; done < bytes.size();) {
            ULONG written = 0;
            if (DosWrite(writeEnd, bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &written) != NO_ERROR)
                break;
            done += written;
        }
        DosClose(writeEnd);
    }).detach();
    return readEnd;
}

struct StreamCase {
    const char *label;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const StreamCase &value, std::ostream *out) { *out << value.label; }

class ListenerStream : public testing::TestWithParam<StreamCase> {};

// The closing notice is the child runner's, once both of a child's listeners have ended.
TEST_P(ListenerStream, PostsTheseLines)
{
    ViewDouble view;
    threadParams params = {view.pwi(), pipeCarrying(GetParam().bytes), FALSE, 0, "child Process <stdout>"};
    ASSERT_TRUE(runThreadPumping(view, processListener, 262144, &params));
    EXPECT_EQ(view.texts(), GetParam().lines);
    DosClose(params.readFrom);
}

const std::string longest(65534, 'x');

INSTANTIATE_TEST_SUITE_P(
    Bytes, ListenerStream,
    testing::Values(
        StreamCase{"CrLf", "a\r\nb\n", {"a\n", "b\n"}},
        StreamCase{"EmptyLinesKept", "a\n\nb\n\n\nc\n", {"a\n", "\n", "b\n", "\n", "\n", "c\n"}},
        StreamCase{"CrLfAloneIsAnEmptyLine", "\r\n", {"\n"}}, StreamCase{"LoneCrDropped", "a\rb\r\r\n", {"ab\n"}},
        StreamCase{"Nothing", "", {}}, StreamCase{"PartialLastLine", "abc", {"abc\n"}},
        StreamCase{"LongLineCut", longest + std::string(10, 'y') + "\n", {longest + "\n", "yyyyyyyyyy\n"}},
        StreamCase{"LineFeedRightBehindTheCutEndsThatLine", longest + "\n\nz\n", {longest + "\n", "\n", "z\n"}},
        StreamCase{"CrNotCounted", std::string(65533, 'x') + "\rx\n", {longest + "\n"}},
        StreamCase{"NulShownAsCaretAt", std::string("ab\0cd\n", 6) + "e\n", {"ab^@cd\n", "e\n"}},
        StreamCase{
            "NulNeverSplitAtTheCut", std::string(65533, 'x') + '\0' + "\n", {std::string(65533, 'x') + "\n", "^@\n"}},
        StreamCase{"ColourGoesOnToTheNextLinesUntilReset",
                   "\x1b[1;31mred\nstill\n\x1b[mplain\nplain\n",
                   {"\x1b[1;31mred\n", "\x1b[1;31mstill\n", "\x1b[1;31m\x1b[mplain\n", "plain\n"}}),
    [](const testing::TestParamInfo<StreamCase> &param) { return param.param.label; });

class ListenerTail : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(path) << std::string(100 * 1024 - 5, 'o') + "\nold";
        ULONG action = 0;
        // Never freed: the listener never ends and outlives the test, reading a file nobody
        // writes to any more.
        params = new threadParams{view.pwi(), 0, TRUE, 0, nullptr};
        ASSERT_EQ(DosOpen(path.c_str(), &params->readFrom, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                          OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr),
                  NO_ERROR);
        params->tid = beginThread(processListener, 262144, params);
    }
    void TearDown() override { std::filesystem::remove(path); }

    void append(const std::string &text) { std::ofstream(path, std::ios::app) << text; }

    std::string path = std::filesystem::temp_directory_path() / ("strimble-tail-" + std::to_string(getpid()));
    ViewDouble view;
    threadParams *params = nullptr;
};

TEST_F(ListenerTail, SkipsWhatIsThereAndShowsNewLines)
{
    view.pumpUntil([] { return false; }, 400); // the listener has skipped to the end
    append("x\n");
    ASSERT_TRUE(view.pumpUntil([&] { return !view.texts().empty(); }, 5000));
    EXPECT_EQ(view.texts(), std::vector<std::string>{"x\n"});
}

TEST_F(ListenerTail, AHalfLineAndItsRestShowAsTwoLines)
{
    view.pumpUntil([] { return false; }, 400);
    append("first half");
    ASSERT_TRUE(view.pumpUntil([&] { return view.texts().size() == 1; }, 5000));
    append(" and rest\n");
    ASSERT_TRUE(view.pumpUntil([&] { return view.texts().size() == 2; }, 5000));
    EXPECT_EQ(view.texts(), (std::vector<std::string>{"first half\n", " and rest\n"}));
}

// The half line went out at the end of the file; its line feed, written later, ends it and
// adds no empty line. An empty line written after it is one.
TEST_F(ListenerTail, TheLineFeedOfAHalfLineShownAddsNoEmptyLine)
{
    view.pumpUntil([] { return false; }, 400);
    append("half");
    ASSERT_TRUE(view.pumpUntil([&] { return view.texts().size() == 1; }, 5000));
    append("\n\nnext\n");
    ASSERT_TRUE(view.pumpUntil([&] { return view.texts().size() == 3; }, 5000));
    EXPECT_EQ(view.texts(), (std::vector<std::string>{"half\n", "\n", "next\n"}));
}

} // namespace
