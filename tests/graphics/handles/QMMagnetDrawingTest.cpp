/*
 * Snaps a moving point to a target, lets the target draw itself into a bitmap, then reads single
 * pixels back. The snap has to come first, because it marks the target as used and fixes the point
 * that the drawing runs to. Positions are multiplied by the zoom, while small offsets such as + 4
 * stay in pixels, as the drawn marks do not grow with it. The last two tests skip the snap and
 * hand the line its ends or its aligned point directly.
 */
#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/PixelTestSupport.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "platform/DrawingContext.h"

namespace {

using C = QMMagnetController;

// Red and blue are compared with alpha, not with 255, because the pixels hold premultiplied
// colour: magenta at alpha 51 reads as (51, 0, 51, 51). Alpha itself may be off by 2 for rounding.
bool isMagenta(Pixel p, int alpha)
{
    return std::abs(p.a - alpha) <= 2 && p.r == p.a && p.g == 0 && p.b == p.a;
}

// Magenta of some coverage between the two alphas (anti-aliased edges, overlaps).
bool isMagentaBetween(Pixel p, int low, int high)
{
    // Red and blue may each differ from alpha by one step here, since blending partial coverage
    // rounds every channel on its own.
    return p.a >= low && p.a <= high && std::abs(p.r - p.a) <= 1 && p.g == 0 && std::abs(p.b - p.a) <= 1;
}

// gtest builds a new fixture for each test and zoom, so each starts with an empty bitmap and with
// no modifier key held.
class QMMagnetDrawingTest : public ::testing::TestWithParam<double> {
protected:
    double zoom() const { return GetParam(); }
    std::unique_ptr<qm::DrawingContext> context = qm::DrawingContext::makeBitmap(240, 160);
    ScopedModifiers noKeys{0};
};

TEST_P(QMMagnetDrawingTest, UsedLineDrawsAStrongSegmentToTheSnappedPointAndAFaintLineAcross)
{
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 40}, {1, 40}}, true, nullptr);
    // The point is 2 away from y = 40 and lands on (50, 40), which becomes the end of the strong
    // segment.
    C::alignedDynamicMagnet(point(50, 42), {line}, false, true, t);
    ASSERT_TRUE(line->isUsed());
    line->drawWithTransformer(*context, t, false, true);

    const double y = 40 * zoom();
    // The faint line lies over the strong one: 0.8 + 0.2 × 0.2.
    EXPECT_TRUE(isMagenta(pixelAt(*context, 25 * zoom(), y), 214)) << "segment";
    EXPECT_TRUE(isMagentaBetween(pixelAt(*context, 50 * zoom() + 1, y + 1), 150, 255)) << "end dot";
    // x = 230 lies past the segment's end at 50 or 100 pixels, so only the faint line is left: 0.2
    // × 255 = 51.
    EXPECT_TRUE(isMagenta(pixelAt(*context, 230, y), 51)) << "faint line to the view's edge";
    EXPECT_EQ(pixelAt(*context, 25 * zoom(), y + 4).a, 0);
}

TEST_P(QMMagnetDrawingTest, GuidesDrawOnlyWhenUsedAndSwitchedOn)
{
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 40}, {1, 40}}, true, nullptr);
    auto unused = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 70}, {1, 70}}, true, nullptr);
    // Only the line at y = 40 is near enough to be marked; the one at y = 70 is 28 away.
    C::alignedDynamicMagnet(point(50, 42), {line, unused}, false, true, t);
    unused->drawWithTransformer(*context, t, false, true);
    line->drawWithTransformer(*context, t, false, false); // guides off in the document
    EXPECT_TRUE(isBlank(*context));
    {
        // The line still carries its mark from the snap above, so the key alone decides whether it
        // shows.
        ScopedModifiers command(C::CommandKey); // Command turns them back on
        line->drawWithTransformer(*context, t, false, false);
    }
    EXPECT_FALSE(isBlank(*context));
}

TEST_P(QMMagnetDrawingTest, UsedUserGuideSpansTheViewOpaque)
{
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto guide = QMStaticMagnetLineCustom::staticMagnetLineWithLine({{30, 0}, {30, 1}}, true, nullptr);
    // The point is 2 away from x = 30 and marks the guide as used.
    C::alignedDynamicMagnet(point(32, 20), {guide}, false, true, t);
    guide->drawWithTransformer(*context, t, false, true);
    const double x = 30 * zoom();
    EXPECT_TRUE(isMagenta(pixelAt(*context, x, 1), 255));
    EXPECT_TRUE(isMagenta(pixelAt(*context, x, 158), 255));
    EXPECT_EQ(pixelAt(*context, x + 2, 80).a, 0);
}

TEST_P(QMMagnetDrawingTest, UsedPointDrawsARedCrossOnce)
{
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto target = QMStaticMagnetPoint::staticMagnetPointWithPosition({40, 30}, nullptr);
    C::alignedDynamicMagnet(point(43, 33), {target}, false, true, t);
    target->drawWithTransformer(*context, t, false, false); // points ignore the switches
    // The 3 is not scaled, so the arm must reach that far at both zooms.
    const Pixel arm = pixelAt(*context, 40 * zoom() + 3, 30 * zoom());
    EXPECT_TRUE(arm.a >= 100 && arm.r == arm.a && arm.g == 0 && arm.b == 0);
    // Empty on the diagonal, so the arms run level and upright.
    EXPECT_EQ(pixelAt(*context, 40 * zoom() + 3, 30 * zoom() + 3).a, 0);
    // The mark is gone after one draw, unlike that of a line, which is still drawn after an
    // earlier call with the guides off.
    EXPECT_FALSE(target->isUsed());
}

