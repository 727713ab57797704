// SPDX-License-Identifier: MIT
// Terminal line building: any bytes, cut into reads at places the input itself chooses, give
// lines that fit the limit, hold no line end, carriage return, backspace or NUL, and hold
// escape sequences only whole; so does the line being built, after every read. Where the
// bytes hold no control that moves the cursor or starts a sequence, the lines are exactly
// those a line feed cuts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/terminalLine.h"
#include "tests/fuzz/support/require.h"

namespace {

// What a line holds, finished or still being built (and shown so).
void requireShowable(const std::string &text)
{
    require(text.find_first_of(std::string("\n\r\b\0", 4)) == std::string::npos, "no control that acts");
    for (std::size_t p = text.find('\x1b'); p != std::string::npos; p = text.find('\x1b', p + 1))
        require(p + 1 < text.size(), "no sequence cut short at the end");
}

void keep(void *receiver, char *text, LONG length)
{
    require(length >= 0 && length <= terminalLineLimit, "a line fits the limit");
    static_cast<std::vector<std::string> *>(receiver)->emplace_back(text, static_cast<std::size_t>(length));
}

bool movesTheCursor(char c) { return c == '\r' || c == '\b' || c == 0x1B || c == '\0'; }

std::vector<std::string> cutAtLineFeeds(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
            if (line.size() == static_cast<std::size_t>(terminalLineLimit)) {
                lines.push_back(line);
                line.clear();
            }
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first byte sets the size of each read; the rest is the stream, repeated to reach the
    // line limit now and then. A backspace or an erase-in-line walks the line from its start,
    // so a stream of them on a line near the limit takes seconds each under the fuzzer's
    // instrumentation: only streams without them are repeated that far.
    if (size < 1)
        return 0;
    const std::size_t readSize = data[0] % 16 + 1;
    std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const bool walksTheLine = bytes.find_first_of("\b\x1b") != std::string::npos;
    if ((data[0] & 0x80) && !walksTheLine) {
        while (!bytes.empty() && bytes.size() < 70000)
            bytes += bytes;
    }

    auto line = std::make_unique<terminalLine>();
    clearTerminalLine(*line);
    line->columns = (data[0] & 0x40) ? 40 : 0; // a terminal's width, or none
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += readSize) {
        const std::size_t count = std::min(readSize, bytes.size() - at);
        buildTerminalLines(*line, bytes.data() + at, static_cast<ULONG>(count), keep, &lines);
        require(line->cursor >= 0 && line->cursor <= line->length && line->length < terminalLineLimit,
                "the line being built fits, with the cursor in it");
        requireShowable(std::string(line->text, static_cast<std::size_t>(line->length)));
    }
    endTerminalLine(*line, keep, &lines);

    bool plain = true;
    for (char c : bytes)
        plain = plain && !movesTheCursor(c);
    for (const std::string &text : lines)
        requireShowable(text);
    if (plain)
        require(lines == cutAtLineFeeds(bytes), "plain text is cut at line feeds only");
    return 0;
}
