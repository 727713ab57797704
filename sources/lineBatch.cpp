// SPDX-License-Identifier: MIT
#include "sources/lineBatch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Where the next line feed, carriage return or NUL is, from `from` on, or count: the bytes
// before it go into the batch as they are. Sixteen at a time where the processor compares them
// at once; a byte loop was most of a reader's time for output of long lines.
static ULONG plainUntil(const char *bytes, ULONG from, ULONG count)
{
    ULONG i = from;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed), _mm_cmpeq_epi8(block, carriageReturn)),
            _mm_cmpeq_epi8(block, nul));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(special)); found != 0)
            return i + static_cast<ULONG>(std::countr_zero(found));
    }
#endif
    while (i < count && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\0')
        ++i;
    return i;
}

void cutLines(lineBatch &batch, const char *bytes, ULONG count)
{
    const bool cutAtLimit = batch.limit == lineLimit::cut;
    for (ULONG i = 0; i < count;) {
        const auto gathered = static_cast<ULONG>(batch.length - batch.whole);
        if (!cutAtLimit && gathered >= static_cast<ULONG>(longestLine)) {
            store(batch, bytes[i++]);
            batch.whole = batch.length;
            continue;
        }
        // Plain bytes, up to the length limit at most, go in at once.
        const ULONG run = std::min(plainUntil(bytes, i, count), i + static_cast<ULONG>(longestLine) - gathered) - i;
        if (run > 0) {
            std::memcpy(batch.text + batch.length, bytes + i, run);
            batch.length += static_cast<LONG>(run);
            i += run;
            batch.cut = false;
            if (cutAtLimit && batch.length - batch.whole == longestLine) {
                endLine(batch);
                batch.cut = true;
            }
            continue;
        }
        const char c = bytes[i++];
        if (c == '\n') {
            if (!batch.cut) {
                endLine(batch);
            }
            batch.cut = false;
        } else if (c == '\0') {
            batch.cut = false;
            // A NUL's characters are never split by a cut.
            if (cutAtLimit && batch.length - batch.whole + nulWidth > longestLine) {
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
