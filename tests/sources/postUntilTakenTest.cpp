// SPDX-License-Identifier: MIT
// Handing text over waits for room in the view's queue, but not for a view that is gone.
#include <gtest/gtest.h>

#include "sources/sources.h"
#include "tests/sources/viewDouble.h"

namespace {

TEST(PostUntilTaken, GivesUpOnceTheViewIsGone)
{
    HWND gone = NULLHANDLE;
    {
        ViewDouble view;
        gone = view.pwi()->hwndEdit;
    }
    ASSERT_FALSE(WinIsWindow(NULLHANDLE, gone));
    postUntilTaken(gone, newString("nobody takes this\n")); // returns instead of retrying for ever
}

} // namespace
