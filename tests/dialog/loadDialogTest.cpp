// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "resources/resourceIds.h"
#include "resources/resources.h"
#include "tests/dialog/dialogTestSupport.h"
#include "tests/support/windowTestSupport.h"

namespace {

// Loads the search dialog from its template and checks it from two sides: the window calls and
// messages a program would use, and the Qt widgets that stand behind the handles. The dialog gets
// recordingProc as its procedure, which stores what arrives in a shared list and then answers zero
// or forwards to WinDefDlgProc. Tests act on one side, by key, click or message, and read the
// effect from the list or the widgets. The list and the forwarding switch are shared by the whole
// file, so they must be reset before a dialog is loaded, because loading already sends messages.
struct Received {
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    // Sampled while the message is being delivered, since the window may be shown or hidden by the
    // time a test looks at the record.
    bool visible;
};

// Kept outside the fixture because a window procedure is a plain function and has no access to the
// fixture object.
std::vector<Received> received;

// Records every message and leaves all behaviour to the layer's default only when asked to.
bool passToDefault = false;
MRESULT recordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Recording comes before forwarding, so a message that the default procedure sends in turn
    // lands behind the one that caused it. DefaultProcedureHidesOnOkCancelAndClose relies on this
    // order when it looks for the command at index 1.
    received.push_back({msg, mp1, mp2, WinIsWindowVisible(hwnd) != FALSE});
    return passToDefault ? WinDefDlgProc(hwnd, msg, mp1, mp2) : MRFROMLONG(0);
}

// Picks the WM_COMMAND records out of the list in order of arrival. They are copies, so they stay
// valid when the list is cleared.
std::vector<Received> commands()
{
    std::vector<Received> found;
    for (const Received &r : received)
        if (r.msg == WM_COMMAND)
            found.push_back(r);
    return found;
}

// Gives each test a freshly loaded dialog with a visible owner. The owner is an ordinary QWidget
// registered as a window, so tests can move it through Qt and pass it as a handle.
class LoadDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureMainQueue();
        useProgramResources(programResources);
        // Both resets must precede WinLoadDlg: WM_INITDLG arrives during that call, and clearing
        // the list afterwards would lose it.
        received.clear();
        passToDefault = false;
        ownerFrame = new QWidget;
        ownerFrame->show();
        owner = windowing::createWindow(WC_FRAME, WinDefWindowProc, ownerFrame, HWND_DESKTOP, HWND_DESKTOP, 1, 0);
        hwndDlg = WinLoadDlg(HWND_DESKTOP, owner, recordingProc, NULLHANDLE, IDD_SEARCH, &createParams);
        // A fatal failure here keeps the test body from running with a null handle or dialog
        // pointer.
        ASSERT_NE(hwndDlg, NULLHANDLE);
        dialog = windowing::widgetOf<QDialog>(hwndDlg);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        WinDestroyWindow(owner); // the dialog is a Qt child of the owner's window
    }

    // Only the address matters: it is passed to WinLoadDlg and must come back unchanged as mp2 of
    // WM_INITDLG.
    int createParams = 0;
    QWidget *ownerFrame = nullptr;
    HWND owner = NULLHANDLE;
    HWND hwndDlg = NULLHANDLE;
    QDialog *dialog = nullptr;
};

TEST_F(LoadDialog, InitialisesBeforeShowingAndStaysAboveItsOwner)
{
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().msg, WM_INITDLG);
    // Together with the visibility check after loading, this pins the order: the procedure can
    // fill the controls before the user sees the dialog.
    EXPECT_FALSE(received.front().visible);
    EXPECT_EQ(received.front().mp2, &createParams);
    // The first parameter of WM_INITDLG names the control that is to get the focus. The last check
    // of this test confirms that Qt gave it to the same control.
    EXPECT_EQ(HWNDFROMMP(received.front().mp1), WinWindowFromID(hwndDlg, IDC_SEARCHTEXT));

    EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), ownerFrame);
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "no size border";
    EXPECT_FALSE(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(WinQueryWindow(hwndDlg, QW_OWNER), owner);
    EXPECT_EQ(dialog->focusWidget(), dialogItem(hwndDlg, IDC_SEARCHTEXT));
}

