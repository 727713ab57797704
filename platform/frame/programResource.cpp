// SPDX-License-Identifier: MIT
#include "platform/frame/programResource.h"

namespace pm {

const void *findProgramResource(ULONG type, ULONG id)
{
    // A linear search in table order: should a type and id occur twice, the first entry wins.
    for (ULONG i = 0; i < programResources.count; ++i) {
        const RESOURCE &r = programResources.entries[i];
        if (r.type == type && r.id == id)
            return r.data;
    }
    return nullptr;
}

} // namespace pm
