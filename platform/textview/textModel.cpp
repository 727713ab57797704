// SPDX-License-Identifier: MIT
#include "textModel.h"

#include "byteScan.h"
#include "caseFold.h"
#include "utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textview {

namespace {

// An insertion this close to a chunk's end moves the tail in place; further in, the chunk is
// split so that a run of inserts at an advancing point (text put above earlier text) keeps
// appending to the first half instead of moving the same tail again and again.
constexpr std::size_t inPlaceTailLimit = 4096;

// The last of count chunks for which holds(chunk) is true, found by halving: it is true of chunk
// 0 and of every chunk before one it is true of. (Not std::ranges::partition_point over an iota
// view: the fuzzing build's clang cannot compile that view of this standard library.)
template <typename Holds>
std::size_t lastChunkWhere(std::size_t count, Holds holds)
{
    // The answer stays within [low, low + count). With 5 chunks and holds true up to chunk 3, low
    // goes 0, 2, 3 and then stays. holds(0) is not asked but taken as true, and a count of 0 gives
    // 0.
    std::size_t low = 0;
    while (count > 1) {
        const std::size_t half = count / 2;
        if (holds(low + half)) {
            low += half;
            count -= half;
        } else {
            count = half;
        }
    }
    return low;
}

// Calls each(position) for every line feed of the bytes, in order. Sixteen bytes at a time where
// the processor compares them at once: output is mostly short lines, and a search call for each
// of them cost more than the comparisons.
template <typename Each>
void forEachLineFeed(std::string_view bytes, Each &&each)
{
    const char *begin = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(begin + i));
        auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeed)));
        // Each set bit is a line feed in the block; clearing the lowest one each time hands out
        // the positions in ascending order.
        for (; found != 0; found &= found - 1)
            each(i + static_cast<std::size_t>(std::countr_zero(found)));
    }
#endif
    // The tail of fewer than sixteen bytes, or everything where SSE2 is not available.
    for (; i < size; ++i) {
        if (begin[i] == '\n')
            each(i);
    }
}

// Appends positions relative to the chunk, where base is the place of the first byte in it. They
// are kept in 16 bits, so base + at has to stay below 65536, and base must lie behind the
// positions already in out, because the look-ups use binary search.
void collectLineFeeds(std::string_view bytes, std::size_t base, ChunkLineFeeds &out)
{
    forEachLineFeed(bytes, [&](std::size_t at) { out.push_back(static_cast<std::uint16_t>(base + at)); });
}

// True when no byte of the pattern has another case: digits, punctuation, blanks. Such a pattern
// matches the same places with and without regard to case, and the exact search, which turns to
// memmem where the first byte is common (a number in a log of numbers), is the faster way there.
bool withoutCase(std::string_view pattern)
{
    // Bytes from 0x80 up count as having a case, so a pattern like "404:" takes the exact search
    // while one with any accented letter takes the folded one.
    return std::all_of(pattern.begin(), pattern.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x80 && !(byte >= 'A' && byte <= 'Z') && !(byte >= 'a' && byte <= 'z');
    });
}

} // namespace

// Writes the growth put off by grew into the index. The grown chunk keeps its own start; with 10
// bytes pending in chunk 2, the starts from chunk 3 up to indexValid_ rise by 10.
void TextModel::foldPending() const
{
    if (pendingChunk_ == noPending)
        return;
    for (std::size_t i = pendingChunk_ + 1; i < indexValid_; ++i) {
        chunkStart_[i] += pendingBytes_;
        chunkLineStart_[i] += pendingLineFeeds_;
    }
    pendingChunk_ = noPending;
    pendingBytes_ = 0;
    pendingLineFeeds_ = 0;
}

// Notes that a chunk became larger without touching the starts behind it. Growth is held for one
// chunk at a time, so repeated inserts into the same chunk just add to two counters, and moving to
// another chunk first folds what is pending.
void TextModel::grew(std::size_t chunk, std::size_t bytes, std::size_t lineFeeds)
{
    if (indexValid_ <= chunk + 1)
        return; // nothing valid behind the chunk: the next look-up computes it anyway
    if (pendingChunk_ != chunk)
        foldPending();
    pendingChunk_ = chunk;
    pendingBytes_ += static_cast<Offset>(bytes);
    pendingLineFeeds_ += static_cast<Offset>(lineFeeds);
}