TEST_F(LoadDialog, OpensCentredOverItsOwnerAndInsideTheScreen)
{
    // The available geometry leaves out areas such as task bars, so the dialog has to fit into
    // what is really free.
    const QRect screen = ownerFrame->screen()->availableGeometry();
    struct Case {
        const char *name;
        QRect owner;
    };
    // The second owner starts 150 pixels left of the right edge and is 600 wide, so 151 columns
    // lie inside and 449 outside. Its centre is beyond the edge, and plain centring would put the
    // dialog off the screen.
    const Case cases[] = {
        {"in the middle", QRect(screen.left() + 100, screen.top() + 80, 600, 400)},
        {"half off the bottom right", QRect(screen.right() - 150, screen.bottom() - 40, 600, 400)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ownerFrame->setGeometry(c.owner);
        // The dialog from SetUp was placed before the owner moved, so each case loads another one
        // to get a new placement.
        const HWND second = WinLoadDlg(HWND_DESKTOP, owner, recordingProc, NULLHANDLE, IDD_SEARCH, nullptr);
        ASSERT_NE(second, NULLHANDLE);
        const QRect placed = windowing::widgetOf<QDialog>(second)->geometry();
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        // Chosen by geometry rather than by case name: on a screen too small for the first owner,
        // exact centring cannot be demanded and the weaker check applies.
        if (screen.contains(c.owner)) {
            // Two pixels of total deviation allow for rounding by one in each direction when odd
            // and even sizes are centred on each other.
            EXPECT_LE((placed.center() - ownerFrame->frameGeometry().center()).manhattanLength(), 2);
        } else {
            EXPECT_TRUE(placed.intersects(ownerFrame->frameGeometry()));
        }
        WinDestroyWindow(second);
    }
}

TEST_F(LoadDialog, BuildsTheControlsOfTheTemplate)
{
    char title[64];
    // The returned length leaves out the terminating zero: the ten characters of the title give
    // 10.
    EXPECT_EQ(WinQueryWindowText(hwndDlg, sizeof title, title), 10);
    EXPECT_STREQ(title, "search for");

    auto *label = dialogItem<QLabel>(hwndDlg, IDC_SEARCHLABEL);
    auto *entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
    auto *check = dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE);
    auto *search = dialogItem<QPushButton>(hwndDlg, DID_OK);
    auto *close = dialogItem<QPushButton>(hwndDlg, DID_CANCEL);
    // Stops before the pointers are used if a control is absent or of another widget type.
    ASSERT_TRUE(label && entry && check && search && close);
    EXPECT_EQ(label->text(), "search for:");
    EXPECT_EQ(entry->text(), "");
    EXPECT_EQ(check->text(), "case sensitive");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(search->text(), "Search");
    EXPECT_EQ(close->text(), "Close");
    EXPECT_TRUE(search->isDefault());
    EXPECT_FALSE(close->isDefault());
    // The list type is spelled out because the pointers have different classes and a bare brace
    // list could not be deduced.
    for (QWidget *control : std::initializer_list<QWidget *>{label, entry, check, search, close}) {
        EXPECT_EQ(control->parentWidget(), dialog);
        EXPECT_TRUE(control->isVisible());
        // A child's geometry is in its parent's coordinates, so it can be compared directly with
        // the dialog's own rectangle.
        EXPECT_TRUE(dialog->rect().contains(control->geometry())) << control->metaObject()->className();
    }

    // Lower-left origin turned into Qt's: the label and check box on top, the buttons at the bottom.
    EXPECT_LT(label->geometry().bottom(), entry->geometry().top());
    EXPECT_LT(check->geometry().bottom(), entry->geometry().top());
    EXPECT_GT(check->geometry().left(), label->geometry().right());
    EXPECT_LT(entry->geometry().bottom(), search->geometry().top());
    EXPECT_EQ(search->geometry().top(), close->geometry().top());
    EXPECT_GT(close->geometry().left(), search->geometry().right());
    // Multiplying before dividing keeps the integer arithmetic exact enough: a width of 250 gives
    // 187, whereas 3 / 4 on its own would be 0.
    EXPECT_GT(entry->width(), dialog->width() * 3 / 4);

    // The search's own additions: the mnemonic of the box, and the button Shift+Enter presses.
    auto *regular = dialogItem<QCheckBox>(hwndDlg, IDC_REGULAREXPRESSION);
    auto *previous = dialogItem<QPushButton>(hwndDlg, IDC_PREVIOUS);
    auto *count = dialogItem<QLabel>(hwndDlg, IDC_MATCHCOUNT);
    ASSERT_TRUE(regular && previous && count);
    EXPECT_EQ(regular->text(), "&Regular expression");
    EXPECT_EQ(previous->text(), "Previous");
    for (QWidget *control : std::initializer_list<QWidget *>{regular, previous, count})
        EXPECT_TRUE(dialog->rect().contains(control->geometry())) << control->metaObject()->className();
    EXPECT_GT(previous->geometry().left(), search->geometry().right());
    EXPECT_LT(previous->geometry().right(), close->geometry().left());
    EXPECT_EQ(label->buddy(), entry) << "the count names no control";
}

