// The cursors of the older icon class: sizes, hot spots, what is kept, what the angles turn,
// and what the marks add.
#include <cmath>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "IconsTestSupport.h"
#include "artwork/QMIcons.h"
#include "platform/qt/QtImage.h"

using qmtest::iconsPixel;

namespace {

bool isBlack(const qmtest::IconsPixel &p) { return p.a > 200 && p.r < 60 && p.g < 60 && p.b < 60; }
bool isClear(const qmtest::IconsPixel &p) { return p.a < 30; }

TEST(IconsCursorTest, EveryCursorHasItsSizeHotSpotAndKeeping)
{
    for (const qmtest::IconsCursorCase &c : qmtest::allIconsCursors()) {
        SCOPED_TRACE(c.name);
        for (double scale : {1.0, 2.0}) {
            const QMArtworkCursor first = c.make(scale), second = c.make(scale);
            ASSERT_FALSE(first.isNull());
            EXPECT_EQ(first.image.pixelsWide(), int(c.size.width * scale));
            EXPECT_EQ(first.image.pixelsHigh(), int(c.size.height * scale));
            EXPECT_EQ(first.image.size(), c.size);
            EXPECT_EQ(first.hotSpot, c.hotSpot);
            // Kept cursors hand out the one image of their slot; the others draw anew.
            EXPECT_EQ(qmtest::isSameImage(first.image, second.image), c.cached);
            EXPECT_TRUE(qmtest::hasEqualPixels(first.image, second.image));
            EXPECT_FALSE(first.image.isOpaque());
        }
        // One slot per scale.
        EXPECT_FALSE(qmtest::isSameImage(c.make(1).image, c.make(2).image));
    }
}

TEST(IconsCursorTest, ResizeArrowIsVerticalAtZeroAndHorizontalAtNinety)
{
    const qm::Image upright = QMIcons::cursorResizeWithAngle(0).image;
    // Arrowheads at the top and bottom, nothing at the sides.
    EXPECT_TRUE(isBlack(iconsPixel(upright, 7.5, 12.5)));
    EXPECT_TRUE(isBlack(iconsPixel(upright, 7.5, 2.5)));
    EXPECT_TRUE(isClear(iconsPixel(upright, 1.5, 7.5)));
    EXPECT_TRUE(isClear(iconsPixel(upright, 13.5, 7.5)));
    // Turned counter-clockwise about (7, 7): the top head goes left, the bottom one right.
    const qm::Image turned = QMIcons::cursorResizeWithAngle(90).image;
    EXPECT_TRUE(isBlack(iconsPixel(turned, 1.5, 7.5)));
    EXPECT_TRUE(isBlack(iconsPixel(turned, 11.5, 7.5)));
    EXPECT_TRUE(isClear(iconsPixel(turned, 7.5, 12.5)));
    EXPECT_TRUE(isClear(iconsPixel(turned, 7.5, 2.5)));
}

TEST(IconsCursorTest, AngleZeroGivesTheUnturnedPictures)
{
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::cursorRotateWithAngle(0).image, QMIcons::cursorRotateTopCenter().image));
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::cursorUpDownWithAngle(0).image, QMIcons::cursorUpDown().image));
    EXPECT_FALSE(qmtest::hasEqualPixels(QMIcons::cursorRotateWithAngle(30).image, QMIcons::cursorRotateTopCenter().image));
    // An angle that is no number turns nothing.
    const double nan = std::nan("");
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::cursorResizeWithAngle(nan).image, QMIcons::cursorResizeWithAngle(0).image));
    EXPECT_TRUE(qmtest::hasEqualPixels(QMIcons::cursorUpDownWithAngle(nan).image, QMIcons::cursorUpDown().image));
}

TEST(IconsCursorTest, UpDownAtNinetyIsTheUpDownPictureTurnedAboutItsCentre)
{
    const QImage upDown = qm::toQImage(QMIcons::cursorUpDown().image);
    const QImage turned = qm::toQImage(QMIcons::cursorUpDownWithAngle(90).image);
    ASSERT_EQ(turned.size(), upDown.size());
    // A quarter turn about (7.5, 7.5) y up moves the pixel at column a, b rows from the bottom
    // to column 14 − b, a rows from the bottom; column 15 is left empty.
    const int n = upDown.width();
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column) {
            const int a = column, b = n - 1 - row;
            const int toColumn = 14 - b, toRow = n - 1 - a;
            if (toColumn < 0)
                continue;
            EXPECT_EQ(turned.pixel(toColumn, toRow), upDown.pixel(column, row)) << column << ", " << row;
        }
    for (int row = 0; row < n; ++row)
        EXPECT_EQ(qAlpha(turned.pixel(n - 1, row)), 0);
}

// The pen with a mark: equal to the pen away from the mark's corner. (The add pen fills the
// pivot hole in the pen colour, but the hole's 1-point outline covers it whole.)
TEST(IconsCursorTest, MarkedPensAreThePenWithTheirMarks)
{
    const qm::Image pen = QMIcons::cursorPen().image;
    struct Mark {
        const char *name;
        qm::Image image;
        qm::Point black, white;
    };
    const Mark marks[] = {
        {"add", QMIcons::cursorPenAdd().image, {17.5, 5.5}, {14.5, 5.5}},
        {"close", QMIcons::cursorPenClose().image, {15.5, 5.5}, {17.5, 5.5}},
    };
    const auto inMarkCorner = [](double x, double y) { return x >= 11 && y <= 12; };
    for (const Mark &m : marks) {
        SCOPED_TRACE(m.name);
        int differing = 0;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 23; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                if (inMarkCorner(px, py))
                    continue;
                const qmtest::IconsPixel a = iconsPixel(pen, px, py), b = iconsPixel(m.image, px, py);
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_TRUE(isClear(iconsPixel(pen, m.black.x, m.black.y)));
        EXPECT_TRUE(isBlack(iconsPixel(m.image, m.black.x, m.black.y)));
        const qmtest::IconsPixel white = iconsPixel(m.image, m.white.x, m.white.y);
        EXPECT_GT(white.a, 200);
        EXPECT_GT(white.r, 230);
    }
}

TEST(IconsCursorTest, RequestsLeaveTheCallersContextAsItWas)
{
    auto caller = qmtest::artworkBitmap(10, 10);
    caller->saveGState();
    caller->setShouldAntialias(false);
    caller->saveGState();
    caller->translateCTM(3, 4);
    const qm::AffineTransform ctm = caller->ctm();
    for (const qmtest::IconsCursorCase &c : qmtest::allIconsCursors(45))
        c.make(1);
    EXPECT_EQ(caller->gStateDepth(), 2);
    EXPECT_FALSE(caller->shouldAntialias());
    EXPECT_EQ(caller->ctm(), ctm);
    caller->restoreGState();
    caller->restoreGState();
    EXPECT_TRUE(caller->shouldAntialias());
}

} // namespace
