// SPDX-License-Identifier: MIT
// The stream listener: lines from a followed file or from a child's pipe, for the view.
#include <cstring>

#include "sources/sources.h"
#include "textBlocks.h"

static const ULONG chunkSize = 16384;
static const LONG longestLine = 65534; // then the newline and the NUL

// Nothing more is read while a line waits for room in the view's queue: a writer that is
// faster than the view is held back by its full pipe. An empty line is a line like any other:
// blank lines are what structure a log, a diff or a test report.
void handOver(HWND hwndEdit, streamColours *colours, const char *line, LONG length)
{
    postUntilTaken(hwndEdit, newColouredString(colours, line, static_cast<size_t>(length), "\n"));
}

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

// What one read brings: the whole lines in it go to the view together, as one text, as soon as
// the read has returned; the line still being written waits for the next read. Each read byte
// gives at most two bytes of text (a NUL), and a cut at the length limit adds a line feed. On
// the listener's stack, with the chunk: a heap buffer per listener would be kept by the
// allocator's per-thread arenas long after its thread ended.
static const ULONG batchSize = longestLine + 2 * chunkSize + chunkSize / longestLine + 4;

struct lineBatch {
    char *text;
    LONG whole;  // bytes of whole lines, each with its line feed
    LONG length; // and then the line being gathered
    // Set when a line went out without its line feed (cut at the length limit, or pending at
    // the end of a followed file): the line feed that comes right behind it ends that line,
    // not an empty one after it.
    bool cut;
};

static void endLine(lineBatch &batch)
{
    batch.text[batch.length++] = '\n';
    batch.whole = batch.length;
}

// Cuts the read bytes into the batch's lines: carriage returns are dropped, a NUL is stored as
// the characters the view shows for it and never split, and a line is cut at the length limit.
static void cutLines(lineBatch &batch, const char *bytes, ULONG count)
{
    for (ULONG i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\n') {
            if (!batch.cut) {
                endLine(batch);
            }
            batch.cut = false;
        } else if (c != '\r') {
            batch.cut = false;
            if (c != '\0') {
                batch.text[batch.length++] = c;
            } else {
                if (batch.length - batch.whole + nulWidth > longestLine) {
                    endLine(batch);
                }
                batch.length += storeNul(batch.text + batch.length);
            }
            if (batch.length - batch.whole == longestLine) {
                endLine(batch);
                batch.cut = true;
            }
        }
    }
}

// Nothing more is read while the text waits for room in the view's queue: a writer that is
// faster than the view is held back by its full pipe.
static void handOverWholeLines(HWND hwndEdit, streamColours *colours, lineBatch &batch)
{
    if (batch.whole == 0) {
        return;
    }
    postUntilTaken(hwndEdit, newColouredString(colours, batch.text, static_cast<size_t>(batch.whole), ""));
    batch.length -= batch.whole;
    std::memmove(batch.text, batch.text + batch.whole, static_cast<size_t>(batch.length));
    batch.whole = 0;
}

// Reads whatever is available, up to a chunk, and hands the lines in it over at once, without
// waiting for more data.
void processListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    HWND hwndEdit = params->pwi->hwndEdit;
    char chunk[chunkSize];
    char text[batchSize];
    lineBatch batch{text, 0, 0, false};
    ULONG readBytes = 0;
    streamColours colours{};

    HFILE following = params->readFrom;
    HFILE successor = 0;
    bool switching = false;

    if (params->tailmode) {
        do {
            DosRead(following, chunk, chunkSize, &readBytes);
        } while (readBytes > 0);
    }
    for (;;) {
        DosRead(following, chunk, chunkSize, &readBytes);
        if (readBytes == 0) {
            // A pending partial line goes out now; in tail mode its rest becomes a line of its own.
            if (batch.length > 0) {
                noteLastLine(params->last, batch.text, batch.length);
                handOver(hwndEdit, &colours, batch.text, batch.length);
                batch.length = 0;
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
            DosSleep(250);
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
