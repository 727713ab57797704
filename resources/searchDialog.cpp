// SPDX-License-Identifier: MIT
#include "pmwin.h"
#include "resources/resourceIds.h"
#include "resources/resources.h"

namespace {

// The matches' count (or why there is none) comes last: a static text names the control after it.
const DLGITEM_TEMPLATE searchControls[] = {
    {WC_STATIC, IDC_SEARCHLABEL, "search for:", WS_VISIBLE | WS_GROUP | SS_TEXT, 0, 7, 60, 46, 8},
    {WC_ENTRYFIELD, IDC_SEARCHTEXT, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN, 0, 7, 46, 161, 8},
    {WC_BUTTON, IDC_CASESENSITIVE, "case sensitive", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 71, 59, 72, 10},
    {WC_BUTTON, IDC_REGULAREXPRESSION, "~Regular expression", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 32, 90,
     10},
    {WC_BUTTON, static_cast<USHORT>(DID_OK), "Search", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 0, 5, 7,
     52, 14},
    {WC_BUTTON, IDC_PREVIOUS, "Previous", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_SHIFTDEFAULT, 0, 61, 7, 52, 14},
    {WC_BUTTON, static_cast<USHORT>(DID_CANCEL), "Close", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 117, 7, 52, 14},
    {WC_STATIC, IDC_MATCHCOUNT, "", WS_VISIBLE | SS_TEXT, 0, 7, 22, 161, 8},
};

} // namespace

// The extern declaration in resources.h gives this const object external linkage; without that
// include it would be local to the file and programResources could not refer to it. Positions
// count from the bottom left, so a control has to fit the 175 by 74 frame: Close ends at 117 + 52
// = 169 across, the label at 60 + 8 = 68 up. The count follows the array when a control is added.
const DLG_TEMPLATE searchDialog = {
    {WC_FRAME, static_cast<USHORT>(IDD_SEARCH), "search for", WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER,
     FCF_TITLEBAR | FCF_SYSMENU, 13, 41, 175, 74},
    searchControls,
    sizeof searchControls / sizeof searchControls[0],
};
