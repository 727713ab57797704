// SPDX-License-Identifier: MIT
#include "sources/lineBatch.h"

#include <cstring>

#include "textBlocks.h"

static void endLine(lineBatch &batch)
{
    batch.text[batch.length++] = '\n';
    batch.whole = batch.length;
}

static void store(lineBatch &batch, char c)
{
    if (c == '\0') {
        batch.length += storeNul(batch.text + batch.length);
    } else {
        batch.text[batch.length++] = c;
    }
}

void cutLines(lineBatch &batch, const char *bytes, ULONG count)
{
    const bool cutAtLimit = batch.limit == lineLimit::cut;
    for (ULONG i = 0; i < count; ++i) {
        const char c = bytes[i];
        if (!cutAtLimit && batch.length - batch.whole >= longestLine) {
            store(batch, c);
            batch.whole = batch.length;
        } else if (c == '\n') {
            if (!batch.cut) {
                endLine(batch);
            }
            batch.cut = false;
        } else if (c != '\r') {
            batch.cut = false;
            // A NUL's characters are never split by a cut.
            if (c == '\0' && cutAtLimit && batch.length - batch.whole + nulWidth > longestLine) {
                endLine(batch);
            }
            store(batch, c);
            if (cutAtLimit && batch.length - batch.whole == longestLine) {
                endLine(batch);
                batch.cut = true;
            }
        }
    }
}

void handOverWholeLines(HWND hwndEdit, streamColours *colours, lineBatch &batch)
{
    if (batch.whole == 0) {
        return;
    }
    postUntilTaken(hwndEdit, newColouredString(colours, batch.text, static_cast<size_t>(batch.whole), ""));
    batch.length -= batch.whole;
    std::memmove(batch.text, batch.text + batch.whole, static_cast<size_t>(batch.length));
    batch.whole = 0;
}

void handOverPartialLine(HWND hwndEdit, streamColours *colours, lineBatch &batch, PCSZ ending)
{
    if (batch.length == 0) {
        return;
    }
    postUntilTaken(hwndEdit, newColouredString(colours, batch.text, static_cast<size_t>(batch.length), ending));
    batch.length = 0;
    batch.whole = 0;
}
