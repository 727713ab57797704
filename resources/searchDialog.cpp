// SPDX-License-Identifier: MIT
#include "pmwin.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"

namespace {

const DLGITEM_TEMPLATE searchControls[] = {
    {WC_STATIC, IDC_SEARCHLABEL, "search for:", WS_VISIBLE | WS_GROUP | SS_TEXT, 0, 7, 44, 46, 8},
    {WC_ENTRYFIELD, IDC_SEARCHTEXT, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN, 0, 7, 30, 143, 8},
    {WC_BUTTON, IDC_CASESENSITIVE, "case sensitive", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 71, 43, 72, 10},
    {WC_BUTTON, static_cast<USHORT>(DID_OK), "Search", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0, 5, 7,
     68, 14},
    {WC_BUTTON, static_cast<USHORT>(DID_CANCEL), "Close", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 82, 7, 68, 14},
};

} // namespace

const DLG_TEMPLATE searchDialog = {
    {WC_FRAME, static_cast<USHORT>(IDD_SEARCH), "search for", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
     FCF_TITLEBAR | FCF_SYSMENU, 13, 41, 157, 58},
    searchControls,
    sizeof searchControls / sizeof searchControls[0],
};
