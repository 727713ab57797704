// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "textModel.h"
#include "utf8.h"

using textview::TextModel;
using Offset = TextModel::Offset;

namespace {

// Puts the text model through inserts, removals, searches and unit counts, with each result
// checked against a std::string or a plain computation on one. Edits go to model and string alike,
// then expectSameAs compares length, text and line look-ups. This constant is the model's chunk
// size limit as a signed Offset, so tests can write places such as chunk - 5 without unsigned
// wrap-around and still aim near chunk edges when the limit changes.
constexpr Offset chunk = static_cast<Offset>(TextModel::chunkLimit);

// Checks every observable of the model against a plain string holding the same text.
void expectSameAs(const TextModel &model, const std::string &reference)
{
    // Length and text are compared first, because the line checks below take their bounds from
    // them. A failing ASSERT leaves only this function; the calling test goes on with its next
    // step.
    ASSERT_EQ(model.length(), static_cast<Offset>(reference.size()));
    ASSERT_EQ(model.text(0, model.length()), reference);
    // A line starts at 0 and behind each line feed. "ab\ncd\n\nef" gives 0, 3, 6 and 7; an empty
    // text still has one line, and a text ending in a line feed has an empty last line.
    std::vector<Offset> starts{0};
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (reference[i] == '\n')
            starts.push_back(static_cast<Offset>(i) + 1);
    ASSERT_EQ(model.lineCount(), static_cast<Offset>(starts.size()));
    for (std::size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(model.offsetOfLine(static_cast<Offset>(line)), starts[line]) << "line " << line;
        const Offset end = line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<Offset>(reference.size());
        ASSERT_EQ(model.lineEnd(static_cast<Offset>(line)), end) << "line " << line;
    }
    // Offsets around every line start, and a stride through the rest.
    auto lineOf = [&](Offset offset) {
        return static_cast<Offset>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    };
    for (Offset start : starts) {
        // start - 1 is the line feed of the line before. For the first line it is -1, and start +
        // 1 can pass the end, hence the bounds test; the offset equal to the length is valid and
        // is checked.
        for (Offset offset : {start - 1, start, start + 1}) {
            if (offset >= 0 && offset <= model.length()) {
                ASSERT_EQ(model.lineFromOffset(offset), lineOf(offset)) << "offset " << offset;
            }
        }
    }
    for (Offset offset = 0; offset <= model.length(); offset += 997)
        ASSERT_EQ(model.lineFromOffset(offset), lineOf(offset)) << "offset " << offset;
}

// The number makes every line different, so text that was lost, doubled or swapped shows up in the
// comparison. The result ends in a line feed, so the model counts one line more than asked for.
std::string lines(int count, const std::string &stem)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += stem + std::to_string(i) + "\n";
    return out;
}

} // namespace

TEST(TextModel, OffsetsAndLinesOfASmallText)
{
    TextModel model;
    // A model that never held text must already answer every query.
    expectSameAs(model, "");
    EXPECT_EQ(model.lineCount(), 1);
    model.insert(0, "ab\ncd\n\nef");
    expectSameAs(model, "ab\ncd\n\nef");
    struct Case {
        Offset offset;
        Offset line;
    };
    // Offsets 2, 5 and 6 are line feeds and belong to the lines they end; 9 is the text's length.
    // Offsets outside the text are clamped: 100 gives the last line and -5 the first. Only the
    // first element names Case, which is enough for the list's type to be deduced.
    for (const Case c : {Case{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {9, 3}, {100, 3}, {-5, 0}})
        EXPECT_EQ(model.lineFromOffset(c.offset), c.line) << c.offset;
    EXPECT_EQ(model.offsetOfLine(99), 7) << "lines beyond the last give the last line's start";
}

TEST(TextModel, InsertsAnywhereMatchAPlainString)
{
    struct Step {
        const char *what;
        Offset at; // -1: the end
        std::string bytes;
    };
    // These are 208,890 bytes. The text must reach past 3 * chunk + 17, the farthest fixed place
    // in the steps, or reference.insert throws std::out_of_range; a larger chunk limit may need
    // more lines here.
    const std::string big = lines(20000, "line "); // several chunks at once
    // The steps build on one another in one model, so their order matters: the last one continues
    // a line only because the step before it leaves the text without a final line feed.
    const std::vector<Step> steps = {
        {"into an empty text", 0, "first\nsecond"},
        {"append many chunks", -1, big},
        {"at the start", 0, "head\n"},
        {"in the middle of a chunk", chunk / 2 + 3, "mid\ndle\n"},
        {"exactly at a chunk boundary", chunk, "boundary\n"},
        {"just before a chunk boundary", 2 * chunk - 1, "x"},
        {"no line feed, mid-line", 1000, "plain"},
        {"bigger than a chunk in the middle", 3 * chunk + 17,
         std::string(static_cast<std::size_t>(chunk) + 5, 'y') + "\n"},
        {"at the end", -1, "tail without newline"},
        {"the end, continuing the last line", -1, " more\n"},
    };
    TextModel model;
    std::string reference;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The end is looked up before the insert, since the same offset is needed for the
        // reference afterwards, when the model's length has already changed.
        const Offset at = step.at < 0 ? model.length() : step.at;
        model.insert(at, step.bytes);
        reference.insert(static_cast<std::size_t>(at), step.bytes);
        expectSameAs(model, reference);
    }
}

