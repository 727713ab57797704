// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "sources/terminalLine.h"

namespace {

// Receiver for finished lines. The receiver pointer must be a vector of strings; the text is
// copied by its length, so an embedded NUL would not shorten it and the entry does not depend on
// the builder's buffer afterwards.
void keep(void *receiver, char *text, LONG length)
{
    static_cast<std::vector<std::string> *>(receiver)->emplace_back(text, static_cast<size_t>(length));
}

// The lines the bytes make, fed in one piece or a byte at a time (every sequence split).
std::vector<std::string> linesOf(const std::string &bytes, bool byteByByte)
{
    auto line = std::make_unique<terminalLine>();
    clearTerminalLine(*line);
    std::vector<std::string> lines;
    if (byteByByte) {
        // Each call gets the address of the loop's own copy of the byte, good for that call only,
        // so whatever a split sequence or character needs later has to be held in the
        // terminalLine.
        for (char c : bytes)
            buildTerminalLines(*line, &c, 1, keep, &lines);
    } else {
        buildTerminalLines(*line, bytes.data(), static_cast<ULONG>(bytes.size()), keep, &lines);
    }
    // Hands over a last line that had no line feed: "abc" gives one line here, while input ending
    // in a line feed gets no extra empty line.
    endTerminalLine(*line, keep, &lines);
    return lines;
}

struct LineCase {
    const char *label;
    // Raw input as a program would write it, with the expected lines below given without their
    // line feeds. The label becomes part of the test's name, so it must be unique and made of
    // letters, digits or underscores.
    std::string bytes;
    std::vector<std::string> lines;
};

// GoogleTest finds this by argument type and prints the label in its messages instead of the raw
// bytes with their escape sequences.
void PrintTo(const LineCase &value, std::ostream *out) { *out << value.label; }

class TerminalLine : public testing::TestWithParam<LineCase> {};

TEST_P(TerminalLine, BuildsTheLinesATerminalShows)
{
    EXPECT_EQ(linesOf(GetParam().bytes, false), GetParam().lines);
    // The second feed must give the same lines, which shows that cutting the input inside a
    // sequence, a UTF-8 character or a CR LF pair changes nothing.
    EXPECT_EQ(linesOf(GetParam().bytes, true), GetParam().lines) << "fed a byte at a time";
}

const std::string full(terminalLineLimit, 'x');
const std::string green = "\x1b[32m";
const std::string reset = "\x1b[0m";

// In "100%\r50%" the cursor returns to the start and three characters are overwritten, leaving the
// old fourth one: "50%%". In the "size:" case the text is 14 columns wide; 9 back leads to column
// offset 5, "42" moves on to 7, and 5 forward reaches 12, where "done" replaces "MB". The
// sequences between take no columns. In the last case two bytes are left and the colour sequence
// needs five, so the line is cut before the sequence, which then opens the next line whole.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalLine,
    testing::Values(
        LineCase{"ProgressByCarriageReturns", "10%\r50%\r100%\n", {"100%"}},
        LineCase{"ShorterTextOverwritesOnlyItsLength", "100%\r50%\n", {"50%%"}},
        LineCase{"CrLfIsOneLineEnd", "one\r\ntwo\r\n", {"one", "two"}},
        LineCase{"EmptyLineKeptForTheListenerToDrop", "\r\n", {""}},
        LineCase{"BackspaceGoesBackOne", "abc\bX\n", {"abX"}},
        LineCase{"BackspaceStopsAtTheStart", "a\b\b\bZ\n", {"Z"}}, LineCase{"EraseToEnd", "abcdef\r\x1b[Kxy\n", {"xy"}},
        LineCase{"EraseToEndWithZero", "abcdef\rab\x1b[0K\n", {"ab"}},
        LineCase{"EraseToCursorLeavesBlanks", "abcdef\b\b\b\x1b[1K\n", {"    ef"}},
        LineCase{"EraseAllKeepsTheColumn", "abc\x1b[2K\rxy\n", {"xy "}},
        LineCase{"EraseAllThenCarriageReturn", "abc\r\x1b[2Kdone\n", {"done"}},
        LineCase{"ColouredRedrawKeepsOneSetOfSequences",
                 green + "1%" + reset + "\r" + green + "50%" + reset + "\n",
                 {green + "50%" + reset}},
        LineCase{"OtherSequencesStayInPlace",
                 "ab\x1b[?25lc\x1b(Bd\x1b"
                 "7e\x1b[1;5Cf\n",
                 {"ab\x1b[?25lc\x1b(Bd\x1b"
                  "7e\x1b[1;5Cf"}},
        LineCase{
            "SpinnerBackToColumnOne", "\xe2\xa0\x8b working\x1b[1G\x1b[0K\xe2\xa0\x99 done\n", {"\xe2\xa0\x99 done"}},
        LineCase{"ColumnCountsCharacters",
                 "\xc3\xa9\xe2\x82\xac"
                 "abc\x1b[3GX\n",
                 {"\xc3\xa9\xe2\x82\xac"
                  "Xbc"}},
        LineCase{"ColumnZeroIsColumnOne", "abc\x1b[0GX\n", {"Xbc"}},
        LineCase{"ColumnPastTheEndPadsWithBlanks", "ab\x1b[5GX\n", {"ab  X"}},
        LineCase{"BackStopsAtColumnOne", "abc\x1b[9DX\n", {"Xbc"}},
        LineCase{"BackWithoutCountGoesOne", "abc\x1b[DX\n", {"abX"}},
        LineCase{"BackCountsCharacters",
                 "a\xe2\x82\xac"
                 "bc\x1b[2DX\n",
                 {"a\xe2\x82\xac"
                  "Xc"}},
        LineCase{"ForwardOverText", "abcd\r\x1b[2CX\n", {"abXd"}},
        LineCase{"ForwardPastTheEndPadsWithBlanks", "ab\x1b[3CX\n", {"ab   X"}},
        LineCase{"MovesCountFromBehindASequenceJustWritten",
                 "size:       MB\x1b[9D\x1b[1m42\x1b[0m\x1b[5Cdone\n",
                 {"size:\x1b[1m42\x1b[0m     done"}},
        LineCase{"EraseToCursorBehindASequenceJustWritten", "abcd\r\x1b[1Cx" + green + "\x1b[1K\n", {"   d"}},
        LineCase{"TrailingSequenceTakesNoColumn", "ab" + reset + "\x1b[1DX\n", {"aX" + reset}},
        LineCase{"EraseToCursorBehindATrailingSequence", "ab" + reset + "\x1b[1K\n", {"  "}},
        LineCase{"SequencesTakeNoRoom", "\x1b[1mab\x1b[0m\rX\n", {"Xb\x1b[0m"}},
        LineCase{"OscWithBellOrStringTerminator",
                 "\x1b]0;title\x07"
                 "a\x1b]8;;http://x/\x1b\\b\n",
                 {"\x1b]0;title\x07"
                  "a\x1b]8;;http://x/\x1b\\b"}},
        LineCase{"Utf8OverwrittenWhole", "h\xc3\xa9llo\rHE\n", {"HEllo"}},
        LineCase{"Utf8Overwrites",
                 "abc\r\xc3\xa9\n",
                 {"\xc3\xa9"
                  "bc"}},
        LineCase{"BackspaceOverUtf8", "\xe2\x82\xac\bx\n", {"x"}},
        LineCase{"LineFeedInsideASequenceActsAtOnce", "ab\x1b[3\n1mc\n", {"ab", "\x1b[31mc"}},
        LineCase{"EscapeRestartsASequence", "\x1b[12\x1b[31mx\n", {"\x1b[31mx"}},
        LineCase{"CancelDropsASequence",
                 "a\x1b[3\x18"
                 "b\n",
                 {"ab"}},
        LineCase{"UnfinishedSequenceAtTheEndDropped", "ab\x1b[3", {"ab"}},
        LineCase{"OverlongSequenceDropped",
                 "a\x1b]" + std::string(escapeLimit + 10, 'u') +
                     "\x07"
                     "b\n",
                 {"ab"}},
        LineCase{"NulShownAsCaretAt", std::string("a\0b\n", 4), {"a^@b"}}, LineCase{"PartialLastLine", "abc", {"abc"}},
        LineCase{"FullLineCut", full + "y\n", {full, "y"}},
        LineCase{"FullLineCutWhenASequenceNoLongerFits",
                 std::string(terminalLineLimit - 2, 'x') + green + "y\n",
                 {std::string(terminalLineLimit - 2, 'x'), green + "y"}}),
    [](const testing::TestParamInfo<LineCase> &param) { return param.param.label; });

