// SPDX-License-Identifier: MIT
// The window system as the program's logic sees it: anchor blocks, message queues, windows
// with procedures, the frame with its menu and accelerators, the text control, dialogs, the
// message box and error information. Implemented on Qt 6 Widgets in platform/window/ (the core),
// platform/textview/, platform/dialog/ and platform/frame/.
#pragma once

#include "os2def.h"

// ---- Special windows -------------------------------------------------------------------
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_OBJECT = 2;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

// ---- Messages --------------------------------------------------------------------------
constexpr ULONG WM_NULL = 0x0000;
constexpr ULONG WM_CREATE = 0x0001;
constexpr ULONG WM_DESTROY = 0x0002;
constexpr ULONG WM_SHOW = 0x0005;
constexpr ULONG WM_SIZE = 0x0007;
constexpr ULONG WM_COMMAND = 0x0020;
constexpr ULONG WM_CONTROL = 0x0030;
constexpr ULONG WM_CLOSE = 0x0029;
constexpr ULONG WM_QUIT = 0x002A;
constexpr ULONG WM_INITDLG = 0x003B;
constexpr ULONG WM_UPDATEFRAME = 0x0042;
constexpr ULONG WM_PRESPARAMCHANGED = 0x005E;
constexpr ULONG WM_USER = 0x1000;

// WM_COMMAND sources (high word of mp2)
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 0;

// ---- Message queue ---------------------------------------------------------------------
struct POINTL {
    LONG x;
    LONG y;
};

struct QMSG {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
    ULONG reserved;
};
using PQMSG = QMSG *;

constexpr ULONG PM_REMOVE = 0x0001;
constexpr ULONG PM_NOREMOVE = 0x0000;

HAB WinInitialize(ULONG flOptions);
// Called before WinInitialize when the command line places the window (position or stacking):
// only an X server lets a program do that, so the main thread's WinInitialize then prefers X
// (XWayland in a Wayland session) and says once on standard error when there is none.
void WinPreferPlacement();
BOOL WinTerminate(HAB hab);
// This layer's own: the colours of every window, set on the main thread before its windows are
// shown. SCHEME_DESKTOP is the light palette until the desktop's settings portal, asked once the
// message loop runs, tells that the user prefers dark; SCHEME_DARK is the dark palette at once.
// The sixteen colours that programs name by number are drawn lighter on dark.
constexpr ULONG SCHEME_DESKTOP = 0;
constexpr ULONG SCHEME_DARK = 1;
BOOL WinSetColourScheme(HAB hab, ULONG scheme);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// This layer's own, for a thread whose post to hwnd was refused because the queue was full:
// sleeps until the owner of the queue has taken messages and made room, but at most msec
// milliseconds. TRUE when there is room, FALSE when the time ran out or hwnd has no queue.
BOOL waitForQueueRoom(HWND hwnd, ULONG msec);

// ---- Windows ---------------------------------------------------------------------------
constexpr PCSZ WC_FRAME = "#1";
constexpr PCSZ WC_STATIC = "#5";
constexpr PCSZ WC_BUTTON = "#3";
constexpr PCSZ WC_ENTRYFIELD = "#6";
constexpr PCSZ WC_MLE = "#10";

constexpr ULONG WS_VISIBLE = 0x80000000;
constexpr ULONG WS_DISABLED = 0x40000000;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
constexpr ULONG WS_SAVEBITS = 0x04000000;
constexpr ULONG WS_GROUP = 0x00010000;
constexpr ULONG WS_TABSTOP = 0x00020000;

constexpr ULONG FCF_TITLEBAR = 0x00000001;
constexpr ULONG FCF_SYSMENU = 0x00000002;
constexpr ULONG FCF_MENU = 0x00000004;
constexpr ULONG FCF_SIZEBORDER = 0x00000008;
constexpr ULONG FCF_MINBUTTON = 0x00000010;
constexpr ULONG FCF_MAXBUTTON = 0x00000020;
constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
constexpr ULONG FCF_DLGBORDER = 0x00000080;
constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
constexpr ULONG FCF_TASKLIST = 0x00000800;
constexpr ULONG FCF_ICON = 0x00004000;
constexpr ULONG FCF_ACCELTABLE = 0x00008000;
constexpr ULONG FCF_STANDARD = 0x0000CC3F;
constexpr ULONG FS_DLGBORDER = 0x00000080;

