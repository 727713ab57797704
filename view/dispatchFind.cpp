// SPDX-License-Identifier: MIT
#include "view/dispatchFind.h"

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

// From the view's cursor to the end first, then once from the start of the text.
void searchView(HWND hwnd)
{
    const HWND hwndText = WinWindowFromID(hwnd, IDC_SEARCHTEXT);
    const LONG length = WinQueryDlgItemTextLength(hwnd, IDC_SEARCHTEXT);
    if (length != 0) {
        ULONG flags = MLFSEARCH_SELECTMATCH;
        if (WinSendMsg(WinWindowFromID(hwnd, IDC_CASESENSITIVE), BM_QUERYCHECK, MPVOID(), MPVOID()))
            flags |= MLFSEARCH_CASESENSITIVE;
        MLE_SEARCHDATA search;
        search.cb = sizeof search;
        search.pchFind = new CHAR[length + 1];
        WinQueryDlgItemText(hwnd, IDC_SEARCHTEXT, length + 1, search.pchFind);
        search.pchReplace = nullptr;
        search.cchFind = static_cast<SHORT>(length);
        search.cchReplace = 0;
        search.iptStart = -1;
        search.iptStop = -1;
        // Every match on the screen is marked while the dialog is open.
        WinSendMsg(wi.hwndEdit, MLM_MARKMATCHES, MPFROMP(search.pchFind), MPFROMLONG(flags & MLFSEARCH_CASESENSITIVE));
        if (!WinSendMsg(wi.hwndEdit, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&search))) {
            search.iptStart = 0;
            // Every match on the screen is marked while the dialog is open.
            WinSendMsg(wi.hwndEdit, MLM_MARKMATCHES, MPFROMP(search.pchFind),
                       MPFROMLONG(flags & MLFSEARCH_CASESENSITIVE));
            if (!WinSendMsg(wi.hwndEdit, MLM_SEARCH, MPFROMLONG(flags), MPFROMP(&search))) {
                WinAlarm(HWND_DESKTOP, WA_NOTE);
                WinSetFocus(HWND_DESKTOP, hwndText);
                WinSendDlgItemMsg(hwnd, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(0, 32767), MPVOID());
            }
        }
        delete[] search.pchFind;
    }
    WinSetFocus(HWND_DESKTOP, hwndText);
}

// The dialog is only ever hidden, so the next Search command brings it back as it was left.
void saveSearchAndHide(HWND hwnd)
{
    delete[] wi.findText;
    wi.findText = nullptr;
    const LONG length = WinQueryDlgItemTextLength(hwnd, IDC_SEARCHTEXT);
    if (length != 0) {
        wi.findText = new CHAR[length + 1];
        WinQueryDlgItemText(hwnd, IDC_SEARCHTEXT, length + 1, wi.findText);
    }
    const HWND hwndCheck = WinWindowFromID(hwnd, IDC_CASESENSITIVE);
    wi.findCaseMode = ULONGFROMMR(WinSendMsg(hwndCheck, BM_QUERYCHECK, MPVOID(), MPVOID()));
    WinShowWindow(hwnd, FALSE);
    WinSendMsg(wi.hwndEdit, MLM_MARKMATCHES, MPVOID(), MPVOID());
    WinSetFocus(HWND_DESKTOP, wi.hwndEdit);
}

} // namespace

MRESULT dbgDispatchFind(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG) {
        showSavedSearch(hwnd);
        return MRFROMLONG(0);
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
        searchView(hwnd);
        return MRFROMLONG(0);
    }
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_CANCEL) {
        saveSearchAndHide(hwnd);
        return MRFROMLONG(0);
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
