// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chunkMemory.h"
#include "textModel.h"

using textview::chunkRegionCount;
using textview::giveChunkMemory;
using textview::takeChunkMemory;

namespace {

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// Chunks share regions, are each written whole without touching one another, and the regions go
// back to the system once every chunk in them is given back (one empty region is kept).
TEST(ChunkMemory, ChunksShareRegionsThatGoBackOnceEmpty)
{
    if (sanitized())
        GTEST_SKIP() << "a sanitized build takes chunks from the heap, where its checks see them";
    const std::size_t before = chunkRegionCount();
    constexpr std::size_t chunk = 65537;
    std::vector<char *> taken;
    for (int i = 0; i < 100; ++i) {
        taken.push_back(static_cast<char *>(takeChunkMemory(chunk)));
        std::memset(taken.back(), 'a' + i % 26, chunk);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(taken[i][0], 'a' + i % 26) << i;
    EXPECT_LE(chunkRegionCount() - before, 4U); // 31 chunks of 64 KiB to a 2 MiB region
    for (char *memory : taken)
        giveChunkMemory(memory, chunk);
    EXPECT_LE(chunkRegionCount(), before + 1);
}

// A small request is no chunk's room: it comes from the heap and goes back there.
TEST(ChunkMemory, SmallRequestsLeaveTheRegionsAlone)
{
    const std::size_t before = chunkRegionCount();
    void *small = takeChunkMemory(100);
    EXPECT_EQ(chunkRegionCount(), before);
    giveChunkMemory(small, 100);
}

// A text grown, cut from the front and cleared reads back right throughout.
TEST(ChunkMemory, TextGrownCutAndClearedReadsBack)
{
    textview::TextModel model;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        const std::string line = std::to_string(i) + "\n";
        model.insert(model.length(), line);
        expected += line;
    }
    ASSERT_EQ(model.text(0, model.length()), expected);
    model.remove(0, model.length() / 2);
    expected.erase(0, expected.size() / 2);
    EXPECT_EQ(model.text(0, model.length()), expected);
    model.clear();
    model.insert(0, "again\n");
    EXPECT_EQ(model.text(0, model.length()), "again\n");
}

} // namespace
