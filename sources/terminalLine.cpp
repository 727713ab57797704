// SPDX-License-Identifier: MIT
// A line as a terminal builds it. The line is kept as bytes; a character (one UTF-8 sequence)
// with the escape sequences written just before it is one cell, and the cursor stands at the
// start of a cell. Overwriting a cell replaces it whole, its escape sequences too: a progress
// line redrawn a thousand times in colour then holds one set of them, not a thousand.
#include "sources/terminalLine.h"

#include <algorithm>
#include <cstring>

#include "escapeSequences.h"

namespace {

constexpr char ESC = 0x1B;
constexpr char BEL = 0x07;
constexpr char CAN = 0x18;
constexpr char SUB = 0x1A;

// A state machine of its own rather than the view's scanner (platform/textview/escapeSequences):
// a terminal's bytes come a read at a time, so a sequence may stop in the middle of one read and
// go on in the next, and what ends a sequence here acts (a cursor move, an erase, a carriage
// return) on the line being built. The view only ever sees whole lines, with the sequences that
// stayed in them whole, and turns those into styles. The bytes that open a string are the
// view's list (opensString), so the two never disagree on where a sequence ends.
enum sequenceState { ground, escape, escapeIntermediate, controlSequence, string, stringEscape };

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool between(char c, int low, int high) { return c >= low && c <= high; }

// The bytes a terminal takes as the end of a sequence that began with ESC [ or ESC <c>.
bool endsControlSequence(char c) { return between(c, 0x40, 0x7E); }

// The end of a stored sequence starting at `at` (always whole: the reader keeps no other).
LONG sequenceEnd(const terminalLine &line, LONG at)
{
    const char *text = line.text;
    LONG p = at + 1;
    if (p >= line.length)
        return p;
    if (text[p] == '[') {
        while (++p < line.length && !endsControlSequence(text[p])) {
        }
        return p + 1;
    }
    if (textview::opensString(text[p])) {
        while (++p < line.length && text[p] != BEL && !(text[p] == '\\' && text[p - 1] == ESC)) {
        }
        return p + 1;
    }
    while (p < line.length && between(text[p], 0x20, 0x2F))
        ++p;
    return p + 1;
}

LONG characterEnd(const terminalLine &line, LONG at)
{
    const auto lead = static_cast<unsigned char>(line.text[at]);
    int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    LONG p = at + 1;
    while (following-- > 0 && p < line.length && isContinuation(line.text[p]))
        ++p;
    return p;
}

LONG cellEnd(const terminalLine &line, LONG at)
{
    LONG p = at;
    while (p < line.length && line.text[p] == ESC)
        p = sequenceEnd(line, p);
    return p < line.length ? characterEnd(line, p) : line.length;
}

// Where the character of the cell at `at` starts, behind its sequences; the length when the
// sequences end the line.
LONG characterStart(const terminalLine &line, LONG at)
{
    while (at < line.length && line.text[at] == ESC)
        at = sequenceEnd(line, at);
    return at;
}

// Sequences at the end of the line, behind its last character, take no column.
bool holdsCharacter(const terminalLine &line, LONG at) { return characterStart(line, at) < line.length; }

// The column of `at`: a cursor behind a sequence written just now stands on the character that
// follows it, not past it.
LONG cellsBefore(const terminalLine &line, LONG at)
{
    LONG cells = 0;
    for (LONG p = 0; p < at && holdsCharacter(line, p) && characterStart(line, p) < at; p = cellEnd(line, p))
        ++cells;
    return cells;
}

struct lineSink {
    terminalLineDone done;
    void *receiver;
};

void handOver(terminalLine &line, const lineSink &sink)
{
    sink.done(sink.receiver, line.text, line.length);
    line.length = 0;
    line.cursor = 0;
}

// Puts `size` bytes in place of text[from, to) and moves the cursor behind them. A line that
// has no room for them is handed over first, and they start the next one.
void replace(terminalLine &line, LONG from, LONG to, const char *bytes, LONG size, const lineSink &sink)
{
    if (line.length - (to - from) + size > terminalLineLimit) {
        handOver(line, sink);
        from = to = 0;
    }
    std::memmove(line.text + from + size, line.text + to, static_cast<size_t>(line.length - to));
    std::memcpy(line.text + from, bytes, static_cast<size_t>(size));
    line.length += size - (to - from);
    line.cursor = from + size;
    if (line.length == terminalLineLimit)
        handOver(line, sink);
}

void writeCharacterByte(terminalLine &line, char c, const lineSink &sink)
{
    const LONG at = line.cursor;
    // A UTF-8 continuation byte belongs to the character written just before it.
    const LONG to = at == line.length || isContinuation(c) ? at : cellEnd(line, at);
    replace(line, at, to, &c, 1, sink);
}

void fillWithBlanks(terminalLine &line, LONG cells, LONG keptFrom)
{
    const LONG kept = line.length - keptFrom;
    std::memmove(line.text + cells, line.text + keptFrom, static_cast<size_t>(kept));
    std::memset(line.text, ' ', static_cast<size_t>(cells));
    line.length = cells + kept;
}

// ESC [ K (0 K): to the end of the line; 1 K: from its start through the cursor; 2 K: all of
// it. Erased cells before the cursor become blanks, so that the cursor keeps its column.
void eraseInLine(terminalLine &line, char mode)
{
    const LONG column = cellsBefore(line, line.cursor);
    if (mode == '0') {
        line.length = line.cursor;
        return;
    }
    if (mode == '1' && holdsCharacter(line, line.cursor))
        fillWithBlanks(line, column + 1, cellEnd(line, line.cursor));
    else
        fillWithBlanks(line, column, line.length);
    line.cursor = column;
}

// To a column counted in characters from 0. Past the end of the line the gap fills with
// blanks, as a terminal shows the cells that the cursor passed over once text follows.
void moveToColumn(terminalLine &line, LONG column, const lineSink &sink)
{
    LONG at = 0;
    LONG cells = 0;
    for (; cells < column && holdsCharacter(line, at); ++cells)
        at = cellEnd(line, at);
    if (cells == column) {
        line.cursor = at;
        return;
    }
    const char blank = ' ';
    line.cursor = line.length;
    for (; cells < column; ++cells)
        replace(line, line.cursor, line.cursor, &blank, 1, sink);
}

// The parameter of a control sequence with one decimal parameter or none (0), and no private
// marker; -1 for any other sequence. A huge one counts as no more than a line holds.
LONG parameterOf(const char *s, LONG n)
{
    if (n < 3 || s[1] != '[')
        return -1;
    LONG parameter = 0;
    for (LONG i = 2; i < n - 1; ++i) {
        if (!between(s[i], '0', '9'))
            return -1;
        parameter = std::min(parameter * 10 + (s[i] - '0'), terminalLineLimit);
    }
    return parameter;
}

// ESC [ n C and ESC [ n G stop at the terminal's last column, as its own cursor does: ESC [
// 999 C is how a program reaches the right margin.
LONG rightmost(const terminalLine &line, LONG column)
{
    return line.columns > 0 && column >= line.columns ? line.columns - 1 : column;
}

// The sequence read is whole: erasing in the line (ESC [ K) and moving along it (ESC [ n G to
// a column, ESC [ n C forward, ESC [ n D back) are done here, anything else stays in the text.
void finishSequence(terminalLine &line, const lineSink &sink)
{
    const char *s = line.escape;
    const LONG n = line.escapeLength;
    line.escapeState = ground;
    if (!line.escapeKept)
        return;
    const LONG parameter = parameterOf(s, n);
    const char final = s[n - 1];
    if (parameter >= 0 && final == 'K' && n <= 4 && parameter <= 2) {
        eraseInLine(line, n == 3 ? '0' : s[2]);
        return;
    }
    const LONG count = std::max<LONG>(parameter, 1); // a count of 0 moves by one, as in a terminal
    if (parameter >= 0 && final == 'G') {
        moveToColumn(line, rightmost(line, count - 1), sink);
        return;
    }
    if (parameter >= 0 && (final == 'C' || final == 'D')) {
        const LONG column = cellsBefore(line, line.cursor);
        moveToColumn(
            line, final == 'D' ? std::max<LONG>(column - count, 0) : std::max(column, rightmost(line, column + count)),
            sink);
        return;
    }
    replace(line, line.cursor, line.cursor, s, n, sink);
}

void keepEscapeByte(terminalLine &line, char c)
{
    if (line.escapeLength == escapeLimit)
        line.escapeKept = false;
    if (line.escapeKept)
        line.escape[line.escapeLength++] = c;
}

void beginSequence(terminalLine &line)
{
    line.escapeState = escape;
    line.escapeLength = 0;
    line.escapeKept = true;
    keepEscapeByte(line, ESC);
}

void groundByte(terminalLine &line, char c, const lineSink &sink)
{
    switch (c) {
    case '\n':
        handOver(line, sink);
        break;
    case '\r':
        line.cursor = 0;
        break;
    case '\b':
        if (line.cursor > 0) {
            LONG previous = 0;
            for (LONG p = 0; p < line.cursor; p = cellEnd(line, p))
                previous = p;
            line.cursor = previous;
        }
        break;
    case ESC:
        beginSequence(line);
        break;
    case '\0':
        // The view ends a text at a NUL, so it travels as the characters shown for it.
        writeCharacterByte(line, '^', sink);
        writeCharacterByte(line, '@', sink);
        break;
    default:
        writeCharacterByte(line, c, sink);
        break;
    }
}

// Inside a sequence, as in a terminal: ESC starts a new one, CAN and SUB cancel it, and the
// other controls act on the line at once, the sequence going on after them.
void sequenceByte(terminalLine &line, char c, const lineSink &sink)
{
    const int state = line.escapeState;
    const bool inString = state == string || state == stringEscape;
    if (state == stringEscape && c != '\\') {
        line.escapeState = ground; // ESC ends a string: it is dropped unfinished
        groundByte(line, ESC, sink);
        sequenceByte(line, c, sink);
        return;
    }
    if (c == ESC && inString) {
        keepEscapeByte(line, c);
        line.escapeState = stringEscape;
        return;
    }
    if (c == CAN || c == SUB || c == ESC) {
        line.escapeState = ground;
        if (c == ESC)
            beginSequence(line);
        return;
    }
    if (inString && (c == BEL || state == stringEscape)) {
        keepEscapeByte(line, c);
        finishSequence(line, sink);
        return;
    }
    if (between(c, 0x00, 0x1F)) {
        if (!inString)
            groundByte(line, c, sink);
        return;
    }
    if (c == 0x7F)
        return;
    if (inString) {
        keepEscapeByte(line, c);
        return;
    }
    if (!between(c, 0x20, 0x7E)) {
        line.escapeState = ground; // not a sequence after all: the byte is text
        groundByte(line, c, sink);
        return;
    }
    keepEscapeByte(line, c);
    if (state == escape) {
        if (c == '[')
            line.escapeState = controlSequence;
        else if (textview::opensString(c))
            line.escapeState = string;
        else if (between(c, 0x20, 0x2F))
            line.escapeState = escapeIntermediate;
        else
            finishSequence(line, sink);
    } else if (state == escapeIntermediate) {
        if (!between(c, 0x20, 0x2F))
            finishSequence(line, sink);
    } else if (endsControlSequence(c)) {
        finishSequence(line, sink);
    }
}

} // namespace

void clearTerminalLine(terminalLine &line)
{
    line.columns = 0;
    line.length = 0;
    line.cursor = 0;
    line.escapeState = ground;
    line.escapeKept = true;
    line.escapeLength = 0;
}

void buildTerminalLines(terminalLine &line, const char *bytes, ULONG count, terminalLineDone done, void *receiver)
{
    const lineSink sink{done, receiver};
    for (ULONG i = 0; i < count; ++i) {
        const char c = bytes[i];
        // The common case, text written at the end of the line, takes the short way.
        if (line.escapeState == ground && line.cursor == line.length && static_cast<unsigned char>(c) >= 0x20 &&
            line.length + 1 < terminalLineLimit) {
            line.text[line.length++] = c;
            line.cursor = line.length;
        } else if (line.escapeState == ground) {
            groundByte(line, c, sink);
        } else {
            sequenceByte(line, c, sink);
        }
    }
}

void endTerminalLine(terminalLine &line, terminalLineDone done, void *receiver)
{
    if (line.length > 0)
        handOver(line, lineSink{done, receiver});
    clearTerminalLine(line);
}
