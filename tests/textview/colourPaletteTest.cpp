// SPDX-License-Identifier: MIT
// The colours that programs name by number.
#include <QColor>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "colourPalette.h"
#include "styleLook.h"

namespace {

using textview::Colour;

// Checks the colours that colourOf and formatOf give, mostly by measured contrast instead of fixed
// values, so shades may be tuned as long as they stay readable. Luminance is computed from
// linearised channels, and contrast is the ratio of two luminances. The first test covers the
// default shades, the second the lighter text shades used on a dark palette and the way formatOf
// picks between the two.
double luminance(const QColor &c)
{
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The order of the arguments does not matter. The result runs from 1 for equal colours to 21 for
// black on white, 1.05 / 0.05.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ColourPalette, EveryBasicColourReadsOnALightAndOnADarkBackground)
{
    // The two bounds together hold the luminance between about 0.11 and 0.37, so even indexes 0
    // and 15 cannot be pure black and white.
    for (std::uint32_t index = 0; index < 16; ++index) {
        const QColor colour = textview::colourOf({Colour::indexed, index});
        SCOPED_TRACE(index);
        EXPECT_GE(contrast(colour, Qt::white), 2.5);
        EXPECT_GE(contrast(colour, QColor(0x1e, 0x1e, 0x1e)), 2.5);
    }
    // 196 is 16 + 5 * 36, full red in the colour cube; 232 is the first step of the grey ramp.
    EXPECT_EQ(textview::colourOf({Colour::indexed, 196}), QColor(255, 0, 0));
    EXPECT_EQ(textview::colourOf({Colour::indexed, 232}), QColor(8, 8, 8));
    EXPECT_EQ(textview::colourOf({Colour::rgb, 0x123456}), QColor(0x12, 0x34, 0x56));
    EXPECT_FALSE(textview::colourOf({}).isValid()) << "the widget's own colour";
}

TEST(ColourPalette, OnADarkPaletteTheSixteenAreLighterTextAndKeepTheirMiddleBackgrounds)
{
    const QColor dark(0x1e, 0x1e, 0x1e);
    QPalette palette(QColor(0xdc, 0xdc, 0xdc), dark);
    palette.setColor(QPalette::Base, dark);
    palette.setColor(QPalette::Text, QColor(0xdc, 0xdc, 0xdc));
    for (std::uint32_t index = 0; index < 16; ++index) {
        SCOPED_TRACE(index);
        const Colour colour{Colour::indexed, index};
        const QColor text = textview::colourOf(colour, true);
        EXPECT_GE(contrast(text, dark), 4.5);
        EXPECT_GE(luminance(text), luminance(textview::colourOf(colour)));
        if (index < 8) {
            EXPECT_GE(luminance(textview::colourOf({Colour::indexed, index + 8}, true)), luminance(text))
                << "the bright form is at least as light";
        }
        EXPECT_EQ(textview::formatOf({colour, {}, 0}, palette).foreground().color(), text);
        EXPECT_EQ(textview::formatOf({{}, colour, 0}, palette).background().color(), textview::colourOf(colour))
            << "a background keeps the middle colour that the light text reads on";
        // Reverse swaps the roles, so the colour given as background is drawn as text and needs
        // the lighter shade.
        EXPECT_EQ(textview::formatOf({{}, colour, textview::reverse}, palette).foreground().color(), text)
            << "reversed, the colour is the text's";
    }
    EXPECT_EQ(textview::colourOf({Colour::indexed, 196}, true), QColor(255, 0, 0)) << "only the sixteen change";
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    EXPECT_EQ(textview::formatOf({{Colour::indexed, 1}, {}, 0}, light).foreground().color(),
              textview::colourOf({Colour::indexed, 1}));
}

} // namespace
