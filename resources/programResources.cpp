// SPDX-License-Identifier: MIT
// Everything the program's module carries, by type and id.
#include <iterator>

#include "resources/resourceIds.h"
#include "resources/resources.h"

namespace {

const RESOURCE moduleResources[] = {
    {RT_MENU, ID_MAINFRAME, &mainMenu},
    {RT_ACCELTABLE, ID_MAINFRAME, &mainAccelerators},
    {RT_POINTER, ID_MAINFRAME, &mainIcon},
    {RT_DIALOG, IDD_SEARCH, &searchDialog},
};

} // namespace

const RESOURCE_TABLE programResources = {moduleResources, std::size(moduleResources)};
