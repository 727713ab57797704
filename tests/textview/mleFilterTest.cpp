// SPDX-License-Identifier: MIT
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <string>

#include "tests/textview/mleFixture.h"

namespace {

// One row of the filter table: `before` goes in with no filter set, then `filter` is set, then
// `after` goes in, and `shown` is what must be visible at the end. `before` and `after` joined
// must still be the whole text, since a filter hides lines and takes none out.
struct FilterCase {
    const char *name;
    const char *before; // in the view before the filter is set
    const char *filter;
    bool regular;
    const char *after; // arrives while the filter is set
    const char *shown;
};

// The range is in offsets of the whole text, hidden lines included, so 0 to the model's length
// takes in every shown line.
std::string shownText(const textview::MleView &view) { return view.shownText(0, view.model().length()).toStdString(); }

} // namespace

TEST_F(MleTest, FilterShowsTheLinesItPicksAndKeepsUpWithNewOnes)
{
    // Anchors in a regular expression apply to each line: `^e\d+$` picks "e1", "e22" and "e3" but
    // neither "ex" nor "f2".
    const FilterCase cases[] = {
        {"case folded", "a\nerror 1\nb\nERROR 2\nÉté\n", "error", false, "", "error 1\nERROR 2\n"},
        {"folded Latin-1", "été\nhiver\n", "ÉTÉ", false, "", "été\n"},
        {"lines added while filtered", "error 1\nok\n", "error", false, "fine\nerror 2\nok\n", "error 1\nerror 2\n"},
        {"a line that matches only once its rest arrives", "ok\nwarn", "warning", false, "ing: x\nok\n",
         "warning: x\n"},
        {"a line cut off at the end shows once it matches", "ok\n", "err", false, "error", "error"},
        {"! hides the lines that contain the rest", "debug 1\ninfo\nDEBUG 2\nwarn\n", "!debug", false, "debug 3\nx\n",
         "info\nwarn\nx\n"},
        {"a lone ! filters nothing", "a\nb\n", "!", false, "", "a\nb\n"},
        {"regular expression", "e1\nex\nf2\ne22\n", "^e\\d+$", true, "e3\n", "e1\ne22\ne3\n"},
        {"regular expression folded", "Error: x\nok\n", "^error:", true, "", "Error: x\n"},
        {"regular expression without a match", "a\nb\n", "z+", true, "c\n", ""},
        {"invalid expression filters nothing", "a\nb\n", "(", true, "c\n", "a\nb\nc\n"},
        {"!regular expression", "a1\nb\na2\n", "!^a\\d", true, "a3\nc\n", "b\nc\n"},
        {"without a match, text that arrives", "a\n", "hit", false, "x\nhit 1\n", "hit 1\n"},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one view, so the text and the filter of the row before are cleared first;
        // otherwise `before` would arrive already filtered.
        send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
        view->setFilter({}, false);
        insert(c.before);
        view->setFilter(QString::fromUtf8(c.filter), c.regular);
        // The text goes in right behind `before`, so it can complete an open line: "warn" is
        // hidden under "warning" until "ing: x" arrives.
        insert(c.after);
        EXPECT_EQ(shownText(*view), c.shown);
        // The whole text stays; only what is shown changes.
        EXPECT_EQ(text(), std::string(c.before) + c.after);
    }
}

TEST_F(MleTest, FilterIndexHoldsAcrossInsertsAboveAndDeletes)
{
    insert("keep 1\ndrop\nkeep 2\n");
    view->setFilter("keep", false);
    // Text put above other text, a line cut by a delete, a line joined to the next by one.
    send(MLM_SETSEL, 0, 0);
    insert("keep 0\nno\n");
    EXPECT_EQ(shownText(*view), "keep 0\nkeep 1\nkeep 2\n");
    // Offset 0 and count 2 turn "keep 0" into "ep 0", so a line already picked has to be tested
    // again and drops out.
    send(MLM_DELETE, 0, 2); // "ep 0"
    EXPECT_EQ(shownText(*view), "keep 1\nkeep 2\n");
    // Looked up in the whole text, because "drop" is hidden: the line starts at 15 here, so its
    // line feed is at 19.
    const LONG lineFeedAfterDrop = static_cast<LONG>(text().find("drop\n") + 4);
    send(MLM_DELETE, lineFeedAfterDrop, 1); // "dropkeep 2"
    EXPECT_EQ(shownText(*view), "keep 1\ndropkeep 2\n");
    // Left are "ep 0", "no", "keep 1" and "dropkeep 2": four lines of text, two of them shown.
    EXPECT_EQ(view->shownLineCount(), 2);
    EXPECT_EQ(view->textLineCount(), 4);
}

