// SPDX-License-Identifier: MIT
// Files named on the command line, shown once; an argument that opens as no file is reported
// as an unknown option.
#include <cstdio>

#include "runtime.h"
#include "sources/sources.h"
#include "startup/postParseSteps.h"
#include "textBlocks.h"

// Up to size bytes of the file, and one more when the last of them is the CR of a CR LF,
// so that no line end is split between two chunks.
static size_t readChunk(FILE *file, PSZ chunk, size_t size)
{
    size_t count = std::fread(chunk, 1, size, file);
    if (count != 0 && chunk[count - 1] == '\r') {
        int next = std::fgetc(file);
        if (next == '\n') {
            chunk[count++] = '\n';
        } else if (next != EOF) {
            std::ungetc(next, file);
        }
    }
    return count;
}

// The file is read in text mode: a CR LF line end goes in as LF, a CR on its own stays. The
// text for the view ends at a NUL, so each NUL of the chunk goes in as what the view shows
// for it. The view starts each chunk in the plain style: the file's colours go from one chunk
// to the next with the text.
static void insertChunk(HWND hwndEdit, const char *chunk, size_t count, PSZ shown, streamColours *colours)
{
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) {
        if (chunk[i] == '\r' && i + 1 < count && chunk[i + 1] == '\n') {
            continue;
        }
        if (chunk[i] == '\0') {
            length += storeNul(shown + length);
        } else {
            shown[length++] = chunk[i];
        }
    }
    shown[length] = '\0';
    PSZ coloured = newColouredString(colours, shown, length, "");
    insertText(hwndEdit, coloured);
    releaseText(coloured);
}

// Chunks go in at the insertion point, which goes back to the start after the file: a file
// named later stands above the ones before it.
bool displayFile(PSZ name, winInfo *pwi)
{
    constexpr size_t chunkSize = 32768;
    FILE *file = openTextFile(name);
    if (file == nullptr) {
        insertText(pwi->hwndEdit, "\n--unknown option:");
        insertText(pwi->hwndEdit, name);
        insertText(pwi->hwndEdit, "--\n");
        // The window may open anywhere, or behind others: the terminal the line was typed in
        // hears of it too.
        std::fprintf(stderr, "strimble: unknown option '%s' (strimble --help lists them)\n", name);
        return false;
    }

    PSZ buffer = new char[chunkSize + 1];
    PSZ shown = new char[(chunkSize + 1) * nulWidth + 1];
    size_t count;
    streamColours colours{};
    while ((count = readChunk(file, buffer, chunkSize)) != 0) {
        insertChunk(pwi->hwndEdit, buffer, count, shown, &colours);
    }
    delete[] shown;
    delete[] buffer;
    std::fclose(file);

    WinSendMsg(pwi->hwndEdit, MLM_SETSEL, MPVOID(), MPVOID());
    setFrameTitle(pwi->hwndFrame, 1, &name, "");
    return true;
}