void TextModel::ensureIndex() const
{
    const std::size_t count = chunks_.size();
    if (indexValid_ == count)
        return;
    // The starts computed below build on the last valid one, which has to include the pending
    // growth by then.
    foldPending();
    chunkStart_.resize(count);
    chunkLineStart_.resize(count);
    for (std::size_t i = indexValid_; i < count; ++i) {
        if (i == 0) {
            chunkStart_[0] = 0;
            chunkLineStart_[0] = 0;
        } else {
            chunkStart_[i] = chunkStart_[i - 1] + static_cast<Offset>(chunks_[i - 1].bytes.size());
            chunkLineStart_[i] = chunkLineStart_[i - 1] + static_cast<Offset>(chunks_[i - 1].lineFeeds.size());
        }
    }
    indexValid_ = count;
}

// Drops the index entries from chunk on. Entries before it depend only on the bytes in front of
// them and stay valid. Folding touches the index alone, not chunks_, so callers may call this
// after they have inserted or erased chunks.
void TextModel::invalidateFrom(std::size_t chunk)
{
    foldPending(); // chunk numbers are about to shift
    indexValid_ = std::min(indexValid_, chunk);
    unitIndexValid_ = std::min(unitIndexValid_, chunk);
}

void TextModel::changed(std::size_t chunk)
{
    // -1 means not counted; unitsOf counts again when asked. The chunk's own unit start survives,
    // as it sums only the chunks before it, so validity is cut at chunk + 1.
    chunks_[chunk].units = -1;
    unitIndexValid_ = std::min(unitIndexValid_, chunk + 1);
}

void TextModel::forgetUnitsAround(Offset from, Offset to)
{
    // A character is at most four bytes long, so a change alters no character further away than
    // that; but one reaching over a chunk's edge changes the count of the chunk beside it.
    if (!unitsKept_ || chunks_.empty())
        return;
    // An answer exactly at from survives, because it counts only what lies in front of the change.
    if (from < lastAnswer_.first)
        lastAnswer_ = {-1, 0};
    const std::size_t lastChunk = chunks_.size() - 1;
    // Output appended well inside the last chunk, the common case by far, touches that one alone.
    if (indexValid_ > lastChunk && from - 4 >= startOf(lastChunk)) {
        changed(lastChunk);
        return;
    }
    // Both ends are clamped to the text, so totalBytes_ must already have its new value when this
    // is called.
    const std::size_t last = placeForRead(std::min(to + 4, totalBytes_)).chunk;
    for (std::size_t i = placeForRead(std::max<Offset>(0, from - 4)).chunk; i <= last; ++i)
        changed(i);
}

// Needs at least one chunk. An offset on a boundary belongs to the later chunk, and the end of the
// text to the last one: with chunks of 100 and 50 bytes, 100 gives {1, 0} and 150 gives {1, 50}.
TextModel::Place TextModel::placeForRead(Offset offset) const
{
    ensureIndex();
    const std::size_t chunk = lastChunkWhere(chunks_.size(), [&](std::size_t c) { return startOf(c) <= offset; });
    return {chunk, static_cast<std::size_t>(offset - startOf(chunk))};
}

// Unlike placeForRead, a boundary counts as the end of the earlier chunk, so text put there can be
// appended to it. A local of 0 is therefore left only for the very start of the text, which insert
// relies on. Appends skip the index.
TextModel::Place TextModel::placeForInsert(Offset offset) const
{
    Place place = offset == totalBytes_ ? Place{chunks_.size() - 1, chunks_.back().bytes.size()} : placeForRead(offset);
    if (place.local == 0 && place.chunk > 0) {
        --place.chunk;
        place.local = chunks_[place.chunk].bytes.size();
    }
    return place;
}

// The caller makes sure that the bytes fit within chunkLimit.
void TextModel::appendToChunk(std::size_t chunk, std::string_view bytes)
{
    Chunk &c = chunks_[chunk];
    const std::size_t size = c.bytes.size();
    // Doubling the room keeps many small appends from copying the chunk each time: 3000 bytes in a
    // room of 4000 that take 2000 more ask for 8000, or chunkLimit if that is less.
    if (size + bytes.size() > c.bytes.capacity())
        c.bytes.reserve(std::min(chunkLimit, std::max(size + bytes.size(), 2 * c.bytes.capacity())));
    const std::size_t lineFeedsBefore = c.lineFeeds.size();
    collectLineFeeds(bytes, size, c.lineFeeds);
    c.bytes.append(bytes);
    changed(chunk);
    grew(chunk, bytes.size(), c.lineFeeds.size() - lineFeedsBefore);
}

