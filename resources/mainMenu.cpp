// SPDX-License-Identifier: MIT
// The frame's menu bar: the "Options" submenu, the walk through the locations in the text, then "Text" with
// the filter and Save As. The byte 0x08 separates a label from the shortcut text shown beside it.
#include <iterator>

#include "pmwin.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"

namespace {

const MENUITEM_TEMPLATE optionsItems[] = {
    {IDM_INFO, MIS_TEXT, 0, "~Info", nullptr, 0},
    {IDM_CLEAR, MIS_TEXT, 0,
     "~Clear\x08"
     "Ctrl+C",
     nullptr, 0},
    {IDM_RESTARTCHILD, MIS_TEXT, MIA_DISABLED,
     "~Restart Child\x08"
     "Ctrl+R",
     nullptr, 0},
    {IDM_CLEARONRESTART, MIS_TEXT, MIA_DISABLED | MIA_CHECKED, "C~lear on Restart", nullptr, 0},
    {IDM_SEARCH, MIS_TEXT, 0,
     "~Search\x08"
     "Ctrl-S",
     nullptr, 0},
    {IDM_EXIT, MIS_TEXT, 0,
     "E~xit\x08"
     "F3",
     nullptr, 0},
};

const MENUITEM_TEMPLATE locationItems[] = {
    {IDM_NEXTLOCATION, MIS_TEXT, 0,
     "~Next Location\x08"
     "F8",
     nullptr, 0},
    {IDM_PREVIOUSLOCATION, MIS_TEXT, 0,
     "~Previous Location\x08"
     "Shift+F8",
     nullptr, 0},
    {IDM_OPENLOCATION, MIS_TEXT, 0,
     "~Open Location\x08"
     "Return",
     nullptr, 0},
};

const MENUITEM_TEMPLATE textItems[] = {
    {IDM_FILTER, MIS_TEXT, 0,
     "~Filter\x08"
     "Ctrl+Shift+F",
     nullptr, 0},
    {IDM_SAVEAS, MIS_TEXT, 0,
     "Save ~As...\x08"
     "Ctrl+Shift+S",
     nullptr, 0},
};

const MENUITEM_TEMPLATE menuBarItems[] = {
    {IDM_OPTIONS, MIS_TEXT | MIS_SUBMENU, 0, "~Options", optionsItems, std::size(optionsItems)},
    {IDM_LOCATIONS, MIS_TEXT | MIS_SUBMENU, 0, "~Locations", locationItems, std::size(locationItems)},
    {IDM_TEXT, MIS_TEXT | MIS_SUBMENU, 0, "~Text", textItems, std::size(textItems)},
};

} // namespace

const MENU_TEMPLATE mainMenu = {menuBarItems, std::size(menuBarItems)};
