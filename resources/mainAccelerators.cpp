// SPDX-License-Identifier: MIT
// The frame's keyboard accelerators. Letters are kept as lower-case character codes, also in
// the entries that require Shift. Ctrl+Shift+C has none: it is a terminal user's copy, which
// the text control makes.
#include <iterator>

#include "pmwin.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"

namespace {

constexpr USHORT ctrl = AF_CHAR | AF_CONTROL;
constexpr USHORT ctrlShift = AF_CHAR | AF_CONTROL | AF_SHIFT;

const ACCEL entries[] = {
    {ctrl, 'r', IDM_RESTARTCHILD},
    {ctrlShift, 'r', IDM_RESTARTCHILD},
    {ctrl, 'c', IDM_CLEAR},
    {ctrl, 'f', IDM_SEARCH},
    {ctrlShift, 'f', IDM_FILTER},
    {ctrl, 's', IDM_SEARCH},
    {ctrlShift, 's', IDM_SAVEAS},
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
    {AF_VIRTUALKEY | AF_ALT, VK_F4, IDM_EXIT},
    {AF_VIRTUALKEY, VK_F8, IDM_NEXTLOCATION},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F8, IDM_PREVIOUSLOCATION},
    {AF_VIRTUALKEY, VK_NEWLINE, IDM_OPENLOCATION},
    {AF_VIRTUALKEY, VK_ENTER, IDM_OPENLOCATION},
};

} // namespace

const ACCEL_TABLE mainAccelerators = {entries, std::size(entries)};
