// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "mleWindow.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"
#include "startup/winInfo.h"
#include "tests/dialog/dialogTestSupport.h"
#include "tests/support/windowTestSupport.h"
#include "view/dispatchEdit.h"
#include "view/dispatchFind.h"

namespace {

using Selection = std::pair<LONG, LONG>;

// The saved search as the dialog keeps it: an array of its own, released with delete[].
PSZ savedSearch(const char *text)
{
    const size_t size = std::strlen(text) + 1;
    // memcpy returns its destination, so the new array itself is handed back, with the terminator
    // counted in size.
    return static_cast<PSZ>(std::memcpy(new char[size], text, size));
}

// Activating a window is asynchronous even on the offscreen platform.
bool focusReaches(HWND hwnd)
{
    return pumpUntil([hwnd] { return WinQueryFocus(HWND_DESKTOP) == hwnd; }, 5000);
}

// A text view holding `text` and the search dialog owned by it, as the Search command makes them.
class SearchDialog : public ::testing::Test {
protected:
    // Builds the view inside a plain widget as its frame and puts it into the global wi, where the
    // dialog and the view's own procedure look for it. The dialog is not made here: tests first
    // set the saved search and the text it is to open on.
    void SetUp() override
    {
        ensureMainQueue();
        useProgramResources(programResources);
        frame = new QWidget;
        wi.hwndEdit = windowing::createMleWindow(frame, HWND_DESKTOP, HWND_DESKTOP, FID_CLIENT, MLS_READONLY);
        ASSERT_NE(wi.hwndEdit, NULLHANDLE);
        // WinSubclassWindow returns the procedure it replaces, which goes into the program-wide
        // mleWindowProc.
        mleWindowProc = WinSubclassWindow(wi.hwndEdit, dbgDispatchEdit);
        windowing::widgetOf(wi.hwndEdit)->resize(400, 300);
        frame->resize(400, 300);
        frame->show();
        // wi outlives each test, so every test starts from no saved search and an unchecked case
        // box.
        clearSavedSearch();
    }
    void TearDown() override
    {
        clearSavedSearch();
        delete frame; // the view's window and the dialog go with it
        // The handles are dropped because wi is global and the next test must not meet windows
        // that are gone.
        wi.hwndEdit = NULLHANDLE;
        wi.hwndFind = NULLHANDLE;
    }

    static void clearSavedSearch()
    {
        // Needs an array from new[], as savedSearch makes; a null pointer is fine too.
        delete[] wi.findText;
        wi.findText = nullptr;
        wi.findCaseMode = 0;
    }

    void openDialog()
    {
        // The view is the owner. The dialog fills its fields from wi while it loads, so a saved
        // search has to be in place before this call.
        hwndDlg = WinLoadDlg(HWND_DESKTOP, wi.hwndEdit, dbgDispatchFind, NULLHANDLE, IDD_SEARCH, nullptr);
        ASSERT_NE(hwndDlg, NULLHANDLE);
        wi.hwndFind = hwndDlg; // the view's news of the count reach it
        entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
        caseBox = dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE);
        regularBox = dialogItem<QCheckBox>(hwndDlg, IDC_REGULAREXPRESSION);
        count = dialogItem<QLabel>(hwndDlg, IDC_MATCHCOUNT);
        ASSERT_TRUE(entry && caseBox && regularBox && count);
    }

    // Inserts the text, puts an empty selection at the cursor, then opens the dialog. The cursor
    // is set after the insertion because inserting moves it behind the new text.
    void showText(const char *text, LONG cursor)
    {
        WinSendMsg(wi.hwndEdit, MLM_INSERT, MPFROMP(text), MPVOID());
        WinSendMsg(wi.hwndEdit, MLM_SETSEL, MPFROMLONG(cursor), MPFROMLONG(cursor));
        openDialog();
    }

