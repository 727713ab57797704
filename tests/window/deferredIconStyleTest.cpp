// SPDX-License-Identifier: MIT
// The application's style serves the menu bar's overflow icon when it is drawn: the same
// picture as the style it stands for, at every size, and every other icon unchanged.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <gtest/gtest.h>

#include "deferredIconStyle.h"
#include "tests/support/windowTestSupport.h"

namespace {

QImage painted(const QIcon &icon, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

TEST(DeferredIconStyle, DrawsTheIconsOfTheStyleItStandsFor)
{
    ensureMainQueue();
    const auto *style = dynamic_cast<windowing::DeferredIconStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr) << "the application runs without the deferring style";
    const QStyle *base = style->baseStyle();
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_ArrowUp,
          QStyle::SP_DialogOkButton}) {
        SCOPED_TRACE(which);
        const QIcon served = style->standardIcon(which, nullptr, nullptr);
        const QIcon own = base->standardIcon(which, nullptr, nullptr);
        EXPECT_EQ(served.isNull(), own.isNull());
        EXPECT_EQ(served.availableSizes(), own.availableSizes());
        for (const int side : {8, 16, 32}) {
            EXPECT_EQ(served.actualSize(QSize(side, side)), own.actualSize(QSize(side, side)));
            EXPECT_EQ(served.pixmap(side).toImage(), own.pixmap(side).toImage());
            EXPECT_EQ(painted(served, side), painted(own, side));
        }
        // A copy, as a button keeps one, draws the same.
        const QIcon copy = served;
        EXPECT_EQ(painted(copy, 16), painted(own, 16));
    }
}

} // namespace
