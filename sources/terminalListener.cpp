// SPDX-License-Identifier: MIT
// The listener of a child's pseudo-terminal: the child wrote for a terminal, so its lines are
// built as a terminal shows them (carriage returns, backspaces, erasing, moving along the line)
// before they go to the view, and the line being built shows there as it changes.
#include <cstring>

#include "sources/childTerminal.h"
#include "sources/lineBatch.h"
#include "sources/sources.h"
#include "sources/terminalLine.h"
#include "sources/unfinishedLine.h"

static const LONG batchSize = terminalLineLimit + 2;

// A colour set on one line of the terminal goes on over its next lines until it is reset. The
// lines finished in one read go to the view together, as one text.
struct terminalStream {
    HWND hwndEdit;
    lastLine *last;
    streamColours colours;
    unfinishedShown shown;
    char batch[batchSize]; // finished lines, each with its line feed
    LONG batchLength;
};

static void handOverBatch(terminalStream &stream)
{
    if (stream.batchLength == 0) {
        return;
    }
    noteLastLine(stream.last, stream.batch, stream.batchLength);
    dropUnfinishedLine(stream.hwndEdit, stream.shown);
    postUntilTaken(stream.hwndEdit,
                   newColouredString(&stream.colours, stream.batch, static_cast<size_t>(stream.batchLength), ""));
    stream.batchLength = 0;
}

static void handOverTo(void *stream, char *text, LONG length)
{
    terminalStream &to = *static_cast<terminalStream *>(stream);
    if (to.batchLength + length + 1 > batchSize) {
        handOverBatch(to);
    }
    std::memcpy(to.batch + to.batchLength, text, static_cast<size_t>(length));
    to.batch[to.batchLength + length] = '\n';
    to.batchLength += length + 1;
}

// A read of the master gives 0 bytes (EIO) only once every copy of the slave is closed and
// everything written to it has been read: what the child wrote last is never lost. The lines
// finished in a read go to the view at once, and the line being built once a read, however many times the read redrew
// it; the view shows it at most once a frame.
void terminalListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    terminalStream stream{params->pwi->hwndEdit, params->last, {}, {}, {}, 0};
    startUnfinishedLine(stream.shown);
    char chunk[readChunk]; // a terminal gives at most a few kilobytes a read
    terminalLine line;     // with the chunk well inside the listener's 262144-byte stack
    clearTerminalLine(line);
    for (;;) {
        ULONG readBytes = 0;
        DosRead(params->readFrom, chunk, readChunk, &readBytes);
        if (readBytes == 0) {
            break;
        }
        line.columns = terminalColumns();
        buildTerminalLines(line, chunk, readBytes, handOverTo, &stream);
        handOverBatch(stream);
        showUnfinishedLine(stream.hwndEdit, stream.colours, line, stream.shown);
    }
    endTerminalLine(line, handOverTo, &stream);
    handOverBatch(stream);
}