TEST(TextModel, AnAdvancingInsertionPointAboveEarlierTextKeepsOrder)
{
    // Text put in above earlier text, piece after piece, the way a file shown at the start is.
    TextModel model;
    // Offset 100 falls inside "old 15": the first piece lands behind "old 1", and the "5\n" cut
    // off there is pushed along behind every later piece.
    std::string reference = lines(30000, "old ");
    model.insert(0, reference);
    Offset at = 100;
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = "new " + std::to_string(i) + "\n";
        model.insert(at, piece);
        reference.insert(static_cast<std::size_t>(at), piece);
        // The next piece goes directly behind this one. With a fixed offset the pieces would come
        // out in reverse order, and the case of an insertion point that moves forward would not be
        // tested.
        at += static_cast<Offset>(piece.size());
        // Comparing the whole text after each of 20,000 pieces would take far too long. The check
        // runs after pieces 4999, 9999, 14999 and 19999, so the final state is among those
        // compared.
        if (i % 5000 == 4999)
            expectSameAs(model, reference); // look-ups in between the inserts
    }
}

TEST(TextModel, RemoveRanges)
{
    const std::string start = lines(30000, "row ");
    struct Case {
        const char *what;
        Offset start;
        Offset count;
    };
    for (const Case c : {Case{"inside one chunk", 10, 20},
                         {"across a chunk boundary", chunk - 5, 10},
                         {"whole chunks in the middle", chunk / 2, 3 * chunk},
                         {"the head", 0, chunk + 1},
                         {"the tail", static_cast<Offset>(start.size()) - 100, 100},
                         {"clipped at the end", static_cast<Offset>(start.size()) - 10, 1000},
                         {"nothing", 50, 0}}) {
        SCOPED_TRACE(c.what);
        TextModel model;
        model.insert(0, start);
        std::string reference = start;
        // remove returns the bytes it really took, not those asked for: the clipped case asks for
        // 1000 with 10 left and must give 10. The reference is then cut by the same count.
        const Offset expected = std::min<Offset>(c.count, static_cast<Offset>(reference.size()) - c.start);
        EXPECT_EQ(model.remove(c.start, c.count), expected);
        reference.erase(static_cast<std::size_t>(c.start), static_cast<std::size_t>(expected));
        expectSameAs(model, reference);
        // The model keeps working after the removal.
        model.insert(c.start, "again\n");
        // After the tail and the clipped removal, the start equals the new length, so this insert
        // is an append; after the head removal it is an insert at 0.
        reference.insert(static_cast<std::size_t>(c.start), "again\n");
        expectSameAs(model, reference);
    }
}

