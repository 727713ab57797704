// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/textview/mleFixture.h"

// Sends the control its text, selection, scrolling, search and font messages and checks the
// replies together with what they leave behind. Positions are byte offsets, also where a letter
// takes two bytes, and within a test the steps mostly build on the text and view left by earlier
// ones. Painting and the horizontal range may follow later from the event loop, so those tests
// pump events before they check. Two tests put sizeWatcher in front of the control's procedure;
// its records are globals that outlive a test, so each test resets the one it reads.
TEST_F(MleTest, InsertGoesBehindTheSelectionAndKeepsIt)
{
    struct Case {
        LONG anchor;
        LONG cursor;
        LONG wantAnchor;
        LONG wantCursor;
    };
    // A selection that reaches the end of the text, as Ctrl+A leaves it, stays too.
    for (const Case c : {Case{0, 5, 0, 5}, {5, 0, 5, 0}, {5, 5, 6, 6}, {0, 11, 0, 11}}) {
        SCOPED_TRACE(testing::Message() << c.anchor << "," << c.cursor);
        // Empties the text left by the case before, so that each case starts from the same 11
        // bytes.
        send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
        insert("hello world");
        send(MLM_SETSEL, c.anchor, c.cursor);
        EXPECT_EQ(insert("X"), 1);
        // The text goes in at the greater end of the selection, whichever way it was made: with
        // anchor 5 and cursor 0 the X lands at 5. Only the empty selection at 5 moves behind it,
        // to 6.
        EXPECT_EQ(text(),
                  std::string("hello world").insert(static_cast<std::size_t>(std::max(c.anchor, c.cursor)), "X"));
        EXPECT_EQ(selection(), std::make_pair(c.wantAnchor, c.wantCursor));
    }
}

TEST_F(MleTest, InsertTakesTextUpToANulAndKeepsEveryOtherByte)
{
    // The reply is the number of bytes taken: the NUL ends the text after "ab", and "cd" never
    // arrives.
    EXPECT_EQ(insert("ab\0cd"), 2);
    // Bytes that are not valid UTF-8 stand beside control characters and a well-formed letter. A
    // control that decoded its text and encoded it again would not give these back.
    const char raw[] = "\xff\xc3(\xe2\x82 \x80\r\x01\t\xc3\xa9\x7f\n";
    EXPECT_EQ(insert(raw), static_cast<LONG>(std::strlen(raw)));
    EXPECT_EQ(text(), std::string("ab") + raw);
    // Start and count are bytes, so a query can begin and end anywhere, also next to a byte that
    // is no whole character.
    EXPECT_EQ(text(2, 3), "\xff\xc3(");
    EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), static_cast<LONG>(2 + std::strlen(raw)));
}

TEST_F(MleTest, SelectionRoundTrips)
{
    insert("hello world"); // 11 bytes
    struct Case {
        LONG anchor, cursor; // given
        LONG wantAnchor, wantCursor;
    };
    // The second case keeps its direction, with the anchor behind the cursor; the third is clipped
    // to the text, -5 to 0 and 100 to 11.
    for (const Case c : {Case{3, 7, 3, 7}, {7, 3, 7, 3}, {-5, 100, 0, 11}, {11, 11, 11, 11}}) {
        SCOPED_TRACE(testing::Message() << c.anchor << "," << c.cursor);
        send(MLM_SETSEL, c.anchor, c.cursor);
        EXPECT_EQ(selection(), std::make_pair(c.wantAnchor, c.wantCursor));
        // These two queries give the ends in order, whatever the direction: 3 and 7 for both of
        // the first cases.
        EXPECT_EQ(send(MLM_QUERYSEL, MLFQS_MINSEL), std::min(c.wantAnchor, c.wantCursor));
        EXPECT_EQ(send(MLM_QUERYSEL, MLFQS_MAXSEL), std::max(c.wantAnchor, c.wantCursor));
    }
}

TEST_F(MleTest, LinesAndTheFirstVisibleCharacter)
{
    insertNumberedLines(100);
    // A hundred line feeds make 101 lines, as the empty one behind the last counts too.
    EXPECT_EQ(send(MLM_QUERYLINECOUNT), 101);
    struct Case {
        LONG offset;
        LONG line;
    };
    for (const Case c : {Case{0, 0}, {7, 0}, {8, 1}, {799, 99}, {800, 100}, {-1, 100}, {5000, 100}})
        EXPECT_EQ(send(MLM_LINEFROMCHAR, c.offset), c.line) << c.offset;
    EXPECT_EQ(lineStart(3), 24);

    send(MLM_SETFIRSTCHAR, 8 * 40 + 3);
    EXPECT_EQ(firstChar(), 8 * 40) << "the offset's line becomes the first visible";
    send(MLM_SETSEL, 0, 0);
    EXPECT_EQ(firstChar(), 8 * 40) << "setting the selection does not scroll";
    send(MLM_SETFIRSTCHAR, 800);
    EXPECT_EQ(firstChar(), 800) << "even the last line can be the first visible";
}

