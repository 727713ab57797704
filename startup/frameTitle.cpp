// SPDX-License-Identifier: MIT
// The frame's title once something is shown: the prefix, then what is shown.
#include <cstring>

#include "startup/postParseSteps.h"

void setFrameTitle(HWND hwndFrame, LONG count, const PCSZ words[], PCSZ between)
{
    const size_t betweenLength = std::strlen(between);
    // The size of the prefix includes its NUL, which makes room for the title's own. A separator
    // is counted for each word but written only between words: "a" and "b" joined by ", " reserve
    // four separator bytes and use two.
    size_t size = sizeof titlePrefix;
    for (LONG w = 0; w < count; ++w) {
        size += std::strlen(words[w]) + betweenLength;
    }
    PSZ title = new char[size];
    PSZ end = title;
    std::memcpy(end, titlePrefix, sizeof titlePrefix - 1);
    end += sizeof titlePrefix - 1;
    for (LONG w = 0; w < count; ++w) {
        if (w != 0) {
            std::memcpy(end, between, betweenLength);
            end += betweenLength;
        }
        const size_t length = std::strlen(words[w]);
        std::memcpy(end, words[w], length);
        end += length;
    }
    *end = '\0';
    WinSetWindowText(hwndFrame, title);
    delete[] title;
}
