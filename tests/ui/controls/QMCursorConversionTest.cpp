// Artwork cursors as the widgets' cursors, at the pixel ratios of ordinary and dense screens.
#include <QWidget>
#include <gtest/gtest.h>

#include "artwork/QMIcons.h"
#include "ui/controls/QMCursorConversion.h"
#include "platform/qt/QtImage.h"

namespace {

TEST(CursorConversionTest, AWidgetShowsTheCursorsPixelsAndHotSpot)
{
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QMArtworkCursor artwork = QMIcons::cursorResizeWithAngle(45, ratio);
        QWidget widget;
        widget.setCursor(cursorFromArtwork(artwork, ratio));
        const QCursor cursor = widget.cursor();
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        // The hot spot is in points, so it is the same at both ratios although the pixmap has more
        // pixels at 2.
        EXPECT_EQ(cursor.hotSpot(), QPoint(7, 7));
        const QPixmap pixmap = cursor.pixmap();
        EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
        // QImage equality also depends on the pixel format, so the pixmap's image is first brought
        // to the premultiplied one.
        EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), qm::toQImage(artwork.image));
    }
}

TEST(CursorConversionTest, APictureOfAnotherScaleIsResampledToTheRatio)
{
    const QCursor cursor = cursorFromArtwork(QMIcons::cursorPen(1), 2);
    // At ratio 2 these 46 pixels cover 23 points a side; the hot spot below stays in points.
    EXPECT_EQ(cursor.pixmap().size(), QSize(46, 46));
    EXPECT_EQ(cursor.pixmap().devicePixelRatio(), 2);
    EXPECT_EQ(cursor.hotSpot(), QPoint(7, 3));
}

TEST(CursorConversionTest, ANullPictureGivesTheArrow)
{
    // A default-made cursor has no picture to convert, so a standard shape has to stand in.
    EXPECT_EQ(cursorFromArtwork(QMArtworkCursor{}, 2).shape(), Qt::ArrowCursor);
}

} // namespace
