// SPDX-License-Identifier: MIT
// The reader threads that turn byte streams into lines for the text view.
#pragma once

#include "startup/winInfo.h"

// Parameters of one stream listener; its creator owns the record (and the name) until the
// listener has ended.
struct threadParams {
    winInfo *pwi;    // only pwi->hwndEdit is used: every line is posted there
    HFILE readFrom;  // never closed; moved only back to the start of a followed file cut short
    BOOL tailmode;   // skip what is there, then poll for more for ever
    TID tid;         // stored by the creator after the start; the listener never reads it
    PCSZ name;       // for the closing message, at most 53 characters; null: the handle number
};

// Thread entry points, started with beginThread.
void processListener(void *param); // param: threadParams *
void listenStdin(void *param);     // param: winInfo *
void restartChild(void *param);    // param: winInfo *

// Hands text (a heap array) to the view, posting it again every millisecond while the view's
// queue is full: nothing is lost, and a reader waiting here reads nothing more, which holds a
// writer that is faster than the view back. Once the view is gone the text is released.
void postUntilTaken(HWND hwndEdit, PSZ text);
