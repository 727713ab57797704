// SPDX-License-Identifier: MIT
// Resource and command ids: the command vocabulary of the whole program.
#pragma once

#include "os2def.h"

// Numbers shared by the resource tables and the menu and dialog templates. The menu, accelerators
// and icon can all use this one id because programResources lists each under its own type.
constexpr ULONG ID_MAINFRAME = 3;

constexpr USHORT IDM_OPTIONS = 18;
constexpr USHORT IDM_RESTARTCHILD = 20;
constexpr USHORT IDM_EXIT = 21;
constexpr USHORT IDM_INFO = 22;
constexpr USHORT IDM_CLEARONRESTART = 23;
constexpr USHORT IDM_CLEAR = 24;
constexpr USHORT IDM_SEARCH = 25;
constexpr USHORT IDM_LOCATIONS = 26;
constexpr USHORT IDM_NEXTLOCATION = 27;
constexpr USHORT IDM_PREVIOUSLOCATION = 28;
constexpr USHORT IDM_OPENLOCATION = 29;
constexpr USHORT IDM_TEXT = 30;
constexpr USHORT IDM_FILTER = 31;
constexpr USHORT IDM_SAVEAS = 32;

constexpr ULONG IDD_SEARCH = 100;
// The Search and Close buttons have no constant here: they carry DID_OK and DID_CANCEL.
constexpr USHORT IDC_SEARCHLABEL = 101;
constexpr USHORT IDC_SEARCHTEXT = 102;
constexpr USHORT IDC_CASESENSITIVE = 103;
constexpr USHORT IDC_REGULAREXPRESSION = 104;
constexpr USHORT IDC_PREVIOUS = 105;
constexpr USHORT IDC_MATCHCOUNT = 106;
