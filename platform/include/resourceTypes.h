// SPDX-License-Identifier: MIT
// The forms in which the program's resources are kept as plain const tables. The window
// layer reads them from `programResources`, which resources/ defines.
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

extern const RESOURCE_TABLE programResources;

// The data of the resource of this type and id, or null when the program carries none.
inline const void *findProgramResource(ULONG type, ULONG id)
{
    for (ULONG i = 0; i < programResources.count; ++i) {
        const RESOURCE &resource = programResources.entries[i];
        if (resource.type == type && resource.id == id)
            return resource.data;
    }
    return nullptr;
}