TEST_F(MleTest, WhatAnInsertScrolls)
{
    const int visible = view->wholeVisibleLines();
    // Following: the newest line stays on the last row, the insertion point on the empty line
    // behind its line feed just below.
    insertNumberedLines(3 * visible);
    EXPECT_EQ(firstChar(), lineStart(3 * visible - 1 - visible + 1));

    // An insertion point at the end but out of sight brings the end back into sight.
    send(MLM_SETFIRSTCHAR, 0);
    insert("more\n");
    EXPECT_EQ(firstChar(), lineStart(3 * visible - visible + 1));

    // So it does when the window shrinks, and after that.
    view->resize(view->width(), view->height() / 2);
    QApplication::processEvents();
    // visible still holds the count from before the resize and here only gives the number of the
    // newest line; the height in lines has to be asked again.
    EXPECT_EQ(send(MLM_LINEFROMCHAR, firstChar()), 3 * visible - view->wholeVisibleLines() + 1);
    insert("after shrinking\n");
    EXPECT_EQ(send(MLM_LINEFROMCHAR, firstChar()), 3 * visible + 1 - view->wholeVisibleLines() + 1);

    // Text put in above the first visible line leaves the same text in view.
    send(MLM_SETFIRSTCHAR, 8 * 10);
    send(MLM_SETSEL, 0, 0);
    insert("new\n");
    EXPECT_EQ(firstChar(), 8 * 10 + 4);
    EXPECT_EQ(text(firstChar(), 7), "line 10");

    // An insertion point at the top of the view stays in sight and keeps the text below it.
    send(MLM_SETFIRSTCHAR, 8 * 10 + 4);
    // Now the insertion point stands at the first visible offset itself. That offset stays at 84,
    // so the new line shows at the top instead of slipping out of sight above.
    send(MLM_SETSEL, 8 * 10 + 4, 8 * 10 + 4);
    insert("top\n");
    EXPECT_EQ(firstChar(), 8 * 10 + 4);

    // Only a caret at the end follows: a screenful put in at a visible caret inside the text (the
    // help text above a file) leaves the view at the top, and so does any insert while hidden.
    std::string screenful;
    for (int i = 0; i < 3 * visible; ++i)
        screenful += "help\n";
    send(MLM_SETFIRSTCHAR, 0);
    send(MLM_SETSEL, 0, 0);
    insert(screenful.c_str());
    EXPECT_EQ(firstChar(), 0);
    view->hide();
    const IPT end = send(MLM_QUERYTEXTLENGTH);
    // The insertion point is at the end, where a visible control would follow the text; being
    // hidden is all that keeps the view at 0.
    send(MLM_SETSEL, end, end);
    insert(screenful.c_str());
    EXPECT_EQ(firstChar(), 0);
}

TEST_F(MleTest, DeleteAdjustsSelectionAndFirstVisibleLine)
{
    insertNumberedLines(100);
    send(MLM_SETFIRSTCHAR, 8 * 50);
    send(MLM_SETSEL, 8 * 60 + 2, 8 * 60 + 5);
    EXPECT_EQ(send(MLM_DELETE, 0, 80), 80);
    // Removing the first 80 bytes moves everything behind them back by 80: the view from 400 to
    // 320, the selection from 482 and 485 to 402 and 405.
    EXPECT_EQ(firstChar(), 8 * 40);
    EXPECT_EQ(text(firstChar(), 7), "line 50");
    EXPECT_EQ(selection(), std::make_pair(8 * 50 + 2, 8 * 50 + 5));

    EXPECT_EQ(send(MLM_DELETE, 8 * 50, 8), 8) << "a range holding the selection";
    // The bytes 400 to 407 go, and 402 to 405 with them, so both ends fall to the start of the
    // range.
    EXPECT_EQ(selection(), std::make_pair(8 * 50, 8 * 50));

    // After the first two deletions 800 - 80 - 8 = 712 bytes are left, which is 8 * 89. From 640
    // on only 72 remain to delete, and the reply gives that number.
    EXPECT_EQ(send(MLM_DELETE, 8 * 80, 1000), 8 * 89 - 8 * 80) << "clipped at the end";

    EXPECT_EQ(send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH)), 8 * 80);
    EXPECT_EQ(send(MLM_QUERYTEXTLENGTH), 0);
    EXPECT_EQ(firstChar(), 0);
    EXPECT_EQ(selection(), std::make_pair(0, 0));
    // A text without a byte still has one line, the empty one.
    EXPECT_EQ(send(MLM_QUERYLINECOUNT), 1);
}

