// SPDX-License-Identifier: MIT
// "-tail": follow a file from its current end with a stream listener of its own, by its name
// (a log that is rotated is followed into the file that takes its place), or a terminal such
// as a serial line from what arrives next.
#include <algorithm>
#include <cstdio>

#include "runtime.h"
#include "sources/sources.h"
#include "startup/postParseSteps.h"

// The report of a failed open is formatted into at least 1024 bytes, and into as many as a
// long file name needs: the name and the code are never cut off.
static void reportTailFailure(PCSZ name, APIRET rc, HWND hwndEdit)
{
    constexpr char format[] = "--can not tail %s : %i\n";
    int needed = std::snprintf(nullptr, 0, format, name, static_cast<int>(rc));
    size_t size = std::max<size_t>(1024, static_cast<size_t>(needed) + 1);
    PSZ message = new char[size];
    std::snprintf(message, size, format, name, static_cast<int>(rc));
    insertText(hwndEdit, message);
    delete[] message;
}

bool startTail(PSZ name, winInfo *pwi)
{
    threadParams *params = new threadParams{};
    params->pwi = pwi;
    params->tailmode = TRUE;
    params->name = nullptr;
    ULONG flAction = 0;
    APIRET rc = DosOpen(name, &params->readFrom, &flAction, 0, FILE_NORMAL,
                        OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                        OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr);
    if (rc != NO_ERROR) {
        reportTailFailure(name, rc, pwi->hwndEdit);
        delete params;
        return false;
    }
    // A copy of its own: the record, and the name with it, lives as long as the listener.
    params->followedName = newString(name);
    // Skipped here, not by the listener once its thread runs: a line appended a moment after the
    // start, while a busy machine had not yet run the thread, would be taken for old and never shown.
    dosSkipToEnd(params->readFrom);
    // The record belongs to the listener from here on, for the rest of the run.
    params->tid = beginThread(processListener, 262144, params);
    return true;
}
