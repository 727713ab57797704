// SPDX-License-Identifier: MIT
// "-stdin": one more standard-input reader, up to one less than the thread list holds.
#include "runtime.h"
#include "sources/sources.h"
#include "startup/postParseSteps.h"

// Slot 0 is never filled: the index is raised before the test, so seven readers at most.
bool startStdinReader(winInfo *pwi)
{
    ++threadListTop;
    if (threadListTop == threadListSize) {
        --threadListTop;
        insertText(pwi->hwndEdit, "\n--could not start STDIN thread: too may threads--\n");
    } else {
        threadList[threadListTop] = static_cast<LONG>(beginThread(listenStdin, 65536, pwi));
    }
    return true;
}
