// SPDX-License-Identifier: MIT
// The expression matched straight on an ASCII line answers as QRegularExpression does on the
// same line: whether anything matches, and the first match that is not empty from each place.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>
#include <vector>

#include "asciiExpression.h"

using textview::AsciiExpression;

namespace {

// Runs each pattern of a table over the same lines through AsciiExpression and QRegularExpression
// and demands equal answers. For each line it compares whether anything matches, then the first
// non-empty match from every offset up to and including the line's end. The Qt side finds that
// match by walking a global match, the ASCII side through the last argument of find. Both are put
// into one struct, so a single comparison checks position and length, and a miss is -1+0 on both
// sides.
struct Found {
    std::ptrdiff_t start = -1;
    std::ptrdiff_t length = 0;
    bool operator==(const Found &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Found &f) { return out << f.start << "+" << f.length; }

// After an empty match Qt's iterator tries the same place again for a non-empty one before it
// moves on. So "x*|b" on "ab" from 0 gives empty matches at 0 and 1, then the b, and the answer is
// 1+1.
Found qtFirstNonEmpty(const QRegularExpression &expression, const QString &line, qsizetype from)
{
    for (auto it = expression.globalMatch(line, from); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() != 0)
            return {match.capturedStart(), match.capturedLength()};
    }
    return {};
}

struct ExpressionCase {
    const char *pattern;
    bool caseSensitive;
};

class AsciiLines : public testing::TestWithParam<ExpressionCase> {};

TEST_P(AsciiLines, AnswerAsQtDoes)
{
    const std::vector<std::string> lines = {"",
                                            "b",
                                            "ab",
                                            "aaa",
                                            "ERROR worker 17 handled request 1007",
                                            "debug: x=1; y=22; z=333",
                                            "  indented\ttab",
                                            "src/a.c:12:5: error: expected ';'"};
    const ExpressionCase c = GetParam();
    QRegularExpression qt(QString::fromLatin1(c.pattern), c.caseSensitive
                                                              ? QRegularExpression::UseUnicodePropertiesOption
                                                              : QRegularExpression::UseUnicodePropertiesOption |
                                                                    QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(qt.isValid());
    AsciiExpression ascii;
    ASSERT_TRUE(ascii.compile(c.pattern, c.caseSensitive));
    for (const std::string &line : lines) {
        // Latin-1 makes one QString character of each byte, so offsets on both sides compare
        // without conversion.
        const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        EXPECT_EQ(ascii.find(line, 0, false).start >= 0, qt.match(text).hasMatch()) << line;
        // The whole line is passed along with the offset because text before it still counts:
        // "(?<=a)a" on "aaa" from 1 must give 1+1, which a search in the cut-off tail would miss.
        for (std::size_t from = 0; from <= line.size(); ++from) {
            const AsciiExpression::Match m = ascii.find(line, from, true);
            EXPECT_EQ((Found{m.start, m.length}), qtFirstNonEmpty(qt, text, static_cast<qsizetype>(from)))
                << "'" << line << "' from " << from;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, AsciiLines,
                         testing::Values(ExpressionCase{"worker \\d+ .*7$", false}, ExpressionCase{"error", false},
                                         ExpressionCase{"error", true}, ExpressionCase{"a*", true},
                                         ExpressionCase{"x*|b", true}, ExpressionCase{"(?<=a)a", true},
                                         ExpressionCase{"^\\s+\\w+", true}, ExpressionCase{"\\b\\w{3}\\b", false},
                                         ExpressionCase{"[^;]*;", true}, ExpressionCase{"$", true}));

TEST(AsciiLines, TellsAsciiFromOtherBytes)
{
    EXPECT_TRUE(textview::isAscii(""));
    EXPECT_TRUE(textview::isAscii("plain text of more than eight bytes\t~"));
    EXPECT_FALSE(textview::isAscii("caf\xc3\xa9"));
    // The odd byte is the eighteenth, so a check going eight bytes at a time must also look at the
    // two left over.
    EXPECT_FALSE(textview::isAscii("eight bytes then \xe9"));
    EXPECT_FALSE(textview::isAscii("\xff"));
}

TEST(AsciiLines, APatternThatDoesNotCompileIsRefused)
{
    AsciiExpression ascii;
    EXPECT_FALSE(ascii.compile("a(", true));
    EXPECT_FALSE(ascii.compiled());
}

} // namespace
