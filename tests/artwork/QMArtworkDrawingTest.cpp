// The drawing steps the interface pictures share, probed in pixels.
#include <cmath>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMArtworkImageCache.h"
#include "artwork/QMStylebook.h"
#include "artwork/QMStylebookExtras.h"
#include "platform/qt/QtImage.h"

using qm::BezierPath;
using qm::Color;
using qm::Point;
using qm::Rect;
using qmtest::artworkPixel;

namespace {

// Draws small shapes through QMArtworkDrawing into bitmaps and reads single pixels back, each
// probe placed where the expected colour can be worked out by hand. Shapes and probes share y-up
// coordinates. Red and blue are at full strength, so one channel tells how far along a gradient a
// probe lies. The last two tests turn to the image functions and check which of them share a drawn
// picture between calls and which draw anew.
const Color kStepRed = Color::rgb(1, 0, 0);
const Color kStepBlue = Color::rgb(0, 0, 1);

// Angles turn anticlockwise from left-to-right: 90 puts the first stop at the bottom, -90 at the
// top. A probe one point into the 40-point height is 2.5 % along, about 6 of 255 levels, which is
// why the limits are 240 and 15 and not 255 and 0.
TEST(ArtworkDrawingTest, GradientAngleRunsFromTheFirstStop)
{
    struct Case {
        double angle;
        Point redEnd, blueEnd; // probes near each end of a 100 × 40 box
    };
    for (const Case &c : {Case{0, {1, 20}, {99, 20}}, Case{90, {50, 1}, {50, 39}}, Case{-90, {50, 39}, {50, 1}},
                          Case{180, {99, 20}, {1, 20}}}) {
        SCOPED_TRACE(c.angle);
        auto context = qmtest::artworkBitmap(100, 40);
        QMArtworkDrawing::fillWithGradient(*context, BezierPath::rect(Rect(0, 0, 100, 40)),
                                           qm::Gradient{{kStepRed, kStepBlue}, {0, 1}}, c.angle);
        EXPECT_GE(artworkPixel(*context, c.redEnd.x, c.redEnd.y).r, 240);
        EXPECT_LE(artworkPixel(*context, c.redEnd.x, c.redEnd.y).b, 15);
        EXPECT_GE(artworkPixel(*context, c.blueEnd.x, c.blueEnd.y).b, 240);
    }
}

TEST(ArtworkDrawingTest, GradientStaysInsideThePath)
{
    auto context = qmtest::artworkBitmap(40, 40);
    QMArtworkDrawing::fillWithGradient(*context, BezierPath::oval(Rect(0, 0, 40, 40)),
                                       qm::Gradient{{kStepRed, kStepBlue}, {0, 1}}, 45);
    // The corner probe is about 27 from the centre of a circle of radius 20. It is inside the box
    // the gradient spans, so only clipping to the path keeps it clear.
    EXPECT_EQ(artworkPixel(*context, 1, 1).a, 0);
    EXPECT_EQ(artworkPixel(*context, 20, 20).a, 255);
}

TEST(ArtworkDrawingTest, ThreeStopMiddleIsTheEvenBlend)
{
    const qm::Gradient g = QMArtworkDrawing::threeStopGradient(kStepRed, 0.3, kStepBlue);
    ASSERT_EQ(g.colors.size(), 3u);
    EXPECT_EQ(g.locations, (std::vector<double>{0, 0.3, 1}));
    EXPECT_EQ(g.colors[1], Color::rgb(0.5, 0, 0.5));
    auto context = qmtest::artworkBitmap(100, 10);
    QMArtworkDrawing::fillWithGradient(*context, BezierPath::rect(Rect(0, 0, 100, 10)), g, 0);
    const auto middle = artworkPixel(*context, 30, 5);
    EXPECT_NEAR(middle.r, 127.5, 3);
    EXPECT_NEAR(middle.b, 127.5, 3);
}

// The square spans 10 to 30 and the shadow falls 4 down without blur, so the band is y 26 to 30
// and the probe at 28 sits in its middle. Half-transparent blue over white halves red to 127.5 and
// leaves blue at 255.
TEST(ArtworkDrawingTest, InnerShadowPaintsOnlyInsideAtTheShadowAlpha)
{
    auto context = qmtest::artworkBitmap(40, 40);
    // Green outside the path shows whether anything outside changes.
    context->setFillColor(Color::rgb(0, 1, 0));
    context->fillRect(Rect(0, 0, 40, 40));
    const BezierPath square = BezierPath::rect(Rect(10, 10, 20, 20));
    context->setFillColor(Color::rgb(1, 1, 1));
    context->fillPath(square);
    // Cast downwards: the band along the inside of the top edge is shadowed.
    QMArtworkDrawing::drawInnerShadow(*context, square, qm::Shadow{qm::Size(0, -4), 0, Color::rgb(0, 0, 1, 0.5)});
    const auto band = artworkPixel(*context, 20, 28);
    EXPECT_NEAR(band.r, 127.5, 2);
    EXPECT_NEAR(band.b, 255, 1);
    const auto inside = artworkPixel(*context, 20, 20);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.b, 255);
    // An ordinary shadow of the square would fall on y 6 to 10, where the first of these points
    // lies; the others ring the remaining sides and the ground further below.
    for (Point outside : {Point(20, 8), Point(20, 32), Point(8, 20), Point(32, 20), Point(20, 5)}) {
        const auto p = artworkPixel(*context, outside.x, outside.y);
        EXPECT_EQ(p.g, 255) << outside.x << ", " << outside.y;
        EXPECT_EQ(p.r, 0);
    }
}

