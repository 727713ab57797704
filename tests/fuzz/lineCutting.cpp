// SPDX-License-Identifier: MIT
// The line cutting alone, without a reader, a thread or a view: how the reads of a stream fall
// must not change what is cut out of it. The stream is cut once in one piece and once in the
// pieces that the fuzz input's second byte sets, under each rule for the length limit.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fuzz/support/streamInput.h"

namespace {

// Every whole line in order, then the line still being gathered.
std::string cutInPieces(const std::string &stream, std::size_t pieceSize, lineLimit limit)
{
    std::vector<char> text(batchSizeFor(static_cast<ULONG>(pieceSize)));
    lineBatch batch{text.data(), 0, 0, limit, false};
    std::string cut;
    for (std::size_t at = 0; at < stream.size(); at += pieceSize) {
        cutLines(batch, stream.data() + at, static_cast<ULONG>(std::min(pieceSize, stream.size() - at)));
        // As a hand-over does: the line being gathered moves to the front, in place.
        cut.append(batch.text, static_cast<std::size_t>(batch.whole));
        batch.length -= batch.whole;
        std::memmove(batch.text, batch.text + batch.whole, static_cast<std::size_t>(batch.length));
        batch.whole = 0;
    }
    return cut + "|" + std::string(batch.text, static_cast<std::size_t>(batch.length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::string stream = streamFromInput(data + 1, size - 1);
    const std::size_t pieceSize = 1 + data[0] % 64 * 1031; // from single bytes to beyond a line
    for (lineLimit limit : {lineLimit::cut, lineLimit::continued}) {
        require(cutInPieces(stream, pieceSize, limit) == cutInPieces(stream, stream.size() + 1, limit),
                "the same lines however the reads fall");
    }
    return 0;
}
