// SPDX-License-Identifier: MIT
// "-stdin": one more standard-input reader, up to one less than the thread list holds.
#include "runtime.h"
#include "sources/sources.h"
#include "startup/postParseSteps.h"

// The count is raised before the test and its first slot never counts, so seven readers at
// most. Nothing asks for a reader's id again: the readers end with the input or the process.
bool startStdinReader(winInfo *pwi)
{
    ++threadListTop;
    if (threadListTop == threadListSize) {
        --threadListTop;
        insertText(pwi->hwndEdit, "\n--could not start STDIN thread: too may threads--\n");
    } else {
        beginThread(listenStdin, 65536, pwi);
    }
    return true;
}
