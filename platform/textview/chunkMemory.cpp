// SPDX-License-Identifier: MIT
#include "chunkMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace textview {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr std::size_t regionBytes = std::size_t{2} << 20;
// A chunk of 64 KiB with its terminating NUL, kept to a cache line.
constexpr std::size_t blockBytes = 65536 + 64;
constexpr unsigned blocksPerRegion = regionBytes / blockBytes;
constexpr std::uint32_t allFree = (std::uint64_t{1} << blocksPerRegion) - 1;
// Below this a request is not a chunk's room; it would waste most of a block.
constexpr std::size_t smallestBlockRequest = 16384;

struct Region {
    char *base;
    std::uint32_t free; // a bit per block
};

std::mutex lock;
std::unordered_map<std::uintptr_t, Region> regions; // by base address
std::vector<std::uintptr_t> withRoom;               // the regions with a free block
// One region whose blocks are all free is kept, so that a chunk given back and taken again (a
// text cleared and filled, a chunk that grows) does not map and fault a region each time.
std::uintptr_t keptEmpty = 0;

char *mapRegion()
{
    // Twice the size, so that a 2 MiB-aligned region lies inside; the rest goes back at once.
    void *raw = mmap(nullptr, 2 * regionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + regionBytes - 1) & ~(regionBytes - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    munmap(reinterpret_cast<void *>(aligned + regionBytes), start + regionBytes - aligned);
    madvise(reinterpret_cast<void *>(aligned), regionBytes, MADV_HUGEPAGE);
    return reinterpret_cast<char *>(aligned);
}

void *fromHeap(std::size_t bytes)
{
    void *memory = std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

void releaseEmpty(std::uintptr_t base)
{
    if (keptEmpty == 0) {
        keptEmpty = base;
        return;
    }
    munmap(reinterpret_cast<void *>(base), regionBytes);
    regions.erase(base);
    withRoom.erase(std::find(withRoom.begin(), withRoom.end(), base));
}

} // namespace

void *takeChunkMemory(std::size_t bytes)
{
    if (sanitized || bytes < smallestBlockRequest || bytes > blockBytes)
        return fromHeap(bytes);
    const std::lock_guard guard(lock);
    if (withRoom.empty()) {
        char *base = mapRegion();
        if (base == nullptr)
            return fromHeap(bytes);
        const auto address = reinterpret_cast<std::uintptr_t>(base);
        regions[address] = Region{base, allFree};
        withRoom.push_back(address);
    }
    const std::uintptr_t base = withRoom.back();
    Region &region = regions[base];
    if (base == keptEmpty)
        keptEmpty = 0;
    const int block = std::countr_zero(region.free);
    region.free &= ~(std::uint32_t{1} << block);
    if (region.free == 0)
        withRoom.pop_back();
    return region.base + static_cast<std::size_t>(block) * blockBytes;
}

void giveChunkMemory(void *memory, std::size_t bytes)
{
    if (sanitized || bytes < smallestBlockRequest || bytes > blockBytes) {
        std::free(memory);
        return;
    }
    const std::lock_guard guard(lock);
    const auto address = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t base = address & ~(regionBytes - 1);
    const auto found = regions.find(base);
    if (found == regions.end()) {
        std::free(memory); // taken from the heap when no region could be mapped
        return;
    }
    Region &region = found->second;
    if (region.free == 0)
        withRoom.push_back(base);
    region.free |= std::uint32_t{1} << ((address - base) / blockBytes);
    if (region.free == allFree)
        releaseEmpty(base);
}

std::size_t chunkRegionCount()
{
    const std::lock_guard guard(lock);
    return regions.size();
}

} // namespace textview
