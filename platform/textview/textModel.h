// SPDX-License-Identifier: MIT
// The text of the text control: bytes as inserted, addressed by byte offset, lines ending at LF.
// Kept in chunks of at most 64 KiB with the positions of their line feeds, so that offset<->line
// is a binary search, an insertion only moves the chunk it lands in, and appending at the end
// (the common case by far) touches nothing but the last chunk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chunkMemory.h"

namespace textview {

class TextModel {
public:
    using Offset = std::int64_t;
    using Line = std::int64_t;

    static constexpr std::size_t chunkLimit = 65536;

    void insert(Offset at, std::string_view bytes);
    // Returns the number of bytes removed (the range is clipped to the text).
    Offset remove(Offset start, Offset count);
    void clear();
    // Where offset lands once count bytes from start on are removed.
    static Offset afterRemoval(Offset offset, Offset start, Offset count)
    {
        return offset >= start + count ? offset - count : std::min(offset, start);
    }

    Offset length() const { return totalBytes_; }
    Line lineCount() const { return totalLineFeeds_ + 1; }
    Line lineFromOffset(Offset offset) const;
    // Start of a line; lines beyond the last give the last line's start.
    Offset offsetOfLine(Line line) const;
    // Offset of the line feed that ends the line, or the text length for the last line.
    Offset lineEnd(Line line) const;
    // Length in bytes of the longest line seen since the text was last empty; it only grows
    // between clears, which makes it a cheap bound for the horizontal extent.
    Offset longestLineHint() const { return longestLine_; }

    // The bytes from offset to the end of the chunk holding it (empty at the end of the text).
    std::string_view spanAt(Offset offset) const;
    unsigned char byteAt(Offset offset) const;
    std::string text(Offset start, Offset count) const;

    // First match of pattern lying wholly in [start, stop), or -1. Without caseSensitive, ASCII
    // letters and the Latin-1 letters of UTF-8 (C3 80..9E but not 97, against C3 A0..BE) match
    // either case.
    Offset find(std::string_view pattern, Offset start, Offset stop, bool caseSensitive) const;

    // Hands each of count lines from first on to visit, without its line feed, in order: one
    // pass over the chunks, joining only a line that a chunk's end cuts. A template, so that a
    // filter's test of every arriving line is a call the compiler can fold in.
    template <class Visit>
    void forEachLine(Line first, Line count, Visit &&visit) const;

    std::size_t chunkCount() const { return chunks_.size(); }

    // Offsets as assistive tools count them: UTF-16 units of the text as the control shows it
    // (see unitsShown). Each is a search over a count kept for every chunk plus a walk within one
    // chunk, so its cost does not grow with the text; the counts are kept only once asked for.
    Offset unitsBefore(Offset offset) const;
    // The character at that many units in (the one holding it, when it falls inside one).
    Offset offsetOfUnits(Offset units) const;

private:
    struct Chunk {
        ChunkBytes bytes;
        ChunkLineFeeds lineFeeds; // positions in bytes, ascending
        // Units of the characters that start in the chunk; -1: not counted since it changed.
        mutable Offset units = -1;
    };
    struct Place {
        std::size_t chunk;
        std::size_t local;
    };

    void ensureIndex() const;
    void grew(std::size_t chunk, std::size_t bytes, std::size_t lineFeeds);
    void foldPending() const;
    Offset startOf(std::size_t chunk) const { return chunkStart_[chunk] + (chunk > pendingChunk_ ? pendingBytes_ : 0); }
    Offset lineFeedsBefore(std::size_t chunk) const
    {
        return chunkLineStart_[chunk] + (chunk > pendingChunk_ ? pendingLineFeeds_ : 0);
    }
    // The offset just behind the k-th line feed (0-based), found through the index.
    Offset afterLineFeed(Offset k) const;
    void invalidateFrom(std::size_t chunk);
    Place placeForRead(Offset offset) const;
    Place placeForInsert(Offset offset) const;
    void appendToChunk(std::size_t chunk, std::string_view bytes);
    std::size_t splitChunk(std::size_t chunk, std::size_t local);
    void insertChunks(std::size_t before, std::string_view bytes, bool isTail);
    void rebuildLineFeeds(Chunk &chunk);
    void noteLongestAround(Offset at, std::string_view bytes);
    void changed(std::size_t chunk);
    void forgetUnitsAround(Offset from, Offset to);
    void ensureUnitIndex(std::size_t upTo) const;
    Offset unitsOf(std::size_t chunk) const;
    Offset characterStartFrom(Offset offset) const;
    // Walks the characters from `from` (a character's start) to `to`, counting their units, and
    // stops early before the character that would take the count past goal. Returns where it
    // stopped; units holds the count.
    Offset walkUnits(Offset from, Offset to, Offset goal, Offset &units) const;
    Offset findExact(std::string_view pattern, Offset start, Offset stop) const;
    Offset findFolded(std::string_view pattern, Offset start, Offset stop) const;

    std::vector<Chunk> chunks_;
    // Start offset and count of earlier line feeds for each chunk; valid below indexValid_.
    mutable std::vector<Offset> chunkStart_;
    mutable std::vector<Offset> chunkLineStart_;
    mutable std::size_t indexValid_ = 0;
    // Growth of one chunk not yet added to the entries behind it: a run of inserts at one point
    // inside a long text costs no pass over the whole index.
    static constexpr std::size_t noPending = static_cast<std::size_t>(-1);
    mutable std::size_t pendingChunk_ = noPending;
    mutable Offset pendingBytes_ = 0;
    mutable Offset pendingLineFeeds_ = 0;
    // Units before each chunk; valid below unitIndexValid_. Kept up only once unitsKept_.
    mutable std::vector<Offset> chunkUnitStart_;
    mutable std::size_t unitIndexValid_ = 0;
    mutable bool unitsKept_ = false;
    // The last offset a walk for units stopped at (a character's start), and the units before it;
    // kept while no change comes before it.
    mutable std::pair<Offset, Offset> lastAnswer_{-1, 0};
    Offset totalBytes_ = 0;
    Offset totalLineFeeds_ = 0;
    Offset lastLineStart_ = 0;
    Offset longestLine_ = 0;
};

template <class Visit>
void TextModel::forEachLine(Line first, Line count, Visit &&visit) const
{
    count = std::min(count, lineCount() - first);
    if (count <= 0)
        return;
    if (chunks_.empty()) {
        visit({});
        return;
    }
    const Offset at = offsetOfLine(first);
    const Place place = at >= totalBytes_ ? Place{chunks_.size() - 1, chunks_.back().bytes.size()} : placeForRead(at);
    std::size_t local = place.local;
    std::string joined;
    for (std::size_t chunk = place.chunk;; ++chunk, local = 0) {
        const Chunk &c = chunks_[chunk];
        const std::string_view bytes(c.bytes);
        for (auto lf = std::lower_bound(c.lineFeeds.begin(), c.lineFeeds.end(), local); lf != c.lineFeeds.end(); ++lf) {
            const std::string_view piece = bytes.substr(local, *lf - local);
            if (joined.empty()) {
                visit(piece);
            } else {
                joined.append(piece);
                visit(joined);
                joined.clear();
            }
            local = *lf + std::size_t{1};
            if (--count == 0)
                return;
        }
        if (chunk + 1 == chunks_.size()) { // the last line, without a line feed
            joined.append(bytes.substr(local));
            visit(joined);
            return;
        }
        joined.append(bytes.substr(local));
    }
}

} // namespace textview