// Moves the bytes from local on into a new chunk right behind and returns its number. Bytes and
// line feeds in total stay the same, so the caller's totals need no change.
std::size_t TextModel::splitChunk(std::size_t chunk, std::size_t local)
{
    Chunk tail;
    {
        // This reference ends with the block, since the insert into chunks_ below may move the
        // chunks.
        Chunk &c = chunks_[chunk];
        tail.bytes.assign(c.bytes, local);
        const auto first = std::lower_bound(c.lineFeeds.begin(), c.lineFeeds.end(), local);
        // Positions are relative to their chunk: after a split at 4200, a line feed at 5000
        // becomes 800 in the tail.
        for (auto it = first; it != c.lineFeeds.end(); ++it)
            tail.lineFeeds.push_back(static_cast<std::uint16_t>(*it - local));
        c.lineFeeds.erase(first, c.lineFeeds.end());
        c.bytes.resize(local);
    }
    changed(chunk);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk + 1), std::move(tail));
    invalidateFrom(chunk + 1);
    return chunk + 1;
}

// Cuts the bytes into chunks of at most chunkLimit and puts them in with one insert, so the chunks
// behind move once. The cuts ignore characters, so one may lie across two chunks;
// characterStartFrom and walkUnits cope with that.
void TextModel::insertChunks(std::size_t before, std::string_view bytes, bool isTail)
{
    std::vector<Chunk> fresh;
    fresh.reserve(bytes.size() / chunkLimit + 1);
    while (!bytes.empty()) {
        const std::size_t take = std::min(bytes.size(), chunkLimit);
        Chunk c;
        // The last chunk of the text takes the appends that follow: give it its full room now.
        if (isTail && take == bytes.size())
            c.bytes.reserve(chunkLimit);
        c.bytes.assign(bytes.substr(0, take));
        collectLineFeeds(c.bytes, 0, c.lineFeeds);
        fresh.push_back(std::move(c));
        bytes.remove_prefix(take);
    }
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(before), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    invalidateFrom(before);
}

void TextModel::rebuildLineFeeds(Chunk &chunk)
{
    chunk.lineFeeds.clear();
    collectLineFeeds(chunk.bytes, 0, chunk.lineFeeds);
}

void TextModel::noteLongestAround(Offset at, std::string_view bytes)
{
    // Called after the bytes went in at `at`: measures the lines they touch.
    const Offset end = at + static_cast<Offset>(bytes.size());
    // offsetOfLine and lineFromOffset use the totals and lastLineStart_, so insert updates those
    // first. Putting "xy\nz" at 1 into "abc" gives "axy\nzbc": the first line is measured from 0
    // to 3, the last from 4 to 7.
    Offset previous = offsetOfLine(lineFromOffset(at));
    for (std::size_t p = bytes.find('\n'); p != std::string_view::npos; p = bytes.find('\n', p + 1)) {
        const Offset lf = at + static_cast<Offset>(p);
        longestLine_ = std::max(longestLine_, lf - previous);
        previous = lf + 1;
    }
    // The last touched line goes on into the old text behind the insertion, so its end has to be
    // looked up.
    const Offset lineEndOffset = end == totalBytes_ ? totalBytes_ : lineEnd(lineFromOffset(end));
    longestLine_ = std::max(longestLine_, lineEndOffset - previous);
}

