// SPDX-License-Identifier: MIT
// Coloured text in the control: the escape sequences stay out of the text, its styles stay with
// the characters they were given to, and the colours are drawn.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "tests/textview/mleFixture.h"

namespace {

using textview::StyledRange;

// (start, end, foreground index) of every styled run.
std::vector<std::array<long, 3>> runs(const textview::MleView &view)
{
    std::vector<std::array<long, 3>> out;
    for (const StyledRange &r : view.styles().in(0, view.model().length()))
        out.push_back(
            {static_cast<long>(r.start), static_cast<long>(r.end), static_cast<long>(r.style.foreground.value)});
    return out;
}

using MleColoursTest = MleTest;

TEST_F(MleColoursTest, TextHoldsNoEscapeBytesAndSearchAndCopySeeTheVisibleText)
{
    EXPECT_EQ(insert("\x1b]0;title\a\x1b[01;31mab\x1b[0m\x1b[Kcd\n"), 5);
    EXPECT_EQ(text(), "abcd\n");
    EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), 5);
    EXPECT_EQ(runs(*view), (std::vector<std::array<long, 3>>{{0, 2, 1}}));

    MLE_SEARCHDATA search{};
    search.cb = sizeof search;
    search.pchFind = const_cast<char *>("bc");
    search.iptStart = 0;
    search.iptStop = -1;
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&search))));
    EXPECT_EQ(selection(), std::make_pair(1, 3));

    view->selectAll();
    view->copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abcd\n"));
    EXPECT_EQ(insert("\x1b[31m\x1b[0m"), 0) << "sequences alone insert nothing";
}

TEST_F(MleColoursTest, EveryInsertStartsInThePlainStyle)
{
    insert("\x1b[31mred, not reset\n");
    insert("plain\n");
    EXPECT_EQ(runs(*view), (std::vector<std::array<long, 3>>{{0, 15, 1}}));
}

TEST_F(MleColoursTest, StylesStayWithTheirCharactersAcrossInsertsAndDeletes)
{
    insert("ab\x1b[31mRED\x1b[0mcd\n"); // RED at 2..5
    send(MLM_SETSEL, 0, 0);
    insert("xy"); // text above moves it
    EXPECT_EQ(runs(*view), (std::vector<std::array<long, 3>>{{4, 7, 1}}));
    send(MLM_SETSEL, 5, 5);
    insert("\x1b[32mg"); // into the run: the new text has its own style, the run is cut
    EXPECT_EQ(text(), "xyabRgEDcd\n");
    EXPECT_EQ(runs(*view), (std::vector<std::array<long, 3>>{{4, 5, 1}, {5, 6, 2}, {6, 8, 1}}));
    send(MLM_DELETE, 3, 3); // "bRg"
    EXPECT_EQ(text(), "xyaEDcd\n");
    EXPECT_EQ(runs(*view), (std::vector<std::array<long, 3>>{{3, 5, 1}}));
    send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
    EXPECT_TRUE(view->styles().empty());
}

// The share of pixels of a line's band that are clearly red (anti-aliased edges included).
double redShare(const QImage &image, int top, int height)
{
    int hits = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            hits += c.red() > c.green() + 80 && c.red() > c.blue() + 80;
        }
    return double(hits) / (image.width() * height);
}

TEST_F(MleColoursTest, ColoursAreDrawnWhereTheyWereWritten)
{
    insert("plain plain plain\n");
    insert("\x1b[31mred red red red\x1b[0m\n");
    insert("\x1b[41m      \x1b[0m\n");
    view->setFocus();
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const int line = view->lineSpacing();
    EXPECT_EQ(redShare(image, 0, line), 0.0);
    EXPECT_GT(redShare(image, line, line), 0.01);
    EXPECT_GT(redShare(image, 2 * line, line), 0.05) << "a red background behind spaces";
    EXPECT_EQ(redShare(image, 3 * line, line), 0.0);
}

// A highlight rule draws over the colours the line brings; later rules over earlier ones; a rule
// the control refuses changes nothing.
TEST_F(MleColoursTest, HighlightRulesDrawOverTheLinesOwnColours)
{
    EXPECT_EQ(view->addHighlightRule("error=red"), textview::RuleError::none);
    EXPECT_EQ(view->addHighlightRule("fine=red"), textview::RuleError::none);
    EXPECT_EQ(view->addHighlightRule("fine=green"), textview::RuleError::none);
    EXPECT_EQ(view->addHighlightRule("(=red"), textview::RuleError::badPattern);
    EXPECT_EQ(view->addHighlightRule("x=pink"), textview::RuleError::badColour);
    EXPECT_EQ(view->addHighlightRule("x=#12345g"), textview::RuleError::badColour);
    EXPECT_EQ(view->addHighlightRule("no colour"), textview::RuleError::noColour);
    EXPECT_EQ(view->addHighlightRule("warn=bright-red"), textview::RuleError::none);
    insert("\x1b[32mgreen green error green\x1b[0m\n");
    insert("\x1b[34mall fine here\x1b[0m\n");
    insert("plain line\n");
    insert("\x1b[44mwarn\x1b[0m\n");
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const int line = view->lineSpacing();
    EXPECT_GT(redShare(image, 0, line), 0.005) << "error over the line's green";
    EXPECT_EQ(redShare(image, line, line), 0.0) << "the later rule wins";
    EXPECT_EQ(redShare(image, 2 * line, line), 0.0);
    EXPECT_GT(redShare(image, 3 * line, line), 0.005) << "bright red over a blue background";
}

