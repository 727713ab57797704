// SPDX-License-Identifier: MIT
// "-exec": the rest of the command line is a child program; the view starts it once the
// message loop runs.
#include <cstring>

#include "resources/resourceIds.h"
#include "startup/postParseSteps.h"

// The program name, a NUL, the arguments encoded so that the process start recovers each
// word exactly (blanks, quotes, empty words), joined by blanks, a NUL and one more NUL.
static PSZ buildArgumentBlock(LONG count, char *words[])
{
    size_t nameSize = std::strlen(words[0]) + 1;
    size_t size = 1 + nameSize;
    for (LONG w = 1; w < count; ++w) {
        size += dosEncodeArgument(words[w], nullptr) + 1;
    }
    PSZ block = new char[size]();
    std::memcpy(block, words[0], nameSize);
    PSZ end = block + nameSize;
    for (LONG w = 1; w < count; ++w) {
        end += dosEncodeArgument(words[w], end);
        *end++ = w + 1 < count ? ' ' : '\0';
    }
    return block;
}

// The title reads as the command line that would run the child in a shell.
static void setChildTitle(HWND hwndFrame, LONG count, char *words[])
{
    PSZ *shellWords = new PSZ[count];
    for (LONG w = 0; w < count; ++w) {
        shellWords[w] = newShellWord("", words[w]);
    }
    setFrameTitle(hwndFrame, count, shellWords, " ");
    for (LONG w = 0; w < count; ++w) {
        delete[] shellWords[w];
    }
    delete[] shellWords;
}

bool startChild(LONG count, char *words[], winInfo *pwi)
{
    setChildTitle(pwi->hwndFrame, count, words);
    childName = words[0];
    childArgs = buildArgumentBlock(count, words);

    // Without a menu (-nomenu) there is nothing to enable; the child starts all the same.
    HWND hwndMenu = WinWindowFromID(pwi->hwndFrame, FID_MENU);
    for (USHORT id : {IDM_RESTARTCHILD, IDM_CLEARONRESTART}) {
        WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    }
    WinPostMsg(pwi->hwndEdit, UM_RESTARTCHILD, MPVOID(), MPVOID());
    return true;
}