TEST(ArtworkDrawingTest, GroupUnderOneShadowCastsOneShadow)
{
    // The squares stand at y 30 to 50, so their shadows land on y 5 to 25, clear of them. They
    // overlap at x 20 to 30, which makes x = 25 the probe under both and x = 15 the probe under
    // one.
    const qm::Shadow shadow{qm::Size(0, -25), 0, Color::rgb(0, 0, 0, 0.5)};
    const auto drawSquares = [](qm::DrawingContext &context) {
        QMArtworkDrawing::fill(context, BezierPath::rect(Rect(10, 30, 20, 20)), kStepRed);
        QMArtworkDrawing::fill(context, BezierPath::rect(Rect(20, 30, 20, 20)), kStepRed);
    };
    auto grouped = qmtest::artworkBitmap(50, 60);
    QMArtworkDrawing::drawGroupWithShadow(*grouped, shadow, [&] { drawSquares(*grouped); });
    // Where both squares' shadows fall, a group casts one.
    EXPECT_NEAR(artworkPixel(*grouped, 25, 15).a, 127.5, 2);
    EXPECT_NEAR(artworkPixel(*grouped, 15, 15).a, 127.5, 2);
    EXPECT_EQ(artworkPixel(*grouped, 25, 40).r, 255);

    auto separate = qmtest::artworkBitmap(50, 60);
    separate->setShadow(shadow);
    drawSquares(*separate);
    // Each shadow lets half through, so two leave 0.5 × 0.5 = 0.25 and the alpha is 0.75 × 255,
    // about 191. This proves that the grouped result above comes from the grouping.
    EXPECT_NEAR(artworkPixel(*separate, 25, 15).a, 191, 2); // two shadows over each other
}

TEST(ArtworkDrawingTest, ResizablePositionsRoundToWholePoints)
{
    // Each edge is rounded by itself and the size is the difference: the width is 30 - 3 = 27,
    // although 29.7 - 3.3 = 26.4 would round to 26.
    EXPECT_EQ(QMArtworkDrawing::fractionRect(Rect(10, 20, 33, 17), 0.1, 0.25, 0.9, 1),
              Rect(13, 24, 27, 13)); // left 3.3→3, right 29.7→30, bottom 4.25→4, top 17
    EXPECT_EQ(QMArtworkDrawing::scaledLength(100, 0.5, 0.99762), 99);
    // Half of the spare 20 - 14 = 6 goes before the item: 5 + 3 = 8.
    EXPECT_EQ(QMArtworkDrawing::placed(5, 20, 14, 0.5), 8);
}

