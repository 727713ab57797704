// SPDX-License-Identifier: MIT
// Size classes of 16 bytes to 4 KiB, each array behind a header that names its class. A thread
// takes from and gives back to a list of its own; a thread that gives back more than it takes
// (the view) hands a batch at a time on to a shared stack of its class, and a thread that runs
// dry (a reader) takes a whole batch from it: one short lock per batch, never one per line.
#include "textBlocks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TEXT_POISON(at, size) ASAN_POISON_MEMORY_REGION(at, size)
#define TEXT_UNPOISON(at, size) ASAN_UNPOISON_MEMORY_REGION(at, size)
#else
#define TEXT_POISON(at, size) ((void)(at), (void)(size))
#define TEXT_UNPOISON(at, size) ((void)(at), (void)(size))
#endif

namespace {

// Keeps the text behind it aligned as the heap's own blocks are. Only the text is poisoned
// while a block waits for reuse: a text used after its release is still caught.
struct alignas(16) Header {
    Header *next;
    std::uint32_t sizeClass;
};

constexpr std::uint32_t classCount = std::countr_zero(textLargest / textSmallest) + 1;
constexpr std::uint32_t heapClass = classCount;
constexpr size_t batchBlocks = textCacheBlocks / 2;

constexpr size_t capacity(std::uint32_t sizeClass) { return textSmallest << sizeClass; }
constexpr size_t blockBytes(std::uint32_t sizeClass) { return sizeof(Header) + capacity(sizeClass); }
constexpr size_t maxBatches = 64;

std::uint32_t classOf(size_t size)
{
    return size > textLargest ? heapClass : static_cast<std::uint32_t>(std::bit_width((size - 1) / textSmallest));
}

char *textOf(Header *block) { return reinterpret_cast<char *>(block + 1); }
Header *headerOf(char *text) { return reinterpret_cast<Header *>(text) - 1; }

Header *newBlock(std::uint32_t sizeClass, size_t size)
{
    auto *block = static_cast<Header *>(::operator new(sizeof(Header) + size));
    block->sizeClass = sizeClass;
    return block;
}

void freeChain(Header *chain)
{
    while (chain != nullptr) {
        Header *next = chain->next;
        ::operator delete(chain);
        chain = next;
    }
}

struct Batch {
    Header *chain;
    size_t blocks;
};

struct SharedStack {
    std::mutex lock;
    std::array<Batch, maxBatches> batches{};
    size_t count = 0;
    size_t blocks = 0;
};

// Never destroyed: a reader may still give back a text while the program exits.
static_assert(std::is_trivially_destructible_v<SharedStack>);
constinit std::array<SharedStack, classCount> sharedStacks;

// At most textSharedBytes and maxBatches batches of a class wait here; a batch beyond that goes
// back to the heap.
void pushBatch(std::uint32_t sizeClass, Batch batch)
{
    SharedStack &stack = sharedStacks[sizeClass];
    {
        const std::lock_guard hold(stack.lock);
        if ((stack.blocks + batch.blocks) * blockBytes(sizeClass) <= textSharedBytes && stack.count < maxBatches) {
            stack.batches[stack.count++] = batch;
            stack.blocks += batch.blocks;
            return;
        }
    }
    freeChain(batch.chain);
}

Batch popBatch(std::uint32_t sizeClass)
{
    SharedStack &stack = sharedStacks[sizeClass];
    const std::lock_guard hold(stack.lock);
    if (stack.count == 0) {
        return {nullptr, 0};
    }
    const Batch batch = stack.batches[--stack.count];
    stack.blocks -= batch.blocks;
    return batch;
}

struct FreeList {
    Header *head = nullptr;
    size_t blocks = 0;
};

// Given back whole when the thread ends.
struct ThreadCache {
    std::array<FreeList, classCount> lists;
    ~ThreadCache();
};

thread_local ThreadCache cache;
// Set once the cache is gone: a text taken or released in the thread's last moments is the heap's.
thread_local bool cacheGone = false;

ThreadCache::~ThreadCache()
{
    cacheGone = true;
    for (std::uint32_t sizeClass = 0; sizeClass < classCount; ++sizeClass) {
        FreeList &list = lists[sizeClass];
        if (list.head != nullptr) {
            pushBatch(sizeClass, {list.head, list.blocks});
        }
    }
}

// The first batchBlocks blocks of the list, cut off it.
Batch cutBatch(FreeList &list)
{
    Header *first = list.head;
    Header *last = first;
    for (size_t i = 1; i < batchBlocks; ++i) {
        last = last->next;
    }
    list.head = last->next;
    list.blocks -= batchBlocks;
    last->next = nullptr;
    return {first, batchBlocks};
}

Header *takeBlock(std::uint32_t sizeClass)
{
    if (cacheGone) {
        return newBlock(sizeClass, capacity(sizeClass));
    }
    FreeList &list = cache.lists[sizeClass];
    if (list.head == nullptr) {
        const Batch batch = popBatch(sizeClass);
        if (batch.chain == nullptr) {
            return newBlock(sizeClass, capacity(sizeClass));
        }
        list.head = batch.chain;
        list.blocks = batch.blocks;
    }
    Header *block = list.head;
    list.head = block->next;
    --list.blocks;
    return block;
}

void giveBack(Header *block)
{
    const std::uint32_t sizeClass = block->sizeClass;
    if (cacheGone) {
        ::operator delete(block);
        return;
    }
    FreeList &list = cache.lists[sizeClass];
    block->next = list.head;
    list.head = block;
    if (++list.blocks == textCacheBlocks) {
        pushBatch(sizeClass, cutBatch(list));
    }
}

} // namespace

char *allocateText(size_t size)
{
    const std::uint32_t sizeClass = classOf(size == 0 ? 1 : size);
    if (sizeClass == heapClass) {
        return textOf(newBlock(heapClass, size));
    }
    char *text = textOf(takeBlock(sizeClass));
    TEXT_UNPOISON(text, capacity(sizeClass));
    return text;
}

void releaseText(char *text)
{
    if (text == nullptr) {
        return;
    }
    Header *block = headerOf(text);
    if (block->sizeClass == heapClass) {
        ::operator delete(block);
        return;
    }
    TEXT_POISON(text, capacity(block->sizeClass));
    giveBack(block);
}

TextPoolFigures textPoolFigures(size_t size)
{
    const std::uint32_t sizeClass = classOf(size == 0 ? 1 : size);
    if (sizeClass == heapClass) {
        return {0, 0};
    }
    SharedStack &stack = sharedStacks[sizeClass];
    const std::lock_guard hold(stack.lock);
    return {stack.blocks, stack.blocks * blockBytes(sizeClass)};
}
