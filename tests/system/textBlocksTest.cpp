// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>
#include <vector>

#include "textBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Checks how released texts are kept for reuse: by size class, first in a cache of the releasing
// thread and then in a stack shared by all threads, whose size textPoolFigures reports. The tests
// allocate texts, release them here or on a thread that then ends, and compare the shared figures
// or the addresses handed out next. Baselines are taken after the allocations, since those may
// themselves draw on the shared stack.
std::vector<char *> allocateTexts(size_t count, size_t size)
{
    std::vector<char *> texts;
    for (size_t i = 0; i < count; ++i) {
        texts.push_back(allocateText(size));
        std::memset(texts.back(), 'x', size); // the whole size is the caller's
    }
    return texts;
}

void releaseOnAnotherThread(const std::vector<char *> &texts)
{
    std::thread([&] {
        for (char *text : texts)
            releaseText(text);
    }).join();
}

struct ClassEdge {
    size_t released;
    size_t reusedFor;    // a size of the same class
    size_t notReusedFor; // the next class up
};

TEST(TextBlocks, AReleasedTextServesOnlySizesOfItsOwnClass)
{
    // The third row shows a class from 2049 to 4096: a released text of 4096 bytes serves a
    // request for 2049, but not one for 4097. The last row has size 0 share the class of size 1.
    const ClassEdge edges[] = {{16, 1, 17}, {17, 32, 33}, {4096, 2049, 4097}, {1, 0, 3000}};
    for (const ClassEdge &edge : edges) {
        SCOPED_TRACE(edge.released);
        char *text = allocateTexts(1, edge.released).front();
        releaseText(text);
        // Comes before the request of the same class, while the released text is still free to be
        // handed out; afterwards the addresses would differ anyway.
        char *larger = allocateText(edge.notReusedFor);
        EXPECT_NE(larger, text);
        char *same = allocateText(edge.reusedFor);
        EXPECT_EQ(same, text);
        releaseText(larger);
        releaseText(same);
    }
}

TEST(TextBlocks, TextsAboveTheLargestClassGoBackToTheHeap)
{
    const size_t largestBefore = textPoolFigures(textLargest).sharedBlocks;
    // Twice a thread's cache in number, so that texts wrongly pooled would spill into the shared
    // stack and show in its count.
    for (const size_t size : {textLargest + 1, size_t{100000}}) {
        releaseOnAnotherThread(allocateTexts(2 * textCacheBlocks, size));
    }
    EXPECT_EQ(textPoolFigures(textLargest).sharedBlocks, largestBefore);
    releaseText(nullptr);
}

TEST(TextBlocks, TextsReleasedOnAnotherThreadAreReusedHere)
{
    const size_t size = 40;
    const std::vector<char *> released = allocateTexts(3 * textCacheBlocks, size);
    const size_t sharedBefore = textPoolFigures(size).sharedBlocks;
    releaseOnAnotherThread(released);
    EXPECT_EQ(textPoolFigures(size).sharedBlocks, sharedBefore + released.size());

    // This thread's own cached texts of the class come first, then the shared batches.
    std::vector<char *> taken = allocateTexts(released.size() + textCacheBlocks, size);
    std::ranges::sort(taken);
    for (char *text : released)
        EXPECT_TRUE(std::ranges::binary_search(taken, text));
    for (char *text : taken)
        releaseText(text);
}

TEST(TextBlocks, AThreadKeepsAFewReleasedTextsUntilItEnds)
{
    const size_t size = 200;
    const std::vector<char *> texts = allocateTexts(textCacheBlocks / 4, size);
    const size_t sharedBefore = textPoolFigures(size).sharedBlocks;
    // The semaphores hold the thread between its last release and its end, so that the shared
    // count can be read at both points.
    std::binary_semaphore released{0}, end{0};
    std::thread releaser([&] {
        for (char *text : texts)
            releaseText(text);
        released.release();
        end.acquire();
    });
    released.acquire();
    EXPECT_EQ(textPoolFigures(size).sharedBlocks, sharedBefore);
    end.release();
    releaser.join();
    EXPECT_EQ(textPoolFigures(size).sharedBlocks, sharedBefore + texts.size());
}

TEST(TextBlocks, TheSharedStackOfAClassStaysWithinItsBound)
{
    const size_t size = textLargest;
    // Three times as many bytes as the bound allows. The lower limit of half the bound shows that
    // the stack really filled instead of passing by staying empty.
    const std::vector<char *> texts = allocateTexts(3 * textSharedBytes / size, size);
    releaseOnAnotherThread(texts);
    const TextPoolFigures figures = textPoolFigures(size);
    EXPECT_LE(figures.sharedBytes, textSharedBytes);
    EXPECT_GT(figures.sharedBytes, textSharedBytes / 2);
}

#if defined(__SANITIZE_ADDRESS__)
// The released block waits in the pool and is not given back to the heap, so the write to it is
// reported as a use of poisoned memory, not of freed memory.
TEST(TextBlocksDeathTest, ATextUsedAfterItsReleaseIsCaughtWhileItWaitsForReuse)
{
    char *text = allocateText(10);
    releaseText(text);
    // The report goes to the dying child's standard error even when the run logs reports to
    // files: a file would count as a finding of the whole run.
    EXPECT_DEATH(
        {
            __sanitizer_set_report_path("stderr");
            text[3] = 'x';
        },
        "use-after-poison");
}
#endif

} // namespace