void TextModel::insert(Offset at, std::string_view bytes)
{
    if (bytes.empty())
        return;
    at = std::clamp<Offset>(at, 0, totalBytes_);
    const bool append = at == totalBytes_;
    // Kept from before the change: the append path measures the old last line from here, and the
    // other path compares at with it.
    const Offset oldLastLineStart = lastLineStart_;

    if (chunks_.empty()) {
        insertChunks(0, bytes, true);
    } else {
        const Place place = placeForInsert(at);
        Chunk &c = chunks_[place.chunk];
        const std::size_t size = c.bytes.size();
        // In place only if the chunk still holds everything and the tail to move is short. Text at
        // a chunk's end is not meant here; it goes through appendToChunk.
        const bool inPlace = place.local < size && size + bytes.size() <= chunkLimit &&
                             size - place.local <= inPlaceTailLimit;
        // The front of the text: splitting at 0 would leave an empty chunk behind, so new chunks
        // go in before the first.
        if (place.local == 0 && !inPlace) {
            insertChunks(0, bytes, false);
        } else {
            if (inPlace) {
                const auto first = std::lower_bound(c.lineFeeds.begin(), c.lineFeeds.end(), place.local);
                // Line feeds at or behind the insertion move by its length. The new ones then go
                // in at first, which keeps the positions sorted.
                for (auto it = first; it != c.lineFeeds.end(); ++it)
                    *it = static_cast<std::uint16_t>(*it + bytes.size());
                ChunkLineFeeds added;
                collectLineFeeds(bytes, place.local, added);
                c.lineFeeds.insert(first, added.begin(), added.end());
                c.bytes.insert(place.local, bytes);
                grew(place.chunk, bytes.size(), added.size());
                changed(place.chunk);
            } else {
                // After the split the chunk ends at the insertion point, so the bytes can be
                // appended. c may no longer be valid from here on, hence the look-ups by number.
                if (place.local < size)
                    splitChunk(place.chunk, place.local);
                const std::size_t room = chunkLimit - chunks_[place.chunk].bytes.size();
                const std::size_t take = std::min(room, bytes.size());
                appendToChunk(place.chunk, bytes.substr(0, take));
                // What does not fit goes into new chunks right behind. They count as the tail only
                // if no chunk follows, and a split has just put one there.
                if (take < bytes.size())
                    insertChunks(place.chunk + 1, bytes.substr(take), place.chunk + 1 == chunks_.size());
            }
        }
    }

    totalBytes_ += static_cast<Offset>(bytes.size());
    if (append) {
        // The hot path, in one pass: the touched lines are the old last line and the new ones.
        Offset previous = oldLastLineStart;
        Offset lineFeeds = 0;
        // Appending "c\nde" to "ab" finds the line feed at 3, so the old last line is now 3 long;
        // the new last line starts at 4 and is 2 long.
        forEachLineFeed(bytes, [&](std::size_t p) {
            const Offset lf = at + static_cast<Offset>(p);
            longestLine_ = std::max(longestLine_, lf - previous);
            previous = lf + 1;
            ++lineFeeds;
        });
        longestLine_ = std::max(longestLine_, totalBytes_ - previous);
        totalLineFeeds_ += lineFeeds;
        lastLineStart_ = previous;
    } else {
        const auto lineFeeds = static_cast<Offset>(std::count(bytes.begin(), bytes.end(), '\n'));
        totalLineFeeds_ += lineFeeds;
        // Text before the last line pushes its start along: from 10 to 13 for 3 bytes at 4. Text
        // within the last line moves the start only if it has a line feed: "x\ny" at 12 puts it at
        // 14. An insertion exactly at the old start counts as within the line.
        if (at < oldLastLineStart)
            lastLineStart_ = oldLastLineStart + static_cast<Offset>(bytes.size());
        else if (lineFeeds > 0)
            lastLineStart_ = at + static_cast<Offset>(bytes.rfind('\n')) + 1;
        noteLongestAround(at, bytes);
    }
    forgetUnitsAround(at, at + static_cast<Offset>(bytes.size()));
}

