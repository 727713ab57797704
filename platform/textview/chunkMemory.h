// SPDX-License-Identifier: MIT
// Memory for the text's chunks, taken from regions the system is asked to back with huge pages.
// A text grows by tens of megabytes a second under a flood, and each new 4 KiB page costs a fault
// when it is first written: on a virtual machine those faults were a third of the view's time.
// A region of 2 MiB faults once. Whole chunks (tens of kilobytes) come from the regions; anything
// smaller, and everything in a sanitized build (whose checks should see the chunks), from the
// ordinary heap. A region whose chunks have all gone back is returned to the system, so that a
// cleared text gives its memory back as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace textview {

void *takeChunkMemory(std::size_t bytes);
void giveChunkMemory(void *memory, std::size_t bytes);
// Regions held now (for tests).
std::size_t chunkRegionCount();

template <class T>
struct ChunkAllocator {
    using value_type = T;
    ChunkAllocator() = default;
    template <class U>
    explicit ChunkAllocator(const ChunkAllocator<U> &)
    {
    }
    T *allocate(std::size_t n) { return static_cast<T *>(takeChunkMemory(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) { giveChunkMemory(p, n * sizeof(T)); }
    bool operator==(const ChunkAllocator &) const = default;
};

using ChunkBytes = std::basic_string<char, std::char_traits<char>, ChunkAllocator<char>>;
using ChunkLineFeeds = std::vector<std::uint16_t, ChunkAllocator<std::uint16_t>>;

} // namespace textview