// A very long line is laid out a stretch at a time: a match that begins before the stretch in
// sight is still found and drawn.
TEST_F(MleColoursTest, HighlightReachesOverTheEdgeOfALongLinesStretch)
{
    ASSERT_EQ(view->addHighlightRule("c{4000}=red"), textview::RuleError::none);
    insert((std::string(1000, 'a') + std::string(4000, 'c') + std::string(3000, 'a') + "\n").c_str());
    send(MLM_SETSEL, 4600, 4600);
    view->revealCursor();
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    ASSERT_GT(view->caretRect(4600).x(), 0) << "the caret's place in sight";
    ASSERT_LT(view->caretRect(4600).x(), view->viewport()->width());
    ASSERT_GT(view->caretRect(4000).x(), -1.0e6);
    EXPECT_GT(redShare(image, 0, view->lineSpacing()), 0.05);
}

// The search's marks: a background behind every match on the screen, case folded unless asked,
// and gone again with an empty text.
TEST_F(MleColoursTest, SearchMarksEveryMatchOnTheScreen)
{
    insert("one two\nnone here\nTWO and two\n");
    send(MLM_SETSEL, 0, 0);
    QApplication::processEvents();
    const QImage plain = view->viewport()->grab().toImage();
    const int line = view->lineSpacing();
    auto changedRows = [&](const QImage &image) {
        std::vector<int> rows;
        for (int row = 0; row < 3; ++row)
            rows.push_back(image.copy(0, row * line, image.width(), line) !=
                           plain.copy(0, row * line, plain.width(), line));
        return rows;
    };
    WinSendMsg(hwnd, MLM_MARKMATCHES, MPFROMP("two"), MPVOID());
    EXPECT_EQ(changedRows(view->viewport()->grab().toImage()), (std::vector<int>{1, 0, 1}));
    WinSendMsg(hwnd, MLM_MARKMATCHES, MPFROMP("TWO"), MPFROMLONG(MLFSEARCH_CASESENSITIVE));
    EXPECT_EQ(changedRows(view->viewport()->grab().toImage()), (std::vector<int>{0, 0, 1}));
    WinSendMsg(hwnd, MLM_MARKMATCHES, MPVOID(), MPVOID());
    EXPECT_EQ(changedRows(view->viewport()->grab().toImage()), (std::vector<int>{0, 0, 0}));
}

// The pixels that differ clearly from the background.
int ink(const QImage &image, const QColor &background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.lightness() - background.lightness()) > 60;
        }
    return count;
}

TEST_F(MleColoursTest, SelectionIsDrawnOverColoursBoldIsBoldAndColoursAddedToAPaintedLineShow)
{
    insert("plain "); // painted before its colours come
    insert("\x1b[1mbold bold\x1b[0m\n");
    insert("bold bold\n");
    insert("\x1b[41;37mred red red\x1b[0m\n");
    QApplication::processEvents();
    view->viewport()->grab();
    send(MLM_SETSEL, 0, 0);
    insert("\x1b[31mred red red ");
    const int line = view->lineSpacing();
    const QImage before = view->viewport()->grab().toImage();
    EXPECT_GT(redShare(before, 0, line), 0.01) << "the colour of text put into a line already laid out";
    const QColor base = view->palette().color(QPalette::Base);
    const QPoint space = (view->caretRect(41).center() + QPointF(2, 0)).toPoint(); // between "red" and "red"
    EXPECT_NE(before.pixelColor(space), base);
    EXPECT_EQ(before.pixelColor(space.x(), 2 * line - 1), base) << "a background over the line above";
    // The same letters in bold take more ink than in the plain face.
    const QRect boldWord = view->caretRect(18).toAlignedRect().united(view->caretRect(27).toAlignedRect());
    const QRect plainWord = view->caretRect(28).toAlignedRect().united(view->caretRect(37).toAlignedRect());
    EXPECT_GT(ink(before.copy(boldWord), base), ink(before.copy(plainWord), base) * 11 / 10);

    send(MLM_SETSEL, 0, send(MLM_QUERYTEXTLENGTH));
    const QImage selected = view->viewport()->grab().toImage();
    EXPECT_EQ(redShare(selected, 0, line), 0.0) << "red text under the selection";
    EXPECT_EQ(redShare(selected, 2 * line, line), 0.0) << "a red background under the selection";
    EXPECT_EQ(selected.pixelColor(space), view->palette().color(QPalette::Highlight));
}

// Styled text in the widget's own colours takes them from the palette in force.
TEST_F(MleColoursTest, APaletteChangeRecoloursStyledText)
{
    insert("\x1b[1mbold in the text colour\x1b[0m\n");
    view->viewport()->grab();
    QPalette dark = view->palette();
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    view->setPalette(dark);
    const QImage image = view->viewport()->grab().toImage();
    const QRect word = view->caretRect(1).toAlignedRect().united(view->caretRect(20).toAlignedRect());
    EXPECT_GT(ink(image.copy(word), Qt::black), 50);
}

} // namespace
