// The eyedropper's picture and geometry without a display: the lens and crosshair by pixel
// probes, the lens kept on the screen at its edges, the picked pixel, and the button's spot.
#include <gtest/gtest.h>

#include <QTest>

#include "ui/controls/QMControlDrawing.h"
#include "ui/inspectors/QMColorPickerToolButtonCell.h"
#include "ui/inspectors/QMMagnifierView.h"

namespace {

// A capture of 32 × 32 blue pixels with the one under the frame red.
QImage blueCaptureWithRedPick(double scale)
{
    const int side = int(32 * scale);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    image.setPixelColor(QMMagnifierView::pickedPixel(scale), QColor(255, 0, 0));
    return image;
}

class MagnifierView : public testing::Test {
protected:
    void SetUp() override
    {
        view.resize(288, 288);
        // A large screen all around: nothing pushes the lens.
        view.setCapture(blueCaptureWithRedPick(1), qm::Rect(-1000, -1000, 3000, 3000), 1);
    }
    // A probe at a point of the view (y up).
    QColor probe(double x, double y)
    {
        // Drawn as the window shows it: clear where nothing is drawn.
        if (picture.isNull())
            picture = QMControlDrawing::render({288, 288}, 1, false, [this](qm::DrawingContext &context, const qm::Rect &dirty) {
                          view.drawControl(context, dirty);
                      }).convertToFormat(QImage::Format_ARGB32);
        return picture.pixelColor(int(x), int(288 - y));
    }
    QMMagnifierView view;
    QImage picture;
};

TEST_F(MagnifierView, LensAndCrosshairSitWhereTheGeometrySays)
{
    // Crosshair: origin (140, 140), diameter 9; the lens 90 points down and right along the diagonal.
    EXPECT_EQ(view.crosshairRect(), qm::Rect(140, 140, 9, 9));
    EXPECT_EQ(view.lensRect(), qm::Rect(156, 29, 104, 104));
    EXPECT_EQ(view.spotRect(), qm::Rect(203.5, 76.5, 10, 10));

    // Inside the frame: the picked pixel, nine times enlarged; elsewhere in the lens the capture.
    EXPECT_EQ(probe(209, 82).rgb(), qRgb(255, 0, 0));
    EXPECT_EQ(probe(208, 110).rgb(), qRgb(0, 0, 255));
    EXPECT_EQ(probe(180, 81).rgb(), qRgb(0, 0, 255));
    // The lens ring (radius 52, 4 wide, 20 % white) and the crosshair ring (radius 4.5, 2 wide).
    for (const QColor ring : {probe(208 + 52, 81), probe(208 - 52, 81), probe(208, 81 + 52), probe(144.5 + 4.5, 144.5)}) {
        EXPECT_GT(ring.alpha(), 200) << ring.name(QColor::HexArgb).toStdString();
        EXPECT_LT(ring.red(), 120) << ring.name(QColor::HexArgb).toStdString();
    }
    // Far from both, the window is clear; inside the crosshair too.
    EXPECT_EQ(probe(20, 260).alpha(), 0);
    EXPECT_EQ(probe(144.5, 144.5).alpha(), 0);
    EXPECT_EQ(probe(40, 40).alpha(), 0);
}

TEST_F(MagnifierView, AfterAClickOnlyTheFilledFrameRemains)
{
    view.setShowCentralPickerRectOnly(true, qm::Color::rgb(0, 1, 0));
    picture = QImage();
    EXPECT_EQ(probe(208.5, 81.5).rgb(), qRgb(0, 255, 0));
    EXPECT_EQ(probe(208 + 30, 81).alpha(), 0) << "the lens has gone";
    EXPECT_EQ(probe(144.5 + 4.5, 144.5).alpha(), 0) << "the crosshair has gone";
}

TEST_F(MagnifierView, TheLensStaysOnTheScreenAtItsEdges)
{
    struct Row {
        const char *name;
        qm::Rect screen; // in the view's coordinates, y up
    };
    // The pointer is at the view's centre (144, 144).
    const Row rows[] = {
        {"right edge", {-1000, -1000, 1145, 3000}},
        {"bottom edge", {-1000, 144, 3000, 3000}},
        {"bottom right corner", {-1000, 144, 1145, 3000}},
        {"left edge", {144, -1000, 3000, 3000}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        view.setCapture(blueCaptureWithRedPick(1), row.screen, 1);
        const qm::Rect lens = view.lensRect();
        EXPECT_GE(lens.origin.x, row.screen.origin.x);
        EXPECT_GE(lens.origin.y, row.screen.origin.y);
        EXPECT_LE(lens.origin.x + lens.size.width, row.screen.origin.x + row.screen.size.width);
        EXPECT_LE(lens.origin.y + lens.size.height, row.screen.origin.y + row.screen.size.height);
    }
}

TEST(Eyedropper, ThePickedPixelAtEachScale)
{
    EXPECT_EQ(QMMagnifierView::pickedPixel(1), QPoint(16, 15));
    EXPECT_EQ(QMMagnifierView::pickedPixel(2), QPoint(32, 31));
    const qm::Color picked = QMMagnifierView::pixelColor(blueCaptureWithRedPick(2), 2);
    EXPECT_EQ(picked, qm::Color::rgb(1, 0, 0, 1, qm::ColorSpace::DeviceRGB));
    // A capture too small (the screen's edge) reads black rather than outside the image.
    EXPECT_EQ(QMMagnifierView::pixelColor(QImage(4, 4, QImage::Format_RGB32), 2).red, 0);
}

TEST(Eyedropper, TheButtonShowsThePickersColourInItsSpot)
{
    QMColorPickerToolButtonCell button;
    button.setSpotColor(qm::Color::rgb(1, 0.5, 0));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const QImage image = button.grab().toImage();
    // The spot square {11, 11, 5, 5} (y up) at full opacity.
    const QColor spot = image.pixelColor(13, 28 - 14);
    EXPECT_EQ(spot.red(), 255);
    EXPECT_NEAR(spot.green(), 128, 1);
    EXPECT_EQ(spot.blue(), 0);
}

} // namespace