// Returns how many bytes went after clamping the range to the text.
TextModel::Offset TextModel::remove(Offset start, Offset count)
{
    start = std::clamp<Offset>(start, 0, totalBytes_);
    count = std::clamp<Offset>(count, 0, totalBytes_ - start);
    if (count == 0)
        return 0;
    // Going through clear here also means that the code below leaves at least one byte, and so one
    // chunk, behind.
    if (start == 0 && count == totalBytes_) {
        clear();
        return count;
    }

    // The erasing below shifts chunk numbers, so pending growth is settled while its number still
    // fits. From here until invalidateFrom the index is stale, and the loop steps by chunk and
    // local instead of by offset.
    foldPending();
    const Place place = placeForRead(start);
    std::size_t chunk = place.chunk;
    std::size_t local = place.local;
    Offset remaining = count;
    Offset lineFeedsRemoved = 0;
    while (remaining > 0) {
        Chunk &c = chunks_[chunk];
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(remaining), c.bytes.size() - local);
        // An emptied chunk is erased and chunk then names the one that followed, so it does not
        // advance. Removing 170 bytes at 50 from chunks of 100 takes 50 from the first, the whole
        // second and 20 from the third.
        if (local == 0 && take == c.bytes.size()) {
            lineFeedsRemoved += static_cast<Offset>(c.lineFeeds.size());
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
        } else {
            const std::size_t before = c.lineFeeds.size();
            c.bytes.erase(local, take);
            rebuildLineFeeds(c);
            lineFeedsRemoved += static_cast<Offset>(before - c.lineFeeds.size());
            changed(chunk);
            ++chunk;
            local = 0;
        }
        remaining -= static_cast<Offset>(take);
    }

    // Join the chunks that now meet at the removal point when they fit into one.
    std::size_t first = place.chunk > 0 ? place.chunk - 1 : 0;
    // Tries the chunk before the removal point, then the one at it, each with its successor. After
    // a join i stays, so the larger chunk may take in the next one too. Without this, many small
    // removals would leave many tiny chunks.
    for (std::size_t i = first; i + 1 < chunks_.size() && i <= place.chunk;) {
        if (chunks_[i].bytes.size() + chunks_[i + 1].bytes.size() <= chunkLimit) {
            const std::size_t size = chunks_[i].bytes.size();
            Chunk &next = chunks_[i + 1];
            // The positions of the second chunk now count from the start of the first, so its
            // former size is added.
            for (std::uint16_t lf : next.lineFeeds)
                chunks_[i].lineFeeds.push_back(static_cast<std::uint16_t>(lf + size));
            chunks_[i].bytes.append(next.bytes);
            changed(i);
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
    invalidateFrom(first);

    totalBytes_ -= count;
    totalLineFeeds_ -= lineFeedsRemoved;
    // Looked up through the index, so the index has to be invalidated and the line feed total
    // lowered before this. Line feeds are numbered from 0.
    lastLineStart_ = totalLineFeeds_ == 0 ? 0 : afterLineFeed(totalLineFeeds_ - 1);
    // Nothing is left of the removed range, so only the characters that now meet at start matter.
    forgetUnitsAround(start, start);
    return count;
}

void TextModel::clear()
{
    chunks_ = {};
    chunkStart_ = {};
    chunkLineStart_ = {};
    indexValid_ = 0;
    chunkUnitStart_ = {};
    unitIndexValid_ = 0;
    lastAnswer_ = {-1, 0};
    // Growth left pending would otherwise be added to the index of the next text.
    pendingChunk_ = noPending;
    pendingBytes_ = 0;
    pendingLineFeeds_ = 0;
    totalBytes_ = 0;
    totalLineFeeds_ = 0;
    lastLineStart_ = 0;
    longestLine_ = 0;
}

TextModel::Line TextModel::lineFromOffset(Offset offset) const
{
    if (offset >= totalBytes_)
        return totalLineFeeds_;
    if (offset <= 0)
        return 0;
    const Place place = placeForRead(offset);
    const auto &lineFeeds = chunks_[place.chunk].lineFeeds;
    const auto before = std::lower_bound(lineFeeds.begin(), lineFeeds.end(), place.local) - lineFeeds.begin();
    return lineFeedsBefore(place.chunk) + before;
}

// Lines out of range give the start of the first or the last line; the last one comes from
// lastLineStart_ without a search.
TextModel::Offset TextModel::offsetOfLine(Line line) const
{
    if (line <= 0)
        return 0;
    if (line >= totalLineFeeds_)
        return lastLineStart_;
    return afterLineFeed(line - 1);
}

// k counts from 0 and must be below totalLineFeeds_. Taking the last chunk with no more than k
// line feeds before it skips chunks that have none: with 2, 0 and 3 per chunk, the counts before
// are 0, 2, 2, and k = 2 is the first in chunk 2.
TextModel::Offset TextModel::afterLineFeed(Offset k) const
{
    ensureIndex();
    const std::size_t chunk = lastChunkWhere(chunks_.size(), [&](std::size_t c) { return lineFeedsBefore(c) <= k; });
    return startOf(chunk) + chunks_[chunk].lineFeeds[static_cast<std::size_t>(k - lineFeedsBefore(chunk))] + 1;
}

// The end excludes the line feed, which sits at the returned offset except on the last line.
TextModel::Offset TextModel::lineEnd(Line line) const
{
    if (line >= totalLineFeeds_)
        return totalBytes_;
    return offsetOfLine(line + 1) - 1;
}

// Reaches only to the end of the chunk, so callers that need more ask again from there, as text
// does. The view points into the chunk and must not be kept over a change.
std::string_view TextModel::spanAt(Offset offset) const
{
    if (offset < 0 || offset >= totalBytes_)
        return {};
    const Place place = placeForRead(offset);
    return std::string_view(chunks_[place.chunk].bytes).substr(place.local);
}

unsigned char TextModel::byteAt(Offset offset) const
{
    const std::string_view span = spanAt(offset);
    return span.empty() ? 0 : static_cast<unsigned char>(span.front());
}

std::string TextModel::text(Offset start, Offset count) const
{
    start = std::clamp<Offset>(start, 0, totalBytes_);
    count = std::clamp<Offset>(count, 0, totalBytes_ - start);
    std::string out;
    out.reserve(static_cast<std::size_t>(count));
    // The clamping above keeps start inside the text while count is positive, so each span has at
    // least one byte and the loop ends.
    while (count > 0) {
        const std::string_view span = spanAt(start).substr(0, static_cast<std::size_t>(count));
        out.append(span);
        start += static_cast<Offset>(span.size());
        count -= static_cast<Offset>(span.size());
    }
    return out;
}

// Fills the unit starts only up to upTo, which must be an existing chunk, so a question near the
// front does not count the chunks behind it.
void TextModel::ensureUnitIndex(std::size_t upTo) const
{
    chunkUnitStart_.resize(chunks_.size());
    unitIndexValid_ = std::min(unitIndexValid_, chunks_.size());
    for (std::size_t i = unitIndexValid_; i <= upTo; ++i)
        chunkUnitStart_[i] = i == 0 ? 0 : chunkUnitStart_[i - 1] + unitsOf(i - 1);
    unitIndexValid_ = std::max(unitIndexValid_, upTo + 1);
}

// A character belongs to the chunk it starts in. The walk skips the rest of one begun earlier and
// counts one that runs over the end as a whole, so the sum over the chunks counts none twice.
TextModel::Offset TextModel::unitsOf(std::size_t chunk) const
{
    const Chunk &c = chunks_[chunk];
    if (c.units < 0) {
        const Offset start = startOf(chunk);
        walkUnits(characterStartFrom(start), start + static_cast<Offset>(c.bytes.size()),
                  std::numeric_limits<Offset>::max(), c.units);
    }
    return c.units;
}

// Gives offset itself, or the end of the character that covers it. With a three-byte character at
// 98 to 100 and offset 100, byte 99 is a continuation, 98 starts it, and the result is 101.
TextModel::Offset TextModel::characterStartFrom(Offset offset) const
{
    // Every byte but a continuation byte starts a character, and a character is at most four
    // bytes long: only the three bytes before offset can start one that covers it.
    for (Offset before = offset - 1; before >= 0 && before >= offset - 3; --before) {
        const unsigned char byte = byteAt(before);
        if (byte < 0x80 || byte > 0xBF) {
            const std::string bytes = text(before, 4);
            const Decoded decoded = decodeUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
            return std::max(offset, before + decoded.length);
        }
    }
    return offset;
}

// Counts units from a character's start until to is reached or the next character would exceed
// goal, and returns the offset where it stopped. A character that covers to is counted whole, so
// the result can lie a few bytes past it.
TextModel::Offset TextModel::walkUnits(Offset from, Offset to, Offset goal, Offset &units) const
{
    units = 0;
    while (from < to) {
        const Place place = placeForRead(from);
        const ChunkBytes &bytes = chunks_[place.chunk].bytes;
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
        const std::size_t size = bytes.size();
        const std::size_t limit = std::min<std::size_t>(size, place.local + static_cast<std::size_t>(to - from));
        const bool lastChunk = place.chunk + 1 == chunks_.size();
        std::size_t i = place.local;
        while (i < limit) {
            // Printable ASCII, tabs and line feeds, nearly all text, are a unit a byte.
            const std::size_t run = i;
            i = plainRunEnd(data, i, limit);
            // Inside a plain run the stop can be computed: with goal 10, 7 units so far and a run
            // of 5, it is 3 bytes into the run. units is not raised for these; offsetOfUnits,
            // which sets the goal, does not read it.
            if (units + static_cast<Offset>(i - run) > goal)
                return from + static_cast<Offset>(run - place.local) + (goal - units);
            units += static_cast<Offset>(i - run);
            if (i == limit)
                break;
            Decoded decoded;
            if (size - i >= 4 || lastChunk) {
                decoded = decodeUtf8(data + i, size - i);
            } else { // a sequence may go on in the next chunk
                const std::string joined = text(from + static_cast<Offset>(i - place.local), 4);
                decoded = decodeUtf8(reinterpret_cast<const unsigned char *>(joined.data()), joined.size());
            }
            const int shown = unitsShown(decoded.codePoint);
            // A character that needs more units than are left is not split; the walk stops in
            // front of it.
            if (units + shown > goal)
                return from + static_cast<Offset>(i - place.local);
            units += shown;
            i += static_cast<std::size_t>(decoded.length);
        }
        // i may have passed the chunk's end with a character that goes on in the next one, so the
        // next round starts behind that character.
        from += static_cast<Offset>(i - place.local);
    }
    return from;
}

TextModel::Offset TextModel::unitsBefore(Offset offset) const
{
    // From the first question about units on, changes to the text have to invalidate the counts;
    // forgetUnitsAround does nothing until this is set.
    unitsKept_ = true;
    offset = std::clamp<Offset>(offset, 0, totalBytes_);
    if (offset == 0)
        return 0;
    const Place place = placeForRead(offset);
    const Offset chunkStart = characterStartFrom(startOf(place.chunk));
    Offset walkFrom = chunkStart;
    Offset before = 0;
    // Questions come in runs near one place (a tool reads caret, length and the new text after
    // each change): a walk goes on from the last answer in the same chunk.
    if (lastAnswer_.first >= chunkStart && lastAnswer_.first <= offset) {
        walkFrom = lastAnswer_.first;
        before = lastAnswer_.second;
    } else {
        // Without a usable last answer the walk starts at the chunk, so it covers at most about
        // one chunk either way.
        ensureUnitIndex(place.chunk);
        before = chunkUnitStart_[place.chunk];
    }
    Offset units = 0;
    const Offset stopped = walkUnits(walkFrom, offset, std::numeric_limits<Offset>::max(), units);
    // Kept only behind an ASCII byte, where no character can reach into text appended later.
    lastAnswer_ = stopped == 0 || byteAt(stopped - 1) < 0x80 ? std::pair<Offset, Offset>{stopped, before + units}
                                                             : std::pair<Offset, Offset>{-1, 0};
    return before + units;
}

// The counterpart of unitsBefore: the offset where a walk of that many units stops, or the end of
// the text if it has fewer. It needs the unit starts of all chunks for its binary search.
TextModel::Offset TextModel::offsetOfUnits(Offset units) const
{
    unitsKept_ = true;
    if (units <= 0 || chunks_.empty())
        return 0;
    ensureUnitIndex(chunks_.size() - 1);
    const auto after = std::upper_bound(chunkUnitStart_.begin(), chunkUnitStart_.end(), units);
    const auto chunk = static_cast<std::size_t>(after - chunkUnitStart_.begin() - 1);
    Offset walkFrom = characterStartFrom(startOf(chunk));
    Offset before = chunkUnitStart_[chunk];
    // The last answer can shorten the walk if it lies beyond the chunk's start without passing the
    // units asked for.
    if (lastAnswer_.first >= walkFrom && lastAnswer_.second <= units) {
        walkFrom = lastAnswer_.first;
        before = lastAnswer_.second;
    }
    Offset walked = 0;
    const Offset at = walkUnits(walkFrom, totalBytes_, units - before, walked);
    return std::min(at, totalBytes_);
}

// A match has to lie wholly within [start, stop); -1 means none.
TextModel::Offset TextModel::find(std::string_view pattern, Offset start, Offset stop, bool caseSensitive) const
{
    start = std::max<Offset>(start, 0);
    stop = std::min(stop, totalBytes_);
    if (pattern.empty() || stop - start < static_cast<Offset>(pattern.size()))
        return -1;
    return caseSensitive || withoutCase(pattern) ? findExact(pattern, start, stop) : findFolded(pattern, start, stop);
}

TextModel::Offset TextModel::findExact(std::string_view pattern, Offset start, Offset stop) const
{
    const auto m = static_cast<Offset>(pattern.size());
    std::size_t chunk = placeForRead(start).chunk;
    for (Offset from = start; from + m <= stop; ++chunk) {
        const Offset chunkBegin = startOf(chunk);
        const ChunkBytes &bytes = chunks_[chunk].bytes;
        const Offset chunkEnd = chunkBegin + static_cast<Offset>(bytes.size());
        const Offset limit = std::min(chunkEnd, stop);
        // Matches inside the chunk start before those that cross its end, so trying them first
        // yields the earliest one.
        if (limit - from >= m) {
            const char *base = bytes.data() + (from - chunkBegin);
            if (const char *hit = findBytes(base, base + (limit - from), pattern))
                return from + (hit - base);
        }
        // A match that starts in this chunk and ends in a later one.
        if (m > 1 && chunkEnd < stop) {
            // With m - 1 bytes on either side, a match in the window has to cross the edge: for 4
            // bytes and a chunk end at 100 it is [97, 103). text gathers it even if the following
            // chunks are shorter than that.
            const Offset windowStart = std::max(from, chunkEnd - (m - 1));
            const Offset windowEnd = std::min(stop, chunkEnd + (m - 1));
            const std::string window = text(windowStart, windowEnd - windowStart);
            const std::size_t at = window.find(pattern);
            if (at != std::string::npos && windowStart + static_cast<Offset>(at) < chunkEnd)
                return windowStart + static_cast<Offset>(at);
        }
        from = chunkEnd;
    }
    return -1;
}

// Scans for either case of the first folded byte and compares the rest at each candidate. folded
// is read at the byte positions of the pattern, so the method depends on folding that keeps the
// length.
TextModel::Offset TextModel::findFolded(std::string_view pattern, Offset start, Offset stop) const
{
    const std::size_t m = pattern.size();
    const std::string folded = foldText(pattern);
    const auto first = static_cast<unsigned char>(folded[0]);
    const int otherCase = otherCaseOf(first);
    const auto other = otherCase < 0 ? first : static_cast<unsigned char>(otherCase);
    const Offset lastStart = stop - static_cast<Offset>(m); // the last offset a match may start at

    // foldByte needs the byte before as well, so previous is carried along. direct is null when
    // the match would run past the chunk, and the bytes are then fetched one by one through
    // byteAt.
    auto matchesAt = [&](Offset at, unsigned char previous, const char *direct) {
        for (std::size_t k = 0; k < m; ++k) {
            const unsigned char byte = direct ? static_cast<unsigned char>(direct[k])
                                              : byteAt(at + static_cast<Offset>(k));
            if (foldByte(previous, byte) != static_cast<unsigned char>(folded[k]))
                return false;
            previous = byte;
        }
        return true;
    };

    std::size_t chunk = placeForRead(start).chunk;
    for (Offset from = start; from <= lastStart; ++chunk) {
        const Offset chunkBegin = startOf(chunk);
        const ChunkBytes &bytes = chunks_[chunk].bytes;
        const Offset chunkEnd = chunkBegin + static_cast<Offset>(bytes.size());
        const char *data = bytes.data();
        // Candidates end at the last possible start, not at stop: with stop 10 and 3 bytes, offset
        // 7 is the last one tried.
        const char *end = data + (std::min(chunkEnd, lastStart + 1) - chunkBegin);
        EitherByteScan candidates(data + (from - chunkBegin), end, first, other);
        while (const char *candidate = candidates.next()) {
            const Offset at = chunkBegin + (candidate - data);
            // At a chunk's first byte the preceding one lies in the chunk before; at the start of
            // the text 0 stands in for it.
            const unsigned char previous = candidate > data ? static_cast<unsigned char>(candidate[-1])
                                                            : (at > 0 ? byteAt(at - 1) : 0);
            const bool inside = at + static_cast<Offset>(m) <= chunkEnd;
            if (matchesAt(at, previous, inside ? candidate : nullptr))
                return at;
        }
        from = chunkEnd;
    }
    return -1;
}

} // namespace textview
