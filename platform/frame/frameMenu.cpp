// SPDX-License-Identifier: MIT
#include "frameMenu.h"

#include <QMenu>

#include "menuItemAccessible.h"
#include "templateText.h"
#include "window.h"

namespace windowing {

namespace {

// Builds a menu bar from a template and makes it a window that answers attribute messages. The
// constructor fills items_ recursively, submenus included, and each plain item posts WM_COMMAND to
// the frame when picked. Queries and changes arrive at menuProc, which finds the bar behind the
// handle and passes them to the map of items. The attributes stored there are authoritative, and
// showAttribute copies them to the actions after each change.
constexpr PCSZ menuClass = "#4";

MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    auto *bar = widgetOf<FrameMenuBar>(hwnd);
    if (bar && msg == MM_QUERYITEMATTR) {
        USHORT attribute = 0;
        bar->queryAttribute(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, attribute);
        // An unknown id leaves attribute at 0, so the answer is the same as for an item with none
        // of the asked bits set.
        return MRFROMLONG(attribute & SHORT1FROMMP(mp2));
    }
    if (bar && msg == MM_SETITEMATTR)
        return MRFROMLONG(
            bar->setAttribute(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

FrameMenuBar::FrameMenuBar(const MENU_TEMPLATE &menu, HWND frame, QWidget *parent) : QMenuBar(parent), frame_(frame)
{
    installMenuItemAccessibleFactory();
    addItems(this, menu.items, menu.count, true);
}

void FrameMenuBar::addItems(QWidget *container, const MENUITEM_TEMPLATE *items, ULONG count, bool onBar)
{
    for (ULONG i = 0; i < count; ++i) {
        const MENUITEM_TEMPLATE &t = items[i];
        QAction *action = nullptr;
        if (t.style & MIS_SUBMENU) {
            // The submenu belongs to its container and is deleted with it. Its items are added
            // with onBar false, so find returns them only when submenus are included.
            auto *submenu = new QMenu(templateText(t.text), container);
            addItems(submenu, t.submenu, t.submenuCount, false);
            action = submenu->menuAction();
        } else {
            action = new QAction(templateText(t.text), container);
            action->setSeparator((t.style & MIS_SEPARATOR) != 0);
            const USHORT id = t.id;
            connect(action, &QAction::triggered, this, [this, id] {
                // Qt has just flipped a checkable item; the check mark is the program's to set.
                showAttribute(items_.at(id));
                WinPostMsg(frame_, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            });
        }
        container->addAction(action);
        const Item item{action, t.attribute, onBar};
        showAttribute(item);
        // emplace keeps the first item of an id. A later item with the same id still appears in
        // the menu, but attribute messages reach only the first.
        items_.emplace(t.id, item);
    }
}

void FrameMenuBar::showAttribute(const Item &item)
{
    const bool checked = (item.attribute & MIA_CHECKED) != 0;
    // An item is checkable only while it is checked, so an unchecked one shows no empty check box.
    item.action->setCheckable(checked);
    item.action->setChecked(checked);
    item.action->setEnabled((item.attribute & MIA_DISABLED) == 0);
}

const FrameMenuBar::Item *FrameMenuBar::find(USHORT id, bool includeSubmenus) const
{
    const auto it = items_.find(id);
    if (it == items_.end() || (!includeSubmenus && !it->second.onBar))
        return nullptr;
    return &it->second;
}

bool FrameMenuBar::queryAttribute(USHORT id, bool includeSubmenus, USHORT &attribute) const
{
    const Item *item = find(id, includeSubmenus);
    if (item)
        attribute = item->attribute;
    return item != nullptr;
}

bool FrameMenuBar::setAttribute(USHORT id, bool includeSubmenus, USHORT mask, USHORT value)
{
    if (!find(id, includeSubmenus))
        return false;
    // find has just proved that the id exists, so at cannot throw; it is looked up again because
    // find gives only a const item.
    Item &item = items_.at(id);
    // Only bits in mask change: attribute 0101, mask 0110 and value 0010 give 0001 | 0010 = 0011.
    item.attribute = static_cast<USHORT>((item.attribute & ~mask) | (value & mask));
    showAttribute(item);
    return true;
}

FrameMenuBar *createMenuWindow(const MENU_TEMPLATE &menu, QWidget *frameWidget, HWND frame)
{
    auto *bar = new FrameMenuBar(menu, frame, frameWidget);
    // WinWindowFromID finds the bar by the id FID_MENU, which FrameWindow relies on to tell
    // whether the menu is still attached.
    createWindow(menuClass, menuProc, bar, frame, frame, FID_MENU, WS_VISIBLE);
    return bar;
}

} // namespace windowing