TEST(TextModel, DeleteAllLeavesAnEmptyTextThatTakesNewText)
{
    TextModel model;
    model.insert(0, lines(50000, "gone "));
    EXPECT_EQ(model.remove(0, model.length()), static_cast<Offset>(lines(50000, "gone ").size()));
    expectSameAs(model, "");
    // Removing everything must give up the chunks rather than leave empty ones, and must reset the
    // longest line. The insert below then has to start from no chunk at all.
    EXPECT_EQ(model.chunkCount(), 0u);
    EXPECT_EQ(model.longestLineHint(), 0);
    model.insert(0, "fresh\n");
    expectSameAs(model, "fresh\n");
}

TEST(TextModel, AMegabyteLine)
{
    TextModel model;
    const std::string wide(1 << 20, 'w');
    // The line is built from 1049 appends, the last of 576 bytes because substr clips, so it grows
    // across many chunks without a line feed in any of them.
    for (std::size_t i = 0; i < wide.size(); i += 1000)
        model.insert(model.length(), wide.substr(i, 1000));
    model.insert(model.length(), "\nshort");
    EXPECT_EQ(model.lineCount(), 2);
    EXPECT_EQ(model.lineEnd(0), 1 << 20);
    EXPECT_EQ(model.offsetOfLine(1), (1 << 20) + 1);
    EXPECT_EQ(model.lineFromOffset(1 << 19), 0);
    // The value is a hint, so the test asks only that it is not below the real length.
    EXPECT_GE(model.longestLineHint(), 1 << 20);
    EXPECT_EQ(model.find("short", 0, model.length(), true), (1 << 20) + 1);
}

TEST(TextModel, Search)
{
    // Offsets count bytes, not characters: each Latin-1 letter takes two, so \xC3\x84 starts at 7
    // and the multiplication sign at 14, though it is only the twelfth character.
    const std::string latin = "Gr\xC3\x9C\xC3\x9F \xC3\x84RGER \xC3\x97 end"; // GrÜß ÄRGER × end
    struct Case {
        const char *what;
        std::string text;
        std::string pattern;
        Offset start;
        Offset stop; // -1: the end
        bool caseSensitive;
        Offset expected;
    };
    // stop is exclusive: "def" at 3 needs a stop of 6. The signs \xC3\x97 and \xC3\xB7 differ by
    // 0x20 just as a capital and its small letter do, so folding has to leave them out or the
    // division sign would be found at 14. A byte folds as a Latin-1 capital only behind \xC3.
    const std::vector<Case> cases = {
        {"exact", "one two three two", "two", 0, -1, true, 4},
        {"from a start past the first", "one two three two", "two", 5, -1, true, 14},
        {"case matters when asked", "One TWO", "two", 0, -1, true, -1},
        {"ASCII folds", "One TWO", "two", 0, -1, false, 4},
        {"pattern in capitals folds too", "one two", "TWO", 0, -1, false, 4},
        {"Latin-1 capitals fold", latin, "\xC3\xA4rger", 0, -1, false, 7},
        {"Latin-1 in the pattern folds", latin, "gr\xC3\xBC", 0, -1, false, 0},
        {"multiplication sign is no letter", latin, "\xC3\xB7", 0, -1, false, -1},
        {"multiplication sign itself", latin, "\xC3\x97", 0, -1, false, 14},
        {"case-sensitive Latin-1", latin, "\xC3\xA4rger", 0, -1, true, -1},
        {"a match must end before stop", "abcdef", "def", 0, 5, true, -1},
        {"a match ending at stop", "abcdef", "def", 0, 6, false, 3},
        {"nothing found", "abcdef", "xyz", 0, -1, false, -1},
        {"an empty pattern finds nothing", "abc", "", 0, -1, true, -1},
        {"a lone byte 0x9C is no capital", "\x9C", "\xBC", 0, -1, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TextModel model;
        model.insert(0, c.text);
        EXPECT_EQ(model.find(c.pattern, c.start, c.stop < 0 ? model.length() : c.stop, c.caseSensitive), c.expected);
    }
}

TEST(TextModel, SearchFindsAMatchSpanningChunks)
{
    for (bool caseSensitive : {true, false}) {
        for (Offset split = 1; split < 6; ++split) {
            SCOPED_TRACE(testing::Message() << "case " << caseSensitive << " split " << split);
            TextModel model;
            // Dots up to chunk - split, then as many dashes as split, fill the first chunk
            // exactly. With split 3 the pattern "---NEEDLE" starts at chunk - 3 and has three
            // bytes before the edge and six behind it.
            model.insert(0, std::string(static_cast<std::size_t>(chunk - split), '.'));
            model.insert(model.length(), std::string(static_cast<std::size_t>(split), '-')); // fills the chunk
            model.insert(model.length(), "NEEDLE tail");                                     // starts the next chunk
            // Were all the text in one chunk, the search below would pass without crossing an
            // edge, so this premise is checked first.
            ASSERT_GE(model.chunkCount(), 2u);
            const std::string pattern = std::string(static_cast<std::size_t>(split), '-') +
                                        (caseSensitive ? "NEEDLE" : "needle");
            EXPECT_EQ(model.find(pattern, 0, model.length(), caseSensitive), chunk - split);
        }
    }
}

// What the search folds without regard to case, byte by byte (a byte's fold depends on the byte
// before it); a search is then a plain string search of the folded pattern in the folded text.
std::string foldCase(const std::string &bytes)
{
    // Folding replaces bytes one for one and never changes the length, so an offset found in the
    // folded text is also the offset in the original.
    std::string out = bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Capitals run from \xC3\x80 to \xC3\x9E, each 0x20 below its small letter; 0x97 between
        // them is the multiplication sign. \xC3\x9F lies beyond the range and stays as it is.
        const bool latin1Capital = i > 0 && static_cast<unsigned char>(bytes[i - 1]) == 0xC3 && byte >= 0x80 &&
                                   byte <= 0x9E && byte != 0x97;
        if ((byte >= 'A' && byte <= 'Z') || latin1Capital)
            out[i] = static_cast<char>(byte + (latin1Capital ? 0x20 : 32));
    }
    return out;
}

