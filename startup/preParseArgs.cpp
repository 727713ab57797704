// SPDX-License-Identifier: MIT
// The first command-line pass: what must be known before the frame and its view exist (their
// scroll bars, stacking and colours).
#include <cstring>

#include "startup/commandLine.h"

static bool isEither(PCSZ arg, PCSZ longForm, PCSZ shortForm)
{
    return std::strcmp(arg, longForm) == 0 || std::strcmp(arg, shortForm) == 0;
}

// Consumes no values: an option's value, and every word meant for the child, is tested too.
void dbgPreParseArgs(LONG argc, char *argv[], winInfo *pwi)
{
    for (LONG i = 1; i < argc; ++i) {
        if (isEither(argv[i], "-nohscroll", "-noh")) {
            pwi->mleScrollFlags &= ~MLS_HSCROLL;
        } else if (isEither(argv[i], "-novscroll", "-nov")) {
            pwi->mleScrollFlags &= ~MLS_VSCROLL;
        } else if (isEither(argv[i], "-behind", "-be")) {
            pwi->zorder = SWP_ZORDER | SWP_DEACTIVATE;
            pwi->hwndBehind = HWND_BOTTOM;
        } else if (std::strcmp(argv[i], "-dark") == 0) {
            pwi->colourScheme = SCHEME_DARK;
        }
    }
}
