// SPDX-License-Identifier: MIT
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/sources/pipeCarrying.h"
#include "tests/sources/viewDouble.h"

namespace {

struct StreamCase {
    const char *label;
    std::vector<std::string> pieces; // each written once the one before has been read
    std::string shown;
    int texts; // the view's texts: one for each read's whole lines, one for a line ended by the end; -1: not counted
};

void PrintTo(const StreamCase &value, std::ostream *out) { *out << value.label; }

class ListenerStream : public testing::TestWithParam<StreamCase> {};

// Only whole lines are handed over, those of one read together. The closing notice is the
// child runner's, once both of a child's listeners have ended.
TEST_P(ListenerStream, HandsOverTheseLines)
{
    ViewDouble view;
    threadParams params = {view.pwi(), pipeCarrying(GetParam().pieces), FALSE, 0, "child Process <stdout>"};
    ASSERT_TRUE(runThreadPumping(view, processListener, 262144, &params));
    std::string shown;
    for (const std::string &text : view.texts()) {
        EXPECT_TRUE(text.ends_with('\n')) << "a text of whole lines, not " << text.substr(0, 80);
        shown += text;
    }
    EXPECT_EQ(shown, GetParam().shown);
    if (GetParam().texts >= 0) {
        EXPECT_EQ(view.texts().size(), static_cast<size_t>(GetParam().texts)) << testing::PrintToString(view.texts());
    }
    DosClose(params.readFrom);
}

const std::string longest(65534, 'x');

INSTANTIATE_TEST_SUITE_P(
    Bytes, ListenerStream,
    testing::Values(
        StreamCase{"CrLf", {"a\r\nb\n"}, "a\nb\n", 1},
        StreamCase{"EmptyLinesKept", {"a\n\nb\n\n\nc\n"}, "a\n\nb\n\n\nc\n", 1},
        StreamCase{"CrLfAloneIsAnEmptyLine", {"\r\n"}, "\n", 1}, StreamCase{"LoneCrDropped", {"a\rb\r\r\n"}, "ab\n", 1},
        StreamCase{"Nothing", {}, "", 0}, StreamCase{"PartialLastLine", {"abc"}, "abc\n", 1},
        StreamCase{"LineSplitAcrossReadsWaitsForItsEnd", {"1\npar", "tial\nnext\n"}, "1\npartial\nnext\n", 2},
        StreamCase{"SourceEndingMidBatch", {"one\ntw"}, "one\ntw\n", 2},
        StreamCase{"LongLineCut", {longest + std::string(10, 'y') + "\n"}, longest + "\nyyyyyyyyyy\n", -1},
        StreamCase{"LineFeedRightBehindTheCutEndsThatLine", {longest + "\n\nz\n"}, longest + "\n\nz\n", -1},
        StreamCase{"CutInsideABatch", {"a\n" + longest + "b\n"}, "a\n" + longest + "\nb\n", -1},
        StreamCase{"CrNotCounted", {std::string(65533, 'x') + "\rx\n"}, longest + "\n", -1},
        StreamCase{"NulShownAsCaretAt", {std::string("ab\0cd\n", 6) + "e\n"}, "ab^@cd\ne\n", 1},
        StreamCase{
            "NulNeverSplitAtTheCut", {std::string(65533, 'x') + '\0' + "\n"}, std::string(65533, 'x') + "\n^@\n", -1},
        // The view starts every text plain: a colour still set at the end of one read comes
        // back at the start of the next.
        StreamCase{"ColourGoesOnAcrossReadsUntilReset",
                   {"\x1b[1;31mred\nstill\n", "\x1b[mplain\nplain\n"},
                   "\x1b[1;31mred\nstill\n\x1b[1;31m\x1b[mplain\nplain\n",
                   2}),
    [](const testing::TestParamInfo<StreamCase> &param) { return param.param.label; });

// A line written alone is shown at once, while its writer goes on and writes nothing more.
TEST(ListenerLatency, ALineWrittenAloneIsShownWithoutWaitingForMore)
{
    ViewDouble view;
    HFILE readEnd = 0, writeEnd = 0;
    ASSERT_EQ(DosCreatePipe(&readEnd, &writeEnd, 8192), NO_ERROR);
    threadParams params = {view.pwi(), readEnd, FALSE, 0, "child Process <stdout>"};
    TID listener = beginThread(processListener, 262144, &params);
    ULONG written = 0;
    DosWrite(writeEnd, "one\n", 4, &written);
    EXPECT_TRUE(view.pumpUntil([&] { return view.contains("one\n"); }));
    DosClose(writeEnd);
    DosWaitThread(&listener, DCWW_WAIT);
    DosClose(readEnd);
}

// The listener is started as "-tail" starts it: on a file whose old content its creator has
// skipped.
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
        dosSkipToEnd(params->readFrom);
    }
    void TearDown() override { std::filesystem::remove(path); }

    void startListener() { params->tid = beginThread(processListener, 262144, params); }
    void append(const std::string &text) { std::ofstream(path, std::ios::app) << text; }

    std::string path = std::filesystem::temp_directory_path() / ("strimble-tail-" + std::to_string(getpid()));
    ViewDouble view;
    threadParams *params = nullptr;
};

TEST_F(ListenerTail, SkipsWhatIsThereAndShowsNewLines)
{
    startListener();
    append("x\n");
    ASSERT_TRUE(view.pumpUntil([&] { return !view.lines().empty(); }, 5000));
    EXPECT_EQ(view.lines(), std::vector<std::string>{"x\n"});
}

// Lines appended after the start but before the listener's thread has run are new, not old:
// a thread that starts late on a busy machine must not take them for the file's content.
TEST_F(ListenerTail, LinesAppendedBeforeItsThreadRunsAreShown)
{
    append("early\nsecond\n");
    startListener();
    ASSERT_TRUE(view.pumpUntil([&] { return view.lines().size() == 2; }, 5000));
    EXPECT_EQ(view.lines(), (std::vector<std::string>{"early\n", "second\n"}));
}

TEST_F(ListenerTail, AHalfLineAndItsRestShowAsTwoLines)
{
    startListener();
    append("first half");
    ASSERT_TRUE(view.pumpUntil([&] { return view.lines().size() == 1; }, 5000));
    append(" and rest\n");
    ASSERT_TRUE(view.pumpUntil([&] { return view.lines().size() == 2; }, 5000));
    EXPECT_EQ(view.lines(), (std::vector<std::string>{"first half\n", " and rest\n"}));
}

// The half line went out at the end of the file; its line feed, written later, ends it and
// adds no empty line. An empty line written after it is one.
TEST_F(ListenerTail, TheLineFeedOfAHalfLineShownAddsNoEmptyLine)
{
    startListener();
    append("half");
    ASSERT_TRUE(view.pumpUntil([&] { return view.lines().size() == 1; }, 5000));
    append("\n\nnext\n");
    ASSERT_TRUE(view.pumpUntil([&] { return view.lines().size() == 3; }, 5000));
    EXPECT_EQ(view.lines(), (std::vector<std::string>{"half\n", "\n", "next\n"}));
}

} // namespace
