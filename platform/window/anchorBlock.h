// SPDX-License-Identifier: MIT
// Anchor blocks: one per thread that called WinInitialize.
#pragma once

#include "os2def.h"

namespace windowing {

// True when hab is the calling thread's anchor block.
bool isCurrentAnchorBlock(HAB hab);

} // namespace windowing
