// SPDX-License-Identifier: MIT
// The stream listener: lines from a followed file or from a child's pipe, for the view.
#include "sources/sources.h"
#include "textBlocks.h"

static const ULONG chunkSize = 65536;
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

// Reads whatever is available, up to a chunk, and cuts the lines out of it: a line is handed
// over as soon as its newline has been read, without waiting for more data.
void processListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    HWND hwndEdit = params->pwi->hwndEdit;
    char chunk[chunkSize];
    char line[longestLine + 2];
    LONG length = 0;
    ULONG readBytes = 0;
    streamColours colours{};

    // Set when a line went out without its line feed (cut at the length limit, or pending at the
    // end of a followed file): the line feed that comes right behind it ends that line, not an
    // empty one after it.
    bool cut = false;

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
            if (length > 0) {
                handOver(hwndEdit, &colours, line, length);
                length = 0;
                cut = true;
            }
            if (!params->tailmode) {
                break;
            }
            if (switching) {
                // The old file has been read to its end: on with the new one, from its start.
                DosClose(following);
                following = successor;
                switching = false;
                cut = false;
                continue;
            }
            DosSleep(250);
            switching = openSuccessor(params->followedName, following, &successor);
            if (!switching) {
                restartIfTruncated(following);
            }
            continue;
        }
        for (ULONG i = 0; i < readBytes; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                if (!cut) {
                    handOver(hwndEdit, &colours, line, length);
                }
                length = 0;
                cut = false;
            } else if (c != '\r') {
                cut = false;
                if (c != '\0') {
                    line[length++] = c;
                } else {
                    // A NUL goes whole into one line, as the characters the view shows for it.
                    if (length + nulWidth > longestLine) {
                        handOver(hwndEdit, &colours, line, length);
                        length = 0;
                    }
                    length += storeNul(line + length);
                }
                if (length == longestLine) {
                    handOver(hwndEdit, &colours, line, length);
                    length = 0;
                    cut = true;
                }
            }
        }
    }
}
