// SPDX-License-Identifier: MIT
// When the end of a run interrupts the user, one end after another on a clock of the test's own.
#include <gtest/gtest.h>
#include <vector>

#include "view/endNotice.h"

namespace {

// Feeds a table of run ends, in order, to decideEndNotice and compares the attention and
// notification it asks for. One noticeLimit is carried through the whole table, so a row's result
// depends on the rows before it and their order matters. The time comes from the row, so nothing
// has to wait and the wrap of the clock can be reached.
struct End {
    BOOL enabled;
    BOOL byItself;
    BOOL windowActive;
    ULONG nowMs;
    bool attention;
    bool notification;
    const char *why;
};

TEST(EndNotice, OnlyAnEndByItselfBehindOtherWindowsInterruptsAndAtMostOnceInTenSeconds)
{
    const std::vector<End> ends = {
        {TRUE, TRUE, TRUE, 1000, false, false, "the window is active: the user sees it"},
        {TRUE, FALSE, FALSE, 1000, false, false, "a restart ended it"},
        {FALSE, TRUE, FALSE, 1000, false, false, "-nonotify"},
        {TRUE, TRUE, FALSE, 2000, true, true, "ended by itself, window inactive"},
        {TRUE, TRUE, FALSE, 11999, true, false, "within ten seconds of the last one: only attention"},
        {TRUE, TRUE, TRUE, 12000, false, false, "active again: nothing"},
        {TRUE, TRUE, FALSE, 12000, true, true, "ten seconds after the last one sent"},
        {TRUE, TRUE, FALSE, 21000, true, false, "the limit counts from the last one sent, not the last end"},
        {FALSE, TRUE, FALSE, 40000, false, false, "-nonotify also keeps the window from asking"},
        {TRUE, TRUE, FALSE, 40000, true, true, "long after"},
        {TRUE, TRUE, FALSE, 0xFFFFFFF0, true, true, "the clock near its end"},
        {TRUE, TRUE, FALSE, 5000, true, false, "and wrapped around: 5 s after the last one"},
        {TRUE, TRUE, FALSE, 9990, true, true, "10 s after the last one, across the wrap"},
    };
    // Zeroed means that no notification was sent yet, not that one was sent at time 0: the row at
    // 2000 must notify although 2000 is less than ten seconds. After that, 11999 is 9999 ms later
    // and stays quiet, while 12000 is exactly 10000 and notifies. Across the wrap, 0xFFFFFFF0 lies
    // 16 ms before zero, so 5000 is 5016 ms later and 9990 is 10006.
    noticeLimit limit{};
    for (const End &end : ends) {
        const noticeWanted wanted = decideEndNotice(&limit, {end.enabled, end.byItself, end.windowActive, end.nowMs});
        EXPECT_EQ(wanted.attention, end.attention) << end.why;
        EXPECT_EQ(wanted.notification, end.notification) << end.why;
    }
}

} // namespace