constexpr ULONG FID_SYSMENU = 0x8002;
constexpr ULONG FID_TITLEBAR = 0x8003;
constexpr ULONG FID_MINMAX = 0x8004;
constexpr ULONG FID_MENU = 0x8005;
constexpr ULONG FID_CLIENT = 0x8008;

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG styleClient, HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindow(HAB hab, HWND hwnd); // from any thread
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndFocus);
HWND WinQueryFocus(HWND hwndDesktop);
// The program's window that has the keyboard focus of the desktop (the window a dialog or message
// box belongs to stands for it), or NULLHANDLE while another program's window is active.
HWND WinQueryActiveWindow(HWND hwndDesktop);
// Asks the user to look at the window (the window manager's urgency hint) until it is
// activated; does nothing for the active window.
BOOL WinFlashWindow(HWND hwnd, BOOL fFlash);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);

constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 6;

// ---- Placement ------------------------------------------------------------------------
// Pixels, origin at the lower left of the desktop (the primary screen).
struct SWP {
    ULONG fl;
    LONG cy;
    LONG cx;
    LONG y;
    LONG x;
    HWND hwndInsertBehind;
    HWND hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
};
using PSWP = SWP *;

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
using PRECTL = RECTL *;

constexpr ULONG SWP_SIZE = 0x0001;
constexpr ULONG SWP_MOVE = 0x0002;
constexpr ULONG SWP_ZORDER = 0x0004;
constexpr ULONG SWP_SHOW = 0x0008;
constexpr ULONG SWP_HIDE = 0x0010;
constexpr ULONG SWP_ACTIVATE = 0x0080;
constexpr ULONG SWP_DEACTIVATE = 0x0100;

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);

// ---- Presentation parameters and fonts -------------------------------------------------
constexpr ULONG PP_FONTNAMESIZE = 15;
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);

