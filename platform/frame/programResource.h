// SPDX-License-Identifier: MIT
// Look-up in the program's resource table.
#pragma once

#include "platform/resourceTypes.h"

namespace pm {

// The data of the resource of this type and id, or null when the program carries none.
const void *findProgramResource(ULONG type, ULONG id);

} // namespace pm
