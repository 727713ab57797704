// SPDX-License-Identifier: MIT
// The whole lines of one read of a byte stream, cut out and handed to the view together as one
// text: one hand-over per read, not per line. The line still being written waits in the batch
// for the next read.
#pragma once

#include "sources/sources.h"

constexpr LONG longestLine = 65534; // bytes of a line's own, before whatever ends it
constexpr ULONG readChunk = 16384;  // what a reader asks for at once

// What a line that reaches the length limit becomes.
enum class lineLimit {
    // It ends there, with a line feed of its own; a line feed right behind the cut ends nothing
    // more (files and children).
    cut,
    // It takes one more byte, whatever that is (a carriage return included), and goes on in the
    // view's next text, with nothing between: the view shows it as one line (standard input).
    continued,
};

struct lineBatch {
    char *text;      // batchSizeFor bytes
    LONG whole;      // bytes of whole lines
    LONG length;     // and then the line being gathered
    lineLimit limit; // what the length limit does
    // Set when a line went out without its line feed (cut at the length limit, or pending at
    // the end of a followed file): the line feed that comes right behind it ends that line,
    // not an empty one after it.
    bool cut;
};

// The room a batch needs for reads of up to chunkSize bytes: a line being gathered, each read
// byte as at most two bytes of text (a NUL), and a line feed for each cut.
constexpr ULONG batchSizeFor(ULONG chunkSize)
{
    return static_cast<ULONG>(longestLine) + 2 * chunkSize + chunkSize / longestLine + 4;
}

// Cuts the read bytes into the batch's lines: line feeds end lines (empty ones included),
// carriage returns are dropped, and a NUL, which would end the text for the view, is stored as
// the characters the view shows for it.
void cutLines(lineBatch &batch, const char *bytes, ULONG count);
// The whole lines go to the view as one text, in the stream's colours, and the line being
// gathered moves to the front. Nothing more is read while the text waits for room in the view's
// queue: a writer that is faster than the view is held back by its full pipe.
void handOverWholeLines(HWND hwndEdit, streamColours *colours, lineBatch &batch);
// The line being gathered goes to the view as it stands, followed by ending; nothing goes when
// there is none.
void handOverPartialLine(HWND hwndEdit, streamColours *colours, lineBatch &batch, PCSZ ending);
