// SPDX-License-Identifier: MIT
// What the window shows of the child's runs beside the view's text: the title says how the
// last run ended until the next one begins.
#pragma once

#include "startup/winInfo.h"

// A run begins: the title is the running child's again.
void showRunBegins();
// mp1: the runEnd, released here.
MRESULT showRunEnded(MPARAM mp1);
