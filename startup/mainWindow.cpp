// SPDX-License-Identifier: MIT
#include "startup/mainWindow.h"

#include "resources/resourceIds.h"
#include "resources/resources.h"
#include "view/dispatchEdit.h"

HWND createMainWindow(winInfo *pwi)
{
    // The menu, the accelerators, the icon and later the search dialog come from them.
    useProgramResources(programResources);
    ULONG flCreate = FCF_STANDARD;
    pwi->hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, WC_MLE, "Strimble",
                                        pwi->mleScrollFlags | MLS_READONLY, NULLHANDLE, ID_MAINFRAME, &pwi->hwndEdit);
    // The null frame passed here keeps AbortDbg from showing a box, so the report goes to standard
    // output alone.
    if (pwi->hwndFrame == NULLHANDLE) {
        AbortDbg(NULLHANDLE, pwi->hwndEdit, "createStd");
        return NULLHANDLE;
    }
    // Done before the second command-line pass, which already posts messages to the view that
    // dbgDispatchEdit must be there to receive.
    mleWindowProc = WinSubclassWindow(pwi->hwndEdit, dbgDispatchEdit);
    if (mleWindowProc == nullptr) {
        AbortDbg(pwi->hwndFrame, pwi->hwndEdit, "subclass MLE");
    }
    return pwi->hwndFrame;
}
