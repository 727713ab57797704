// SPDX-License-Identifier: MIT
// The program's shared state: the one window-state record `wi` and the program-wide
// variables, with the helpers and messages every part of the program uses.
#pragma once

#include <atomic>

#include "doscalls.h"
#include "pmwin.h"

struct winInfo {
    HWND hwndEdit;        // the text view, the frame's client (WC_MLE)
    HWND hwndFrame;       // the frame window
    HWND hwndFind;        // the search dialog, null until the first Search command
    LONG x;               // frame's left edge; non-zero also means "move and size it"
    LONG y;               // frame's bottom edge (origin lower left of the desktop)
    LONG cx;              // frame width
    LONG cy;              // frame height
    PSZ fontnamesize;     // "points.face" presentation parameter, never copied
    PSZ findText;         // last search text, heap, owned by the search dialog
    BOOL findCaseMode;    // last search was case-sensitive
    ULONG mleScrollFlags; // MLS_VSCROLL | MLS_HSCROLL unless the command line drops one
    ULONG zorder;         // z-order flags of the final placement
    HWND hwndBehind;      // HWND_TOP, or HWND_BOTTOM with -behind
    ULONG colourScheme;   // SCHEME_DESKTOP, or SCHEME_DARK with -dark
    LONG flushLines;      // whole text lines that fit in the view
};

extern winInfo wi;

extern HAB hab;
extern PFNWP mleWindowProc;
extern ULONG threadListSize;
extern ULONG threadListTop;
extern std::atomic<PID> childId; // runners of overlapping restarts write it
extern PSZ childName;
extern PSZ childArgs;
extern BOOL childPty;   // -pty: the child writes to pseudo-terminals, not pipes
extern PSZ *watchPaths; // -watch: the paths whose changes rerun the child, watchCount of them
extern ULONG watchCount;
extern BOOL childRespawn;  // -respawn: a child that ended by itself starts again after a pause
extern BOOL childNotify;   // a child that ended by itself while the window was inactive is notified; -nonotify: not
extern ULONG childGraceMs; // -grace: a restart or the end sends SIGTERM and kills after this; 0: kills at once
extern PCSZ editorCommand; // -editor: the command that opens a location, %f %l %c in it; null: none given
extern PSZ infoText;

// User messages of the text view.
constexpr ULONG UM_RESTARTCHILD = WM_USER + 1; // 0x1001
// 0x1002: mp1 text from allocateText, owned by the view. mp2 0: lines to append. Otherwise the
// number of a child's stream on a pseudo-terminal, and the text is the line it is building, to
// show as the last line in place of that stream's previous one; an empty text takes it away.
constexpr ULONG UM_APPENDTEXT = WM_USER + 2;
// 0x1003: a child run begins, behind the last words of the run before it: the view clears
// itself now when Clear on Restart is on. It keeps its place among the texts around it.
constexpr ULONG UM_RUNBEGINS = WM_USER + 3;
// 0x1004: a child run has ended, behind its report: mp1 a runEnd (sources/sources.h) from new,
// the view's from the post on. It keeps its place among the texts around it.
constexpr ULONG UM_RUNENDED = WM_USER + 4;

PSZ newString(PCSZ src);
void AbortDbg(HWND hwndFrame, HWND hwndEdit, PCSZ msg);
// One line on standard error: no display opened, which ones were tried and what they said.
void reportNoDisplay();
