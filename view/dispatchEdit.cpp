// SPDX-License-Identifier: MIT
// The text view's window procedure: everything it does not handle goes on to the text
// control's own procedure.
#include "view/dispatchEdit.h"

#include "resources/resourceIds.h"
#include "runtime.h"
#include "sources/childTerminal.h"
#include "sources/sources.h"
#include "textBlocks.h"
#include "view/dispatchFind.h"
#include "view/locationWalk.h"
#include "view/provisionalLines.h"
#include "view/runState.h"
#include "view/viewLines.h"

namespace {

// The string came from allocateText and is the view's from the post on.
void insertAndRelease(HWND hwnd, MPARAM text, MPARAM stream)
{
    if (takeProvisionalLine(text, stream)) {
        return;
    }
    WinSendMsg(hwnd, MLM_INSERT, text, MPVOID());
    releaseText(static_cast<char *>(PVOIDFROMMP(text)));
}

void clearText(HWND hwnd)
{
    LONG length = sendForLong(hwnd, MLM_QUERYTEXTLENGTH);
    WinSendMsg(hwnd, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(length));
    forgetProvisionalLines();
}

// The Clear on Restart switch is the item's check mark; without a menu it reads as off.
ULONG clearOnRestartMark()
{
    HWND hwndMenu = WinWindowFromID(wi.hwndFrame, FID_MENU);
    if (hwndMenu == NULLHANDLE) {
        return 0;
    }
    return ULONGFROMMR(
        WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE), MPFROMSHORT(MIA_CHECKED)));
}

// The run before has said its last words, and the new run's texts are all behind this.
MRESULT beginRun(HWND hwnd)
{
    showRunBegins();
    if (clearOnRestartMark() != 0) {
        clearText(hwnd);
    }
    return MRFROMLONG(0);
}

// Appends the string of mp1 and up to flushLines more that wait in the queue, with refresh
// off. A view whose cursor or selection ends before the end of its text holds: the user's
// place and first visible line come back after the batch. Otherwise the text control's own
// response stands: it keeps the newest line on the last row (text that fits from its first
// line) unless the user has scrolled away from the end, and paints once a frame at most.
MRESULT appendText(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    WinSendMsg(hwnd, MLM_DISABLEREFRESH, MPVOID(), MPVOID());
    liftProvisionalLines(hwnd);
    IPT end = sendForLong(hwnd, MLM_QUERYTEXTLENGTH);
    IPT maxSel = sendForLong(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MAXSEL));
    IPT minSel = sendForLong(hwnd, MLM_QUERYSEL, MPFROMSHORT(MLFQS_MINSEL));
    IPT first = sendForLong(hwnd, MLM_QUERYFIRSTCHAR);
    bool holding = end != 0 && end > maxSel;

    if (holding) {
        WinSendMsg(hwnd, MLM_SETSEL, MPFROMLONG(end), MPFROMLONG(end));
    }
    insertAndRelease(hwnd, mp1, mp2);
    LONG inserted = 1;
    QMSG qmsg;
    // The start or end of a run ends the batch: the texts queued behind a start belong to the new
    // run and must not be inserted before a clear that it asks for, and an end taken out of its
    // place would come after the start behind it.
    ULONG runMessage = 0;
    MPARAM runParam = MPVOID();
    while (inserted <= wi.flushLines && WinPeekMsg(hab, &qmsg, hwnd, UM_APPENDTEXT, UM_RUNENDED, PM_REMOVE)) {
        if (qmsg.msg != UM_APPENDTEXT) {
            runMessage = qmsg.msg;
            runParam = qmsg.mp1;
            break;
        }
        insertAndRelease(hwnd, qmsg.mp1, qmsg.mp2);
        ++inserted;
    }
    putBackProvisionalLines(hwnd);

    if (holding) {
        WinSendMsg(hwnd, MLM_SETFIRSTCHAR, MPFROMLONG(first), MPVOID());
        WinSendMsg(hwnd, MLM_SETSEL, MPFROMLONG(minSel), MPFROMLONG(maxSel));
    }
    WinSendMsg(hwnd, MLM_ENABLEREFRESH, MPVOID(), MPVOID());
    return runMessage != 0 ? dbgDispatchEdit(hwnd, runMessage, runParam, MPVOID()) : MRFROMLONG(0);
}

// The new runner ends the previous child itself and asks for the clear once that child's
// last words are shown; the view keeps no track of runners.
MRESULT restartChildRunner(HWND hwnd)
{
    if (beginThread(restartChild, 65536, &wi) == static_cast<TID>(-1)) {
        PSZ notice = newString("\n--could not start the child runner--\n");
        if (!WinPostMsg(hwnd, UM_APPENDTEXT, MPFROMP(notice), MPVOID())) {
            releaseText(notice);
        }
    }
    return MRFROMLONG(0);
}

