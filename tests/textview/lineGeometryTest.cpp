// SPDX-License-Identifier: MIT
// What the view measures of its lines holds through every change to the text and the font: after
// each change every caret place stands where a geometry that never saw the text before puts it,
// and the widest line is the one the horizontal scroll range is to reach.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPalette>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

#include "lineGeometry.h"
#include "tests/support/labelledRow.h"
#include "tests/support/windowTestSupport.h"

namespace {

using textview::LineGeometry;
using textview::StyleSpans;
using textview::TextModel;
using Offset = TextModel::Offset;

constexpr int viewWidth = 400;
constexpr Offset longLine = 10000; // laid out a stretch at a time, along its checkpoints

// A text with its geometry, changed the way the view changes them.
struct Lines {
    explicit Lines(const QFont &font) : geometry(model, styles, font) {}

    void insert(Offset at, std::string_view bytes)
    {
        model.insert(at, bytes);
        geometry.inserted(at, static_cast<Offset>(bytes.size()));
    }
    void append(std::string_view bytes) { insert(model.length(), bytes); }
    void remove(Offset start, Offset count) { geometry.removed(start, model.remove(start, count)); }
    // As a -pty child's line being built is shown again: the open last line out, its new text in.
    void rebuildLastLine(std::string_view bytes)
    {
        const Offset start = model.offsetOfLine(model.lineCount() - 1);
        remove(start, model.length() - start);
        insert(start, bytes);
    }
    // Every line laid out, long ones along their checkpoints, and the widest measured: what a
    // paint and the scroll bars ask for.
    void measure()
    {
        for (TextModel::Line line = 0; line < model.lineCount(); ++line)
            geometry.xOf(model.lineEnd(line), viewWidth, palette);
        geometry.measureWidest(viewWidth, palette);
    }