Offset plainFind(std::string_view text, std::string_view pattern, Offset start, Offset stop)
{
    // std::string_view::find would report an empty pattern at start, while the model finds
    // nothing. The length test also covers a range that is empty or turned round, where the
    // difference is zero or negative.
    if (pattern.empty() || stop - start < static_cast<Offset>(pattern.size()))
        return -1;
    // Cutting the text at stop makes a match end there at the latest; passing start to find,
    // instead of cutting the front too, keeps the result an offset into the whole text.
    const std::size_t at =
        text.substr(0, static_cast<std::size_t>(stop)).find(pattern, static_cast<std::size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<Offset>(at);
}

std::string flipCase(std::string bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // isalpha is undefined for negative values, which a plain char of 0x80 and above can have.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (std::isalpha(byte))
            bytes[i] = static_cast<char>(byte ^ 0x20);
        else if (i > 0 && static_cast<unsigned char>(bytes[i - 1]) == 0xC3 && byte >= 0x80 && byte <= 0xBE &&
                 (byte & 0x1F) != 0x17)
            bytes[i] = static_cast<char>(byte ^ 0x20);
    }
    return bytes;
}

// Texts of three chunks and more: one dense in candidates for the first byte (letters of both
// cases, Latin-1 capitals and small letters, stray bytes of 0x80 and above, line feeds), one with
// a few words planted in dots around the chunk edges. Patterns are cut from the text around the
// edges, the start and the end, in both cases, and searched for between bounds that just hold
// them or just cut them off.
TEST(TextModel, SearchAgreesWithAPlainSearchAtChunkEdges)
{
    // There is no terminating zero in this array, so sizeof is exactly the number of letters to
    // draw from. \xC3 before \x9C or \xBC makes a pair that folds together; before \x97 or \xB7 it
    // makes two signs that must stay apart.
    const char alphabet[] = {'a', 'A', 'b', 'B', '1', '2', '\n', '\xC3', '\x9C', '\xBC', '\x97', '\xB7'};
    std::string dense;
    unsigned state = 12345;
    while (dense.size() < 3 * chunk + 777) {
        // The generator starts from a fixed state, so each run builds the same text. The low bits
        // of such a generator repeat after short periods, so the letter is taken from bits 16 and
        // up.
        state = state * 1103515245u + 12345u;
        dense += alphabet[(state >> 16) % sizeof alphabet];
    }
    std::string sparse(static_cast<std::size_t>(3 * chunk + 100), '.');
    // The five bytes of a word start the text, lie three before and two behind the first multiple
    // of chunk, one before and four behind the second, and end exactly at the text's end.
    const std::vector<Offset> planted{0, chunk - 3, 2 * chunk - 1, 3 * chunk + 100 - 5};
    for (Offset at : planted)
        sparse.replace(static_cast<std::size_t>(at), 5, "Word\xC3");
    sparse.resize(static_cast<std::size_t>(3 * chunk + 100));

    for (const std::string *text : {&dense, &sparse}) {
        const std::string foldedText = foldCase(*text);
        TextModel model;
        for (std::size_t i = 0; i < text->size(); i += 1000)
            model.insert(model.length(), text->substr(i, 1000));
        ASSERT_EQ(model.text(0, model.length()), *text);
        std::vector<Offset> places{0, model.length()};
        // The real edges are read from the model by stepping from span to span, since text
        // appended in pieces need not be divided at multiples of chunk.
        for (Offset edge = 0; edge < model.length(); edge += static_cast<Offset>(model.spanAt(edge).size()))
            places.push_back(edge);
        // Both ends and at least three span starts, 0 being counted twice: fewer would mean a text
        // with less than two inner edges.
        ASSERT_GE(places.size(), 5u);
        // Where a pattern's first byte is common, a pattern longer than a chunk costs a compare
        // of a chunk at each candidate: those start only at a planted word.
        std::vector<std::pair<Offset, Offset>> cuts; // start, length
        // Around a place P, length 5 gives cuts at P - 5, ending at the edge; P - 4, reaching one
        // byte over it; P - 1, with one byte before it; and P, starting on it.
        for (Offset place : places)
            for (Offset length : {Offset{1}, Offset{2}, Offset{5}, Offset{9}})
                for (Offset at : {place - length, place - length + 1, place - 1, place})
                    cuts.emplace_back(at, length);
        if (text == &sparse)
            for (Offset at : planted)
                cuts.emplace_back(at, chunk + 10);
        for (auto [at, length] : cuts) {
            // Cuts around the text's start can begin below 0, and those near its end can run past
            // it; both are dropped before substr sees them.
            if (at < 0 || at + length > model.length())
                continue;
            const std::string cut = text->substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length));
            // The tilde occurs in neither text, so the third pattern matches up to its last byte
            // and must still be rejected.
            for (const std::string &pattern : {cut, flipCase(cut), cut + "~"}) {
                for (bool caseSensitive : {true, false}) {
                    const Offset end = at + length;
                    // For a cut at 10 of length 5, the ranges starting at 0 or 10 and ending at 15
                    // or later hold it, and [10, 14) misses its last byte. From 11 on, only a
                    // later occurrence counts, or none.
                    for (auto [start, stop] :
                         {std::pair{Offset{0}, model.length()}, std::pair{at, model.length()},
                          std::pair{at + 1, model.length()}, std::pair{Offset{0}, end}, std::pair{at, end - 1}}) {
                        SCOPED_TRACE(testing::Message()
                                     << (text == &dense ? "dense" : "sparse") << " at " << at << " length " << length
                                     << " case " << caseSensitive << " in [" << start << ", " << stop << ")");
                        // A pattern is folded on its own, so its first byte has nothing before it.
                        // The lone \x9C cut from \xC3\x9C stays \x9C while the folded text has
                        // \xBC there: the search that minds case finds it at that place, the other
                        // must not.
                        ASSERT_EQ(model.find(pattern, start, stop, caseSensitive),
                                  caseSensitive ? plainFind(*text, pattern, start, stop)
                                                : plainFind(foldedText, foldCase(pattern), start, stop));
                    }
                }
            }
        }
    }
}