// What a terminal shows of the line before its line feed, fed in one piece or a byte at a time.
struct PartialCase {
    const char *label;
    std::string bytes;
    std::vector<std::string> lines; // handed over so far
    // Expected content of the builder's buffer after the last byte, without any ending call, so an
    // incomplete sequence such as "\x1b[3" must not appear in it.
    std::string partial;
    // Terminal width given to the builder. Cases that leave it at 0 contain no sequence that moves
    // the cursor forward.
    LONG columns = 0;
};

void PrintTo(const PartialCase &value, std::ostream *out) { *out << value.label; }

class TerminalLinePartial : public testing::TestWithParam<PartialCase> {};

TEST_P(TerminalLinePartial, ShowsTheLineBeingBuilt)
{
    for (bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "a byte at a time" : "in one piece");
        auto line = std::make_unique<terminalLine>();
        clearTerminalLine(*line);
        // Set after the clearing, so that the width holds whatever clearTerminalLine does to this
        // field.
        line->columns = GetParam().columns;
        std::vector<std::string> lines;
        const std::string &bytes = GetParam().bytes;
        // In one piece the step is the whole size, so the body runs once. Empty input never enters
        // the loop, which also keeps a step of 0 from repeating forever.
        for (size_t at = 0; at < bytes.size(); at += byteByByte ? 1 : bytes.size())
            buildTerminalLines(*line, bytes.data() + at, byteByByte ? 1 : static_cast<ULONG>(bytes.size()), keep,
                               &lines);
        EXPECT_EQ(lines, GetParam().lines);
        // Reads the line in place, by its length in bytes, since endTerminalLine would hand it
        // over to the receiver instead.
        EXPECT_EQ(std::string(line->text, static_cast<size_t>(line->length)), GetParam().partial);
    }
}

