// SPDX-License-Identifier: MIT
// The control lays its lines out as Qt's text layout does: the caret steps over grapheme clusters,
// stands where the layout puts it, and a click finds the same place; bytes that are not UTF-8
// show as Latin-1 and tabs stop every 8 columns beside any script.
#include <QClipboard>
#include <QFontMetricsF>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

#include "lineLayout.h"
#include "tests/textview/mleFixture.h"
#include "utf8.h"

namespace {

struct ShapingCase {
    const char *name;
    const char *bytes; // then a stray byte, a tab and a bar follow
    bool rightToLeft;  // a click at a run's edge may land at either of its ends
};

const ShapingCase shapingCases[] = {
    {"combining mark",
     "e\xCC\x81"
     "a",
     false},
    {"wide character",
     "\xE6\xBC\xA2"
     "a",
     false},
    {"emoji",
     "\xF0\x9F\x98\x80"
     "a",
     false},
    {"right-to-left word", "a\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true},
};

// Qt's own layout of the text as the control should show it.
struct Reference {
    QString shown;
    std::unique_ptr<QTextLayout> layout;
    std::vector<int> positionOfByte; // -1 inside a character
};

Reference referenceFor(const std::string &line, const QFont &font)
{
    Reference ref;
    ref.shown = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    ref.shown.replace(QChar(0xFFFD), QChar(0xE9)); // the stray byte, as Latin-1
    ref.positionOfByte.assign(line.size() + 1, -1);
    int position = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(line.data());
    for (std::size_t b = 0; b < line.size();) {
        const textview::Decoded d = textview::decodeUtf8(bytes + b, line.size() - b);
        ref.positionOfByte[b] = position;
        position += d.codePoint > 0xFFFF ? 2 : 1;
        b += static_cast<std::size_t>(d.length);
    }
    ref.positionOfByte[line.size()] = position;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    ref.layout = std::make_unique<QTextLayout>(ref.shown, textview::shapingFont(font));
    ref.layout->setTextOption(option);
    ref.layout->beginLayout();
    ref.layout->createLine().setLineWidth(1e6);
    ref.layout->endLayout();
    return ref;
}

} // namespace

TEST_F(MleTest, LinesAreShapedAsQtLaysThemOut)
{
    for (const ShapingCase &c : shapingCases) {
        SCOPED_TRACE(c.name);
        send(MLM_DELETE, 0, send(MLM_QUERYTEXTLENGTH));
        const std::string line = std::string(c.bytes) + "\xE9\t|";
        insert(line.c_str());
        const Reference ref = referenceFor(line, view->font());
        const QTextLine shaped = ref.layout->lineAt(0);

        // The caret steps from cluster to cluster and stands where Qt's layout puts it.
        send(MLM_SETSEL, 0, 0);
        int position = 0;
        while (true) {
            const LONG at = selection().second;
            ASSERT_GE(ref.positionOfByte[static_cast<std::size_t>(at)], 0) << "caret inside a character at " << at;
            EXPECT_EQ(ref.positionOfByte[static_cast<std::size_t>(at)], position) << "at byte " << at;
            const QRectF caret = view->caretRect(at);
            EXPECT_NEAR(caret.x(), shaped.cursorToX(position), 0.5) << "at byte " << at;
            if (!c.rightToLeft) {
                EXPECT_EQ(view->offsetAtPoint(QPoint(qRound(caret.x()), 2)), at) << "a click at the caret's place";
            }
            if (position == ref.shown.size())
                break;
            position = ref.layout->nextCursorPosition(position);
            QTest::keyClick(view, Qt::Key_Right);
        }
        EXPECT_EQ(selection().second, static_cast<LONG>(line.size()));
        // Left retraces the same clusters back to the start.
        for (int steps = 0; steps < 10 && selection().second > 0; ++steps)
            QTest::keyClick(view, Qt::Key_Left);
        EXPECT_EQ(selection().second, 0);

        // The tab stops at the next multiple of 8 columns, whatever stands before it.
        const qreal tabStop = 8 * QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char(' '));
        const qreal barX = view->caretRect(static_cast<LONG>(line.size()) - 1).x();
        EXPECT_NEAR(std::fmod(barX, tabStop), 0, 0.5);

        // A copy gives the text as shown, the stray byte as its Latin-1 letter.
        send(MLM_SETSEL, 0, static_cast<long>(line.size()));
        view->copyToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), ref.shown);
    }
}
