// SPDX-License-Identifier: MIT
// Telling the user that the child ended by itself while they were looking elsewhere: the
// window asks for attention and the desktop shows a notification.
#pragma once

#include "sources/sources.h"

// What is known when a run has ended.
struct endCircumstances {
    BOOL enabled;      // notices are on (no -nonotify)
    BOOL byItself;     // not ended by a restart
    BOOL windowActive; // one of the program's windows has the focus
    ULONG nowMs;       // a clock that only goes forward
};

// When the last notification went out, for the limit of one per noticeSpacingMs.
struct noticeLimit {
    BOOL sentOnce;
    ULONG lastSentMs;
};
constexpr ULONG noticeSpacingMs = 10000;

struct noticeWanted {
    bool attention;    // the window asks to be looked at
    bool notification; // the desktop shows a notification (limit counts it as sent)
};
noticeWanted decideEndNotice(noticeLimit *limit, const endCircumstances &now);

// Asks for attention and notifies as decideEndNotice decides, with the clock of the process.
void noticeRunEnd(const runEnd &end);
