// SPDX-License-Identifier: MIT
// The one window-state record and the program-wide variables, with their start values.
#include "startup/texts.h"
#include "startup/winInfo.h"

static char defaultFont[] = "11.System VIO";

winInfo wi = {
    NULLHANDLE,                // hwndEdit
    NULLHANDLE,                // hwndFrame
    NULLHANDLE,                // hwndFind
    0,                         // x
    0,                         // y
    0,                         // cx
    0,                         // cy
    defaultFont,               // fontnamesize
    nullptr,                   // findText
    FALSE,                     // findCaseMode
    MLS_VSCROLL | MLS_HSCROLL, // mleScrollFlags
    SWP_ZORDER | SWP_ACTIVATE, // zorder
    HWND_TOP,                  // hwndBehind
    SCHEME_DESKTOP,            // colourScheme
    4,                         // flushLines
};

HAB hab = NULLHANDLE;
PFNWP mleWindowProc = nullptr;
ULONG threadListSize = 8;
ULONG threadListTop = 0;
std::atomic<PID> childId{0};
PSZ childName = nullptr;
PSZ childArgs = nullptr;
BOOL childPty = FALSE;
PSZ *watchPaths = nullptr;
ULONG watchCount = 0;
ULONG childGraceMs = 0;
BOOL childRespawn = FALSE;
BOOL childNotify = TRUE;
PCSZ editorCommand = nullptr;
PSZ infoText = usageText;
