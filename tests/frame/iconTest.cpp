// SPDX-License-Identifier: MIT
#include <QIcon>
#include <QImage>

#include "pointerIcon.h"
#include "resources/resources.h"
#include "tests/frame/frameFixture.h"

namespace {

// Decodes the program's icon data into images and checks size, transparency and orientation by
// single pixels, then feeds the decoder damaged copies, which must give no image at all. The last
// test looks for the same two sizes in the frame's window icon.
TEST(IconTest, DecodesBothColourIconsWithTheirMasks)
{
    const auto images = windowing::decodeBitmapArray(mainIcon.bytes, mainIcon.size);
    ASSERT_EQ(images.size(), 2u);
    for (const QImage &image : images) {
        SCOPED_TRACE(image.width());
        const int n = image.width();
        EXPECT_EQ(image.height(), n);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner lets the background through";
        EXPECT_EQ(qAlpha(image.pixel(n / 2, n / 2)), 255);
        // Sampled near the lower edge, at row 30 of the 32-pixel image. Bitmap rows are commonly
        // stored bottom up, so a missing flip would show here.
        EXPECT_EQ(image.pixel(n / 2, n - 2), qRgb(0, 0, 0)) << "the outline at the bottom, not upside down";
        EXPECT_EQ(image.pixel(n / 2, 3), qRgb(0, 0, 0x80)) << "the title bar on top";
    }
    EXPECT_EQ(images[0].width(), 32);
    EXPECT_EQ(images[1].width(), 40);
}

TEST(IconTest, MalformedDataGivesNoImage)
{
    // One missing byte at the end discards the whole result, even though the first icon is still
    // complete.
    EXPECT_TRUE(windowing::decodeBitmapArray(mainIcon.bytes, mainIcon.size - 1).empty()) << "truncated bits";
    EXPECT_TRUE(windowing::decodeBitmapArray(mainIcon.bytes, 20).empty()) << "truncated header";
    // The second icon's link to a next one points back at itself.
    std::vector<unsigned char> loop(mainIcon.bytes, mainIcon.bytes + mainIcon.size);
    // Bytes 6 to 9, lowest first, hold the position of the second icon.
    const std::size_t second = loop[6] | loop[7] << 8 | loop[8] << 16 | loop[9] << 24;
    // Writes that position into the second icon's own link in the same byte order. A decoder that
    // simply followed the links would never finish.
    for (std::size_t i = 0; i < 4; ++i)
        loop[second + 6 + i] = static_cast<unsigned char>(second >> (8 * i));
    EXPECT_TRUE(windowing::decodeBitmapArray(loop.data(), loop.size()).empty());
}

TEST_F(FrameTest, TheIconIsTheWindowIcon)
{
    const auto sizes = frameWidget()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(40, 40)));
}

} // namespace
