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

std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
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
    std::string joined;
    for (std::size_t t = 0; t < texts.size(); ++t) {
        const std::string &text = texts[t];
        const std::size_t newline = text.find('\n');
        require(newline == std::string::npos || newline == text.size() - 1, "a newline only at a text's end");
        const bool full = text.size() > longestLine;
        // A NUL shown as several characters may carry a line past the limit by a few.
        require(text.size() <= longestLine + 1 + 2 * (nulWidth - 1), "no line longer than the limit");
        require(text.find('\r') == std::string::npos || (full && text.find('\r') == text.size() - 1),
                "a carriage return is kept only as the byte that fills a line");
        require(t + 1 == texts.size() || newline != std::string::npos || full,
                "a text ends at a newline or at the limit, unless it is the last");
        joined += text;
    }
    require(withoutCarriageReturns(joined) == withoutCarriageReturns(shownAsText(stream)),
            "every byte arrives, in order");
    return 0;
}
