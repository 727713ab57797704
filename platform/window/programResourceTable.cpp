// SPDX-License-Identifier: MIT
// The resources that the program handed over, looked up by type and id.
#include <atomic>

#include "resourceTypes.h"

namespace {

std::atomic<const RESOURCE_TABLE *> programTable{nullptr};

} // namespace

void useProgramResources(const RESOURCE_TABLE &table) { programTable.store(&table, std::memory_order_release); }

const void *findProgramResource(ULONG type, ULONG id)
{
    const RESOURCE_TABLE *table = programTable.load(std::memory_order_acquire);
    for (ULONG i = 0; table != nullptr && i < table->count; ++i) {
        const RESOURCE &resource = table->entries[i];
        if (resource.type == type && resource.id == id)
            return resource.data;
    }
    return nullptr;
}
