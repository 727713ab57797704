// SPDX-License-Identifier: MIT
// A line built the way a terminal builds it from what a program writes: a carriage return goes
// back to the start of the line and what follows overwrites it, a backspace goes back one
// character, erase-in-line (ESC [ K, 1 K, 2 K) clears, ESC [ n G, n C and n D move the cursor to
// a column, forward and back, and the line is done at its line feed. Every other escape
// sequence stays in the text, in its place, taking no room on the line. Until its line feed,
// text[0, length) is the line as a terminal shows it now.
#pragma once

#include "os2def.h"

constexpr LONG terminalLineLimit = 65534; // bytes; then the hand-over's newline and NUL
constexpr LONG escapeLimit = 4096;        // a longer sequence is dropped whole

// Where the line went: text[length] and text[length + 1] may be written by the receiver.
using terminalLineDone = void (*)(void *receiver, char *text, LONG length);

struct terminalLine {
    LONG columns; // the terminal's width, which the cursor never passes moving right; 0: none
    char text[terminalLineLimit + 2];
    LONG length;     // bytes of the line
    LONG cursor;     // where the next character goes: a character's start, or length
    int escapeState; // 0 outside an escape sequence
    bool escapeKept; // false once the sequence outgrew its buffer
    LONG escapeLength;
    char escape[escapeLimit]; // the sequence read so far
};

// Empties the line and forgets the width.
void clearTerminalLine(terminalLine &line);
// Hands every line that is done to the receiver: at its line feed, or when it is full.
void buildTerminalLines(terminalLine &line, const char *bytes, ULONG count, terminalLineDone done, void *receiver);
// At the end of data: hands over what is pending and drops an unfinished escape sequence.
void endTerminalLine(terminalLine &line, terminalLineDone done, void *receiver);
