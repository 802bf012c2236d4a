/*
 * Checks a regular polygon inscribed in the ellipse of its rectangle: its outline, its side count
 * and flip flags with their undo steps, and its archived form. Many tests place a polygon through
 * makePolygon, change it and read the corners back from its drawing path. The outline test calls
 * the static builder directly and compares it with expectedCorner, a separate calculation. Further
 * tests turn fixed and flexible margins into alignment codes and check that a resized frame moves
 * the corners by those codes. A parameterised suite at the end runs one shared setter check over
 * three properties.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "GroupTestSupport.h"
#include "PathGraphicTestSupport.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMStar.h"
#include "library/QMValueProviderExpression.h"
#include "platform/KeyedUnarchiver.h"

using namespace qm;

namespace {

// The frame starts at (0, 0) and the anchor carries the position, so corners in shape space do not
// depend on where the rectangle lies. A 100 × 60 polygon at (10, 10) still has its top at y = 60.
std::shared_ptr<QMPolygon> makePolygon(GroupFixture &f, const Rect &rectInGroup, QMGroup *parent = nullptr)
{
    auto p = QMPolygon::polygonWithCanvas(&f.canvas);
    p->setFrame({0, 0, rectInGroup.size.width, rectInGroup.size.height});
    p->setAnchor(rectInGroup.origin);
    (parent ? parent : f.root.get())->addGraphic(p);
    // Closing the group before clearing lets the setup steps go with the history, so undo names
    // and undo() in a test refer to that test's own changes.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->removeAllActions();
    return p;
}

// Corner k of n on the ellipse of r, computed apart from the model's formula: in degrees,
// at long double precision, turning clockwise from the top.
Point expectedCorner(const Rect &r, long n, long k, bool flipX, bool flipY)
{
    // The product with 360.0L comes first, so k / n is never an integer division. For n = 4, k = 1
    // gives 0 degrees, the right-hand corner, and k = 2 gives -90, the bottom.
    const long double degrees = 90.0L - 360.0L * k / n;
    const long double radians = degrees * std::numbers::pi_v<long double> / 180.0L;
    const long double rx = r.size.width / 2.0L, ry = r.size.height / 2.0L;
    const long double cx = r.origin.x + rx, cy = r.origin.y + ry;
    return {double(cx + (flipX ? -1 : 1) * std::cos(radians) * rx),
            double(cy + (flipY ? -1 : 1) * std::sin(radians) * ry)};
}

TEST(QMPolygon, NewPolygonHasFiveSidesFromTheTopCentre)
{
    GroupFixture f;
    auto p = makePolygon(f, {0, 0, 100, 60});
    EXPECT_EQ(p->name(), "Polygon");
    EXPECT_EQ(p->numberOfSides(), 5);
    EXPECT_FALSE(p->isFlippedByHorizontalAxis());
    EXPECT_FALSE(p->isFlippedByVerticalAxis());
    EXPECT_FALSE(p->supportsText());
    EXPECT_TRUE(p->isGradientBasedOnPathBounds());
    const auto c = corners(*p->drawingPathInShape());
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(c[0].x, 50, 1e-12);
    EXPECT_NEAR(c[0].y, 60, 1e-12);
    EXPECT_GT(c[1].x, 50); // clockwise in y-up space: the next corner is to the right
}

TEST(QMPolygon, OutlineFollowsTheEllipseForEverySideCount)
{
    const Rect r(10, -20, 200, 100);
    // Every count up to 360 with every flip; beyond, a spread up to the limit.
    std::vector<int> counts;
    for (int n = 0; n <= 360; ++n)
        counts.push_back(n);
    // Gives 361, 860, 1359 and so on. The limit is left out here and added once below, so it is
    // tested whatever the step lands on.
    for (int n = 361; n < QMPolygon::kMaximumNumberOfSides; n += 499)
        counts.push_back(n);
    counts.push_back(QMPolygon::kMaximumNumberOfSides);
    for (int n : counts) {
        // Bit 0 is the x flip and bit 1 the y flip. Counts up to 360 run through 0 to 3; above
        // that the step of 3 leaves only no flip and both.
        for (int flips = 0; flips < 4; flips += n > 360 ? 3 : 1) {
            const bool flipX = flips & 1, flipY = flips & 2;
            const BezierPath path = QMPolygon::outline(r, n, flipX, flipY, std::nullopt);
            if (n == 0) {
                EXPECT_TRUE(path.isEmpty());
                continue;
            }
            // One MoveTo, n - 1 further corners and a ClosePath make n + 1 elements, so even a
            // single side gives two. A wrong count ends the test here, before the loop below
            // indexes the corners.
            ASSERT_EQ(path.elementCount(), n + 1) << n;
            EXPECT_EQ(path.element(0).type, PathElementType::MoveTo);
            EXPECT_EQ(path.elements().back().type, PathElementType::ClosePath);
            const auto c = corners(path);
            for (int k = 0; k < n; ++k) {
                const Point e = expectedCorner(r, n, k, flipX, flipY);
                ASSERT_NEAR(c[k].x, e.x, 1e-9) << n << " corner " << k << " flips " << flips;
                ASSERT_NEAR(c[k].y, e.y, 1e-9) << n << " corner " << k << " flips " << flips;
                // The ellipse of r has its centre at (110, 30) and radii 100 and 50, so u and v
                // bring a corner onto the unit circle. This needs nothing from expectedCorner and
                // is a second, independent check.
                const double u = (c[k].x - 110) / 100, v = (c[k].y - 30) / 50;
                ASSERT_NEAR(u * u + v * v, 1, 1e-12);
            }
        }
    }
}

TEST(QMPolygon, DegenerateSideCounts)
{
    const Rect r(0, 0, 40, 20);
    EXPECT_TRUE(QMPolygon::outline(r, 0, false, false, std::nullopt).isEmpty());
    const BezierPath one = QMPolygon::outline(r, 1, false, false, std::nullopt);
    ASSERT_EQ(corners(one).size(), 1u);
    EXPECT_EQ(corners(one)[0], Point(20, 20));
    const auto two = corners(QMPolygon::outline(r, 2, false, false, std::nullopt));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two[0].x, 20, 1e-12);
    EXPECT_NEAR(two[1].x, 20, 1e-12);
    EXPECT_NEAR(two[0].y, 20, 1e-12);
    EXPECT_NEAR(two[1].y, 0, 1e-12);
}

TEST(QMPolygon, SidesAreClampedAndUndoable)
{
    GroupFixture f;
    auto p = makePolygon(f, {0, 0, 100, 100});
    // The cases run in order on one polygon, and the last leaves the maximum stored. The undo
    // check below expects to return to that value.
    struct Case {
        int requested, stored;
    } cases[] = {{8, 8}, {0, 0}, {-3, 0}, {QMPolygon::kMaximumNumberOfSides + 1, QMPolygon::kMaximumNumberOfSides}};
    for (const Case &c : cases) {
        p->setNumberOfSides(c.requested);
        EXPECT_EQ(p->numberOfSides(), c.stored) << c.requested;
    }
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->removeAllActions();
    p->setNumberOfSides(7);
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Number of Polygon Sides");
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(p->numberOfSides(), QMPolygon::kMaximumNumberOfSides);
    p->setValueForKey(Value(4), "numberOfSides");
    EXPECT_EQ(p->numberOfSides(), 4);
}

TEST(QMPolygon, FlipsToggleTheFlagsAndMirrorTheOutline)
{
    GroupFixture f;
    auto p = makePolygon(f, {10, 10, 100, 60});
    const auto start = corners(*p->drawingPathInShape());
    p->flipVertical(false, true);
    EXPECT_TRUE(p->isFlippedByHorizontalAxis());
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Flip");
    const auto flipped = corners(*p->drawingPathInShape());
    EXPECT_NEAR(flipped[0].y, 0, 1e-12); // the first corner moves to the bottom
    p->flipVertical(false, true);
    EXPECT_FALSE(p->isFlippedByHorizontalAxis());
    const auto back = corners(*p->drawingPathInShape());
    ASSERT_EQ(back.size(), start.size());
    // Comparing by index asks for more than the same shape: after two flips the starting corner
    // and the direction must be back as well.
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].x, start[i].x, 1e-9);
        EXPECT_NEAR(back[i].y, start[i].y, 1e-9);
    }
    // A vertical-axis flip reverses the direction: the second corner is on the left.
    p->flipVertical(true, false);
    EXPECT_TRUE(p->isFlippedByVerticalAxis());
    EXPECT_FALSE(p->isFlippedByHorizontalAxis());
    const auto reversed = corners(*p->drawingPathInShape());
    EXPECT_LT(reversed[1].x, reversed[0].x);
}

TEST(QMPolygon, StyleTransferTakesTheSideCount)
{
    GroupFixture f;
    auto polygon = makePolygon(f, {0, 0, 100, 100});
    auto star = QMStar::starWithCanvas(&f.canvas);
    f.root->addGraphic(star);
    star->setNumberOfSides(9);
    polygon->takeStyleFromGraphic(*star);
    EXPECT_EQ(polygon->numberOfSides(), 9);
    auto oval = QMRectangularGraphic::rectangularGraphicWithCanvas(&f.canvas);
    // The plain rectangular graphic must leave the 9 in place, not reset it to a default.
    polygon->takeStyleFromGraphic(*oval);
    EXPECT_EQ(polygon->numberOfSides(), 9);
}

// On each axis the two margins give one code: 1 for a fixed minimum and flexible maximum, 0 for
// the reverse, 2 when both are flexible. Switching the minimum off through its control-point
// setter must not leave both margins fixed, so the maximum gives way.
TEST(QMPolygon, MarginsGiveTheAlignmentCodes)
{
    GroupFixture f;
    auto p = makePolygon(f, {0, 0, 100, 100});
    // New graphics: minimum-x margin fixed, minimum-y margin flexible.
    EXPECT_EQ(p->xAlignment(), 1);
    EXPECT_EQ(p->yAlignment(), 0);

    p->setFlexibleMaxX(false);
    p->setFlexibleControlPointMinX(true);
    p->setFlexibleControlPointMaxX(false);
    ASSERT_TRUE(p->flexibleMinX());
    ASSERT_FALSE(p->flexibleMaxX());
    // Off with the maximum margin fixed: the maximum margin becomes flexible.
    p->setFlexibleControlPointMinX(false);
    EXPECT_TRUE(p->flexibleMaxX());
    EXPECT_FALSE(p->flexibleMinX());
    EXPECT_EQ(p->xAlignment(), 1);
    p->setFlexibleControlPointMinX(true);
    EXPECT_EQ(p->xAlignment(), 2);
    EXPECT_TRUE(p->flexibleWidth());
    p->setFlexibleControlPointMaxX(false);
    EXPECT_EQ(p->xAlignment(), 0);
    EXPECT_FALSE(p->flexibleWidth());
    EXPECT_EQ(p->valueForKey("xAlignment").toInt(), 0);

    p->setValueForKey(Value(false), "flexibleControlPointMinY");
    EXPECT_TRUE(p->flexibleMaxY());
    EXPECT_EQ(p->yAlignment(), 1);

    auto frame = f.makeFrame(nullptr, {-10, -10, 300, 300});
    // The polygon's own codes are 0 and 1 by now. The frame yields them unchanged, while the root
    // group yields 2 on both axes.
    EXPECT_EQ(QMPolygon::effectiveXAlignmentOfPolygon(*p, f.root.get()), 2);
    EXPECT_EQ(QMPolygon::effectiveYAlignmentOfPolygon(*p, f.root.get()), 2);
    EXPECT_EQ(QMPolygon::effectiveXAlignmentOfPolygon(*p, frame.get()), 0);
    EXPECT_EQ(QMPolygon::effectiveYAlignmentOfPolygon(*p, frame.get()), 1);
}

TEST(QMPolygon, CornersFollowAResizedFrameByTheirAlignment)
{
    const Rect oldFrame(0, 0, 100, 100), newFrame(0, 0, 200, 300);
    struct Case {
        bool minX, maxX, minY, maxY;
    } cases[] = {{false, true, true, false}, {true, false, false, true}, {true, true, true, true}};
    for (const Case &c : cases) {
        GroupFixture f;
        auto frame = f.makeFrame(nullptr, oldFrame);
        auto p = makePolygon(f, {20, 20, 40, 20});
        // Both minimum margins are freed first and given their wanted value last, so no step
        // leaves the two margins of an axis fixed together. Fixing a minimum while its maximum is
        // still fixed would turn the maximum flexible and spoil the case.
        p->setFlexibleControlPointMinX(true);
        p->setFlexibleControlPointMinY(true);
        p->setFlexibleControlPointMaxX(c.maxX);
        p->setFlexibleControlPointMaxY(c.maxY);
        p->setFlexibleControlPointMinX(c.minX);
        p->setFlexibleControlPointMinY(c.minY);
        ASSERT_EQ(p->autoresizingFrame(), frame.get());
        const int ax = QMPolygon::effectiveXAlignmentOfPolygon(*p, frame.get());
        const int ay = QMPolygon::effectiveYAlignmentOfPolygon(*p, frame.get());
        std::vector<Point> before;
        for (Point q : corners(*p->drawingPathInShape()))
            before.push_back(p->groupFromShapeTransform().apply(q));

        // The context is fetched between lock and unlock and handed to the resize, so these steps
        // must stay in this order.
        f.canvas.lockAutoresizing();
        frame->setXYWidthHeight(0, 0, newFrame.size.width, newFrame.size.height, QMAnchorHandlingKeep,
                                *frame->lockedAutoresizingContext());
        f.canvas.unlockAutoresizing();

        const auto after = corners(*p->drawingPathInShape());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            // The expected place comes from one old corner alone, so each corner must move as a
            // single point with the same codes would; matching bounds are not enough.
            const Point expected = QMFrame::newPointForOldPoint(before[i], oldFrame, newFrame, ax, ay);
            const Point got = p->groupFromShapeTransform().apply(after[i]);
            EXPECT_NEAR(got.x, expected.x, 1e-9) << ax << ay << " corner " << i;
            EXPECT_NEAR(got.y, expected.y, 1e-9) << ax << ay << " corner " << i;
        }
    }
}

TEST(QMPolygon, FramesSeeTheCornersBounds)
{
    GroupFixture f;
    auto p = makePolygon(f, {10, 20, 100, 100});
    p->setNumberOfSides(4); // a diamond touches all four edges
    EXPECT_EQ(p->rectForFrameInGroupSpace(), p->rectInGroupSpace());
    p->setNumberOfSides(3); // the two lower corners sit at y = 50 - 50 sin 30°
    const Rect r = p->rectForFrameInGroupSpace();
    EXPECT_NEAR(r.origin.y, 20 + 25, 1e-9);
    EXPECT_NEAR(r.maxY(), 120, 1e-9);
    // The corners lie at 90, -30 and 210 degrees, so the width is 2 · 50 · cos 30°, about 86.6,
    // and less than the polygon's own rectangle.
    EXPECT_NEAR(r.size.width, 100 * std::sqrt(3.0) / 2, 1e-9);
    // Without corners there is nothing to bound. The result is an empty rectangle at the centre,
    // (10 + 50, 20 + 50), not at the origin.
    p->setNumberOfSides(0);
    EXPECT_EQ(p->rectForFrameInGroupSpace(), Rect(60, 70, 0, 0));
}

TEST(QMPolygon, MagnetsAreTheCentreLines)
{
    GroupFixture f;
    auto p = makePolygon(f, {10, 20, 100, 50});
    const auto lines = p->staticMagnetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, 8);
    EXPECT_EQ(lines[0].line.start, Point(60, 20));
    EXPECT_EQ(lines[0].line.end, Point(60, 70));
    EXPECT_EQ(lines[1].type, 4);
    EXPECT_EQ(lines[1].line.start, Point(110, 45));
    EXPECT_EQ(lines[1].line.end, Point(10, 45));
    EXPECT_EQ(QMPolygon::dynamicMagnetPositionForModificationWithRect({0, 0, 10, 30}), Point(5, 15));
    p->setIsHidden(true);
    EXPECT_TRUE(p->staticMagnetLines().empty());
}

TEST(QMPolygon, AnchorVariablesNeedATransformation)
{
    GroupFixture f;
    auto p = makePolygon(f, {10, 20, 100, 50});
    EXPECT_FALSE(p->needsTransformation());
    std::optional<PLError> error;
    auto provider = QMValueProviderExpression::providerWithExpression("10", p.get(), error);
    ASSERT_TRUE(provider);
    p->setPropertyValueProviders({{"displayAnchorY", provider}});
    EXPECT_TRUE(p->needsTransformation());
    // The providers go first, so that the rotation alone has to give the second true.
    p->setPropertyValueProviders({});
    p->setRotation(30);
    EXPECT_TRUE(p->needsTransformation());
}

TEST(QMPolygonArchive, RoundTripMissingKeysAndHostileCounts)
{
    PathGraphicFixture f;
    QMStar::registerArchiveClasses();
    auto p = f.make<QMPolygon>();
    p->setNumberOfSides(11);
    p->flipVertical(true, true);
    auto d = KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(p)))
                 .toObjectOfClass<QMPolygon>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->numberOfSides(), 11);
    EXPECT_TRUE(d->isFlippedByVerticalAxis());
    EXPECT_TRUE(d->isFlippedByHorizontalAxis());

    // An archive without the polygon's keys must still decode. The missing count reads as 0, not
    // as the 5 of a new polygon, and the path is then empty.
    auto empty = KeyedUnarchiver::unarchiveObjectWithData(archiveOfClass("QMPolygon", [](KeyedArchiver &) {}))
                     .toObjectOfClass<QMPolygon>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->numberOfSides(), 0);
    EXPECT_FALSE(empty->isFlippedByVerticalAxis());
    EXPECT_TRUE(empty->drawingPathInShape()->isEmpty());

    // The count must be limited before it is narrowed to int: the low 32 bits of 1 << 40 are zero,
    // so a plain cast would give 0 where the maximum is expected. Negative values end at 0, and 12
    // passes unchanged.
    struct Case {
        long long stored;
        int read;
    } cases[] = {{1LL << 40, QMPolygon::kMaximumNumberOfSides}, {-7, 0}, {INT32_MIN, 0}, {12, 12}};
    for (const Case &c : cases) {
        auto h = KeyedUnarchiver::unarchiveObjectWithData(archiveOfClass("QMPolygon", [&](KeyedArchiver &coder) {
                     coder.encodeInteger(c.stored, "numberOfSides");
                 })).toObjectOfClass<QMPolygon>();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->numberOfSides(), c.read) << c.stored;
        EXPECT_EQ(h->drawingPathInShape()->elementCount(), c.read ? c.read + 1 : 0);
    }
}

class PolygonSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(PolygonSetter, UndoCoalescingAndNotices)
{
    PathGraphicFixture f;
    auto g = f.make<QMPolygon>();
    expectSetterPattern(f, *g, GetParam());
}

// 7 and 9 differ from each other and from a new polygon's 5, so both are real changes. A flag has
// only one value besides its initial false, which is why its second value is empty.
INSTANTIATE_TEST_SUITE_P(Polygon, PolygonSetter,
                         ::testing::Values(SetterCase{"numberOfSides", 7, 9, false, "Change Number of Polygon Sides"},
                                           SetterCase{"isFlippedByHorizontalAxis", true, {}, false, "Flip"},
                                           SetterCase{"isFlippedByVerticalAxis", true, {}, false, "Flip"}));

} // namespace
