// SPDX-License-Identifier: MIT
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <tuple>
#include <vector>

#include "tests/frame/frameFixture.h"

namespace {

// Checks the frame's menu through three views: the attribute messages a program sends, the QAction
// objects Qt shows, and the accessibility tree that screen readers use. The helpers look up the
// menu through the frame on each call, so tests can change an attribute by message and read it
// back from Qt, or the other way round. Picks made through Qt are followed to the client's records
// in the fixture.
class MenuTest : public FrameTest {
protected:
    HWND menu() const { return WinWindowFromID(frame, FID_MENU); }
    QMenuBar *bar() const { return windowing::widgetOf<QMenuBar>(menu()); }
    // Items are later addressed by position: 0 Info, 1 Clear, 2 Restart Child, 3 Clear on Restart,
    // 4 Search and 5 Exit.
    QList<QAction *> options() const { return bar()->actions().at(0)->menu()->actions(); }

    // Returns the attribute bits that mask lets through. The default lets all sixteen pass, so a
    // comparison with one value also proves that no other bit is set.
    USHORT query(USHORT id, bool includeSubmenus, USHORT mask = 0xFFFF) const
    {
        return SHORT1FROMMR(WinSendMsg(menu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, includeSubmenus), MPFROMSHORT(mask)));
    }
};

// What the user meets before any command: the Options menu, then the Locations and Text menus
// after it, their mnemonics and key texts as Qt writes them, the child's items greyed until
// there is a child, and no key that Qt would take for itself ahead of the program's
// accelerators.
TEST_F(MenuTest, ShowsTheOptionsWithMnemonicsShortcutTextsAndInitialStates)
{
    ASSERT_NE(menu(), NULLHANDLE);
    // Fatal, because the menus are taken by index below.
    ASSERT_EQ(bar()->actions().size(), 3);
    EXPECT_EQ(bar()->actions().at(0)->text(), "&Options");
    EXPECT_EQ(bar()->actions().at(1)->text(), "&Locations");
    QStringList locations;
    for (const QAction *action : bar()->actions().at(1)->menu()->actions()) {
        locations << action->text();
        // The key name is only part of the label, after the tab. A real shortcut would let Qt take
        // the key before the accelerators see it.
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(locations, QStringList({"&Next Location\tF8", "&Previous Location\tShift+F8", "&Open Location\tReturn"}));
    EXPECT_EQ(bar()->actions().at(2)->text(), "&Text");
    QStringList textItems;
    for (const QAction *action : bar()->actions().at(2)->menu()->actions())
        textItems << action->text();
    EXPECT_EQ(textItems, QStringList({"&Filter\tCtrl+Shift+F", "Save &As...\tCtrl+Shift+S"}));
    ASSERT_FALSE(options().isEmpty());
    EXPECT_EQ(options().last()->text(), "E&xit\tF3");
    int greyed = 0;
    int checked = 0;
    for (const QAction *action : options()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_TRUE(action->shortcut().isEmpty()) << "Qt must not handle the keys itself";
        greyed += action->isEnabled() ? 0 : 1;
        checked += action->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(greyed, 2) << "what the user sees greyed: the child's two items";
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(query(IDM_RESTARTCHILD, true), MIA_DISABLED);
    // Both bits at once: an item can be greyed and still carry its check mark.
    EXPECT_EQ(query(IDM_CLEARONRESTART, true), MIA_DISABLED | MIA_CHECKED);
    // The mask cuts the same answer down to the check bit.
    EXPECT_EQ(query(IDM_CLEARONRESTART, true, MIA_CHECKED), MIA_CHECKED);
    EXPECT_EQ(query(IDM_INFO, true), 0);
}

TEST_F(MenuTest, SetAndQueryItemAttributesRoundTrip)
{
    // Enabling both child items, then taking the check mark off, as the program does.
    EXPECT_TRUE(
        WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_RESTARTCHILD, TRUE), MPFROM2SHORT(MIA_DISABLED, 0)));
    EXPECT_TRUE(
        WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE), MPFROM2SHORT(MIA_DISABLED, 0)));
    // Zero for the full mask: enabling left nothing else behind.
    EXPECT_EQ(query(IDM_RESTARTCHILD, true), 0);
    EXPECT_EQ(query(IDM_CLEARONRESTART, true), MIA_CHECKED) << "a mask leaves the other bits alone";
    // The change made by message must show in the action that the user sees.
    EXPECT_TRUE(options().at(2)->isEnabled());

    // The mask selects the check bit and the zero value clears it. The next call names the same
    // bit in both halves and sets it again.
    EXPECT_TRUE(
        WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE), MPFROM2SHORT(MIA_CHECKED, 0)));
    EXPECT_EQ(query(IDM_CLEARONRESTART, true, MIA_CHECKED), 0);
    EXPECT_FALSE(options().at(3)->isChecked());
    EXPECT_TRUE(WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE),
                           MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED)));
    EXPECT_TRUE(options().at(3)->isChecked());

    // Without submenus only the bar's own item is found.
    EXPECT_FALSE(
        WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEAR, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
    // The refused call changed nothing: the item is still enabled when it is looked up with
    // submenus.
    EXPECT_EQ(query(IDM_CLEAR, true), 0);
    EXPECT_TRUE(
        WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_OPTIONS, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED)));
    // The menu bar's own entry is found without searching submenus, for setting as well as for
    // querying.
    EXPECT_EQ(query(IDM_OPTIONS, false), MIA_DISABLED);
    // An id that no item has makes the call return false, even with submenus included.
    EXPECT_FALSE(WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(19, TRUE), MPFROM2SHORT(MIA_DISABLED, 0)));
}

