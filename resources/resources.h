// SPDX-License-Identifier: MIT
// The program's resources, as tables the window layer reads through programResources.
#pragma once

#include "resourceTypes.h"

extern const MENU_TEMPLATE mainMenu;       // RT_MENU, ID_MAINFRAME
extern const ACCEL_TABLE mainAccelerators; // RT_ACCELTABLE, ID_MAINFRAME
extern const POINTER_RESOURCE mainIcon;    // RT_POINTER, ID_MAINFRAME
extern const DLG_TEMPLATE searchDialog;    // RT_DIALOG, IDD_SEARCH