    // Gives the lower and the upper end of the selection, so an empty one has two equal numbers.
    // They are byte offsets into UTF-8 text: an umlaut counts as two.
    Selection viewSelection() const
    {
        return {LONGFROMMR(WinSendMsg(wi.hwndEdit, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL), MPVOID())),
                LONGFROMMR(WinSendMsg(wi.hwndEdit, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL), MPVOID()))};
    }

    // Search as the user does: the text typed into the field, then a click that takes the focus
    // to the Search button.
    void search(const char *findText, bool caseSensitive = false, bool regular = false)
    {
        entry->setText(QString::fromUtf8(findText));
        caseBox->setChecked(caseSensitive);
        regularBox->setChecked(regular);
        const HWND hwndSearch = WinWindowFromID(hwndDlg, DID_OK);
        // click() alone would leave the focus where it is. Moving it to the button first gives
        // meaning to the later checks that the entry field has the focus again.
        WinSetFocus(HWND_DESKTOP, hwndSearch);
        windowing::widgetOf<QAbstractButton>(hwndSearch)->click();
    }

    // TearDown deletes the frame; the pointers below belong to the dialog and are never deleted
    // here. They stay null until openDialog, or a test that opens the dialog in another way, sets
    // them.
    QWidget *frame = nullptr;
    HWND hwndDlg = NULLHANDLE;
    QLineEdit *entry = nullptr;
    QCheckBox *caseBox = nullptr;
    QCheckBox *regularBox = nullptr;
    QLabel *count = nullptr;
};

TEST_F(SearchDialog, MatchOnlyBeforeTheCursorIsFoundFromTheStart)
{
    // The only match covers 0 to 6 and the cursor stands at 15, so the search has to wrap round.
    // Wrapping is no failure and must not ring.
    showText("needle in a haystack\n", 15);
    const auto bells = windowing::bellCount();
    search("needle");
    EXPECT_EQ(viewSelection(), Selection(0, 6));
    EXPECT_EQ(windowing::bellCount(), bells);
    EXPECT_TRUE(focusReaches(WinWindowFromID(hwndDlg, IDC_SEARCHTEXT)));
}

struct CaseRow {
    const char *name;
    const char *text;
    const char *find;
    bool caseSensitive;
    Selection expected; // {-1, -1}: no match, the cursor stays at 0
};

// googletest finds this overload by its argument's type and prints the row's name when a case
// fails.
void PrintTo(const CaseRow &row, std::ostream *out) { *out << row.name; }

class SearchCase : public SearchDialog, public ::testing::WithParamInterface<CaseRow> {};

TEST_P(SearchCase, FoldsLettersOnlyWhenCaseInsensitive)
{
    const CaseRow &row = GetParam();
    showText(row.text, 0);
    // The count runs on from test to test, so only its difference from here on means anything.
    const auto bells = windowing::bellCount();
    search(row.find, row.caseSensitive);
    const bool found = row.expected.first >= 0;
    EXPECT_EQ(viewSelection(), found ? row.expected : Selection(0, 0));
    // A hit is silent, a miss rings exactly once.
    EXPECT_EQ(windowing::bellCount(), bells + (found ? 0 : 1));
}

// In "exactCaseFound" the search has to pass over HELLO at 4 and stop at the lower-case word at
// 10. In "umlautsFound" the match begins at 6 and ends at 13: five letters, of which two take two
// bytes each.
INSTANTIATE_TEST_SUITE_P(Rows, SearchCase,
                         ::testing::Values(CaseRow{"capitalsFound", "say HELLO twice\n", "hello", false, {4, 9}},
                                           CaseRow{"capitalsMissed", "say HELLO twice\n", "hello", true, {-1, -1}},
                                           CaseRow{"exactCaseFound", "say HELLO hello\n", "hello", true, {10, 15}},
                                           CaseRow{"umlautsFound", "Viele GRÜßE\n", "grüße", false, {6, 13}},
                                           CaseRow{"umlautsMissed", "Viele GRÜßE\n", "grüße", true, {-1, -1}}));

