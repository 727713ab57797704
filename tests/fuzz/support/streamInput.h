// SPDX-License-Identifier: MIT
// The stream a line-cutting target feeds its reader, made from the fuzz input: the first byte
// picks whether the rest is repeated until the stream spans several of the readers' 64 KB reads
// and longest lines, which a short input could never reach.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "sources/lineBatch.h"
#include "sources/sources.h"
#include "tests/fuzz/support/require.h"

// The most bytes of its own a line holds, as a size.
constexpr std::size_t longestLineSize = static_cast<std::size_t>(longestLine);

// ESC bytes are left out: a colour set on one line comes again in front of the stream's next
// lines (the readers' colour tests cover that), which these byte-for-byte checks would take for
// bytes out of place.
inline std::string streamFromInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::erase(rest, '\x1b');
    std::string stream = rest;
    while ((data[0] & 1) && !rest.empty() && stream.size() < 70000)
        stream += rest;
    return stream;
}

// The stream as the view should see it: a NUL would end a text, so it travels as the
// characters shown for it.
inline std::string shownAsText(const std::string &stream)
{
    std::string shown;
    for (char c : stream) {
        if (c == '\0')
            shown += nulShownAs;
        else
            shown += c;
    }
    return shown;
}

// A file in memory holding the bytes, positioned at its start.
inline int memoryFileHolding(const std::string &bytes)
{
    const int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
    require(fd >= 0, "memfd_create");
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        require(put > 0, "write");
        done += static_cast<std::size_t>(put);
    }
    require(lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return fd;
}
