// SPDX-License-Identifier: MIT
// The standard-input reader's line cutting: the stream (support/streamInput.h) is the program's
// whole standard input, read by the real reader on a thread of its own while the fuzz thread
// takes its texts, which are checked against the stream.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime.h"
#include "sources/sources.h"
#include "tests/fuzz/support/collectingView.h"
#include "tests/fuzz/support/streamInput.h"

namespace {

const std::string closing = "\n--STDIN closed--\n";

// What the view should get from the stream, and where the lines in it end: at a line feed, or
// after the byte that follows a line's first longestLine bytes, kept whatever it is. Anywhere
// else a carriage return is dropped.
struct ExpectedText {
    std::string text;
    std::vector<std::size_t> lineEnds;
};

ExpectedText expectedFrom(const std::string &stream)
{
    ExpectedText expected;
    std::size_t lineStart = 0;
    for (char c : stream) {
        const bool full = expected.text.size() - lineStart >= longestLineSize;
        if (c == '\r' && !full)
            continue;
        expected.text += shownAsText(std::string(1, c));
        if (c == '\n' || full) {
            lineStart = expected.text.size();
            expected.lineEnds.push_back(lineStart);
        }
    }
    return expected;
}

void standardInputHolding(const std::string &bytes)
{
    const int fd = memoryFileHolding(bytes);
    require(dup2(fd, STDIN_FILENO) == STDIN_FILENO, "standard input");
    close(fd);
    std::clearerr(stdin);
}

std::vector<std::string> readerTexts(winInfo *view)
{
    TID tid = beginThread(listenStdin, 262144, view);
    require(tid != static_cast<TID>(-1), "reader thread");
    std::vector<std::string> texts;
    while (texts.empty() || texts.back() != closing) {
        takePosted();
        std::vector<std::string> more = collectedTexts();
        if (more.empty())
            DosSleep(0);
        texts.insert(texts.end(), more.begin(), more.end());
    }
    DosWaitThread(&tid, DCWW_WAIT);
    takePosted();
    require(collectedTexts().empty(), "nothing after the closing notice");
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string stream = streamFromInput(data, size);
    winInfo view{};
    view.hwndEdit = collectingView();
    standardInputHolding(stream);
    std::vector<std::string> texts = readerTexts(&view);

    texts.pop_back();
    const ExpectedText expected = expectedFrom(stream);
    std::string joined;
    for (const std::string &text : texts) {
        require(!text.empty(), "no empty text");
        joined += text;
        require(joined.size() == expected.text.size() ||
                    std::binary_search(expected.lineEnds.begin(), expected.lineEnds.end(), joined.size()),
                "a text ends where a line ends, unless the input ended there");
    }
    require(joined == expected.text, "every byte arrives, in order, carriage returns dropped but at the limit");
    return 0;
}
