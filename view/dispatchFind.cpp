// SPDX-License-Identifier: MIT
#include "view/dispatchFind.h"

#include <cstdio>

#include "resources/resourceIds.h"
#include "startup/winInfo.h"

namespace {

void showSavedSearch(HWND hwnd)
{
    if (wi.findText) {
        WinSetDlgItemText(hwnd, IDC_SEARCHTEXT, wi.findText);
        WinSendDlgItemMsg(hwnd, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(0, 65535), MPVOID());
    }
    WinSendMsg(WinWindowFromID(hwnd, IDC_CASESENSITIVE), BM_SETCHECK, MPFROMLONG(wi.findCaseMode), MPVOID());
}

bool checked(HWND hwnd, USHORT id)
{
    return WinSendMsg(WinWindowFromID(hwnd, id), BM_QUERYCHECK, MPVOID(), MPVOID()) != MRFROMLONG(0);
}

// How the field's text is matched: its case, and whether it is a regular expression.
ULONG matchOptions(HWND hwnd)
{
    return (checked(hwnd, IDC_CASESENSITIVE) ? MLFSEARCH_CASESENSITIVE : 0) |
           (checked(hwnd, IDC_REGULAREXPRESSION) ? MLFSEARCH_REGULAREXPRESSION : 0);
}

// The field's text in a new array (delete[]), or null when it is empty.
PSZ fieldText(HWND hwnd)
{
    const LONG length = WinQueryDlgItemTextLength(hwnd, IDC_SEARCHTEXT);
    if (length == 0)
        return nullptr;
    PSZ text = new CHAR[length + 1];
    WinQueryDlgItemText(hwnd, IDC_SEARCHTEXT, length + 1, text);
    return text;
}

// "3 of 120" on a match, "120 matches" elsewhere, "..." behind while the count goes on.
void showCount(HWND hwnd, bool valid)
{
    MLE_MATCHES matches{};
    char text[64] = "";
    if (!valid) {
        std::snprintf(text, sizeof text, "not a valid regular expression");
    } else if (WinSendMsg(wi.hwndEdit, MLM_QUERYMATCHES, MPFROMP(&matches), MPVOID())) {
        const char *more = matches.fComplete ? "" : "...";
        if (matches.lCurrent > 0)
            std::snprintf(text, sizeof text, "%ld of %ld%s", static_cast<long>(matches.lCurrent),
                          static_cast<long>(matches.lTotal), more);
        else if (matches.lTotal == 0 && matches.fComplete)
            std::snprintf(text, sizeof text, "no match");
        else
            std::snprintf(text, sizeof text, "%ld match%s%s", static_cast<long>(matches.lTotal),
                          matches.lTotal == 1 ? "" : "es", more);
    }
    WinSetDlgItemText(hwnd, IDC_MATCHCOUNT, text);
}

// Every match of the field's text is marked in the view and counted while the dialog is open.
bool markMatches(HWND hwnd, PCSZ text)
{
    const bool valid = WinSendMsg(wi.hwndEdit, MLM_MARKMATCHES, MPFROMP(text), MPFROMLONG(matchOptions(hwnd))) !=
                       MRFROMLONG(0);
    showCount(hwnd, valid);
    return valid;
}

void markFieldMatches(HWND hwnd)
{
    PSZ text = fieldText(hwnd);
    markMatches(hwnd, text);
    delete[] text;
}

void selectField(HWND hwnd, HWND hwndText)
{
    WinAlarm(HWND_DESKTOP, WA_NOTE);
    WinSetFocus(HWND_DESKTOP, hwndText);
    WinSendDlgItemMsg(hwnd, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(0, 32767), MPVOID());
}

// Forwards from the view's cursor to the end first, then once from the start of the text;
// backwards from the match before the selection to the start, then once from the end.
void searchView(HWND hwnd, bool backward)
{
    const HWND hwndText = WinWindowFromID(hwnd, IDC_SEARCHTEXT);
    PSZ text = fieldText(hwnd);
    if (text && !markMatches(hwnd, text)) {
        selectField(hwnd, hwndText);
    } else if (text) {
        const ULONG flags = MLFSEARCH_SELECTMATCH | matchOptions(hwnd) | (backward ? MLFSEARCH_BACKWARD : 0);
        MLE_SEARCHDATA search;
        search.cb = sizeof search;
        search.pchFind = text;
        search.pchReplace = nullptr;
        search.cchFind = static_cast<SHORT>(WinQueryDlgItemTextLength(hwnd, IDC_SEARCHTEXT));
        search.cchReplace = 0;
        search.iptStart = -1;
        search.iptStop = -1;
        if (!WinSendMsg(wi.hwndEdit, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&search))) {
            search.iptStart = backward ? LONGFROMMR(WinSendMsg(wi.hwndEdit, MLM_QUERYTEXTLENGTH, MPVOID(), MPVOID()))
                                       : 0;
            if (!WinSendMsg(wi.hwndEdit, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&search)))
                selectField(hwnd, hwndText);
        }
        showCount(hwnd, true);
    }
    delete[] text;
    WinSetFocus(HWND_DESKTOP, hwndText);
}

// The dialog is only ever hidden, so the next Search command brings it back as it was left.
void saveSearchAndHide(HWND hwnd)
{
    delete[] wi.findText;
    wi.findText = fieldText(hwnd);
    const HWND hwndCheck = WinWindowFromID(hwnd, IDC_CASESENSITIVE);
    wi.findCaseMode = ULONGFROMMR(WinSendMsg(hwndCheck, BM_QUERYCHECK, MPVOID(), MPVOID()));
    WinShowWindow(hwnd, FALSE);
    WinSendMsg(wi.hwndEdit, MLM_MARKMATCHES, MPVOID(), MPVOID());
    WinSetFocus(HWND_DESKTOP, wi.hwndEdit);
}

// A change of the text or of how it is matched marks its matches anew.
bool matchingChanged(MPARAM mp1)
{
    const USHORT id = SHORT1FROMMP(mp1);
    const USHORT code = SHORT2FROMMP(mp1);
    return (id == IDC_SEARCHTEXT && code == EN_CHANGE) ||
           ((id == IDC_CASESENSITIVE || id == IDC_REGULAREXPRESSION) && code == BN_CLICKED);
}

} // namespace

void markDialogMatches()
{
    if (wi.hwndFind != NULLHANDLE && WinIsWindowVisible(wi.hwndFind))
        markFieldMatches(wi.hwndFind);
}

void showDialogCount()
{
    if (wi.hwndFind != NULLHANDLE && WinIsWindowVisible(wi.hwndFind))
        showCount(wi.hwndFind, true);
}

MRESULT dbgDispatchFind(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG) {
        showSavedSearch(hwnd);
        markFieldMatches(hwnd);
        return MRFROMLONG(0);
    }
    if (msg == WM_CONTROL && matchingChanged(mp1)) {
        markFieldMatches(hwnd);
        return MRFROMLONG(0);
    }
    if (msg == WM_COMMAND && (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == IDC_PREVIOUS)) {
        searchView(hwnd, SHORT1FROMMP(mp1) == IDC_PREVIOUS);
        return MRFROMLONG(0);
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        saveSearchAndHide(hwnd);
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
