// SPDX-License-Identifier: MIT
// The standard-input reader: the program's standard input, line by line, for the view.
#include <cstdio>
#include <cstring>

#include "runtime.h"
#include "sources/sources.h"

static const LONG longestLine = 65534; // then the byte that ends the line and the NUL
// A NUL is stored as two characters: one of them may stand past the limit, and the byte that
// ends the line may be one.
static const ULONG lineSize = longestLine + 2 * nulWidth + 1;

static void store(PSZ text, LONG &currentCount, int c)
{
    if (c == '\0') {
        currentCount += storeNul(text + currentCount);
    } else {
        text[currentCount++] = static_cast<char>(c);
    }
}

// Gathers one line into text. Empty lines are kept; a carriage return is dropped unless it
// is the byte that fills the line; a NUL, which would end the text for the view, is stored
// as the characters the view shows for it. Returns the line's length.
static size_t readLine(PSZ text)
{
    LONG currentCount = 0;
    lockStandardInput();
    for (;;) {
        int c = readStandardInputLocked();
        if (c == EOF) {
            break;
        }
        if (c == '\n' || currentCount >= longestLine) {
            store(text, currentCount, c);
            break;
        }
        if (c != '\r') {
            store(text, currentCount, c);
        }
    }
    unlockStandardInput();
    text[currentCount] = '\0';
    return static_cast<size_t>(currentCount);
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

    // A read error sets no end-of-file indicator; it ends the reader like the end of input.
    // Lines are gathered in one buffer and posted as copies of their own length: a buffer of
    // the longest line for each of the thousand lines a full queue holds would cost 64 MB.
    PSZ line = new char[lineSize];
    streamColours colours{};
    while (!std::feof(stdin) && !std::ferror(stdin)) {
        const size_t length = readLine(line);
        postUntilTaken(pwi->hwndEdit, newColouredString(&colours, line, length, ""));
    }
    delete[] line;
    postUntilTaken(pwi->hwndEdit, newString("\n--STDIN closed--\n"));
}
