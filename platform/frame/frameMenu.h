// SPDX-License-Identifier: MIT
// The frame's menu bar (FID_MENU), built from a menu template. Items keep their attributes
// (MIA_*) here; the QActions only show them.
#pragma once

#include <QMenuBar>
#include <map>

#include "pmwin.h"
#include "resourceTypes.h"

namespace windowing {

class FrameMenuBar : public QMenuBar {
    Q_OBJECT

public:
    // Picks are posted to `frame` as WM_COMMAND.
    FrameMenuBar(const MENU_TEMPLATE &menu, HWND frame, QWidget *parent);

    // False when no item has this id (among the bar's own items, or also in submenus).
    bool queryAttribute(USHORT id, bool includeSubmenus, USHORT &attribute) const;
    bool setAttribute(USHORT id, bool includeSubmenus, USHORT mask, USHORT value);

private:
    struct Item {
        QAction *action;
        USHORT attribute;
        bool onBar;
    };

    void addItems(QWidget *container, const MENUITEM_TEMPLATE *items, ULONG count, bool onBar);
    static void showAttribute(const Item &item);
    const Item *find(USHORT id, bool includeSubmenus) const;

    HWND frame_;
    std::map<USHORT, Item> items_;
};

// Creates the menu window (id FID_MENU, child of the frame) for the template.
FrameMenuBar *createMenuWindow(const MENU_TEMPLATE &menu, QWidget *frameWidget, HWND frame);

} // namespace windowing
