// SPDX-License-Identifier: MIT
// Escape sequences in inserted text: what stays visible and which styles it gets.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "escapeSequences.h"

namespace textview {

// Feeds text with terminal escape sequences to the textview functions and compares the results
// with tables. stripEscapes is checked for the visible text, the styled runs and the link targets,
// whose ranges are half-open and count in the visible text, not in the input. restoringSgr and
// styleAfter are checked as a round trip, and unfinishedEscapeLength for the bytes at the end that
// still wait for the rest of their sequence. The comparison and the printer stand in namespace
// textview because gtest and std::vector find them there by argument-dependent lookup.
bool operator==(const StyledRange &a, const StyledRange &b)
{
    return a.start == b.start && a.end == b.end && a.style == b.style;
}

// Colour values and flags come out in hexadecimal. Decimal is set again at the end, or the offsets
// of the next range in the same vector would be printed in hexadecimal too.
void PrintTo(const StyledRange &r, std::ostream *out)
{
    *out << "[" << r.start << "," << r.end << ") fg " << int(r.style.foreground.kind) << ":" << std::hex
         << r.style.foreground.value << " bg " << int(r.style.background.kind) << ":" << r.style.background.value
         << " flags " << int(r.style.flags) << std::dec;
}

} // namespace textview

namespace {

using textview::Colour;
using textview::StyledRange;
using textview::TextStyle;

TextStyle fg(std::uint32_t index, std::uint8_t flags = 0) { return {{Colour::indexed, index}, {}, flags}; }
TextStyle bg(std::uint32_t index) { return {{}, {Colour::indexed, index}, 0}; }
TextStyle flagged(std::uint8_t flags) { return {{}, {}, flags}; }

struct StripCase {
    const char *name;
    std::string input;
    std::string visible;
    // In ascending order. Text in the plain style has no range, and neighbours of equal style
    // share one.
    std::vector<StyledRange> styles;
};

TEST(EscapeSequences, StripKeepsTheVisibleTextAndStylesItsRuns)
{
    // In "red then reset" the sequence takes no room in the visible text, so red covers [1,4) of
    // "aredb". A code changes only its own part of the style: in "256 colours" the b keeps
    // foreground 196 when its background is set. A bad extended colour uses up its own parameters
    // and no more, so the 1 after 38;5;300 still means bold. The colon form of a 24-bit colour is
    // taken with and without the empty field before red. A line feed ends a broken sequence and
    // stays visible, so the damage never reaches the next line.
    const std::vector<StripCase> cases = {
        {"plain", "abc", "abc", {}},
        {"red then reset", "a\x1b[31mred\x1b[0mb", "aredb", {{1, 4, fg(1)}}},
        {"empty parameters reset", "\x1b[31mr\x1b[mx", "rx", {{0, 1, fg(1)}}},
        {"bright and background", "\x1b[92;104mx", "x", {{0, 1, {{Colour::indexed, 10}, {Colour::indexed, 12}, 0}}}},
        {"default colours",
         "\x1b[31;42ma\x1b[39mb\x1b[49mc",
         "abc",
         {{0, 1, {{Colour::indexed, 1}, {Colour::indexed, 2}, 0}}, {1, 2, bg(2)}}},
        {"each attribute",
         "\x1b[1ma\x1b[0;2mb\x1b[0;3mc\x1b[0;4md\x1b[0;7me\x1b[0;9mf",
         "abcdef",
         {{0, 1, flagged(textview::bold)},
          {1, 2, flagged(textview::faint)},
          {2, 3, flagged(textview::italic)},
          {3, 4, flagged(textview::underline)},
          {4, 5, flagged(textview::reverse)},
          {5, 6, flagged(textview::strikeOut)}}},
        {"attribute resets",
         "\x1b[1;2;3;4;7;9ma\x1b[22mb\x1b[23mc\x1b[24md\x1b[27me\x1b[29mf",
         "abcdef",
         {{0, 1,
           flagged(textview::bold | textview::faint | textview::italic | textview::underline | textview::reverse |
                   textview::strikeOut)},
          {1, 2, flagged(textview::italic | textview::underline | textview::reverse | textview::strikeOut)},
          {2, 3, flagged(textview::underline | textview::reverse | textview::strikeOut)},
          {3, 4, flagged(textview::reverse | textview::strikeOut)},
          {4, 5, flagged(textview::strikeOut)}}},
        {"underline styles",
         "\x1b[4:3ma\x1b[4:0mb\x1b[21mc",
         "abc",
         {{0, 1, flagged(textview::underline)}, {2, 3, flagged(textview::underline)}}},
        {"bold keeps the colour", "\x1b[01;32mls\x1b[0m", "ls", {{0, 2, fg(2, textview::bold)}}},
        {"256 colours",
         "\x1b[38;5;196ma\x1b[48;5;21mb",
         "ab",
         {{0, 1, fg(196)}, {1, 2, {{Colour::indexed, 196}, {Colour::indexed, 21}, 0}}}},
        {"24-bit", "\x1b[38;2;1;2;3ma", "a", {{0, 1, {{Colour::rgb, 0x010203}, {}, 0}}}},
        {"24-bit background then bold",
         "\x1b[48;2;255;0;128;1ma",
         "a",
         {{0, 1, {{}, {Colour::rgb, 0xff0080}, textview::bold}}}},
        {"colon forms",
         "\x1b[38:5:9ma\x1b[38:2::10:20:30mb\x1b[38:2:40:50:60mc",
         "abc",
         {{0, 1, fg(9)}, {1, 2, {{Colour::rgb, 0x0a141e}, {}, 0}}, {2, 3, {{Colour::rgb, 0x28323c}, {}, 0}}}},
        {"index out of range is ignored", "\x1b[38;5;300;1ma", "a", {{0, 1, flagged(textview::bold)}}},
        {"extended colour cut short", "\x1b[31;38;5ma", "a", {{0, 1, fg(1)}}},
        {"unknown codes change nothing", "\x1b[5;8;31;99ma", "a", {{0, 1, fg(1)}}},
        {"same style twice makes one run", "\x1b[31ma\x1b[31mb", "ab", {{0, 2, fg(1)}}},
        {"other CSI removed", "a\x1b[Kb\x1b[2J\x1b[10;20Hc\x1b[?25ld", "abcd", {}},
        {"private m is no colour", "\x1b[>4;2ma", "a", {}},
        {"OSC title with BEL", "\x1b]0;title\ax", "x", {}},
        {"OSC hyperlink with ST", "\x1b]8;;http://h/\x1b\\link\x1b]8;;\x1b\\", "link", {}},
        {"charset designation", "\x1b(Bx\x1b)0y", "xy", {}},
        {"two-byte sequences",
         "\x1b"
         "7a\x1b"
         "8\x1b=b",
         "ab",
         {}},
        {"malformed CSI ends at the line feed", "a\x1b[31\nb", "a\nb", {}},
        {"OSC ends at the line feed", "\x1b]0;never ended\nb", "\nb", {}},
        {"lone ESC before a control", "a\x1b\tb", "a\tb", {}},
        {"truncated SGR at the end", "ab\x1b[3", "ab", {}},
        {"truncated ESC at the end", "ab\x1b", "ab", {}},
        {"style of an empty run is dropped", "\x1b[31m\x1b[0m", "", {}},
    };
    for (const StripCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string visible;
        std::vector<StyledRange> styles;
        textview::stripEscapes(c.input, visible, styles);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(styles, c.styles);
    }
}

// Links are collected separately from styles: a colour change inside a link does not split it.
TEST(EscapeSequences, HyperlinksKeepTheirTargetBesideTheTextTheyCover)
{
    struct Case {
        const char *name;
        std::string input;
        std::string visible;
        std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> links;
    };
    // "see " is four characters, so the first link covers [4,8). Parameters such as id=7 stay out
    // of the target. A link that is never closed runs to the end of the text, line feed included,
    // and one that covers no text is dropped.
    const Case cases[] = {
        {"ST", "see \x1b]8;;http://h/a\x1b\\link\x1b]8;;\x1b\\ there", "see link there", {{4, 8, "http://h/a"}}},
        {"BEL and parameters", "\x1b]8;id=7;file:///x/y.c\aa.c\x1b]8;;\a", "a.c", {{0, 3, "file:///x/y.c"}}},
        {"coloured text inside", "\x1b]8;;https://q\a\x1b[31mred\x1b[0m\x1b]8;;\a.", "red.", {{0, 3, "https://q"}}},
        {"a link follows a link", "\x1b]8;;u1\ax\x1b]8;;u2\ay\x1b]8;;\a", "xy", {{0, 1, "u1"}, {1, 2, "u2"}}},
        {"unended: to the end", "\x1b]8;;u\aab\n", "ab\n", {{0, 3, "u"}}},
        {"empty text, no link", "\x1b]8;;u\a\x1b]8;;\a", "", {}},
        {"a title is no link", "\x1b]0;8;;u\ax", "x", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string visible;
        std::vector<StyledRange> styles;
        std::vector<textview::LinkedRange> links;
        textview::stripEscapes(c.input, visible, styles, &links);
        EXPECT_EQ(visible, c.visible);
        std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> found;
        // Copied into tuples, which bring their own comparison and can be printed by gtest, so
        // LinkedRange needs neither here.
        for (const textview::LinkedRange &link : links)
            found.emplace_back(link.start, link.end, link.target);
        EXPECT_EQ(found, c.links);
    }
}

TEST(EscapeSequences, RestoringSequenceBringsBackTheStyle)
{
    // Covers the plain style, basic and 256-colour indexes, 24-bit colours and combined flags. The
    // background 0x000001 has two zero channels, which must survive the trip as well.
    const std::vector<TextStyle> styles = {
        {},
        fg(1),
        fg(9, textview::bold | textview::underline),
        bg(15),
        {{Colour::indexed, 100}, {Colour::indexed, 255}, textview::reverse | textview::faint},
        {{Colour::rgb, 0xffffff}, {Colour::rgb, 0x000001}, 0x3f},
    };
    for (const TextStyle &style : styles) {
        const std::string sequence = textview::restoringSgr(style);
        // The first byte, ESC, is left out to keep the trace readable. The plain style gives an
        // empty string, on which substr(1) would throw.
        SCOPED_TRACE(sequence.empty() ? "plain" : sequence.substr(1));
        // The sequence is applied to a default style, so it has to name everything that differs
        // from plain.
        EXPECT_EQ(textview::styleAfter({}, sequence), style);
        EXPECT_LE(sequence.size(), 64u);
    }
    EXPECT_EQ(textview::restoringSgr({}), "");
}

TEST(EscapeSequences, UnfinishedSequenceAtTheEnd)
{
    struct Case {
        std::string bytes;
        // How many bytes at the end belong to a sequence that has not ended, counted from its ESC;
        // 0 when nothing is pending.
        std::size_t unfinished;
    };
    // "a\x1b[38;5;" leaves seven bytes pending, everything but the a. The same kind of sequence
    // closed by its m leaves none, and neither does one broken off by a line feed, since no later
    // byte could complete it. The first entry names Case because the loop could not deduce the
    // list's type from bare braces.
    for (const Case &c : {Case{"abc", 0},
                          {"a\x1b", 1},
                          {"a\x1b[", 2},
                          {"a\x1b[38;5;", 7},
                          {"a\x1b[31m", 0},
                          {"\x1b]0;ti", 6},
                          {"\x1b]0;ti\a", 0},
                          {"\x1b(", 2},
                          {"\x1b[31\n", 0},
                          {"\x1b[Kx", 0}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(textview::unfinishedEscapeLength(c.bytes), c.unfinished);
    }
}

} // namespace