TEST_F(LoadDialog, TheSearchFieldIsNamedByItsLabel)
{
    auto *label = dialogItem<QLabel>(hwndDlg, IDC_SEARCHLABEL);
    auto *entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
    ASSERT_TRUE(label && entry);
    EXPECT_EQ(label->buddy(), entry);
    // The label must name the field for assistive tools too, so the relation is read from both
    // ends: the field points to its label, and the label points back to the field.
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(entry);
    QAccessibleInterface *labelling = QAccessible::queryAccessibleInterface(label);
    ASSERT_TRUE(field && labelling);
    EXPECT_EQ(field->text(QAccessible::Name), "search for:");
    const auto labelledBy = field->relations(QAccessible::Label);
    ASSERT_EQ(labelledBy.size(), 1);
    EXPECT_EQ(labelledBy.front().first, labelling);
    const auto labels = labelling->relations(QAccessible::Labelled);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first, field);
}

TEST_F(LoadDialog, TabsThroughTheTabStopsInTemplateOrder)
{
    // The first stop is repeated at the end, so the walk also checks that Tab wraps round from the
    // last button to the search field.
    const std::vector<ULONG> order = {IDC_SEARCHTEXT, IDC_CASESENSITIVE, IDC_REGULAREXPRESSION, DID_OK,
                                      IDC_PREVIOUS,   DID_CANCEL,        IDC_SEARCHTEXT};
    QWidget *current = dialogItem(hwndDlg, IDC_SEARCHTEXT);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget *next = current->nextInFocusChain();
        // Qt's focus chain also holds widgets that Tab passes over, such as labels, and these are
        // skipped. The chain is circular, so the search ends as long as one widget has a policy
        // looked for here.
        while (next->focusPolicy() != Qt::StrongFocus && next->focusPolicy() != Qt::TabFocus)
            next = next->nextInFocusChain();
        EXPECT_EQ(next, dialogItem(hwndDlg, order[i])) << "after tab stop " << i;
        current = next;
    }
}

