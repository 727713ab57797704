// SPDX-License-Identifier: MIT
// The stream listener's line cutting: the stream (support/streamInput.h) is read from a file
// through the listener's real reads, and what it posts is checked against the stream.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sources/sources.h"
#include "tests/fuzz/support/collectingView.h"
#include "tests/fuzz/support/streamInput.h"

namespace {

// The stream's lines as the view should show them: without carriage returns, empty ones kept
// (each still to be cut at the length limit).
std::vector<std::string> shownLines(const std::string &stream)
{
    std::vector<std::string> lines(1);
    for (char c : shownAsText(stream)) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string stream = streamFromInput(data, size);
    winInfo view{};
    view.hwndEdit = collectingView();
    threadParams params{&view, static_cast<HFILE>(memoryFileHolding(stream)), FALSE, 0, "fuzz"};
    processListener(&params);
    close(static_cast<int>(params.readFrom));
    takePosted();
    // What one read brought comes as one text of whole lines: taken apart here into its lines.
    std::vector<std::string> texts;
    for (const std::string &text : collectedTexts()) {
        require(!text.empty() && text.back() == '\n', "a text holds whole lines");
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start) + 1;
            texts.push_back(text.substr(start, end - start));
            start = end;
        }
    }

    std::size_t next = 0;
    for (const std::string &line : shownLines(stream)) {
        if (line.empty()) {
            require(next < texts.size() && texts[next] == "\n", "an empty line arrives as a line feed");
            ++next;
            continue;
        }
        // The line arrives as one text or as several cut at the limit, in order.
        std::string gathered;
        while (gathered.size() < line.size()) {
            require(next < texts.size(), "every line arrives");
            const std::string &text = texts[next++];
            require(text.size() >= 2 && text.back() == '\n' && text.find('\n') == text.size() - 1,
                    "a text is one non-empty line and its newline");
            require(text.size() - 1 <= longestLineSize, "no line longer than the limit");
            gathered.append(text, 0, text.size() - 1);
            require(gathered.size() == line.size() || text.size() - 1 + nulWidth > longestLineSize,
                    "a line is cut only where the next character would pass the limit");
        }
        require(gathered == line, "every byte but carriage returns arrives, in order");
    }
    require(next == texts.size(), "nothing but the stream's lines arrives");
    return 0;
}
