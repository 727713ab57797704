// SPDX-License-Identifier: MIT
// The listener of a child's pseudo-terminal: the child wrote for a terminal, so its lines are
// built as a terminal shows them (carriage returns, backspaces, erasing, moving along the line)
// before they go to the view, and the line being built shows there as it changes.
#include "sources/childTerminal.h"
#include "sources/sources.h"
#include "sources/terminalLine.h"
#include "sources/unfinishedLine.h"

static const ULONG chunkSize = 65536;

// A colour set on one line of the terminal goes on over its next lines until it is reset.
struct terminalStream {
    HWND hwndEdit;
    streamColours colours;
    unfinishedShown shown;
};

static void handOverTo(void *stream, char *text, LONG length)
{
    terminalStream *to = static_cast<terminalStream *>(stream);
    dropUnfinishedLine(to->hwndEdit, to->shown);
    handOver(to->hwndEdit, &to->colours, text, length);
}

// A read of the master gives 0 bytes (EIO) only once every copy of the slave is closed and
// everything written to it has been read: what the child wrote last is never lost. The line
// being built goes to the view once a read, however many times the read redrew it; the view
// shows it at most once a frame.
void terminalListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    terminalStream stream{params->pwi->hwndEdit, {}, {}};
    startUnfinishedLine(stream.shown);
    char chunk[chunkSize];
    terminalLine line; // with the chunk well inside the listener's 262144-byte stack
    clearTerminalLine(line);
    for (;;) {
        ULONG readBytes = 0;
        DosRead(params->readFrom, chunk, chunkSize, &readBytes);
        if (readBytes == 0) {
            break;
        }
        line.columns = terminalColumns();
        buildTerminalLines(line, chunk, readBytes, handOverTo, &stream);
        showUnfinishedLine(stream.hwndEdit, stream.colours, line, stream.shown);
    }
    endTerminalLine(line, handOverTo, &stream);
}