TEST_P(QMMagnetDrawingTest, UsedCircleDrawsItsRing)
{
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto circle = QMStaticMagnetCircle::staticMagnetCircleWithCenter({60, 40}, 20);
    // The point is 22 from the centre and so 2 outside the ring of radius 20.
    C::alignedDynamicMagnet(point(60, 62), {circle}, false, true, t);
    circle->drawWithTransformer(*context, t, false, true);
    // A ring has no faint line over it, so its strength is plain 0.8 × 255 = 204, not 214.
    EXPECT_TRUE(isMagenta(pixelAt(*context, 60 * zoom(), 60 * zoom()), 204));
    EXPECT_TRUE(isMagenta(pixelAt(*context, 80 * zoom(), 40 * zoom()), 204));
    EXPECT_EQ(pixelAt(*context, 60 * zoom(), 40 * zoom()).a, 0);
}

TEST_P(QMMagnetDrawingTest, UsedCrossDrawsTheSpokeAndFaintDiagonals)
{
    // Held before the snap, since the cross takes part only with Shift.
    ScopedModifiers shift(C::ShiftKey);
    MagnetTestTransformer t(zoom(), {}, {240, 160});
    auto cross = QMStaticMagnetCross::staticMagnetCrossWithCenter({40, 40}, nullptr);
    C::alignedDynamicMagnet(point(60, 42), {cross}, false, true, t);
    cross->drawWithTransformer(*context, t, false, true);
    EXPECT_TRUE(isMagenta(pixelAt(*context, 50 * zoom(), 40 * zoom()), 214)) << "spoke, under the faint line";
    EXPECT_TRUE(isMagenta(pixelAt(*context, 10 * zoom(), 40 * zoom()), 51)) << "faint line on the other side";
    // (20, 20) lies on the diagonal through the centre (40, 40); anti-aliasing may take it below
    // the full 51.
    EXPECT_TRUE(isMagentaBetween(pixelAt(*context, 20 * zoom(), 20 * zoom()), 20, 51)) << "faint 45° line";

    // A fresh bitmap, because the blank check would otherwise find the first drawing.
    context = qm::DrawingContext::makeBitmap(240, 160);
    ScopedModifiers released(0);
    cross->drawWithTransformer(*context, t, false, true);
    EXPECT_TRUE(isBlank(*context)) << "Shift-only";
}

// At zoom 1 canvas and view units are the same, so a forgotten scaling shows only at 2.
INSTANTIATE_TEST_SUITE_P(Zoom, QMMagnetDrawingTest, ::testing::Values(1.0, 2.0));

TEST(QMMagnetGuideLineTest, CoincidentEndsDrawACircleOfDiameterSixteen)
{
    auto context = qm::DrawingContext::makeBitmap(100, 100);
    QMStaticMagnetLine::drawLine(*context, {{50, 50}, {50, 50}}, true, {0, 0, 100, 100});
    // A ring of radius 8 around the point, half on each of the pixels it straddles.
    EXPECT_TRUE(isMagentaBetween(pixelAt(*context, 58, 50), 80, 204));
    EXPECT_TRUE(isMagentaBetween(pixelAt(*context, 42, 50), 80, 204));
    EXPECT_TRUE(isMagentaBetween(pixelAt(*context, 50, 58), 80, 204));
    EXPECT_EQ(pixelAt(*context, 50, 50).a, 0);
    EXPECT_EQ(pixelAt(*context, 80, 50).a, 0) << "no faint line";

    auto blank = qm::DrawingContext::makeBitmap(100, 100);
    // {} also has coincident ends, at (0, 0), but counts as no line at all and gets no ring.
    QMStaticMagnetLine::drawLine(*blank, {}, true, {0, 0, 100, 100});
    EXPECT_TRUE(isBlank(*blank)) << "the zero line draws nothing";
}

// View points are canvas points times 2, plus (10, 0). The target's centre (10, 10) becomes (30,
// 20) and the moving centre (10, 65) becomes (30, 130). The guide's own start (10, 0) plays no
// part.
TEST(QMMagnetGuideLineTest, CentreLineGuideRunsFromTargetCentreAbreastOfTheMovingCentre)
{
    MagnetTestTransformer t(2, {10, 0});
    auto target = makeGraphic({0, 0, 20, 20});
    auto moving = makeGraphic({5, 60, 10, 10});
    auto centreLine = QMStaticMagnetLineSide::staticMagnetLineWithLine({{10, 0}, {10, 1}}, true, 8, target.get());
    centreLine->setAlignedDynamicMagnetForDrawing(point(10, 65, moving.get()));
    const QMLine line = centreLine->viewLineForDrawingWithTransformer(t);
    EXPECT_EQ(line.start, qm::Point(30, 20));
    EXPECT_EQ(line.end, qm::Point(30, 130));
}

} // namespace
