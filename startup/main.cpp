// SPDX-License-Identifier: MIT
// The entry point: brings up the window system, creates the frame with the text view as its
// client around the two command-line passes, runs the message loop and tears everything down.
#include <cstdio>
#include <cstring>

#include "runtime.h"
#include "sources/sources.h"
#include "startup/commandLine.h"
#include "startup/mainWindow.h"
#include "startup/texts.h"

// The order matters: the window goes before its queue, and the child's tree is killed last,
// after the window system is gone, so that nothing can restart it meanwhile.
[[noreturn]] static void shutDown(HWND hwndFrame, HMQ hmq, ULONG exitCode)
{
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    closeStandardInput();
    WinTerminate(hab);
    if (childId != 0) {
        endChildTree(childId); // with -grace, its helper finishes the stop after we are gone
    }
    DosExit(EXIT_PROCESS, exitCode);
}

int main(int argc, char *argv[])
{
    HWND hwndFrame = NULLHANDLE;
    HMQ hmq;
    QMSG qmsg;

    // Answered in the terminal, so that they need no display.
    const earlyArgs early = dbgEarlyArgs(argc, argv);
    if (early.help || early.version) {
        std::fputs(early.help ? terminalHelpText : versionText, stdout);
        return 0;
    }
    if (early.placement) {
        WinPreferPlacement();
    }

    hab = WinInitialize(0);
    if (hab == NULLHANDLE) {
        // Nothing else can be done without a display; the exit code tells a script so.
        reportNoDisplay();
        DosExit(EXIT_PROCESS, 1);
    }
    hmq = WinCreateMsgQueue(hab, 1000);
    if (hmq == NULLHANDLE) {
        AbortDbg(NULLHANDLE, NULLHANDLE, "hmq");
    }

    dbgPreParseArgs(argc, argv, &wi);
    WinSetColourScheme(hab, wi.colourScheme);

    hwndFrame = createMainWindow(&wi);
    if (hwndFrame == NULLHANDLE) {
        // No window could ever close the loop (no display, typically): end as after a close,
        // but as a failure, so that whoever started Strimble learns that nothing was shown.
        shutDown(hwndFrame, hmq, 1);
    }
    closeOnTerminationSignals(wi.hwndEdit);

    dbgPostParseArgs(argc, argv, &wi);

    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_STANDARD), MPVOID());
    ULONG flags = (wi.x != 0 ? SWP_SIZE | SWP_MOVE : 0) | wi.zorder | SWP_SHOW;
    if (!WinSetWindowPos(hwndFrame, wi.hwndBehind, wi.x, wi.y, wi.cx, wi.cy, flags)) {
        AbortDbg(hwndFrame, wi.hwndEdit, "setWinPos");
    }
    WinSetPresParam(wi.hwndEdit, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(wi.fontnamesize) + 1),
                    wi.fontnamesize);

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &qmsg);
    }

    shutDown(hwndFrame, hmq, 0);
}