constexpr USHORT FACESIZE = 32;
struct FATTRS { // 56 bytes
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    CHAR szFacename[FACESIZE];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt; // line spacing in pixels
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
using PFATTRS = FATTRS *;
static_assert(sizeof(FATTRS) == 56);

// ---- Menus ------------------------------------------------------------------------------
constexpr ULONG MM_SETITEMATTR = 0x0192;
constexpr ULONG MM_QUERYITEMATTR = 0x0193;
constexpr USHORT MIS_TEXT = 0x0001;
constexpr USHORT MIS_SUBMENU = 0x0010;
constexpr USHORT MIS_SEPARATOR = 0x0004;
constexpr USHORT MIA_CHECKED = 0x2000;
constexpr USHORT MIA_DISABLED = 0x4000;

// ---- Accelerators -----------------------------------------------------------------------
constexpr USHORT AF_CHAR = 0x0001;
constexpr USHORT AF_VIRTUALKEY = 0x0002;
constexpr USHORT AF_SHIFT = 0x0008;
constexpr USHORT AF_CONTROL = 0x0010;
constexpr USHORT AF_ALT = 0x0020;
constexpr USHORT AF_SYSCOMMAND = 0x0100;
constexpr USHORT AF_HELP = 0x0200;
constexpr USHORT VK_F3 = 0x0022;
constexpr USHORT VK_F4 = 0x0023;
constexpr USHORT VK_F8 = 0x0027;
constexpr USHORT VK_NEWLINE = 0x0008; // Return
constexpr USHORT VK_ENTER = 0x001E;   // Enter of the keypad

// ---- Text control (WC_MLE) --------------------------------------------------------------
constexpr ULONG MLS_WORDWRAP = 0x0001;
constexpr ULONG MLS_BORDER = 0x0002;
constexpr ULONG MLS_HSCROLL = 0x0004;
constexpr ULONG MLS_VSCROLL = 0x0008;
constexpr ULONG MLS_READONLY = 0x0010;

constexpr ULONG MLM_INSERT = 0x01B0;
constexpr ULONG MLM_SETSEL = 0x01B1;
constexpr ULONG MLM_QUERYSEL = 0x01B2;
constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01B3;
constexpr ULONG MLM_DELETE = 0x01B4;
constexpr ULONG MLM_QUERYFIRSTCHAR = 0x01B5;
constexpr ULONG MLM_SETFIRSTCHAR = 0x01B6;
constexpr ULONG MLM_LINEFROMCHAR = 0x01B7;
constexpr ULONG MLM_CHARFROMLINE = 0x01B8;
constexpr ULONG MLM_QUERYLINECOUNT = 0x01B9;
constexpr ULONG MLM_DISABLEREFRESH = 0x01BA;
constexpr ULONG MLM_ENABLEREFRESH = 0x01BB;
constexpr ULONG MLM_QUERYFONT = 0x01BC;
constexpr ULONG MLM_SEARCH = 0x01BD;
constexpr ULONG MLM_QUERYTEXT = 0x01BE; // mp1: IPT start, mp2: LONG count, result: heap text (delete[])
// This layer's own: the character cells of the font as drawn that fit the text area whole,
// result MRFROM2SHORT(columns, rows). Text is shown without a margin.
constexpr ULONG MLM_QUERYCELLS = 0x01BF;
// This layer's own: Ctrl+Shift+F's live filter (opens its field, or removes it) and Save As of
// the text shown (asks for a file).
constexpr ULONG MLM_TOGGLEFILTER = 0x01C8;
constexpr ULONG MLM_SAVEAS = 0x01C9;
// This layer's own: a highlight rule "pattern=colour" (mp1: PCSZ); the result is 0, or 1 for a
// rule without "=colour", 2 for a colour it does not know, 3 for a pattern that is no regular
// expression.
constexpr ULONG MLM_ADDHIGHLIGHT = 0x01CA;
// This layer's own: mark every match of a search text on the screen and on the vertical scroll
// bar, and count them in the background (mp1: PCSZ, null or empty for none; mp2:
// MLFSEARCH_CASESENSITIVE, MLFSEARCH_REGULAREXPRESSION or 0). FALSE for a regular expression
// that is not valid, which marks nothing.
constexpr ULONG MLM_MARKMATCHES = 0x01CB;
// This layer's own: how far the count of the marked matches is (mp1: PMLE_MATCHES). FALSE while
// nothing is marked.
constexpr ULONG MLM_QUERYMATCHES = 0x01CC;
// This layer's own, sent by the control to its own window, so that a subclass may pass it on:
// the count of the marked matches went on, or ended (MLM_QUERYMATCHES tells how far).
constexpr ULONG MLM_MATCHESCOUNTED = 0x01CD;

struct MLE_MATCHES {
    LONG lCurrent;  // the selection is the match with this number (from 1), or 0
    LONG lTotal;    // the matches counted so far
    BOOL fComplete; // the whole text is counted
};
using PMLE_MATCHES = MLE_MATCHES *;

// This layer's own: selects from mp1 (anchor) to mp2 (cursor) and brings the selection into
// sight as a search brings its match, clear of a dialog over the view.
constexpr ULONG MLM_SHOWSEL = 0x01C0;
// This layer's own, sent by the control to its own window, so that a subclass may answer for
// the text it recognises. The pointer is over the character at mp1 with Ctrl held: mp2, an
// MLE_LINK, gets the link there; TRUE when there is one. The control's own procedure answers for
// the hyperlinks that programs wrote into the text (OSC 8), with their target.
constexpr ULONG MLM_QUERYLINK = 0x01C1;
// Ctrl+click on the character at mp1 that MLM_QUERYLINK found a link at: open it. The control's
// own procedure does nothing.
constexpr ULONG MLM_OPENLINK = 0x01C2;

struct MLE_LINK {
    IPT iptStart; // the characters the link covers
    IPT iptEnd;
    PSZ pszTarget; // a hyperlink's target, new[], the caller's to delete[]; null for recognised text
};
using PMLE_LINK = MLE_LINK *;

constexpr ULONG MLFQS_MINSEL = 0;
constexpr ULONG MLFQS_MAXSEL = 1;
constexpr ULONG MLFQS_ANCHORSEL = 2;
constexpr ULONG MLFQS_CURSORSEL = 3;

constexpr ULONG MLFSEARCH_CASESENSITIVE = 0x00000001;
constexpr ULONG MLFSEARCH_SELECTMATCH = 0x00000002;
constexpr ULONG MLFSEARCH_CHANGEALL = 0x00000004;
// This layer's own: the text is a regular expression, matched inside each line; an empty match
// counts for none.
constexpr ULONG MLFSEARCH_REGULAREXPRESSION = 0x00010000;
// This layer's own: the last match that starts before iptStart (-1: the low end of the
// selection) and ends by iptStop.
constexpr ULONG MLFSEARCH_BACKWARD = 0x00020000;

struct MLE_SEARCHDATA {
    USHORT cb;
    PCHAR pchFind;
    PCHAR pchReplace;
    SHORT cchFind;
    SHORT cchReplace;
    IPT iptStart; // -1: the cursor; a start given becomes where the match starts
    IPT iptStop;  // -1: the end of the text
    USHORT cchFound;
};
using PMLE_SEARCHDATA = MLE_SEARCHDATA *;

// ---- Entry field, buttons, static text -------------------------------------------------
constexpr ULONG EM_SETSEL = 0x0143;
constexpr ULONG EM_SETTEXTLIMIT = 0x0144;
constexpr ULONG BM_QUERYCHECK = 0x0124;
constexpr ULONG BM_SETCHECK = 0x0125;
constexpr ULONG BM_CLICK = 0x0120;
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_AUTOCHECKBOX = 0x0004;
constexpr ULONG BS_DEFAULT = 0x0400;
// This layer's own: Shift+Enter presses this push button, as Enter presses the default one.
constexpr ULONG BS_SHIFTDEFAULT = 0x2000;

// WM_CONTROL notifications from the controls to their dialog: mp1 = MPFROM2SHORT(id, code),
// mp2 = the control's window.
constexpr USHORT BN_CLICKED = 0x0001;
constexpr USHORT EN_CHANGE = 0x0004;

// ---- Dialogs ----------------------------------------------------------------------------
constexpr ULONG DID_OK = 1;
constexpr ULONG DID_CANCEL = 2;

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Sound, message box, error information ----------------------------------------------
constexpr ULONG WA_WARNING = 0;
constexpr ULONG WA_NOTE = 1;
constexpr ULONG WA_ERROR = 2;
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// This layer's own: from now on SIGTERM, SIGINT and SIGHUP post WM_CLOSE to hwnd instead of
// ending the process, so that a signalled program closes the normal way (its child's tree dies
// with it). Call on the thread that owns hwnd, after its message queue exists.
void closeOnTerminationSignals(HWND hwnd);

// This layer's own: shows a notification on the desktop (the freedesktop Notifications service
// on the session bus) with the summary and body, plain text in UTF-8. Clicking it raises and
// activates hwndFrame. Returns at once: without a session bus or a service nothing shows and
// nothing is said. Call on the main thread.
BOOL WinNotifyDesktop(HWND hwndFrame, PCSZ summary, PCSZ body);

constexpr ULONG MB_OK = 0x0000;
constexpr ULONG MB_CANCEL = 0x0006;
constexpr ULONG MB_CUACRITICAL = 0x0040;
constexpr ULONG MB_MOVEABLE = 0x4000;
constexpr ULONG MBID_OK = 1;
constexpr ULONG MBID_CANCEL = 2;
constexpr ULONG MBID_ERROR = 0xFFFF;
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// A block laid out as: the fixed part below, at offaoffszMsg a table of 16-bit offsets
// (one per message), each the offset from the block's start of a NUL-terminated text.
struct ERRINFO {
    ULONG cbFixedErrInfo;
    ULONG idError;
    ULONG cDetailLevel;
    ULONG offaoffszMsg;
    ULONG offBinaryData;
};
using PERRINFO = ERRINFO *;
PERRINFO WinGetErrorInfo(HAB hab);
BOOL WinFreeErrorInfo(PERRINFO perrinfo);