    TextModel model;
    StyleSpans styles;
    LineGeometry geometry;
    QPalette palette;
};

QFont plainFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

QFont largerFont()
{
    QFont font = plainFont();
    font.setPointSizeF(font.pointSizeF() * 2);
    return font;
}

struct GeometryCase : LabelledRow {
    std::string before; // measured once before the change
    void (*change)(Lines &);
    std::string widest; // the line the scroll range reaches: its characters as drawn
};

std::string many(char c, Offset count) { return std::string(static_cast<std::size_t>(count), c); }

// count control characters as drawn, each in caret notation
std::string carets(Offset count)
{
    std::string shown;
    for (Offset i = 0; i < count; ++i)
        shown += "^A";
    return shown;
}

const GeometryCase geometryCases[] = {
    {{"LinesAdded"}, "ab\nabcde\n", [](Lines &l) { l.append("abc\nabcdefg\nab\n"); }, "abcdefg"},
    // A control character draws two cells: a layout kept from before would put the carets one
    // cell off.
    {{"LinesPutInAboveTheWidest"}, "ab\nabcdefg\n\x01z\n", [](Lines &l) { l.insert(0, "\x01\x02\n"); }, "abcdefg"},
    {{"TheWidestGrowsInItsMiddle"}, "ab\nabcdefg\nabcd\n", [](Lines &l) { l.insert(5, "\x01\x02"); }, "ab^A^Bcdefg"},
    {{"ALineAboveTheWidestComesAndGoes"},
     "ab\nabcdefg\n",
     [](Lines &l) {
         l.insert(0, "x\n");
         l.remove(0, 2);
     },
     "abcdefg"},
    // A line rebuilt as long as it was keeps its place in the text: what was measured of it must
    // not be taken for the new text.
    {{"APtyLineBeingBuiltChangesInPlace"}, "abc\nab", [](Lines &l) { l.rebuildLastLine("\x01z"); }, "abc"},
    {{"APtyLineBeingBuiltGrows"}, "abc\n\x01", [](Lines &l) { l.rebuildLastLine("\x01wxyz"); }, "^Awxyz"},
    {{"TheTextLimitCutsLinesBeforeTheWidest"},
     "abcdefg\nab\nabcdefghij\nabc\n",
     [](Lines &l) { l.remove(0, 11); },
     "abcdefghij"},
    {{"TheTextLimitCutsIntoTheWidest"}, "abcdefghij\nab\n", [](Lines &l) { l.remove(0, 4); }, "efghij"},
    // Once the widest line is cut, the longest remaining one is not searched for, which would walk
    // the whole text: the line where the cut was stands for it until a longer one comes, and
    // painting widens the range.
    {{"APtyLineBeingBuiltShrinks"}, "abc\nabcdefgh", [](Lines &l) { l.rebuildLastLine("ab"); }, "ab"},
    {{"TheWidestLeavesAtTheFront"}, "abcdefghij\nab\nabc\n", [](Lines &l) { l.remove(0, 11); }, "ab"},
    {{"TheWidestLeavesAndALongerLineComes"},
     "abcdefghij\nab\nabc\n",
     [](Lines &l) {
         l.remove(0, 11);
         l.append("abcdefghijkl\n");
     },
     "abcdefghijkl"},
    {{"ClearedThenAShortLine"},
     "abcdefghij\nab\n",
     [](Lines &l) {
         l.remove(0, l.model.length());
         l.append("abc\n");
     },
     "abc"},
    {{"TheFontChanges"},
     "ab\nabcdefg\n\x01z\n" + many('w', longLine),
     [](Lines &l) { l.geometry.setFont(largerFont()); },
     many('w', longLine)},
    {{"ALongPtyLineRebuiltInPlace"},
     "ab\n" + many('w', longLine),
     [](Lines &l) { l.rebuildLastLine(many('\x01', longLine)); },
     carets(longLine)},
    {{"ALineIsPutInsideALongLine"},
     many('w', longLine) + "\nab\n",
     [](Lines &l) { l.insert(longLine / 2, "\x01\n\x02"); },
     many('w', longLine / 2) + "^A"},
};

class LineGeometryTest : public testing::TestWithParam<GeometryCase> {
protected:
    void SetUp() override { ensureMainQueue(); }
};

TEST_P(LineGeometryTest, MeasuresAsIfTheTextWereNew)
{
    const GeometryCase &row = GetParam();
    Lines lines(plainFont());
    lines.append(row.before);
    lines.measure();
    row.change(lines);
    lines.measure();

    const QFont font = lines.geometry.widths().font();
    Lines fresh(font);
    fresh.append(lines.model.text(0, lines.model.length()));
    for (TextModel::Line line = 0; line < lines.model.lineCount(); ++line) {
        const Offset start = lines.model.offsetOfLine(line);
        const Offset end = lines.model.lineEnd(line);
        const Offset step = std::max<Offset>(1, (end - start) / 16);
        for (Offset at = start; at <= end; at = at == end ? end + 1 : std::min(end, at + step))
            ASSERT_DOUBLE_EQ(lines.geometry.xOf(at, viewWidth, lines.palette),
                             fresh.geometry.xOf(at, viewWidth, fresh.palette))
                << "line " << line << ", offset " << at;
        EXPECT_DOUBLE_EQ(lines.geometry.walkedWidth(start, end), fresh.geometry.walkedWidth(start, end))
            << "line " << line;
    }

    const qreal drawn =
        QFontMetricsF(textview::shapingFont(font)).horizontalAdvance(QString::fromStdString(row.widest));
    EXPECT_NEAR(lines.geometry.contentWidth(0), std::ceil(drawn), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, LineGeometryTest, testing::ValuesIn(geometryCases), rowLabel<GeometryCase>);

// The view widens its range when a painted line is wider than any before, and only then; a line
// painted narrower leaves it, and so does one wider by no more than a pixel's rounding.
TEST(LineGeometryPainted, WidensForAWiderLineOnly)
{
    ensureMainQueue();
    Lines lines(plainFont());
    lines.append("ab\n");
    EXPECT_TRUE(lines.geometry.notePainted(100.5, 8));
    EXPECT_EQ(lines.geometry.paintedWidth(), 108);
    EXPECT_EQ(lines.geometry.contentWidth(8), 108);
    EXPECT_FALSE(lines.geometry.notePainted(50, 8));
    EXPECT_FALSE(lines.geometry.notePainted(101, 8));
    EXPECT_TRUE(lines.geometry.notePainted(101.5, 8));
    EXPECT_EQ(lines.geometry.paintedWidth(), 109);
    lines.remove(0, 1);
    EXPECT_EQ(lines.geometry.paintedWidth(), 109) << "what was painted stays in reach";
    lines.remove(0, lines.model.length());
    EXPECT_EQ(lines.geometry.paintedWidth(), 0) << "an empty text has nothing to reach";
    EXPECT_TRUE(lines.geometry.notePainted(20, 8));
    lines.geometry.setFont(largerFont());
    EXPECT_EQ(lines.geometry.paintedWidth(), 0) << "widths painted in another font";
}

} // namespace
