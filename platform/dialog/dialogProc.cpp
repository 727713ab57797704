// SPDX-License-Identifier: MIT
#include <QWidget>

#include "window.h"

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM)
{
    switch (msg) {
    case WM_COMMAND: {
        const USHORT command = SHORT1FROMMP(mp1);
        if (command == DID_OK || command == DID_CANCEL)
            WinDismissDlg(hwndDlg, command);
        return MRFROMLONG(0);
    }
    case WM_CLOSE:
        WinSendMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        return MRFROMLONG(0);
    default:
        return MRFROMLONG(0);
    }
}

// A modeless dialog has nobody waiting for its result: dismissing it only hides it.
BOOL WinDismissDlg(HWND hwndDlg, ULONG)
{
    QWidget *dialog = windowing::widgetOf(hwndDlg);
    if (!dialog)
        return FALSE;
    dialog->hide();
    return TRUE;
}
