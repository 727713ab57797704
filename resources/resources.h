// SPDX-License-Identifier: MIT
// The program's resources, as tables that the window layer reads once programResources is handed
// to it (useProgramResources).
#pragma once

#include "resourceTypes.h"

extern const MENU_TEMPLATE mainMenu;       // RT_MENU, ID_MAINFRAME
extern const ACCEL_TABLE mainAccelerators; // RT_ACCELTABLE, ID_MAINFRAME
extern const POINTER_RESOURCE mainIcon;    // RT_POINTER, ID_MAINFRAME
extern const DLG_TEMPLATE searchDialog;    // RT_DIALOG, IDD_SEARCH

extern const RESOURCE_TABLE programResources; // all of the above, by type and id
