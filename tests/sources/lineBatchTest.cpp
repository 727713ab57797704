// SPDX-License-Identifier: MIT
// The line cutting on its own, without a reader or a view: each piece is cut into the batch as
// one read would be, and the whole lines it completed are taken out before the next piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/lineBatch.h"

namespace {

struct CutCase {
    const char *label;
    lineLimit limit;
    std::vector<std::string> pieces;
    std::vector<std::string> whole; // what each piece completed
    std::string gathered;           // the line still being gathered at the end
};

void PrintTo(const CutCase &value, std::ostream *out) { *out << value.label; }

class LineCutting : public testing::TestWithParam<CutCase> {};

TEST_P(LineCutting, CompletesTheseLinesPerPieceAndGathersTheRest)
{
    std::vector<char> text(batchSizeFor(70000));
    lineBatch batch{text.data(), 0, 0, GetParam().limit, false};
    std::vector<std::string> whole;
    for (const std::string &piece : GetParam().pieces) {
        cutLines(batch, piece.data(), static_cast<ULONG>(piece.size()));
        whole.emplace_back(batch.text, static_cast<size_t>(batch.whole));
        // As a hand-over does: the line being gathered moves to the front.
        const std::string rest(batch.text + batch.whole, static_cast<size_t>(batch.length - batch.whole));
        rest.copy(batch.text, rest.size());
        batch.length = static_cast<LONG>(rest.size());
        batch.whole = 0;
    }
    EXPECT_EQ(whole, GetParam().whole);
    EXPECT_EQ(std::string(batch.text, static_cast<size_t>(batch.length)), GetParam().gathered);
}

const std::string full(longestLine, 'x');

INSTANTIATE_TEST_SUITE_P(
    Rules, LineCutting,
    testing::Values(
        CutCase{"ManyLinesInOnePiece", lineLimit::cut, {"a\nb\nc\n"}, {"a\nb\nc\n"}, ""},
        CutCase{"LineAcrossPieces", lineLimit::cut, {"par", "tial\nne", "xt\n"}, {"", "partial\n", "next\n"}, ""},
        CutCase{"EmptyLinesKept", lineLimit::cut, {"\n\na\n\n"}, {"\n\na\n\n"}, ""},
        CutCase{"CarriageReturnsDropped", lineLimit::cut, {"a\r\nb\rc\n\r"}, {"a\nbc\n"}, ""},
        CutCase{"CrLfSplitAcrossPieces", lineLimit::cut, {"a\r", "\nb"}, {"", "a\n"}, "b"},
        CutCase{"NulShownAsItsCharacters", lineLimit::cut, {std::string("a\0b\n", 4)}, {"a^@b\n"}, ""},
        CutCase{"UnendedLineGathered", lineLimit::cut, {"done\nhalf"}, {"done\n"}, "half"},
        // Files and children: the line ends at the limit, and the line feed right behind the
        // cut ends nothing more, however the pieces fall.
        CutCase{"CutAtTheLimit", lineLimit::cut, {full + "yz"}, {full + "\n"}, "yz"},
        CutCase{"LineFeedBehindTheCutEndsNothing", lineLimit::cut, {full, "\nnext\n"}, {full + "\n", "next\n"}, ""},
        CutCase{"NulNeverSplitByTheCut",
                lineLimit::cut,
                {full.substr(1) + std::string(1, '\0') + "\n"},
                {full.substr(1) + "\n^@\n"},
                ""},
        // Standard input: the line takes the byte after the limit, a carriage return included,
        // and goes on in the next text.
        CutCase{"ContinuedTakesTheNextByte", lineLimit::continued, {full + "\r\r\n"}, {full + "\r\n"}, ""},
        CutCase{"ContinuedGoesOnUnended", lineLimit::continued, {full + "ab\n"}, {full + "ab\n"}, ""}),
    [](const testing::TestParamInfo<CutCase> &param) { return param.param.label; });

} // namespace