TEST(Utf8, DecodingKeepsEveryByte)
{
    struct Case {
        const char *what;
        std::string bytes;
        char32_t codePoint;
        int length;
    };
    // Malformed input gives its first byte as the code point and a length of 1, so a loop over the
    // text moves on and loses nothing. Decoded by arithmetic alone, \xC0\x80 would be U+0000,
    // \xED\xA0\x80 would be U+D800 and \xF4\x90\x80\x80 would be U+110000.
    const std::vector<Case> cases = {
        {"ASCII", "A", U'A', 1},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"stray continuation byte", "\x80", 0x80, 1},
        {"overlong form", "\xC0\x80", 0xC0, 1},
        {"surrogate", "\xED\xA0\x80", 0xED, 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xF4, 1},
        {"cut short", "\xE2\x82", 0xE2, 1},
        {"broken by ASCII", "\xC3(", 0xC3, 1},
        {"Latin-1 byte", "\xFF", 0xFF, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const textview::Decoded d = textview::decodeUtf8(reinterpret_cast<const unsigned char *>(c.bytes.data()),
                                                         c.bytes.size());
        EXPECT_EQ(d.codePoint, c.codePoint);
        EXPECT_EQ(d.length, c.length);
    }
}

// The run of bytes that stand for themselves stops at every other byte, wherever it falls among
// the sixteen compared at once or in the tail after them.
TEST(Utf8, PlainRunStopsAtTheFirstByteThatIsNotPlain)
{
    // Several stops are neighbours of plain bytes: 0x08 lies just below tab, 0x1F just below space
    // and 0x7F just above the tilde. Carriage return is not plain, though tab and line feed are.
    const unsigned char stops[] = {0x00, 0x08, 0x0D, 0x1B, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};
    for (const unsigned char stop : stops) {
        for (std::size_t at = 0; at < 40; ++at) {
            // The four bytes at the end are the edges of the plain range plus tab and line feed,
            // so a run that reaches the end has passed over them too. From 0 the 44 bytes make two
            // groups of sixteen and a tail of twelve.
            std::string bytes = std::string(40, 'a') + " ~\t\n";
            bytes[at] = static_cast<char>(stop);
            const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
            EXPECT_EQ(textview::plainRunEnd(data, 0, bytes.size()), at) << int(stop) << " at " << at;
            // Starting behind the stop shifts the groups of sixteen, and the run must reach the
            // end. The check below ends the range just before the stop, which must then not be
            // looked at; with at 0 that range is empty.
            EXPECT_EQ(textview::plainRunEnd(data, at + 1, bytes.size()), bytes.size()) << int(stop) << " at " << at;
            EXPECT_EQ(textview::plainRunEnd(data, 0, at), at);
        }
    }
}