TEST_F(SearchDialog, EmptyFieldSearchesNothingAndSoundsNothing)
{
    showText("some text\n", 2);
    // Replaces the bare cursor by a real selection, so the test would notice if the empty search
    // collapsed or moved it.
    WinSendMsg(wi.hwndEdit, MLM_SETSEL, MPFROMLONG(1), MPFROMLONG(4));
    const auto bells = windowing::bellCount();
    search("");
    EXPECT_EQ(windowing::bellCount(), bells);
    EXPECT_EQ(viewSelection(), Selection(1, 4));
    EXPECT_TRUE(focusReaches(WinWindowFromID(hwndDlg, IDC_SEARCHTEXT)));
}

TEST_F(SearchDialog, TextFoundNowhereSoundsOnceAndSelectsTheEntry)
{
    showText("some text\n", 2);
    const auto bells = windowing::bellCount();
    search("missing");
    EXPECT_EQ(windowing::bellCount(), bells + 1);
    EXPECT_EQ(viewSelection(), Selection(2, 2));
    // The whole entry is selected, so that typing replaces the text that was not found.
    EXPECT_EQ(entry->selectedText(), "missing");
    EXPECT_TRUE(focusReaches(WinWindowFromID(hwndDlg, IDC_SEARCHTEXT)));
}

TEST_F(SearchDialog, RepeatedSearchStepsFromMatchToMatchAndWraps)
{
    showText("ab cab\nab\n", 0);
    // The matches lie at 0, 4 and 7. The first search takes the one right at the cursor, the next
    // ones go on behind the current selection, and the fourth comes round to the start.
    for (const Selection &expected : {Selection(0, 2), Selection(4, 6), Selection(7, 9), Selection(0, 2)}) {
        search("ab");
        EXPECT_EQ(viewSelection(), expected);
    }
}

TEST_F(SearchDialog, EnterInTheEntryFieldSearches)
{
    showText("one two\n", 0);
    entry->setText("two");
    pressKey(entry, Qt::Key_Return);
    EXPECT_EQ(viewSelection(), Selection(4, 7));
}

TEST_F(SearchDialog, CloseWithEmptyFieldReleasesTheSavedTextAndSavesTheCheckBox)
{
    // Set before showText, since the dialog reads it on loading, and made with new[] because the
    // dialog releases it on closing.
    wi.findText = savedSearch("earlier");
    showText("text\n", 0);
    entry->clear();
    caseBox->setChecked(true);
    dialogItem<QAbstractButton>(hwndDlg, DID_CANCEL)->click();
    EXPECT_EQ(wi.findText, nullptr);
    EXPECT_EQ(wi.findCaseMode, 1u);
    EXPECT_FALSE(WinIsWindowVisible(hwndDlg));
    EXPECT_TRUE(windowing::findWindow(hwndDlg)) << "hidden, not destroyed";
    EXPECT_TRUE(focusReaches(wi.hwndEdit));
}

// A real Escape, and the window manager's close: both save the state and hide like Close.
TEST_F(SearchDialog, EscapeAndWindowCloseBehaveLikeClose)
{
    showText("text\n", 0);
    // The two rounds differ in both text and case setting, so the second cannot pass on what the
    // first one saved.
    for (const bool byEscape : {true, false}) {
        // The first round ends with the dialog hidden, so it is shown again for the second.
        WinShowWindow(hwndDlg, TRUE);
        // Neither word occurs in the text; the search serves to fill the fields and move the focus
        // away from the view.
        search(byEscape ? "grüße" : "other", byEscape);
        if (byEscape)
            pressKey(entry, Qt::Key_Escape);
        else
            windowing::widgetOf(hwndDlg)->close();
        ASSERT_NE(wi.findText, nullptr);
        EXPECT_STREQ(wi.findText, byEscape ? "grüße" : "other");
        EXPECT_EQ(wi.findCaseMode, byEscape ? 1u : 0u);
        EXPECT_FALSE(WinIsWindowVisible(hwndDlg));
        EXPECT_TRUE(focusReaches(wi.hwndEdit));
    }
}