// A font without a line height leaves the count as it was, rather than dividing by zero. A
// child on pseudo-terminals (-pty) sees the character cells that fit the text area as its
// window size.
void countLines(HWND hwnd)
{
    FATTRS fattrs{};
    fattrs.usRecordLength = sizeof fattrs;
    WinSendMsg(hwnd, MLM_QUERYFONT, MPFROMP(&fattrs), MPVOID());
    RECTL rectl{};
    WinQueryWindowRect(hwnd, &rectl);
    if (fattrs.lMaxBaselineExt != 0) {
        wi.flushLines = rectl.yTop / fattrs.lMaxBaselineExt;
        MRESULT cells = WinSendMsg(hwnd, MLM_QUERYCELLS, MPVOID(), MPVOID());
        setTerminalSize(SHORT2FROMMR(cells), SHORT1FROMMR(cells));
    }
}

void commandExit(HWND hwnd) { WinPostMsg(hwnd, WM_CLOSE, MPVOID(), MPVOID()); }

// The usage text goes in front of everything and leaves the view holding at the top.
void commandInfo(HWND hwnd)
{
    WinSendMsg(hwnd, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
    WinSendMsg(hwnd, MLM_INSERT, MPFROMP(infoText), MPVOID());
    WinSendMsg(hwnd, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(0));
}

void commandRestartChild(HWND hwnd)
{
    resetRespawn();
    WinPostMsg(hwnd, UM_RESTARTCHILD, MPVOID(), MPVOID());
}

void commandClear(HWND hwnd) { clearText(hwnd); }

// One dialog for the whole run: hidden by its Close button, shown again here. A failed load
// leaves hwndFind null, so the next Search tries again.
void commandSearch(HWND hwnd)
{
    if (wi.hwndFind == NULLHANDLE) {
        wi.hwndFind = WinLoadDlg(HWND_DESKTOP, hwnd, dbgDispatchFind, NULLHANDLE, IDD_SEARCH, nullptr);
        if (wi.hwndFind == NULLHANDLE) {
            AbortDbg(wi.hwndFrame, hwnd, "create Dlg");
        }
        return;
    }
    WinShowWindow(wi.hwndFind, TRUE);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(wi.hwndFind, IDC_SEARCHTEXT));
    WinSendDlgItemMsg(wi.hwndFind, IDC_SEARCHTEXT, EM_SETSEL, MPFROM2SHORT(0, 32767), MPVOID());
    markDialogMatches();
}

// The filter and Save As live in the text control: the field is part of it, and what is
// written is what it shows.
void commandFilter(HWND hwnd) { WinSendMsg(hwnd, MLM_TOGGLEFILTER, MPVOID(), MPVOID()); }

void commandSaveAs(HWND hwnd) { WinSendMsg(hwnd, MLM_SAVEAS, MPVOID(), MPVOID()); }

void commandClearOnRestart(HWND)
{
    ULONG checkState = clearOnRestartMark();
    WinSendMsg(WinWindowFromID(wi.hwndFrame, FID_MENU), MM_SETITEMATTR, MPFROM2SHORT(IDM_CLEARONRESTART, TRUE),
               MPFROM2SHORT(MIA_CHECKED, checkState != 0 ? 0 : MIA_CHECKED));
}

void commandNextLocation(HWND hwnd) { walkLocations(hwnd, true); }

void commandPreviousLocation(HWND hwnd) { walkLocations(hwnd, false); }

struct commandEntry {
    USHORT id;
    void (*action)(HWND hwnd);
};

const commandEntry commands[] = {
    {IDM_EXIT, commandExit},
    {IDM_INFO, commandInfo},
    {IDM_RESTARTCHILD, commandRestartChild},
    {IDM_CLEAR, commandClear},
    {IDM_SEARCH, commandSearch},
    {IDM_CLEARONRESTART, commandClearOnRestart},
    {IDM_NEXTLOCATION, commandNextLocation},
    {IDM_PREVIOUSLOCATION, commandPreviousLocation},
    {IDM_OPENLOCATION, openSelectedLink},
    {IDM_FILTER, commandFilter},
    {IDM_SAVEAS, commandSaveAs},
};

} // namespace

MRESULT dbgDispatchEdit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case UM_APPENDTEXT:
        return appendText(hwnd, mp1, mp2);
    case UM_RESTARTCHILD:
        return restartChildRunner(hwnd);
    case UM_RUNBEGINS:
        return beginRun(hwnd);
    case UM_RUNENDED:
        return showRunEnded(mp1);
    case MLM_QUERYLINK:
        return queryLink(hwnd, mp1, mp2);
    case MLM_OPENLINK:
        return openLinkAt(hwnd, mp1);
    case MLM_MATCHESCOUNTED:
        showDialogCount();
        return MRFROMLONG(0);
    case WM_COMMAND:
        for (const commandEntry &command : commands) {
            if (command.id == SHORT1FROMMP(mp1)) {
                command.action(hwnd);
                return MRFROMLONG(0);
            }
        }
        break;
    case WM_SIZE: {
        MRESULT result = mleWindowProc(hwnd, msg, mp1, mp2);
        countLines(hwnd);
        return result;
    }
    case WM_PRESPARAMCHANGED:
        if (ULONGFROMMP(mp1) == PP_FONTNAMESIZE) {
            MRESULT result = mleWindowProc(hwnd, msg, mp1, mp2);
            countLines(hwnd);
            return result;
        }
        break;
    }
    return mleWindowProc(hwnd, msg, mp1, mp2);
}
