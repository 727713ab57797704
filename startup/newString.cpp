// SPDX-License-Identifier: MIT
// Copies of texts handed from reader threads to the view.
#include <cstring>

#include "startup/winInfo.h"
#include "textBlocks.h"

// An exhausted heap ends the process through the standard allocation failure: a reader that
// cannot copy a line has no better place to report it than the view it could not reach.
PSZ newString(PCSZ src)
{
    size_t length = std::strlen(src);
    PSZ copy = allocateText(length + 1);
    std::memcpy(copy, src, length + 1);
    return copy;
}