TEST_F(SearchDialog, NewDialogShowsTheSavedSearchSelected)
{
    // Both values must be in wi before showText loads the dialog.
    wi.findText = savedSearch("grüße");
    wi.findCaseMode = 1;
    showText("text\n", 0);
    EXPECT_EQ(entry->text(), QString::fromUtf8("grüße"));
    EXPECT_EQ(entry->selectedText(), QString::fromUtf8("grüße"));
    EXPECT_TRUE(caseBox->isChecked());
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
}

// The view's Search command makes the dialog once; later it brings the same one back as it was.
TEST_F(SearchDialog, SearchCommandShowsTheSameDialogAgainWithItsTextSelected)
{
    // With no dialog known, the command has to make one. This test bypasses openDialog, so caseBox
    // and the other pointers stay null and the check box is looked up by its id.
    wi.hwndFind = NULLHANDLE;
    const auto searchCommand = [] {
        // The second parameter says that an accelerator key gave the command, not the mouse.
        WinSendMsg(wi.hwndEdit, WM_COMMAND, MPFROMSHORT(IDM_SEARCH), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    };
    searchCommand();
    // The command leaves the new dialog's handle in wi.
    hwndDlg = wi.hwndFind;
    ASSERT_NE(hwndDlg, NULLHANDLE);
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
    entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
    // Both fields are changed before hiding, so a dialog built anew or reset would show up below.
    entry->setText("word");
    dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE)->setChecked(true);
    pressKey(entry, Qt::Key_Escape);
    ASSERT_FALSE(WinIsWindowVisible(hwndDlg));
    EXPECT_TRUE(focusReaches(wi.hwndEdit));

    searchCommand();
    // The same handle means that no second dialog was made.
    EXPECT_EQ(wi.hwndFind, hwndDlg);
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
    // setText leaves nothing selected, so the dialog itself has marked the word since then.
    EXPECT_EQ(entry->selectedText(), "word");
    EXPECT_TRUE(dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE)->isChecked());
    EXPECT_TRUE(focusReaches(WinWindowFromID(hwndDlg, IDC_SEARCHTEXT)));
}

struct PatternRow {
    const char *name;
    const char *find;
    bool regular;
    Selection expected; // {-1, -1}: nothing selected
    const char *count;
};

void PrintTo(const PatternRow &row, std::ostream *out) { *out << row.name; }

class PatternCase : public SearchDialog, public ::testing::WithParamInterface<PatternRow> {};

// The box decides whether the characters of an expression are its operators or plain text; an
// expression that is not one says so and rings, and selects nothing.
TEST_P(PatternCase, RegularExpressionBoxDecidesHowTheTextIsRead)
{
    const PatternRow &row = GetParam();
    // Each row searches this one line: "b+c" as text is found at 1, as an expression it matches
    // "bbc" at 6, "a(" stands at 10 and ERR7 at 13.
    showText("ab+c abbc a( ERR7\n", 0);
    const auto bells = windowing::bellCount();
    search(row.find, false, row.regular);
    const bool found = row.expected.first >= 0;
    EXPECT_EQ(viewSelection(), found ? row.expected : Selection(0, 0));
    EXPECT_EQ(windowing::bellCount(), bells + (found ? 0 : 1));
    // The count may arrive after the selection, so the label is waited for instead of read at
    // once.
    EXPECT_TRUE(pumpUntil([&] { return count->text() == row.count; }, 5000)) << count->text().toStdString();
}