// Text stands upright in a flipped context too, its top where a flipped view's text would put
// it: the same rectangle seen from either side draws the same pixels.
TEST(ArtworkDrawingTest, TextStandsUprightInAFlippedContext)
{
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::namedFont(QStringLiteral("DejaVu Sans"), 36);
    style.color = Color::rgb(0, 0, 0);
    auto upright = qmtest::artworkBitmap(100, 70);
    QMArtworkDrawing::drawTextFromTop(*upright, QStringLiteral("T"), Rect(10, 5, 80, 55), style);
    auto flipped = qmtest::artworkBitmap(100, 70);
    // Together the two calls map y to 70 - y. In the opposite order y would become -(y + 70),
    // wholly off the bitmap.
    flipped->translateCTM(0, 70);
    flipped->scaleCTM(1, -1);
    // The upright rectangle spans y 5 to 60. Seen from the flipped side that is 10 to 65, hence
    // the origin of 10 here.
    QMArtworkDrawing::drawTextFromTop(*flipped, QStringLiteral("T"), Rect(10, 10, 80, 55), style);
    int ink = 0, differing = 0;
    for (int y = 0; y < upright->pixelHeight(); ++y)
        for (int x = 0; x < upright->pixelWidth(); ++x) {
            ink += (upright->pixelAt(x, y) >> 24) > 128 ? 1 : 0;
            differing += upright->pixelAt(x, y) != flipped->pixelAt(x, y) ? 1 : 0;
        }
    // Two empty bitmaps would also be equal, so there must be some ink before the comparison means
    // anything.
    EXPECT_GT(ink, 50);
    EXPECT_EQ(differing, 0);
}

// Equal data pointers show that the second call returned the same pixels instead of an identical
// redraw. The scales are kept apart: asking for 2 gives 38 pixels, still 19 points in size, and
// leaves the count for 1 as it was.
TEST(ArtworkImageTest, ParameterlessImageIsDrawnOncePerScale)
{
    const QString name = QStringLiteral("TextAlignCenter");
    const qm::Image first = QMStylebook::imageOfTextAlignCenter(1);
    const qm::Image again = QMStylebook::imageOfTextAlignCenter(1);
    EXPECT_EQ(QMArtworkImageCache::timesDrawn(name, 1), 1);
    EXPECT_EQ(first.constData(), again.constData());
    EXPECT_EQ(first.pixelsWide(), 19);

    const qm::Image retina = QMStylebook::imageOfTextAlignCenter(2);
    QMStylebook::imageOfTextAlignCenter(2);
    EXPECT_EQ(QMArtworkImageCache::timesDrawn(name, 2), 1);
    EXPECT_EQ(QMArtworkImageCache::timesDrawn(name, 1), 1);
    EXPECT_EQ(retina.pixelsWide(), 38);
    EXPECT_EQ(retina.size(), qm::Size(19, 19));

    // Zero, negative, not-a-number and infinite scales all give a null image. NaN needs its own
    // case because every ordered comparison with it is false.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_TRUE(QMStylebook::imageOfTextAlignCenter(bad).isNull()) << bad;
}

// Both images stay alive while their pointers are compared, so different addresses do mean
// separate pixels. The contents must still be equal.
TEST(ArtworkImageTest, ImageWithParametersIsNewPerCall)
{
    const qm::Image a = QMStylebookExtras::imageOfDisclosureTriangle(true, false, false);
    const qm::Image b = QMStylebookExtras::imageOfDisclosureTriangle(true, false, false);
    EXPECT_NE(a.constData(), b.constData());
    EXPECT_EQ(qm::toQImage(a), qm::toQImage(b));
    EXPECT_EQ(a.size(), qm::Size(16, 16));
}

} // namespace
