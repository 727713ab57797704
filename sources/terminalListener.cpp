// SPDX-License-Identifier: MIT
// The listener of a child's pseudo-terminal: the child wrote for a terminal, so its lines are
// built as a terminal shows them (carriage returns, backspaces, erasing) before they go to the
// view.
#include "sources/sources.h"
#include "sources/terminalLine.h"

static const ULONG chunkSize = 65536;

static void handOverTo(void *hwndEdit, char *text, LONG length)
{
    handOver(*static_cast<HWND *>(hwndEdit), text, length);
}

// A read of the master gives 0 bytes (EIO) only once every copy of the slave is closed and
// everything written to it has been read: what the child wrote last is never lost.
void terminalListener(void *param)
{
    threadParams *params = static_cast<threadParams *>(param);
    HWND hwndEdit = params->pwi->hwndEdit;
    char chunk[chunkSize];
    terminalLine line; // with the chunk well inside the listener's 262144-byte stack
    clearTerminalLine(line);
    for (;;) {
        ULONG readBytes = 0;
        DosRead(params->readFrom, chunk, chunkSize, &readBytes);
        if (readBytes == 0) {
            break;
        }
        buildTerminalLines(line, chunk, readBytes, handOverTo, &hwndEdit);
    }
    endTerminalLine(line, handOverTo, &hwndEdit);
    postClosing(params);
}