TEST_F(LoadDialog, KeysButtonsAndCloseBecomeCommandsWithoutHiding)
{
    // Four inputs follow, and the records must match them one to one in this order: Return,
    // Escape, a click through Qt and a click by message.
    auto *entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
    pressKey(entry, Qt::Key_Return);
    pressKey(entry, Qt::Key_Escape);
    dialogItem<QPushButton>(hwndDlg, DID_CANCEL)->click();
    WinSendDlgItemMsg(hwndDlg, DID_OK, BM_CLICK, MPVOID(), MPVOID());
    // Lets the event loop run, so that commands that are queued rather than sent directly are in
    // the list before it is read.
    pumpFor(20);

    const auto got = commands();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(SHORT1FROMMP(got[0].mp1), DID_OK);
    // Return in the entry field counts as pressing the default button, hence the push button as
    // source.
    EXPECT_EQ(SHORT1FROMMP(got[0].mp2), CMDSRC_PUSHBUTTON);
    EXPECT_EQ(SHORT1FROMMP(got[1].mp1), DID_CANCEL);
    EXPECT_EQ(SHORT1FROMMP(got[2].mp1), DID_CANCEL);
    EXPECT_EQ(SHORT1FROMMP(got[2].mp2), CMDSRC_PUSHBUTTON);
    EXPECT_EQ(SHORT1FROMMP(got[3].mp1), DID_OK);
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg)) << "only the procedure hides the dialog";

    received.clear();
    dialog->close();
    // The recording procedure answers zero, so closing ends with this one message: no command
    // follows it and the window stays up.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, WM_CLOSE);
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg));
}

TEST_F(LoadDialog, DefaultProcedureHidesOnOkCancelAndClose)
{
    // Switched on only now, so WM_INITDLG was still answered by the recorder. SetUp turns it off
    // again for the next test.
    passToDefault = true;
    for (ULONG command : {DID_OK, DID_CANCEL}) {
        // Shown again in each round because the command before has hidden it. Otherwise the second
        // check would pass without any effect of its own.
        WinShowWindow(hwndDlg, TRUE);
        WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        EXPECT_FALSE(WinIsWindowVisible(hwndDlg)) << command;
    }
    WinShowWindow(hwndDlg, TRUE);
    WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(IDC_CASESENSITIVE), MPVOID());
    EXPECT_TRUE(WinIsWindowVisible(hwndDlg)) << "other commands keep it";

    received.clear();
    dialog->close();
    EXPECT_FALSE(WinIsWindowVisible(hwndDlg));
    // The close message is recorded first and forwarded. The default procedure then turns it into
    // a cancel command, which passes through the recorder as the second entry.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].msg, WM_COMMAND);
    EXPECT_EQ(SHORT1FROMMP(received[1].mp1), DID_CANCEL);
    EXPECT_TRUE(windowing::findWindow(hwndDlg)) << "never destroyed";
}

