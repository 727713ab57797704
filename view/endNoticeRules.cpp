// SPDX-License-Identifier: MIT
// Whether the end of a run is worth interrupting the user for.
#include "view/endNotice.h"

noticeWanted decideEndNotice(noticeLimit *limit, const endCircumstances &now)
{
    if (!now.enabled || !now.byItself || now.windowActive) {
        return {false, false};
    }
    // Subtracted, not compared: the clock's count may wrap around between two ends.
    if (limit->sentOnce && now.nowMs - limit->lastSentMs < noticeSpacingMs) {
        return {true, false};
    }
    limit->sentOnce = TRUE;
    limit->lastSentMs = now.nowMs;
    return {true, true};
}