namespace {

// Counts the paint events of the widget it is installed on. It returns false so that they still
// reach the widget and the painting goes on as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST_F(MleTest, RefreshOffNestsAndHoldsBackPainting)
{
    PaintCounter counter;
    // The filter belongs on the viewport, as that is the widget a Qt scroll area draws its
    // contents on.
    view->viewport()->installEventFilter(&counter);
    // Lets the paints still due from showing the window pass before the counting matters.
    pumpFor(50);

    send(MLM_DISABLEREFRESH);
    send(MLM_DISABLEREFRESH);
    insert("hidden for now\n");
    send(MLM_ENABLEREFRESH);
    // Reset only after the first enable, so that the count covers just the time in which one
    // disable is still open.
    counter.paints = 0;
    pumpFor(100);
    EXPECT_EQ(counter.paints, 0) << "one enable of two leaves refresh off";
    send(MLM_ENABLEREFRESH);
    EXPECT_TRUE(pumpUntil([&] { return counter.paints > 0; }, 2000));

    // Many inserts with refresh on still paint about once, not once per insert: once their
    // paint has come and the events it left are handled, no other is on its way.
    counter.paints = 0;
    for (int i = 0; i < 200; ++i)
        insert("x\n");
    EXPECT_TRUE(pumpUntil([&] { return counter.paints > 0; }, 2000));
    pumpFor(0);
    pumpFor(0);
    // A little room for paints that come for other reasons; one paint for each insert would give
    // 200.
    EXPECT_LE(counter.paints, 3);
    view->viewport()->removeEventFilter(&counter);
}

TEST_F(MleTest, Search)
{
    insert("alpha Beta gamma beta\n");
    send(MLM_SETSEL, 0, 0);
    char find[] = "beta";
    // The 4 is the length of the text to find. A start of -1 means the cursor, so the same data,
    // sent again, goes on behind the match just selected: 6 to 10, then 17 to 21, then nothing.
    MLE_SEARCHDATA data{28, find, nullptr, 4, 0, -1, -1, 0};

    EXPECT_EQ(send(MLM_SEARCH, MLFSEARCH_SELECTMATCH, reinterpret_cast<long>(&data)), TRUE);
    EXPECT_EQ(data.cchFound, 4);
    EXPECT_EQ(selection(), std::make_pair(6, 10)) << "case folded, cursor at the match's end";
    if (QGuiApplication::clipboard()->supportsSelection()) {
        EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString(), "Beta")
            << "a match selected is the primary selection";
    }
    EXPECT_EQ(send(MLM_SEARCH, MLFSEARCH_SELECTMATCH, reinterpret_cast<long>(&data)), TRUE);
    EXPECT_EQ(selection(), std::make_pair(17, 21)) << "the next search starts at the cursor";
    EXPECT_EQ(send(MLM_SEARCH, MLFSEARCH_SELECTMATCH, reinterpret_cast<long>(&data)), FALSE);
    EXPECT_EQ(selection(), std::make_pair(17, 21)) << "a miss leaves the selection";

    // The cursor is behind the last match by now, so the search has to be given the start of the
    // text. With case respected it passes over "Beta" at 6.
    data.iptStart = 0;
    EXPECT_EQ(send(MLM_SEARCH, MLFSEARCH_CASESENSITIVE, reinterpret_cast<long>(&data)), TRUE);
    EXPECT_EQ(selection(), std::make_pair(17, 21)) << "without SELECTMATCH nothing is selected";
    // The match takes the bytes 17 to 20 and ends at 21, so a stop at 20 cuts off its last letter.
    data.iptStop = 20;
    EXPECT_EQ(send(MLM_SEARCH, MLFSEARCH_CASESENSITIVE, reinterpret_cast<long>(&data)), FALSE)
        << "the only exact match ends beyond the stop";
}

