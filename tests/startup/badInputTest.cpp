// SPDX-License-Identifier: MIT
// Hostile bytes on every source, read back from the real view: all of them shown (but for the
// escape sequences, which are no text), and nothing left open or running once the source has
// ended.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "escapeSequences.h"
#include "sources/sources.h"
#include "tests/startup/commandLineFixture.h"
#include "tests/startup/leakCounts.h"
#include "tests/support/standardInput.h"
#include "tests/support/threadState.h"

namespace {

std::string randomBinary()
{
    std::mt19937 generator(9);
    std::string bytes(1 << 20, '\0');
    for (char &c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

std::string nulBytes() { return std::string("ab\0cd\n\0\0\n\0end", 13); }

std::string invalidUtf8()
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += "\xff\xfe \xc3\x28 \xe2\x82 \xed\xa0\x80 \xf8\x88\x80\x80\x80 \xc0\xaf\x80\n";
    }
    return bytes;
}

// Varied, so that a piece lost or doubled at a cut shows.
std::string fiftyMegabyteLine()
{
    std::string bytes;
    for (int i = 0; bytes.size() < 50u << 20; ++i) {
        bytes += std::to_string(i) + ' ';
    }
    return bytes + "\n";
}

std::string millionEmptyLines() { return std::string(1000000, '\n'); }
std::string crOnly() { return std::string(100000, '\r') + "a\rb\r"; }

std::string without(std::string bytes, const std::string &dropped)
{
    std::erase_if(bytes, [&](char c) { return dropped.find(c) != std::string::npos; });
    return bytes;
}

std::string nulsShown(const std::string &bytes)
{
    std::string shown;
    shown.reserve(bytes.size());
    for (char c : bytes) {
        if (c == '\0') {
            shown += nulShownAs;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string crLfAsLf(std::string bytes)
{
    for (size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;) {
        bytes.erase(at, 1);
    }
    return bytes;
}

// The bytes as the view keeps them: without escape sequences, NULs as the view shows them.
std::string visible(const std::string &bytes)
{
    std::string text;
    std::vector<textview::StyledRange> styles;
    textview::stripEscapes(nulsShown(bytes), text, styles);
    return text;
}

enum class Source { File, Tail, Stdin, Exec };

struct BadInput {
    const char *label;
    std::string (*make)();
};

void PrintTo(const BadInput &value, std::ostream *out) { *out << value.label; }

const std::string stdinNotice = "\n--STDIN closed--\n";
const std::string tailMarker = "\n--written after the input--\n";
const std::string childMessages[] = {"--ChildProcess returned 0\n", "--child Process <stdout> closed\n",
                                     "--child Process <stderr> closed\n"};

class BadInputTest : public CommandLineTest, public testing::WithParamInterface<std::tuple<BadInput, Source>> {
protected:
    // Once the sources' threads and children have ended and the view has taken all they
    // posted, the counts are back where they were.
    void expectEndedAsBefore(const LeakCounts &before)
    {
        EXPECT_TRUE(pumpUntil([&] { return LeakCounts{} == before && nothingQueued(); }, 60000))
            << "descriptors " << before.descriptors << " -> " << LeakCounts{}.descriptors << ", threads "
            << before.threads << " -> " << LeakCounts{}.threads << ", children " << LeakCounts{}.children;
    }
};

// What a stream listener shows (followed file, child's output): every byte but carriage
// returns, line ends and escape sequences, NULs as the view shows them, cut into lines of at
// most 65534 bytes, with every line end of the bytes kept (empty lines too). Where a followed
// file is cut also depends on when the listener found its end.
void expectListenerLines(const std::string &shown, const std::string &bytes)
{
    EXPECT_EQ(without(shown, "\n"), without(visible(without(bytes, "\r")), "\n"));
    EXPECT_GE(std::count(shown.begin(), shown.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\n'))
        << "a line end was lost";
    size_t start = 0;
    for (size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
        ASSERT_LE(end - start, 65534u) << "a line too long at " << start;
    }
    EXPECT_EQ(start, shown.size()) << "the last line has no line end";
}

TEST_P(BadInputTest, EveryByteIsShownAndNothingIsLeftBehind)
{
    const auto &[input, source] = GetParam();
    const std::string bytes = input.make();
    const std::string path = makeFile("input", bytes);
    // Standard input is a file holding the bytes (the reader on a pipe has tests of its own).
    const int inputFile = open(source == Source::Stdin ? path.c_str() : "/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(inputFile, 0);
    const StandardInputFrom standardInput(inputFile);
    const LeakCounts before;
    const std::set<pid_t> earlier = currentThreads();
    switch (source) {
    case Source::File:
        run({path});
        // Read in text mode: each CR LF shows as LF.
        EXPECT_EQ(viewText(), visible(crLfAsLf(bytes)));
        expectEndedAsBefore(before);
        break;
    case Source::Stdin:
        run({"-stdin"});
        expectEndedAsBefore(before);
        // One reader, which ends at the pipe's end: CRs dropped, every line end kept.
        EXPECT_EQ(viewText(), visible(without(bytes, "\r")) + stdinNotice);
        break;
    case Source::Exec:
        run({"-exec", "cat", path});
        expectEndedAsBefore(before);
        {
            std::string shown = viewText();
            for (const std::string &message : childMessages) {
                const size_t at = shown.find(message);
                ASSERT_NE(at, std::string::npos) << message;
                shown.erase(at, message.size());
            }
            expectListenerLines(shown, bytes);
        }
        break;
    case Source::Tail: {
        const std::string log = makeFile("log", "what was there before\n");
        run({"-tail", log});
        std::ofstream(log, std::ios::app | std::ios::binary) << bytes << tailMarker;
        ASSERT_TRUE(pumpUntil([] { return viewEnd(tailMarker.size()).ends_with(tailMarker.substr(1)); }, 60000))
            << viewEnd(200);
        expectListenerLines(viewText(), bytes + tailMarker);
        // The listener follows the file for the rest of the run, with its one descriptor, and
        // the watch it keeps for its waits at the file's end.
        ASSERT_TRUE(pumpUntil(
            [&] { return newThreadPauses(earlier) && LeakCounts().descriptors == before.descriptors + 2; }, 10000))
            << LeakCounts().descriptors - before.descriptors << " more descriptors";
        const LeakCounts after;
        EXPECT_EQ(after.threads, before.threads + 1);
        EXPECT_EQ(after.children, before.children);
        break;
    }
    }
}

const BadInput inputs[] = {{"RandomBinary", randomBinary},
                           {"NulBytes", nulBytes},
                           {"InvalidUtf8", invalidUtf8},
                           {"FiftyMegabyteLine", fiftyMegabyteLine},
                           {"MillionEmptyLines", millionEmptyLines},
                           {"CrOnly", crOnly}};

std::string caseName(const testing::TestParamInfo<BadInputTest::ParamType> &info)
{
    static const char *const sourceNames[] = {"File", "Tail", "Stdin", "Exec"};
    return std::string(std::get<0>(info.param).label) + "On" + sourceNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Sources, BadInputTest,
                         testing::Combine(testing::ValuesIn(inputs),
                                          testing::Values(Source::File, Source::Tail, Source::Stdin, Source::Exec)),
                         caseName);

} // namespace
