/*
 * Checks that the icon engine draws the same pixels as the application artwork drawn straight at
 * that size, and that painting into an oblong centres a square icon.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "artwork/QMApplicationIcons.h"
#include "platform/qt/QtImage.h"
#include "ui/shell/QMApplicationIconEngine.h"

namespace {

QImage drawnDirectly(int pixels)
{
    QImage image =
        qm::toQImage(QMApplicationIcons::applicationIcon(pixels)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // At a ratio of 1 the image spans as many points as pixels, so the 40-pixel reference fills
    // exactly 40 points when it is drawn below.
    image.setDevicePixelRatio(1);
    return image;
}

TEST(ApplicationIconEngine, DrawsTheArtworkAtTheSizeAskedAndPaintsItCentred)
{
    const QIcon icon(new QMApplicationIconEngine);
    ASSERT_FALSE(icon.isNull());
    // Scalable: the platform picks the sizes it lists.
    EXPECT_TRUE(icon.availableSizes().isEmpty());
    for (const int side : {16, 48, 128})
        EXPECT_EQ(icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawnDirectly(side))
            << side;
    EXPECT_EQ(icon.actualSize(QSize(64, 40)), QSize(40, 40));
    EXPECT_TRUE(icon.pixmap(QSize(0, 0)).isNull());

    QImage canvas(64, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        icon.paint(&painter, canvas.rect());
    }
    QImage expected(64, 40, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        // The icon's side is the smaller of 64 and 40, which leaves (64 − 40) / 2 = 12 free on its
        // left.
        painter.drawImage(QPoint(12, 0), drawnDirectly(40));
    }
    EXPECT_EQ(canvas, expected);
}

} // namespace
