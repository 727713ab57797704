// SPDX-License-Identifier: MIT
#include <QFontDatabase>
#include <QFontMetricsF>

#include "fontNameSize.h"
#include "tests/frame/frameFixture.h"

namespace {

// Checks how a "points.face" string becomes a font, and how a font or colour set with
// WinSetPresParam reaches the client widget. The first test calls the parser directly with
// accepted and refused values. The second sets parameters on a frame's client, then compares the
// messages received. The fallback family is asked of the system at run time because it differs
// between machines.
QString fixedFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

TEST(FontNameSizeTest, FacesSizesAndStyles)
{
    ensureMainQueue(); // fonts need the application
    struct Case {
        const char *value;
        QString family; // empty: the system's fixed-pitch font
        int points;
        bool bold;
        bool italic;
    };
    // An unknown face falls back to the fixed-pitch font but keeps its size and style:
    // "9.NoSuchFace Bold" expects 9 points and bold.
    const Case cases[] = {
        {"12.DejaVu Sans Mono", "DejaVu Sans Mono", 12, false, false},
        {"11.System VIO", "", 11, false, false},
        {"9.NoSuchFace Bold", "", 9, true, false},
        {"10.DejaVu Serif Bold Italic", "DejaVu Serif", 10, true, true},
        {"8.Bold", "", 8, false, false}, // a face called Bold, unknown
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const auto font = windowing::fontFromNameSize(c.value);
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->family(), c.family.isEmpty() ? fixedFamily() : c.family);
        EXPECT_EQ(font->pointSize(), c.points);
        EXPECT_EQ(font->bold(), c.bold);
        EXPECT_EQ(font->italic(), c.italic);
    }
    // The view counts columns in it: every character advances alike, whether or not fontconfig
    // calls the font monospaced (it lists Noto Sans Mono without a spacing).
    const QFontMetricsF system(*windowing::fontFromNameSize("11.System VIO"));
    const qreal column = system.horizontalAdvance(QLatin1Char('M'));
    EXPECT_GT(column, 0);
    for (char16_t c = u' '; c <= u'~'; ++c)
        EXPECT_EQ(system.horizontalAdvance(QChar(c)), column) << char(c);
    // In turn: no size, nothing before the dot, a size of zero, a letter before the digits, and
    // nothing at all.
    for (const char *bad : {"System VIO", ".System VIO", "0.System VIO", "x1.System VIO", ""})
        EXPECT_FALSE(windowing::fontFromNameSize(bad).has_value()) << bad;
}

TEST_F(FrameTest, AFontOrColourReachesTheWidgetAndTellsTheWindow)
{
    char value[] = "12.DejaVu Sans Mono";
    ASSERT_TRUE(WinSetPresParam(client, PP_FONTNAMESIZE, sizeof value, value));
    EXPECT_EQ(clientWidget()->font().family(), "DejaVu Sans Mono");
    EXPECT_EQ(clientWidget()->font().pointSize(), 12);

    // Colours are passed as 0xRRGGBB, so 0xFF0000 must read back as QColor(255, 0, 0).
    ULONG red = 0xFF0000;
    ASSERT_TRUE(WinSetPresParam(client, PP_FOREGROUNDCOLOR, sizeof red, &red));
    EXPECT_EQ(clientWidget()->palette().color(QPalette::Text), QColor(255, 0, 0));
    ULONG blue = 0x0000FF;
    ASSERT_TRUE(WinSetPresParam(client, PP_BACKGROUNDCOLOR, sizeof blue, &blue));
    EXPECT_EQ(clientWidget()->palette().color(QPalette::Base), QColor(0, 0, 255));
    // Three bytes are fewer than a ULONG holds, so the call must fail.
    EXPECT_FALSE(WinSetPresParam(client, PP_BACKGROUNDCOLOR, 3, &blue));

    // Four calls were made, so a count of three shows the refused one sent no message.
    ASSERT_EQ(received().size(), 3u);
    const ULONG ids[] = {PP_FONTNAMESIZE, PP_FOREGROUNDCOLOR, PP_BACKGROUNDCOLOR};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received()[i].msg, WM_PRESPARAMCHANGED);
        EXPECT_EQ(received()[i].mp1, ids[i]);
    }
}

} // namespace