// Units as assistive tools count them, kept per chunk while the text changes under them: checked
// against a decode of the whole text after every change, with sequences of several bytes cut by
// chunk edges, completed by a later insert, or cut apart by a removal.
TEST(TextModel, UnitsAgreeWithADecodeOfTheWholeText)
{
    // Some pieces are only parts of a character: \xE2 followed by \x82\xAC becomes a euro sign,
    // and \xF0\x9F followed by the same two bytes becomes one character of four bytes.
    // Neighbouring pieces therefore change how each other is counted.
    const std::vector<std::string> pieces = {
        "plain ascii line\n",
        "h\xC3\xA9llo\n",
        "\xF0\x9F\x98\x80",
        "\xE9",
        "\xE2",
        "\x82\xAC",
        "\a",
        "\t",
        "\xC2\x85",
        "\x85\n",
        "\x7F",
        "\xF0\x9F",
    };
    // The seed is fixed and the engine's output is laid down by the standard. Taking remainders
    // instead of using a distribution, whose results differ between libraries, keeps the same
    // edits everywhere.
    std::mt19937 random(30);
    auto somePieces = [&](std::size_t bytes) {
        std::string out;
        // The size is a minimum: whole pieces are added until it is reached, so the result can be
        // a few bytes longer.
        while (out.size() < bytes)
            out += pieces[random() % pieces.size()];
        return out;
    };
    auto expectUnits = [](const TextModel &model, const std::string &reference) {
        // Units before each character's start, from one decode of the whole text.
        std::vector<std::pair<Offset, Offset>> starts; // (offset, units before it)
        Offset units = 0;
        const auto *bytes = reinterpret_cast<const unsigned char *>(reference.data());
        for (std::size_t i = 0; i < reference.size();) {
            starts.emplace_back(static_cast<Offset>(i), units);
            const textview::Decoded decoded = textview::decodeUtf8(bytes + i, reference.size() - i);
            units += textview::unitsShown(decoded.codePoint);
            i += static_cast<std::size_t>(decoded.length);
        }
        starts.emplace_back(static_cast<Offset>(reference.size()), units);
        // About sixty starts at most are sampled, with k % 7 making the stride uneven. The last
        // entry may be stepped over, so the total is checked separately at the end.
        for (std::size_t k = 0; k < starts.size(); k += 1 + starts.size() / 60 + k % 7) {
            const auto [offset, before] = starts[k];
            ASSERT_EQ(model.unitsBefore(offset), before) << "offset " << offset;
            // The way back gives one answer only if each character counts for at least one unit;
            // otherwise two starts would share the same count.
            ASSERT_EQ(model.offsetOfUnits(before), offset) << "units " << before;
        }
        for (Offset edge = chunk; edge < model.length(); edge += chunk) { // around chunk edges as first made
            // A UTF-8 sequence has at most four bytes, so four to either side take in any
            // character lying across the edge. Pairs compare by offset first, and a count of 0
            // makes the search stop at the first start not below edge - 4.
            const auto first = std::lower_bound(starts.begin(), starts.end(), std::make_pair(edge - 4, Offset{0}));
            for (auto it = first; it != starts.end() && it->first <= edge + 4; ++it)
                ASSERT_EQ(model.unitsBefore(it->first), it->second) << "offset " << it->first;
        }
        ASSERT_EQ(model.unitsBefore(model.length()), units);
    };

    // A euro sign across the first chunk edge loses its first byte and gets it back: the count of
    // the chunk behind the edge, which the change did not touch, changes with it.
    TextModel model;
    std::string reference = std::string(static_cast<std::size_t>(chunk) - 1, 'a') + "\xE2\x82\xAC" +
                            somePieces(2 * TextModel::chunkLimit);
    model.insert(0, reference);
    expectUnits(model, reference);
    // Without \xE2 the two bytes left over decode as two characters of one byte each, where there
    // was one character before.
    model.remove(chunk - 1, 1);
    reference.erase(static_cast<std::size_t>(chunk) - 1, 1);
    expectUnits(model, reference);
    model.insert(chunk - 1, "\xE2");
    reference.insert(static_cast<std::size_t>(chunk) - 1, "\xE2");
    expectUnits(model, reference);

    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        // Every seventh step has a size above the chunk limit, so an insert must spread over
        // chunks; the others stay small and mostly change a chunk in place.
        const std::size_t size = step % 7 == 0 ? 3 * TextModel::chunkLimit / 2 : 1 + random() % 300;
        const int kind = static_cast<int>(random() % 4);
        if (kind == 3 && !reference.empty()) {
            const Offset start = static_cast<Offset>(random() % reference.size());
            // The count is clipped to what is left, so model and reference drop the same bytes; it
            // may also be 0.
            const Offset count = std::min<Offset>(static_cast<Offset>(random() % 5000), model.length() - start);
            model.remove(start, count);
            reference.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
        } else {
            // At the end, where output goes, or anywhere, even inside a character.
            const Offset at = kind == 0 || reference.empty() ? model.length()
                                                             : static_cast<Offset>(random() % reference.size());
            const std::string bytes = somePieces(size);
            model.insert(at, bytes);
            reference.insert(static_cast<std::size_t>(at), bytes);
        }
        // Checking after each change matters, because a wrong count in one chunk could be hidden
        // when a later edit has that chunk counted anew.
        expectUnits(model, reference);
    }
    model.clear();
    reference.clear();
    expectUnits(model, reference);
    // After clear the model must count from zero again: the bell, shown as two characters, and the
    // line feed make 3 units from 2 bytes.
    model.insert(0, "\a\n");
    EXPECT_EQ(model.unitsBefore(2), 3) << "^G and a line feed";
}