TEST_F(LoadDialog, EntryFieldLimitsSelectsAndCopiesUtf8)
{
    const std::string longText(40, 'x');
    EXPECT_TRUE(WinSetDlgItemText(hwndDlg, IDC_SEARCHTEXT, longText.c_str()));
    // The 40 characters are cut to 32, the limit in force before any EM_SETTEXTLIMIT, and the call
    // still reports success.
    EXPECT_EQ(WinQueryDlgItemTextLength(hwndDlg, IDC_SEARCHTEXT), 32);
    WinSendDlgItemMsg(hwndDlg, IDC_SEARCHTEXT, EM_SETTEXTLIMIT, MPFROMSHORT(5), MPVOID());
    WinSetDlgItemText(hwndDlg, IDC_SEARCHTEXT, longText.c_str());
    EXPECT_EQ(WinQueryDlgItemTextLength(hwndDlg, IDC_SEARCHTEXT), 5);
    // The limit of 5 has to go before the next text, which needs 7 bytes.
    WinSendDlgItemMsg(hwndDlg, IDC_SEARCHTEXT, EM_SETTEXTLIMIT, MPFROMSHORT(32), MPVOID());

    WinSetDlgItemText(hwndDlg, IDC_SEARCHTEXT, "grüße");
    // Lengths count UTF-8 bytes, not characters: three plain letters take 3 bytes, and the two
    // others take 2 each, making 7.
    EXPECT_EQ(WinQueryDlgItemTextLength(hwndDlg, IDC_SEARCHTEXT), 7);
    char buffer[16];
    EXPECT_EQ(WinQueryDlgItemText(hwndDlg, IDC_SEARCHTEXT, sizeof buffer, buffer), 7u);
    EXPECT_STREQ(buffer, "grüße");
    // Four bytes of room leave three for text after the terminating zero. The third would be the
    // first half of the two-byte letter, so the copy ends after two.
    EXPECT_EQ(WinQueryDlgItemText(hwndDlg, IDC_SEARCHTEXT, 4, buffer), 2u) << "never half a character";
    EXPECT_STREQ(buffer, "gr");

    auto *entry = dialogItem<QLineEdit>(hwndDlg, IDC_SEARCHTEXT);
    // Selection offsets are bytes as well: the letters start at 0, 1, 2, 4 and 6, so 2 to 6 covers
    // exactly the two double-byte ones.
    WinSendDlgItemMsg(hwndDlg, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(2, 6), MPVOID());
    EXPECT_EQ(entry->selectedText(), QString::fromUtf8("üß"));
    // An end far beyond the text selects up to the last character.
    WinSendDlgItemMsg(hwndDlg, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(0, 65535), MPVOID());
    EXPECT_EQ(entry->selectedText(), QString::fromUtf8("grüße"));
}

TEST_F(LoadDialog, CheckBoxAnswersAndTakesItsState)
{
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDC_CASESENSITIVE, BM_QUERYCHECK, MPVOID(), MPVOID())), 0);
    WinSendDlgItemMsg(hwndDlg, IDC_CASESENSITIVE, BM_SETCHECK, MPFROMSHORT(1), MPVOID());
    EXPECT_TRUE(dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE)->isChecked());
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDC_CASESENSITIVE, BM_QUERYCHECK, MPVOID(), MPVOID())), 1);
    // A click through Qt must show up in the next query, so the state is not kept apart from the
    // widget.
    dialogItem<QCheckBox>(hwndDlg, IDC_CASESENSITIVE)->click();
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDC_CASESENSITIVE, BM_QUERYCHECK, MPVOID(), MPVOID())), 0);
    EXPECT_TRUE(commands().empty()) << "the check box sends no command";
}

// Takes the message text out of the error block, or gives an empty string when there is no block.
std::string lastErrorText()
{
    PERRINFO info = WinGetErrorInfo(testHab());
    if (!info)
        return {};
    const char *base = reinterpret_cast<const char *>(info);
    // Two steps of indirection: the field holds the offset of an array of offsets, and the array's
    // first entry leads to the string. Both count in bytes from the start of the block.
    const auto offset = *reinterpret_cast<const USHORT *>(base + info->offaoffszMsg);
    // Copied before the block is freed, since the pointer leads into it.
    std::string text = base + offset;
    WinFreeErrorInfo(info);
    return text;
}

// Does not use the fixture, because no dialog may come into being here. It therefore sets up the
// queue and clears the shared list itself.
TEST(LoadDialogFailure, UnknownTemplateOrModuleGivesNoWindowAndAnError)
{
    ensureMainQueue();
    received.clear();
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingProc, NULLHANDLE, 999, nullptr), NULLHANDLE);
    EXPECT_NE(lastErrorText().find("999"), std::string::npos);
    // The template id is valid this time, so the failure comes from the module handle alone.
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, NULLHANDLE, recordingProc, 7, IDD_SEARCH, nullptr), NULLHANDLE);
    const std::string error = lastErrorText();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.substr(error.size() - 2), ": ");
    // Neither attempt got as far as calling the dialog procedure.
    EXPECT_TRUE(received.empty());
}

} // namespace
