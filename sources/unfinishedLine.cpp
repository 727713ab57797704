// SPDX-License-Identifier: MIT
// The view tells an unfinished line from a finished one by its stream's number, posted with it
// in the same queue and so in order with the stream's finished lines.
#include "sources/unfinishedLine.h"

#include <atomic>

#include "textBlocks.h"

namespace {

// Shared by the listeners of every run: a line of an ended run can never be taken for one of
// the run after it.
std::atomic<ULONG> lastStream{0};

std::uint64_t fingerprintOf(const char *text, LONG length)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (LONG i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

void startUnfinishedLine(unfinishedShown &shown)
{
    shown.stream = ++lastStream;
    shown.showing = false;
    shown.fingerprint = 0;
}

void showUnfinishedLine(HWND hwndEdit, const streamColours &colours, const terminalLine &line, unfinishedShown &shown)
{
    if (line.length == 0) {
        dropUnfinishedLine(hwndEdit, shown);
        return;
    }
    const std::uint64_t fingerprint = fingerprintOf(line.text, line.length);
    if (shown.showing && fingerprint == shown.fingerprint) {
        return;
    }
    // The stream's colours stay as they are until the line is finished.
    streamColours atLineStart = colours;
    postUntilTaken(hwndEdit, newColouredString(&atLineStart, line.text, static_cast<size_t>(line.length), "\n"),
                   shown.stream);
    shown.showing = true;
    shown.fingerprint = fingerprint;
}

void dropUnfinishedLine(HWND hwndEdit, unfinishedShown &shown)
{
    if (!shown.showing) {
        return;
    }
    PSZ nothing = allocateText(1);
    nothing[0] = '\0';
    postUntilTaken(hwndEdit, nothing, shown.stream);
    shown.showing = false;
}
