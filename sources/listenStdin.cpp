// The standard-input reader: the program's standard input, line by line, for the view.
#include <cstdio>

#include "sources/sources.h"

static const ULONG lineSize = 65536;
static const LONG longestLine = 65534; // then the byte that ends the line and the NUL

// The view's queue may be full; the line is posted again every millisecond until it is taken.
static void handOver(HWND hwndEdit, PSZ text)
{
    while (!WinPostMsg(hwndEdit, UM_APPENDTEXT, text, MPVOID())) {
        DosSleep(1);
    }
}

// Gathers one line into text. Empty lines are kept; a carriage return is dropped unless it
// is the byte that fills the line.
static void readLine(PSZ text)
{
    LONG currentCount = 0;
    for (;;) {
        int c = std::getc(stdin);
        if (c == EOF) {
            break;
        }
        if (c == '\n' || currentCount == longestLine) {
            text[currentCount++] = static_cast<char>(c);
            break;
        }
        if (c != '\r') {
            text[currentCount++] = static_cast<char>(c);
        }
    }
    text[currentCount] = '\0';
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
    while (!std::feof(stdin) && !std::ferror(stdin)) {
        PSZ text = new char[lineSize];
        readLine(text);
        handOver(pwi->hwndEdit, text);
    }
    PSZ closing = newString("\n--STDIN closed--\n");
    if (!WinPostMsg(pwi->hwndEdit, UM_APPENDTEXT, closing, MPVOID())) {
        delete[] closing;
    }
}
