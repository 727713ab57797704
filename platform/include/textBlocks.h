// SPDX-License-Identifier: MIT
// Character arrays for the texts that reader threads hand to the view: one is taken on one
// thread and given back on another, once a line. Released arrays are kept for reuse instead of
// going back to the heap, whose path for a block another thread allocated takes a lock.
#pragma once

#include <cstddef>

// An array of at least size bytes (the text and its NUL). An exhausted heap ends the process
// through the standard allocation failure.
char *allocateText(size_t size);

// Gives back an array from allocateText, on any thread; null is ignored.
void releaseText(char *text);

// What the arrays kept for reuse hold, for the tests and the benchmarks. Each thread keeps up to
// textCacheBlocks arrays of a size class for itself (given back when the thread ends), and
// hands the rest on in batches to the stacks that all threads share. The shared stacks hold at
// most textSharedBytes per size class; beyond that arrays go back to the heap. Arrays above
// textLargest bytes are the heap's, taken and given back at once.
constexpr size_t textSmallest = 16;
constexpr size_t textLargest = 4096;
constexpr size_t textCacheBlocks = 64;
constexpr size_t textSharedBytes = 1024 * 1024;

struct TextPoolFigures {
    size_t sharedBlocks; // arrays in the shared stack
    size_t sharedBytes;  // what they take, headers included
};
// The figures of the class that holds texts of size bytes; zero above textLargest.
TextPoolFigures textPoolFigures(size_t size);
