// SPDX-License-Identifier: MIT
// The standard-input reader: the program's standard input, read in blocks, its whole lines
// handed to the view together, one text per read.
#include <mutex>

#include "sources/lineBatch.h"

static const HFILE standardInput = 0;

// Every reader of standard input shares one batch: they take turns to read, cut and hand
// over, so that a line goes to the view whole and in its place, however many readers there
// are and whichever of them read its bytes. Outside the readers' stacks, which hold 65536 bytes.
struct standardInputLines {
    std::mutex turn;
    char chunk[readChunk];
    char text[batchSizeFor(readChunk)];
    // The line that reaches the length limit takes the byte after it, whatever it is, and
    // goes on in the next text; a carriage return is dropped anywhere else.
    lineBatch batch{text, 0, 0, lineLimit::continued, false};
    streamColours colours{};
};

static standardInputLines shared;

// Reads what is there, up to a chunk, and hands its whole lines over at once. At the end of the
// input, or at a read error, the line being gathered goes without a line end (the closing
// notice's leading newline ends it) and false comes back; the stream's colours end with it.
static bool handOverNextRead(HWND hwndEdit)
{
    const std::lock_guard<std::mutex> myTurn(shared.turn);
    ULONG readBytes = 0;
    if (DosRead(standardInput, shared.chunk, readChunk, &readBytes) != NO_ERROR || readBytes == 0) {
        handOverPartialLine(hwndEdit, &shared.colours, shared.batch, "");
        shared.colours = {};
        return false;
    }
    cutLines(shared.batch, shared.chunk, readBytes);
    handOverWholeLines(hwndEdit, &shared.colours, shared.batch);
    return true;
}

void listenStdin(void *param)
{
    winInfo *pwi = static_cast<winInfo *>(param);
    HAB localHAB = WinInitialize(0);
    if (localHAB == NULLHANDLE) {
        AbortDbg(NULLHANDLE, NULLHANDLE, "hab2");
    }
    HMQ hmq = WinCreateMsgQueue(localHAB, 0);
    if (hmq == NULLHANDLE) {
        AbortDbg(NULLHANDLE, NULLHANDLE, "hmq2");
    }
    while (handOverNextRead(pwi->hwndEdit)) {
    }
    postUntilTaken(pwi->hwndEdit, newString("\n--STDIN closed--\n"));
}
