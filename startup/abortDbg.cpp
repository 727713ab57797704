// SPDX-License-Identifier: MIT
// The report of a failed window-system call: a beep, the platform's error text with the
// caller's step name on standard output (twice), and a box when frame and view are known;
// and the one line in the terminal when no display opened at all.
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "startup/winInfo.h"

// Plain text, never a format: error texts and file names may hold percent signs.
static void writeText(PCSZ text) { std::fputs(text, stdout); }

static PSZ messageOf(PERRINFO pErrInfoBlk)
{
    const char *block = reinterpret_cast<const char *>(pErrInfoBlk);
    const char *pszOffSet = block + pErrInfoBlk->offaoffszMsg;
    USHORT offset = 0;
    std::memcpy(&offset, pszOffSet, sizeof offset);
    return const_cast<PSZ>(block + offset);
}

void AbortDbg(HWND hwndFrame, HWND hwndEdit, PCSZ msg)
{
    DosBeep(100, 10);
    PERRINFO pErrInfoBlk = WinGetErrorInfo(hab);
    if (pErrInfoBlk == nullptr) {
        return;
    }

    // Reports may run on the main thread and on a reader thread at once: each composes from
    // its own pointer.
    PSZ errMsg = messageOf(pErrInfoBlk);

    size_t errLength = std::strlen(errMsg);
    size_t msgLength = std::strlen(msg);
    PSZ err = new (std::nothrow) char[errLength + msgLength + 2];
    if (err == nullptr) {
        // No room to compose: the pieces still reach standard output twice, without a box.
        for (int copy = 0; copy < 2; ++copy) {
            writeText(errMsg);
            writeText(msg);
            writeText("\n");
        }
        WinFreeErrorInfo(pErrInfoBlk);
        std::fflush(stdout);
        return;
    }
    std::memcpy(err, errMsg, errLength);
    std::memcpy(err + errLength, msg, msgLength);
    err[errLength + msgLength] = '\n';
    err[errLength + msgLength + 1] = '\0';

    writeText(err);
    if (hwndFrame != NULLHANDLE && hwndEdit != NULLHANDLE) {
        WinMessageBox(HWND_DESKTOP, hwndFrame, err, "Error Msg", 17, MB_CANCEL | MB_CUACRITICAL | MB_MOVEABLE);
    }
    WinFreeErrorInfo(pErrInfoBlk);
    writeText(err);
    std::fflush(stdout);
    delete[] err;
}

// The platform's text ends in ": " for a step name to follow; the terminal gets it as one line.
void reportNoDisplay()
{
    PERRINFO pErrInfoBlk = WinGetErrorInfo(NULLHANDLE);
    std::string_view text = pErrInfoBlk != nullptr ? messageOf(pErrInfoBlk) : "cannot open display";
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) {
        text.remove_suffix(1);
    }
    std::fprintf(stderr, "strimble: %.*s\n", static_cast<int>(text.size()), text.data());
    if (pErrInfoBlk != nullptr) {
        WinFreeErrorInfo(pErrInfoBlk);
    }
}