TEST_F(MleTest, SearchBringsTheMatchIntoSight)
{
    insertNumberedLines(200);
    send(MLM_SETFIRSTCHAR, 0);
    send(MLM_SETSEL, 0, 0);
    // In capitals, to be found only because the search folds case unless told otherwise.
    char find[] = "LINE 150";
    MLE_SEARCHDATA data{28, find, nullptr, 8, 0, -1, -1, 0};
    ASSERT_EQ(send(MLM_SEARCH, MLFSEARCH_SELECTMATCH, reinterpret_cast<long>(&data)), TRUE);
    // Compared by line and not by offset, as the lines from 100 on are a byte longer than those
    // before.
    const LONG first = send(MLM_LINEFROMCHAR, firstChar());
    EXPECT_LE(first, 150);
    EXPECT_GT(first + view->wholeVisibleLines(), 150);
}

TEST_F(MleTest, QueryFontFollowsTheWidgetFont)
{
    FATTRS attrs{};
    attrs.usRecordLength = sizeof attrs;
    ASSERT_EQ(LONGFROMMR(WinSendMsg(hwnd, MLM_QUERYFONT, MPFROMP(&attrs), nullptr)), TRUE);
    EXPECT_EQ(attrs.lMaxBaselineExt, QFontMetrics(view->font()).lineSpacing());
    EXPECT_GT(attrs.lAveCharWidth, 0);
    EXPECT_NE(attrs.szFacename[0], '\0');

    const int linesBefore = view->wholeVisibleLines();
    QFont bigger = view->font();
    // Three times the size makes certain that the line height grows and fewer lines fit, whatever
    // the default font.
    bigger.setPointSize(bigger.pointSize() * 3);
    view->setFont(bigger);
    FATTRS after{};
    WinSendMsg(hwnd, MLM_QUERYFONT, MPFROMP(&after), nullptr);
    EXPECT_EQ(after.lMaxBaselineExt, QFontMetrics(bigger).lineSpacing());
    EXPECT_GT(after.lMaxBaselineExt, attrs.lMaxBaselineExt);
    EXPECT_LT(view->wholeVisibleLines(), linesBefore);
}

// The width it reports counts the columns of the window (the pseudo-terminal's size): that of a
// character as drawn, which a font's own average can exceed by a tenth (Noto Sans Mono).
TEST_F(MleTest, QueryFontGivesTheWidthOfACharacterAsDrawn)
{
    for (const char *family : {"Noto Sans Mono", "DejaVu Sans Mono", "DejaVu Serif"}) {
        for (int points : {9, 11, 14}) {
            SCOPED_TRACE(testing::Message() << points << "." << family);
            QFont font(family);
            font.setPointSize(points);
            view->setFont(font);
            FATTRS attrs{};
            attrs.usRecordLength = sizeof attrs;
            WinSendMsg(hwnd, MLM_QUERYFONT, MPFROMP(&attrs), nullptr);
            // Kerning would draw some pairs closer together, and the width of the whole string
            // would no longer be the sum of its characters' widths.
            font.setKerning(false);
            const QString printable = QString::fromLatin1(
                " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
            // The mean over the printable ASCII characters: for a fixed-width font the width of
            // any one of them, for a proportional one a fair average.
            const qreal drawn = QFontMetricsF(font).horizontalAdvance(printable) / static_cast<qreal>(printable.size());
            // The reply is a whole number, so half a pixel is the most that rounding may take.
            EXPECT_LE(std::abs(attrs.lAveCharWidth - drawn), 0.5) << drawn;
        }
    }
}

namespace {

// The procedure that sizeWatcher hands its messages on to. A test stores here what
// WinSubclassWindow returns, before it does anything that sends a message.
PFNWP controlProc = nullptr;
std::vector<std::pair<ULONG, ULONG>> sizesSeen; // (old, new) as packed by the control
int fontChangesSeen = 0;

MRESULT sizeWatcher(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SIZE)
        sizesSeen.emplace_back(ULONGFROMMP(mp1), ULONGFROMMP(mp2));
    if (msg == WM_PRESPARAMCHANGED && ULONGFROMMP(mp1) == PP_FONTNAMESIZE)
        ++fontChangesSeen;
    // Recorded messages are passed on as well, so the control behaves as it does without the
    // watcher.
    return controlProc(hwnd, msg, mp1, mp2);
}

} // namespace