// With a width of 10, moving 999 forward from behind "ab" stops at the tenth column: seven blanks,
// then X. A cursor already beyond the width, behind twelve letters, is not pulled back by the
// move, so X simply follows. In the coloured redraw the new green replaces the old one, while the
// first redraw's reset still stands behind the two overwritten characters, although the second
// sent none.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TerminalLinePartial,
    testing::Values(PartialCase{"Nothing", "", {}, ""},
                    PartialCase{"RedrawnByCarriageReturn", "step 1\rstep 2", {}, "step 2"},
                    PartialCase{"AfterAFinishedLine", "done\nstep", {"done"}, "step"},
                    PartialCase{"ErasedToNothing", "abc\r\x1b[K", {}, ""},
                    PartialCase{"CursorMovedBackKeepsTheText", "50%\b\b\b", {}, "50%"},
                    PartialCase{"ColouredRedraw", green + "1%" + reset + "\r" + green + "2%", {}, green + "2%" + reset},
                    PartialCase{"UnfinishedSequenceNotShown", "ab\x1b[3", {}, "ab"},
                    PartialCase{"SpinnerFrame", "\xe2\xa0\x8b\x1b[1G\xe2\xa0\x99", {}, "\xe2\xa0\x99"},
                    PartialCase{"ForwardStopsAtTheLastColumn", "ab\x1b[999CX", {}, "ab       X", 10},
                    PartialCase{"ColumnStopsAtTheLastColumn", "\x1b[50GY", {}, "         Y", 10},
                    PartialCase{"ForwardBeyondTheWidthStaysPut", "abcdefghijkl\x1b[3CX", {}, "abcdefghijklX", 10}),
    [](const testing::TestParamInfo<PartialCase> &param) { return param.param.label; });

// A progress line redrawn in colour many times holds one redraw, not all of them.
TEST(TerminalLineRedraw, StaysTheSizeOfOneRedraw)
{
    // Makes 20001 redraws, showing 0 to 99 two hundred times each and 100 once. The text never
    // gets shorter, so nothing of an earlier redraw sticks out behind the last. Each redraw brings
    // nine bytes of colour sequences, which would pile up if overwriting the characters did not
    // also replace the sequences between them.
    std::string bytes;
    for (int percent = 0; percent <= 20000; ++percent)
        bytes += "\r" + green + std::to_string(percent / 200) + "%" + reset + " done";
    EXPECT_EQ(linesOf(bytes + "\n", false), std::vector<std::string>{green + "100%" + reset + " done"});
}

} // namespace
