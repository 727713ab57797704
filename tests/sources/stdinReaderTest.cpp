// SPDX-License-Identifier: MIT
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/sources/pipeCarrying.h"
#include "tests/sources/viewDouble.h"
#include "tests/support/standardInput.h"
#include "tests/support/writingThread.h"

namespace {

const std::string notice = "\n--STDIN closed--\n";

struct ReaderCase {
    const char *label;
    std::vector<std::string> pieces; // each written once the one before has been read
    std::string shown;               // the texts before the notice, one after the other
    int texts; // one for each read's whole lines, one for a line ended by the end; -1: not counted
};

void PrintTo(const ReaderCase &value, std::ostream *out) { *out << value.label; }

class ReaderInput : public testing::TestWithParam<ReaderCase> {};

// A line that reaches the length limit goes on in the next text without a line feed: the view
// shows it as one line.
TEST_P(ReaderInput, PostsTheseTextsThenTheNotice)
{
    ViewDouble view;
    {
        const StandardInputFrom input(static_cast<int>(pipeCarrying(GetParam().pieces)));
        ASSERT_TRUE(runThreadPumping(view, listenStdin, 65536, view.pwi()));
    }
    std::vector<std::string> texts = view.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), notice);
    texts.pop_back();
    std::string shown;
    for (const std::string &text : texts) {
        shown += text;
    }
    EXPECT_EQ(shown, GetParam().shown);
    if (GetParam().texts >= 0) {
        EXPECT_EQ(texts.size(), static_cast<size_t>(GetParam().texts)) << testing::PrintToString(texts);
    }
}

const std::string filled(65534, 'x');

std::string numberedLines(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "line " + std::to_string(i) + "\n";
    }
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ReaderInput,
    testing::Values(ReaderCase{"CrLf", {"a\r\nb\n"}, "a\nb\n", 1}, ReaderCase{"EmptyLineKept", {"a\n\nb"}, "a\n\nb", 2},
                    ReaderCase{"Empty", {}, "", 0}, ReaderCase{"Byte255", {"\xff\n"}, "\xff\n", 1},
                    ReaderCase{"ManyLinesInOneRead", {numberedLines(300)}, numberedLines(300), 1},
                    ReaderCase{
                        "LineSplitAcrossReadsWaitsForItsEnd", {"1\npar", "tial\nnext\n"}, "1\npartial\nnext\n", 2},
                    ReaderCase{"SourceEndingMidBatch", {"one\ntw"}, "one\ntw", 2},
                    ReaderCase{"LongLineCutWithoutNewline",
                               {filled + std::string(70000 - 65534, 'y') + "\n"},
                               filled + std::string(70000 - 65534, 'y') + "\n",
                               -1},
                    ReaderCase{"CrFillingTheLineIsKept", {filled + "\r\r\n"}, filled + "\r\n", -1},
                    ReaderCase{"CutInsideABatch", {"a\r\n" + filled + "\rb\r\nc\n"}, "a\n" + filled + "\rb\nc\n", -1},
                    ReaderCase{"NulShownAsCaretAt", {std::string("ab\0cd\n", 6)}, "ab^@cd\n", 1},
                    ReaderCase{"NulFillingTheLine",
                               {std::string(65533, 'x') + std::string(2, '\0') + "\n"},
                               std::string(65533, 'x') + "^@^@\n",
                               -1},
                    // The view starts every text plain: a colour still set at the end of one
                    // read comes back at the start of the next.
                    ReaderCase{"ColourGoesOnAcrossReadsUntilReset",
                               {"\x1b[1;31mred\nstill\n", "\x1b[mplain\nplain\n"},
                               "\x1b[1;31mred\nstill\n\x1b[1;31m\x1b[mplain\nplain\n",
                               2}),
    [](const testing::TestParamInfo<ReaderCase> &param) { return param.param.label; });

// A line written alone is shown at once, while its writer goes on and writes nothing more.
TEST(ReaderLatency, ALineWrittenAloneIsShownWithoutWaitingForMore)
{
    ViewDouble view;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const StandardInputFrom input(ends[0]);
    TID reader = beginThread(listenStdin, 65536, view.pwi());
    ASSERT_EQ(write(ends[1], "one\n", 4), 4);
    EXPECT_TRUE(view.pumpUntil([&] { return view.contains("one\n"); }));
    close(ends[1]);
    EXPECT_TRUE(view.pumpUntil([&] { return !view.texts().empty() && view.texts().back() == notice; }));
    DosWaitThread(&reader, DCWW_WAIT);
}

// Several readers of the one standard input take turns: every line reaches the view whole and
// in its place, whichever reader read its bytes, and each reader ends with its notice.
TEST(ReaderTurns, TwoReadersKeepEveryLineWholeAndInOrder)
{
    ViewDouble view;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const std::string lines = numberedLines(20000);
    {
        const StandardInputFrom input(ends[0]);
        TID first = beginThread(listenStdin, 65536, view.pwi());
        TID second = beginThread(listenStdin, 65536, view.pwi());
        {
            const WritingThread writer(ends[1], lines);
        }
        EXPECT_TRUE(view.pumpUntil([&] { return std::ranges::count(view.texts(), notice) == 2; }));
        DosWaitThread(&first, DCWW_WAIT);
        DosWaitThread(&second, DCWW_WAIT);
    }
    std::string shown;
    for (const std::string &text : view.texts()) {
        if (text != notice) {
            shown += text;
        }
    }
    EXPECT_EQ(shown, lines);
}

} // namespace
