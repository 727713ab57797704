// SPDX-License-Identifier: MIT
// The forms in which the program's resources are kept as plain const tables. The program hands
// its table to the window layer, which finds menus, accelerators, dialogs and icons in it.
#pragma once

#include "os2def.h"

constexpr ULONG RT_POINTER = 1;
constexpr ULONG RT_MENU = 3;
constexpr ULONG RT_DIALOG = 5;
constexpr ULONG RT_ACCELTABLE = 8;

struct MENUITEM_TEMPLATE {
    USHORT id;
    USHORT style;     // MIS_*
    USHORT attribute; // MIA_*
    PCSZ text;        // "~" marks the mnemonic; 0x08 separates the label from the shortcut text
    const MENUITEM_TEMPLATE *submenu;
    ULONG submenuCount;
};

struct MENU_TEMPLATE {
    const MENUITEM_TEMPLATE *items;
    ULONG count;
};

struct ACCEL {
    USHORT fs;  // AF_*
    USHORT key; // lower-case character code, or VK_*
    USHORT cmd;
};

struct ACCEL_TABLE {
    const ACCEL *entries;
    ULONG count;
};

// One window of a dialog template. Positions and sizes in dialog units, origin lower left:
// the frame's against its parent, a control's against the dialog window.
struct DLGITEM_TEMPLATE {
    PCSZ windowClass; // WC_*
    USHORT id;
    PCSZ text;
    ULONG style;       // WS_*, and the class's own style bits
    ULONG createFlags; // FCF_* for the frame, 0 for controls
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};

struct DLG_TEMPLATE {
    DLGITEM_TEMPLATE frame;
    const DLGITEM_TEMPLATE *controls;
    ULONG count;
};

// The icon in the bitmap-array file form (icons with AND/XOR masks of double height).
struct POINTER_RESOURCE {
    const unsigned char *bytes;
    ULONG size;
};

struct RESOURCE {
    ULONG type; // RT_*
    ULONG id;
    const void *data; // MENU_TEMPLATE, ACCEL_TABLE, DLG_TEMPLATE or POINTER_RESOURCE
};

struct RESOURCE_TABLE {
    const RESOURCE *entries;
    ULONG count;
};

// The program's resources from now on; the table must live as long as the windows made from it.
// Given before the first window that needs them, as a module's resources are there before it runs:
// the window layer knows nothing of the program that uses it.
void useProgramResources(const RESOURCE_TABLE &table);

// The data of the resource of this type and id, or null when the program carries none.
const void *findProgramResource(ULONG type, ULONG id);
