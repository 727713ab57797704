// SPDX-License-Identifier: MIT
// The stream listener: lines from a followed file or from a child's pipe, for the view.
#include "sources/lineBatch.h"

// A file that was cut shorter than the read position is followed again from its start:
// otherwise nothing written to it afterwards would show until it grew past the old end.
// Pipes, FIFOs and terminals have no position and are left alone.
static void restartIfTruncated(HFILE file)
{
    LONGLONG here = 0;
    LONGLONG end = 0;
    if (DosSetFilePtrL(file, 0, FILE_CURRENT, &here) != NO_ERROR ||
        DosSetFilePtrL(file, 0, FILE_END, &end) != NO_ERROR) {
        return;
    }
    DosSetFilePtrL(file, end < here ? 0 : here, FILE_BEGIN, &here);
}

// A followed name that has moved on to another file (a log rotated by renaming it and creating
// a new one) gives that file, once it opens. While the name leads to the file followed, or to
// nothing (a file deleted without a successor), that file is followed on.
static bool openSuccessor(PCSZ followedName, HFILE following, HFILE *successor)
{
    ULONG action = 0;
    return followedName != nullptr && dosNameMovedOn(followedName, following) &&
           DosOpen(followedName, successor, &action, 0, FILE_NORMAL,
                   OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW, OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY,
                   nullptr) == NO_ERROR;
}

// Reads whatever is available, up to a chunk, and hands the lines in it over at once, without
// waiting for more data.
void processListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    HWND hwndEdit = params->pwi->hwndEdit;
    char chunk[readChunk];
    // On the listener's stack, with the chunk: a heap buffer per listener would be kept by the
    // allocator's per-thread arenas long after its thread ended.
    char text[batchSizeFor(readChunk)];
    lineBatch batch{text, 0, 0, lineLimit::cut, false};
    ULONG readBytes = 0;
    streamColours colours{};

    HFILE following = params->readFrom;
    HFILE successor = 0;
    bool switching = false;

    for (;;) {
        DosRead(following, chunk, readChunk, &readBytes);
        if (readBytes == 0) {
            // A pending partial line goes out now; in tail mode its rest becomes a line of its own.
            if (batch.length > 0) {
                noteLastLine(params->last, batch.text, batch.length);
                handOverPartialLine(hwndEdit, &colours, batch, "\n");
                batch.cut = true;
            }
            if (!params->tailmode) {
                break;
            }
            if (switching) {
                // The old file has been read to its end: on with the new one, from its start.
                DosClose(following);
                following = successor;
                switching = false;
                batch.cut = false;
                continue;
            }
            // A change wakes the reader at once; the quarter second is the longest it looks away,
            // in case a new file took the name, which does not touch the one followed.
            dosWaitForChange(following, 250);
            switching = openSuccessor(params->followedName, following, &successor);
            if (!switching) {
                restartIfTruncated(following);
            }
            continue;
        }
        cutLines(batch, chunk, readBytes);
        noteLastLine(params->last, batch.text, batch.whole);
        handOverWholeLines(hwndEdit, &colours, batch);
    }
}
