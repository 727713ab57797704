// SPDX-License-Identifier: MIT
// The options that shape the child's runs: -watch.
#include "startup/postParseSteps.h"

void addWatchPath(PSZ path, LONG argc)
{
    if (watchPaths == nullptr) {
        watchPaths = new PSZ[argc];
    }
    watchPaths[watchCount++] = path;
}

void reportChildOptionsWithoutChild(winInfo *pwi)
{
    if (watchCount != 0) {
        insertText(pwi->hwndEdit, "\n--option -watch needs -exec--\n");
    }
}
