// SPDX-License-Identifier: MIT
// The search's matches beyond the screen: their ticks on the vertical scroll bar, in proportion
// to their lines and at most one a pixel row, kept up as text comes and the filter changes.
#include <QApplication>
#include <QImage>
#include <string>

#include "markedScrollBar.h"
#include "tests/support/windowTestSupport.h"
#include "tests/textview/mleFixture.h"

namespace {

class MleMatchMarksTest : public MleTest {
protected:
    bool mark(const char *text, ULONG flags = 0)
    {
        return WinSendMsg(hwnd, MLM_MARKMATCHES, MPFROMP(text), MPFROMLONG(flags)) != MRFROMLONG(0);
    }
    MLE_MATCHES counted()
    {
        MLE_MATCHES matches{};
        EXPECT_TRUE(pumpUntil(
            [&] {
                WinSendMsg(hwnd, MLM_QUERYMATCHES, MPFROMP(&matches), MPVOID());
                return matches.fComplete != FALSE;
            },
            10000));
        return matches;
    }
    textview::MarkedScrollBar *bar() { return static_cast<textview::MarkedScrollBar *>(view->verticalScrollBar()); }
};

TEST_F(MleMatchMarksTest, TicksStandWhereTheMatchingLinesAre)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += i == 2 || i == 7 ? "an error here and error there\n" : "fine\n";
    insert(text.c_str());
    ASSERT_TRUE(mark("ERROR"));
    EXPECT_EQ(counted().lTotal, 4);
    // Ten lines and an empty one behind the last line feed.
    EXPECT_EQ(view->matchRows(110), (std::vector<int>{20, 70}));
    bar()->resize(16, 300);
    bar()->show();
    const QImage painted = bar()->grab().toImage();
    EXPECT_EQ(bar()->markedRows().size(), 2u);
    const QColor tick = bar()->palette().color(QPalette::Highlight);
    int tickPixels = 0;
    for (int y = 0; y < painted.height(); ++y)
        tickPixels += painted.pixelColor(painted.width() / 2, y) == tick;
    EXPECT_GE(tickPixels, 4) << "two ticks of two rows drawn";

    // Lines that arrive are counted too; the filter's hidden lines hold no match.
    insert("error at the end\n");
    EXPECT_EQ(counted().lTotal, 5);
    view->setFilter("!here", false);
    EXPECT_EQ(counted().lTotal, 1);
    EXPECT_EQ(view->matchRows(100).size(), 1u);
    view->setFilter({}, false);
    ASSERT_TRUE(mark(nullptr));
    EXPECT_FALSE(WinSendMsg(hwnd, MLM_QUERYMATCHES, MPFROMP(nullptr), MPVOID()));
    EXPECT_TRUE(bar()->markedRows().empty());
}

TEST_F(MleMatchMarksTest, ManyMatchesGiveAtMostOneTickAPixelRow)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "worker " + std::to_string(i % 97) + " done\n";
    insert(text.c_str());
    ASSERT_TRUE(mark("worker \\d+ done", MLFSEARCH_REGULAREXPRESSION));
    EXPECT_EQ(counted().lTotal, 100000);
    const std::vector<int> rows = view->matchRows(200);
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_FALSE(mark("worker (", MLFSEARCH_REGULAREXPRESSION));
    EXPECT_TRUE(view->matchRows(200).empty()) << "an invalid expression marks nothing";
}

} // namespace
