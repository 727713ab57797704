// SPDX-License-Identifier: MIT
// The colours of a stream across the texts cut from it, as the view gets them.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sources/sources.h"
#include "textBlocks.h"

namespace {

// What the view makes of one text: its visible text and the foreground index of each visible
// byte ('-' where plain).
struct Seen {
    std::string visible;
    std::string colours;
};

// Takes over the text: it is released here once stripEscapes has filled both results, so callers
// must not use it afterwards.
Seen seen(PSZ text)
{
    Seen out;
    std::vector<textview::StyledRange> styles;
    textview::stripEscapes(text, out.visible, styles);
    releaseText(text);
    out.colours.assign(out.visible.size(), '-');
    // Ranges are positions in the visible bytes, end excluded. The index is written as one digit,
    // so these marks only read well for values 0 to 9: the sequence for 31 gives '1'.
    for (const textview::StyledRange &r : styles)
        for (auto i = r.start; i < r.end; ++i)
            out.colours[static_cast<std::size_t>(i)] = static_cast<char>('0' + r.style.foreground.value);
    return out;
}

// The added line feed is a visible byte too and takes a mark: "x", a red "red" and the line feed
// give "-1111".
Seen line(streamColours &colours, const std::string &text)
{
    return seen(newColouredString(&colours, text.data(), text.size(), "\n"));
}

Seen chunk(streamColours &colours, const std::string &text)
{
    return seen(newColouredString(&colours, text.data(), text.size(), ""));
}

TEST(StreamColours, AColourGoesOnWithItsStreamUntilResetAndNeverToAnother)
{
    streamColours a{};
    streamColours b{};
    EXPECT_EQ(line(a, "x\x1b[31mred").colours, "-1111");
    EXPECT_EQ(line(b, "other").colours, "------");
    EXPECT_EQ(line(a, "still").colours, "111111");
    EXPECT_EQ(line(a, "\x1b[32mgr\x1b[0mey").colours, "22---");
    EXPECT_EQ(line(a, "plain").colours, "------");
    EXPECT_EQ(line(b, "other").colours, "------");
}

TEST(StreamColours, ASequenceCutByTheEndOfAChunkActsInTheNextButALineEndClosesIt)
{
    streamColours colours{};
    EXPECT_EQ(chunk(colours, "abc\x1b[3").visible, "abc");
    const Seen second = chunk(colours, "1mred");
    EXPECT_EQ(second.visible, "red");
    EXPECT_EQ(second.colours, "111");

    EXPECT_EQ(chunk(colours, "\x1b]0;a title that goes on").visible, "");
    // The escape \a is the bell that ends the title begun in the chunk before, so only "bc" is
    // visible, still in the red set earlier.
    EXPECT_EQ(chunk(colours, "\abc").colours, "11") << "the rest of the title is no text";

    // With a line feed as the ending the open sequence is dropped, so "2mx" arrives as ordinary
    // text.
    EXPECT_EQ(line(colours, "cut\x1b[3").visible, "cut\n");
    EXPECT_EQ(line(colours, "2mx").visible, "2mx\n");
}

TEST(StreamColours, PlainTextIsCopiedAsItIs)
{
    streamColours colours{};
    PSZ copy = newColouredString(&colours, "plain text", 5, "\n");
    EXPECT_STREQ(copy, "plain\n");
    releaseText(copy);
}

} // namespace