// "foldedExpression" finds ERR7 because the case box is off for every row. "q*" matches the empty
// string anywhere, but an empty match counts as none: nothing is selected and the bell rings.
INSTANTIATE_TEST_SUITE_P(
    Rows, PatternCase,
    ::testing::Values(PatternRow{"operatorsAsText", "b+c", false, {1, 4}, "1 of 1"},
                      PatternRow{"operatorsAsExpression", "b+c", true, {6, 9}, "1 of 1"},
                      PatternRow{"foldedExpression", "err\\d", true, {13, 17}, "1 of 1"},
                      PatternRow{"parenthesisAsText", "a(", false, {10, 12}, "1 of 1"},
                      PatternRow{"invalidExpression", "a(", true, {-1, -1}, "not a valid regular expression"},
                      PatternRow{"expressionNowhere", "z+", true, {-1, -1}, "no match"},
                      PatternRow{"onlyEmptyMatches", "q*", true, {-1, -1}, "no match"}));

// Shift+Enter and the Previous button step back from match to match and round from the end,
// and the count says which match is selected.
TEST_F(SearchDialog, ShiftEnterAndPreviousStepBackAndWrap)
{
    showText("ab cab\nab\n", 0);
    entry->setText("ab");
    // Waits until the counting is through; from then on each step's number can be checked without
    // waiting.
    ASSERT_TRUE(pumpUntil([&] { return count->text() == "3 matches"; }, 5000)) << count->text().toStdString();
    const auto bells = windowing::bellCount();
    // The cursor starts at 0 with no match before it, so the first step back already wraps to the
    // last match, as does the fourth from the first one.
    const std::vector<std::pair<Selection, QString>> steps = {
        {{7, 9}, "3 of 3"}, {{4, 6}, "2 of 3"}, {{0, 2}, "1 of 3"}, {{7, 9}, "3 of 3"}};
    // Alternates the two ways: the key takes the first and third step, the button the second and
    // fourth.
    bool byButton = false;
    for (const auto &[selection, number] : steps) {
        if (byButton)
            dialogItem<QAbstractButton>(hwndDlg, IDC_PREVIOUS)->click();
        else
            pressKey(entry, Qt::Key_Return, Qt::ShiftModifier);
        byButton = !byButton;
        EXPECT_EQ(viewSelection(), selection);
        EXPECT_EQ(count->text(), number);
    }
    // The last step back left the final match selected, so going forwards wraps to the first.
    pressKey(entry, Qt::Key_Return);
    EXPECT_EQ(viewSelection(), Selection(0, 2)) << "Enter goes forwards again";
    EXPECT_EQ(windowing::bellCount(), bells);
    search("missing");
    dialogItem<QAbstractButton>(hwndDlg, IDC_PREVIOUS)->click();
    // One ring for the failed search and one for the failed step back; none of the wraps before
    // them rang.
    EXPECT_EQ(windowing::bellCount(), bells + 2);
}

// A big text is counted while the window goes on answering: the dialog first says how far the
// count got, and the number of the match once it is through.
TEST_F(SearchDialog, BigTextIsCountedWithoutBlockingTheWindow)
{
    // Big enough that no machine counts it in one of the count's slices of the window's time.
    std::string tenLines = "line needle\n";
    for (int i = 1; i < 10; ++i)
        tenLines += "line hay\n";
    std::string text;
    text.reserve(tenLines.size() * 300000);
    for (int i = 0; i < 300000; ++i)
        text += tenLines;
    showText(text.c_str(), 0);
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);
    entry->setText("needle");
    EXPECT_TRUE(count->text().endsWith("...")) << "counted at once: " << count->text().toStdString();
    ASSERT_TRUE(pumpUntil([&] { return count->text() == "300000 matches"; }, 60000)) << count->text().toStdString();
    EXPECT_GT(turns, 1) << "the window's loop ran while the count went on";
    pressKey(entry, Qt::Key_Return);
    pressKey(entry, Qt::Key_Return);
    EXPECT_EQ(count->text(), "2 of 300000");
    pressKey(entry, Qt::Key_Return, Qt::ShiftModifier);
    pressKey(entry, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(count->text(), "300000 of 300000");
}

} // namespace