TEST_F(MenuTest, APickReachesTheClientAndLeavesTheCheckMarkToTheProgram)
{
    // Qt ignores trigger() on a disabled action, so the item has to be enabled before it can be
    // picked.
    WinSendMsg(menu(), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    options().at(3)->trigger();
    ASSERT_TRUE(pumpUntil([] { return !received().empty(); }, 2000));
    EXPECT_EQ(received()[0].msg, WM_COMMAND);
    EXPECT_EQ(received()[0].mp1, IDM_CLEARONRESTART);
    // Compared as a whole, so the upper half counts too: the menu is the source, and the pointer
    // flag is FALSE.
    EXPECT_EQ(received()[0].mp2, ULONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, FALSE)));
    // A checkable action flips its mark when triggered. It must still be set here, because
    // changing it is left to the program's answer to the command.
    EXPECT_TRUE(options().at(3)->isChecked());
    EXPECT_EQ(query(IDM_CLEARONRESTART, true, MIA_CHECKED), MIA_CHECKED);
}

// Screen readers reach the items through the menu bar: an item is named by its label, without the
// shortcut shown beside it, and the shortcut is its key binding, in Qt's spelling of keys; an item
// without a shortcut and the child's greyed items read as before.
TEST_F(MenuTest, ScreenReadersReadItemNamesWithoutTheShortcutAndTheShortcutAsKeyBinding)
{
    QAccessibleInterface *barItem = QAccessible::queryAccessibleInterface(bar());
    ASSERT_NE(barItem, nullptr);
    ASSERT_EQ(barItem->childCount(), 3);
    struct Item {
        std::string name;
        std::string keys;
        bool disabled;
    };
    // Walks from the bar's entry to its popup and collects each item's name, first key binding and
    // disabled state.
    auto itemsOf = [&](int menu) {
        QAccessibleInterface *popup = barItem->child(menu)->child(0);
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        std::vector<Item> items;
        for (int i = 0; i < popup->childCount(); ++i) {
            QAccessibleInterface *item = popup->child(i);
            EXPECT_EQ(item->role(), QAccessible::MenuItem);
            // Compared by the underlying object, which identifies the menu whichever interface
            // pointer is handed out.
            EXPECT_EQ(item->parent()->object(), popup->object());
            QAccessibleActionInterface *actions = item->actionInterface();
            // An item without an action interface gives an empty list, and value(0) on an empty
            // list gives an empty string, so such items read as having no key.
            const QStringList bindings = actions
                                             ? actions->keyBindingsForAction(QAccessibleActionInterface::pressAction())
                                             : QStringList();
            items.push_back({item->text(QAccessible::Name).toStdString(), bindings.value(0).toStdString(),
                             item->state().disabled != 0});
        }
        return items;
    };
    // This local list hides the fixture's options(), which is why the last check calls it through
    // this.
    const std::vector<Item> options = itemsOf(0);
    const std::vector<std::tuple<std::string, std::string, bool>> expected = {{"Info", "", false},
                                                                              {"Clear", "Ctrl+C", false},
                                                                              {"Restart Child", "Ctrl+R", true},
                                                                              {"Clear on Restart", "", true},
                                                                              {"Search", "Ctrl+S", false},
                                                                              {"Exit", "F3", false}};
    // Fatal, as the loop indexes both lists by the same position.
    ASSERT_EQ(options.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(options[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(options[i].keys, std::get<1>(expected[i])) << options[i].name;
        EXPECT_EQ(options[i].disabled, std::get<2>(expected[i])) << options[i].name;
    }
    const std::vector<Item> text = itemsOf(2);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[1].name, "Save As...");
    EXPECT_EQ(text[1].keys, "Ctrl+Shift+S");
    // Return belongs to Open Location, the last entry of the Locations menu.
    EXPECT_EQ(itemsOf(1).back().keys, "Return");
    // The label keeps the hyphen of Ctrl-S, while the key binding read above for the same item is
    // Ctrl+S: the spelling is converted for screen readers only.
    EXPECT_EQ(this->options().at(4)->text(), "&Search\tCtrl-S") << "the menu still shows the shortcut as written";
}

} // namespace
