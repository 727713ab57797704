// SPDX-License-Identifier: MIT
// What the second pass shows: the banner, files, help, unknown arguments, the title.
#include <algorithm>
#include <string>
#include <tuple>

#include "mleView.h"
#include "startup/texts.h"
#include "tests/startup/commandLineFixture.h"
#include "window.h"

namespace {

using DisplayTest = CommandLineTest;

TEST(UsageTextTest, HasThirtyOneLines)
{
    const std::string text = usageText;
    // Counting line ends gives the number of lines because the text ends with one, as the next
    // check makes sure.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 31);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(infoText, usageText);
}

TEST_F(DisplayTest, NoArgumentsShowOnlyTheBanner)
{
    run({});
    EXPECT_EQ(viewText(), bannerText);
    EXPECT_EQ(frameTitle(), "Strimble");
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 0);
}

// The option only queues a command during the run, so the banner stands alone until the messages
// are pumped; the usage text then goes in at the top.
TEST_F(DisplayTest, HelpAloneBringsTheUsageTextAboveTheBanner)
{
    run({"-?"});
    EXPECT_EQ(viewText(), bannerText);
    pumpFor(20);
    EXPECT_EQ(viewText(), std::string(usageText) + bannerText);
}

// Once for each argument: ten forms leave ten commands in the queue. They are taken out unhandled,
// and any other command would add 0.
TEST_F(DisplayTest, EveryHelpFormAsksForInfoOnce)
{
    run({"-help", "/help", "-h", "/h", "-H", "/H", "-info", "/info", "-?", "/?"});
    int infos = 0;
    QMSG qmsg;
    while (WinPeekMsg(hab, &qmsg, wi.hwndEdit, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        infos += SHORT1FROMMP(qmsg.mp1) == IDM_INFO;
    }
    EXPECT_EQ(infos, 10);
}

struct ValueOptionCase : LabelledRow {
    const char *option;
};

using ValueOptionGivenLast = RowsTest<ValueOptionCase>;

// An option whose value is missing is neither reported as unknown nor counted as something to
// display, so the banner still comes; the font keeps its default and no child is set up.
TEST_P(ValueOptionGivenLast, IsDropped)
{
    run({GetParam().option});
    EXPECT_EQ(viewText(), bannerText);
    EXPECT_STREQ(wi.fontnamesize, "11.System VIO");
    EXPECT_EQ(takeQueued(UM_RESTARTCHILD), 0);
    EXPECT_EQ(childName, nullptr);
}

// The labels leave out the dash, as GoogleTest takes only letters, digits and underscores in test
// names.
INSTANTIATE_TEST_SUITE_P(Options, ValueOptionGivenLast,
                         testing::Values(ValueOptionCase{"g", "-g"}, ValueOptionCase{"geometry", "-geometry"},
                                         ValueOptionCase{"f", "-f"}, ValueOptionCase{"font", "-font"},
                                         ValueOptionCase{"tail", "-tail"}, ValueOptionCase{"exec", "-exec"},
                                         ValueOptionCase{"e", "-e"}),
                         rowLabel<ValueOptionCase>);

// Every file goes in at the start of the text, so the last one given ends up on top, and the title
// follows it too.
TEST_F(DisplayTest, LaterFileStandsAboveAndNamesTheWindow)
{
    const std::string a = makeFile("a.txt", "alpha\n");
    const std::string b = makeFile("b.txt", "beta\n");
    run({a, b});
    EXPECT_EQ(viewText(), "beta\nalpha\n");
    EXPECT_EQ(frameTitle(), "Strimble: " + b);
    EXPECT_EQ(send(MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL)), 0);
}

// A file without bytes still counts as something to display, which keeps the banner away.
TEST_F(DisplayTest, EmptyFileShowsNothingButNamesTheWindow)
{
    const std::string empty = makeFile("empty", "");
    run({empty});
    EXPECT_EQ(viewText(), "");
    EXPECT_EQ(frameTitle(), "Strimble: " + empty);
}

// The NULs are bytes 10 and 32767 counted from 0, the second being the last of a 32768-byte chunk.
// Each shows as two characters, so the next chunk must go in after the longer shown text, not at
// the count of bytes read. Between them stand 32768 - 12 = 32756 x's.
TEST_F(DisplayTest, FileGoesInByChunksWithItsNulsShown)
{
    std::string firstChunk(32768, 'x');
    firstChunk[10] = '\0';
    firstChunk.back() = '\0';
    const std::string withNul = makeFile("nul", firstChunk + "next chunk\n");
    run({withNul});
    EXPECT_EQ(viewText(), std::string(10, 'x') + "^@" + std::string(32768 - 12, 'x') + "^@next chunk\n");
}

TEST_F(DisplayTest, FileOfManyChunksIsShownWhole)
{
    std::string big;
    // Numbered lines make a lost, doubled or swapped chunk visible; 100000 bytes need four chunks
    // of 32768.
    for (int i = 0; big.size() < 100000; ++i) {
        big += "line " + std::to_string(i) + "\n";
    }
    run({makeFile("big", big)});
    EXPECT_EQ(viewText(), big);
}

// Reports keep the order of the arguments, unlike files, and do not count as content, so the
// banner follows them. A path that cannot be found is reported as an unknown option.
TEST_F(DisplayTest, UnknownArgumentsAreReportedAboveTheBanner)
{
    run({"-x", "/no/such/file"});
    EXPECT_EQ(viewText(), std::string("\n--unknown option:-x--\n\n--unknown option:/no/such/file--\n") + bannerText);
}

TEST_F(DisplayTest, UnknownArgumentsAreReportedAboveEarlierFiles)
{
    run({makeFile("a", "alpha\n"), "-x"});
    EXPECT_EQ(viewText(), "\n--unknown option:-x--\nalpha\n");
}

} // namespace

TEST_F(DisplayTest, ColoursGoOnAcrossChunksAndASequenceCutByAChunkEndStillActs)
{
    // The first sequence takes 5 bytes and the g's 32761, which leaves 2 of the 32768 for the
    // escape and bracket of the second sequence; its "31m" comes with the next chunk.
    const std::string green(32768 - 5 - 2, 'g');
    run({makeFile("colours", "\x1b[32m" + green + "\x1b[31mred\x1b[0m\nplain\n")});
    EXPECT_EQ(viewText(), green + "red\nplain\n");
    const auto *view = windowing::widgetOf<textview::MleView>(wi.hwndEdit);
    ASSERT_NE(view, nullptr);
    const auto runs = view->styles().in(0, view->model().length());
    // The reset ends the red run, so the plain line adds none.
    ASSERT_EQ(runs.size(), 2u);
    const auto length = static_cast<textview::TextModel::Offset>(green.size());
    // Offsets count shown characters only: green covers 0 to 32761 and red 32761 to 32764, with no
    // room taken by the sequences.
    EXPECT_EQ(std::make_tuple(runs[0].start, runs[0].end, runs[0].style.foreground.value),
              std::make_tuple(0, length, 2u));
    EXPECT_EQ(std::make_tuple(runs[1].start, runs[1].end, runs[1].style.foreground.value),
              std::make_tuple(length, length + 3, 1u));
}