TEST_F(MleTest, ClearWhileFilteredTakesEveryLineAndTheFilterStays)
{
    insert("error 1\nok\n");
    view->setFilter("error", false);
    // The length is that of the whole text, so the hidden "ok" goes as well.
    send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
    EXPECT_EQ(text(), "");
    EXPECT_EQ(view->shownLineCount(), 0);
    insert("ok\nerror 2\n");
    EXPECT_EQ(shownText(*view), "error 2\n");
}

TEST_F(MleTest, CopySelectAllAndSearchSeeOnlyTheShownLines)
{
    insert("alpha 1\nbeta x\nalpha 2\nbeta y\n");
    view->setFilter("alpha", false);
    view->selectAll();
    view->copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "alpha 1\nalpha 2\n");
    // "x" is in a hidden line only; "2" in a shown one.
    send(MLM_SETSEL, 0, 0);
    MLE_SEARCHDATA search{sizeof search, const_cast<char *>("x"), nullptr, 1, 0, 0, -1, 0};
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(hwnd, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&search))));
    // The new pattern is one character long too, so the find length of 1 set above still fits.
    search.pchFind = const_cast<char *>("2");
    search.iptStart = 0;
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hwnd, MLM_SEARCH, MPFROMLONG(MLFSEARCH_SELECTMATCH), MPFROMP(&search))));
    // A match is reported by its place in the whole text: 21, with the hidden "beta x" counted.
    EXPECT_EQ(selection().first, static_cast<LONG>(text().find("2\nbeta y")));
}

// Offsets count the hidden lines: "a 1" starts at 0, "a 2" at 6 and "a 3" at 12, with a hidden "b"
// at 4 and at 10 that the cursor must step over.
TEST_F(MleTest, KeysMoveOverTheShownLinesOnly)
{
    insert("a 1\nb\na 2\nb\na 3\n");
    view->setFilter("a", false);
    send(MLM_SETSEL, 0, 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(selection().second, 6); // "a 2"
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(selection().second, 12); // the start of "a 3"
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(selection().second, 9); // the end of "a 2"
}

TEST_F(MleTest, RemovingTheFilterKeepsTheCursorsHiddenLineInView)
{
    insertNumberedLines(200);
    view->setFilter("line 0", false); // lines 00..09 shown
    const LONG hidden = lineStart(150);
    send(MLM_SETSEL, hidden, hidden);
    view->removeFilter();
    QApplication::processEvents();
    const LONG first = firstChar();
    EXPECT_LE(first, hidden);
    EXPECT_GT(lineStart(send(MLM_LINEFROMCHAR, first) + view->wholeVisibleLines()), hidden);
}

TEST_F(MleTest, FollowingWorksOnTheShownLines)
{
    view->setFilter("hit", false);
    for (int i = 0; i < 300; ++i)
        insert(i % 3 == 0 ? "hit\n" : "miss\n");
    QApplication::processEvents();
    // The newest shown line is on the last row: the first row is that many shown lines back.
    EXPECT_EQ(view->shownLineCount(), 100);
    const LONG firstLine = send(MLM_LINEFROMCHAR, firstChar());
    EXPECT_EQ(firstLine, 3 * (100 - view->wholeVisibleLines()));
}

TEST_F(MleTest, SaveAsWritesTheShownLinesAndReportsAFailure)
{
    insert("keep 1\r\ndrop\nkeep \xc3\xa9\n");
    view->setFilter("keep", false);
    // The process id in the name keeps test runs going on at the same time from writing to one
    // file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("strimble-save-%1.txt").arg(QCoreApplication::applicationPid()));
    QString error;
    ASSERT_TRUE(view->writeShownText(path, error)) << error.toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The carriage return of "keep 1" is not written, while the check at the end finds it still in
    // the view's text.
    EXPECT_EQ(saved.readAll().toStdString(), "keep 1\nkeep \xc3\xa9\n");
    saved.remove();
    // No ordinary file can be created under /proc, so the write fails whatever rights the user
    // has.
    EXPECT_FALSE(view->writeShownText(QStringLiteral("/proc/strimble-cannot-write-here"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(text(), "keep 1\r\ndrop\nkeep \xc3\xa9\n");
}

// The empty line behind the last line feed is no line of text: a filter that hides lines with
// `!` does not show or count it, wherever the lines it hides stand.
TEST_F(MleTest, NegatedFilterLeavesTheOpenEmptyLineOut)
{
    insert("debug 1\ninfo\nDEBUG 2\nwarn\n");
    view->setFilter(QStringLiteral("!debug"), false);
    // The empty rest behind "warn" holds no "debug" either, so going by the pattern alone the
    // count would be 3.
    EXPECT_EQ(view->shownLineCount(), 2);
    EXPECT_EQ(view->textLineCount(), 4);
    // "debug 3" fills the open line and is hidden, "x" is shown, and a new open line is left at
    // the end, again not counted.
    insert("debug 3\nx\n");
    EXPECT_EQ(view->shownLineCount(), 3);
    EXPECT_EQ(view->textLineCount(), 6);
}