// Exactly as many characters as the columns, and lines as the rows, are drawn inside the text
// area, whatever the font and the scroll bars take.
TEST_F(MleTest, QueryCellsIsWhatFitsTheTextArea)
{
    // Far more characters than fit the widest case, so that the line still has a place for the
    // cursor beyond the last column. Being plain ASCII, its byte offsets are its columns.
    const std::string row(400, 'M');
    for (int i = 0; i < 3; ++i)
        insert((row + "\n").c_str());
    struct Case {
        const char *face;
        int points;
        QSize size;
    };
    const Case cases[] = {{"DejaVu Sans Mono", 10, {640, 300}},
                          {"DejaVu Sans Mono", 13, {517, 211}},
                          {"DejaVu Sans Mono", 9, {800, 123}},
                          {"", 11, {301, 401}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        // An empty face stands for the system's own fixed-width font.
        QFont font = *c.face ? QFont(c.face) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(c.points);
        view->setFont(font);
        view->resize(c.size);
        // Size and scroll bars have to settle first, as they decide how large the viewport is.
        QApplication::processEvents();
        const MRESULT cells = WinSendMsg(hwnd, MLM_QUERYCELLS, nullptr, nullptr);
        const int columns = SHORT1FROMMR(cells);
        const int rows = SHORT2FROMMR(cells);
        const QWidget *area = view->viewport();
        ASSERT_GT(columns, 10);
        // The cursor's place after that many characters is where they end. If a character were 8
        // pixels wide and the area 517, 64 of them would end at 512 and fit, and 65 would need
        // 520.
        EXPECT_LE(view->caretRect(columns).x(), area->width());
        EXPECT_GT(view->caretRect(columns + 1).x(), area->width());
        const int spacing = QFontMetrics(font).lineSpacing();
        // The same from both sides for the rows: these fit, one more would not.
        EXPECT_LE(rows * spacing, area->height());
        EXPECT_GT((rows + 1) * spacing, area->height());
    }
}

TEST_F(MleTest, AZoomTellsTheOwnerAsAFontSetFromOutsideDoes)
{
    fontChangesSeen = 0;
    controlProc = WinSubclassWindow(hwnd, sizeWatcher);
    ASSERT_NE(controlProc, nullptr);
    // Taken before the zoom, to be compared with fewer columns after it and the same number after
    // Ctrl+0.
    const LONG columns = SHORT1FROMMR(WinSendMsg(hwnd, MLM_QUERYCELLS, nullptr, nullptr));
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(fontChangesSeen, 1);
    EXPECT_LT(SHORT1FROMMR(WinSendMsg(hwnd, MLM_QUERYCELLS, nullptr, nullptr)), columns);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(fontChangesSeen, 2);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(hwnd, MLM_QUERYCELLS, nullptr, nullptr)), columns);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(fontChangesSeen, 2) << "no change, no message";
}

TEST_F(MleTest, ResizeReachesASubclassedProcedureAsWmSize)
{
    sizesSeen.clear();
    controlProc = WinSubclassWindow(hwnd, sizeWatcher);
    ASSERT_NE(controlProc, nullptr);
    view->resize(321, 123);
    QApplication::processEvents();
    ASSERT_FALSE(sizesSeen.empty());
    // The old size is the one SetUp gave. Width and height travel packed in one parameter, so the
    // expected values are packed the same way.
    EXPECT_EQ(sizesSeen.back().first, ULONGFROMMP(MPFROM2SHORT(400, 300)));
    EXPECT_EQ(sizesSeen.back().second, ULONGFROMMP(MPFROM2SHORT(321, 123)));
}

TEST_F(MleTest, HorizontalRangeEndsAtTheWidestLineAsDrawn)
{
    // The longest line in bytes is not the widest one: two bytes draw one narrow letter.
    std::string accented;
    // 30000 letters are 60000 bytes, more than the 40000 of the next line, which has more letters
    // to draw.
    for (int i = 0; i < 30000; ++i)
        accented += "\xC3\xA9";
    insert((accented + "\n").c_str());
    insert((std::string(40000, 'x') + "\n").c_str());
    const QFontMetricsF metrics(view->font());
    const qreal widest = std::max(metrics.horizontalAdvance(QString(40000, QChar(u'x'))),
                                  metrics.horizontalAdvance(QString(30000, QChar(u'\u00E9'))));
    const QScrollBar *bar = view->horizontalScrollBar();
    int range = 0;
    // The range may grow only after the insert returns, so it is waited for. A scroll bar's
    // maximum plus its page is the full width of the contents; the lambda keeps the last value for
    // the failure message.
    EXPECT_TRUE(pumpUntil([&] { return (range = bar->maximum() + bar->pageStep()) >= widest - 1; }, 2000))
        << "the range ends at " << range << ", short of the widest line";
    // The upper bound leaves room for one character's width and rounding, far below the excess
    // that counting bytes as letters would give.
    EXPECT_LE(range, widest + metrics.maxWidth() + 1) << "no blank space past the end of the widest line";
}
