// SPDX-License-Identifier: MIT
// The words for the end of a child run that stand beside its report, in the title.
#include <cstdio>

#include "sources/sources.h"

// Writes at most size bytes including the NUL, cutting longer words short; describeEndInFull falls
// back on it for the codes it does not word itself.
void describeEnd(const RESULTCODES &resCodes, char *how, ULONG size)
{
    const int result = static_cast<int>(resCodes.codeResult);
    switch (resCodes.codeTerminate) {
    case TC_KILLPROCESS:
        std::snprintf(how, size, "killed");
        break;
    case TC_EXIT:
        std::snprintf(how, size, "returned %i", result);
        break;
    case TC_HARDERROR:
        std::snprintf(how, size, "hard error %i", result);
        break;
    case TC_EXCEPTION:
        std::snprintf(how, size, "exception %i", result);
        break;
    default:
        // An unknown code gets the same word that restartChild stores when its wait for the child
        // fails.
        std::snprintf(how, size, "ended");
        break;
    }
}

void describeDuration(ULONG ms, char *text, ULONG size)
{
    const ULONG seconds = ms / 1000;
    if (seconds < 60) {
        // Tenths are cut, not rounded: 4290 ms gives 290 / 100 = 2, so "4.2 s", and 59999 ms stays
        // "59.9 s".
        std::snprintf(text, size, "%u.%u s", seconds, ms % 1000 / 100);
    } else if (seconds < 3600) {
        std::snprintf(text, size, "%u min %02u s", seconds / 60, seconds % 60);
    } else {
        // Leftover seconds are dropped: 7530 s is 2 h with 330 s over, shown as "2 h 05 min".
        std::snprintf(text, size, "%u h %02u min", seconds / 3600, seconds % 3600 / 60);
    }
}

void describeEndInFull(const RESULTCODES &resCodes, char *endedAs, ULONG size)
{
    const int result = static_cast<int>(resCodes.codeResult);
    switch (resCodes.codeTerminate) {
    case TC_EXIT:
        std::snprintf(endedAs, size, "returned %i", result);
        break;
    case TC_KILLPROCESS:
    case TC_EXCEPTION:
        // Both codes carry the signal's number in codeResult, which describeEnd leaves out for a
        // kill.
        std::snprintf(endedAs, size, "killed by signal %i", result);
        break;
    default:
        describeEnd(resCodes, endedAs, size);
        break;
    }
}
