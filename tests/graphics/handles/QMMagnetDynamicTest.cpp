/*
 * Checks the moving magnets by themselves, without targets or a controller. A rectangle spreads
 * into nine points, each with offsets that tell its side of the centre, and moving one of these
 * points yields a new rectangle that remembers where the point landed. Point types and offsets are
 * two views of the same fact, so the tests set one and read the other. The rest covers empty
 * rectangles, a corner index out of range and the description texts.
 */
#include <gtest/gtest.h>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "platform/Logger.h"

namespace {

// One row of the expected table. An offset of -1 means the side with the smaller coordinate, 0 the
// centre and 1 the larger side.
struct ExpectedPoint {
    qm::Point position;
    std::int64_t xOffset, yOffset;
    std::int32_t type;
};

TEST(QMMagnetDynamicTest, RectangleHasCornersCentreAndSideMidpointsInOrder)
{
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({10, 20, 30, 40}, nullptr);
    // The rectangle spans x 10 to 40 and y 20 to 60, so its centre is (25, 40). The order matters
    // because callers pick points by index: 0 to 3 are the corners, 4 the centre, 5 to 8 the side
    // midpoints.
    const ExpectedPoint expected[] = {
        {{10, 20}, -1, -1, 8}, {{40, 20}, 1, -1, 8}, {{40, 60}, 1, 1, 8}, {{10, 60}, -1, 1, 8},
        {{25, 40}, 0, 0, 4},   {{25, 20}, 0, -1, 2}, {{40, 40}, 1, 0, 1}, {{25, 60}, 0, 1, 2},
        {{10, 40}, -1, 0, 1},
    };
    const auto &points = rect->pointMagnets();
    // Fatal on purpose: the loop below indexes the expected table by the number of actual points.
    ASSERT_EQ(points.size(), std::size(expected));
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]->position(), expected[i].position);
        EXPECT_EQ(points[i]->xOffset(), expected[i].xOffset);
        EXPECT_EQ(points[i]->yOffset(), expected[i].yOffset);
        EXPECT_EQ(points[i]->pointType(), expected[i].type);
    }
    // Compares pointers, so the origin magnet must be the first point itself and not an equal
    // copy.
    EXPECT_EQ(rect->originMagnet(), points[0]);
    EXPECT_EQ(rect->origin(), qm::Point(10, 20));
    EXPECT_EQ(rect->rect(), qm::Rect(10, 20, 30, 40));
    EXPECT_EQ(rect->corner(2), qm::Point(40, 60));
}

TEST(QMMagnetDynamicTest, MovingByOnePointMovesTheWholeRectangle)
{
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({10, 20, 30, 40}, nullptr, QString("tag"));
    // Point 6 is the midpoint (40, 40). Taking it to (43, 41) shifts everything by (3, 1), so the
    // origin goes from (10, 20) to (13, 21) and the size stays.
    auto moved = rect->magnetByMovingMagnetPoint(*rect->pointMagnets()[6], {43, 41});
    EXPECT_EQ(moved->rect(), qm::Rect(13, 21, 30, 40));
    ASSERT_TRUE(moved->alignedMagnetForDrawing());
    EXPECT_EQ(moved->alignedMagnetForDrawing()->origin(), qm::Point(43, 41));
    EXPECT_EQ(moved->userInfo(), qm::Value("tag"));
    EXPECT_EQ(rect->rect(), qm::Rect(10, 20, 30, 40)) << "the input is never changed";
}

TEST(QMMagnetDynamicTest, OffsetPointTypeFollowsItsOffsets)
{
    // The type that is read back follows from the offsets: both non-zero gives 8, only x gives 1,
    // only y gives 2, none gives 4. That is why 3 reads back as 4, and why 5, which is ignored,
    // leaves (1, 1) and reads as 8.
    struct {
        std::int32_t set;
        std::int64_t x, y;
        std::int32_t read;
    } const rows[] = {{1, -1, 0, 1}, {2, 0, -1, 2}, {3, 0, 0, 4}, {4, 0, 0, 4}, {8, -1, -1, 8}, {5, 1, 1, 8}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.set);
        // Starts at (+1, +1) so an ignored type shows.
        auto p = QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, 1, 1, nullptr);
        p->setPointType(row.set);
        EXPECT_EQ(p->xOffset(), row.x);
        EXPECT_EQ(p->yOffset(), row.y);
        EXPECT_EQ(p->pointType(), row.read);
    }
    EXPECT_EQ(QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, 0, 1, nullptr)->pointType(), 2);
    EXPECT_EQ(QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, -1, 0, nullptr)->pointType(), 1);
}

TEST(QMMagnetDynamicTest, ZeroSizeRectangleHasNineCoincidentPoints)
{
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({5, 7, 0, 0}, nullptr);
    // Equal points are not merged, so indexes stay valid even for an empty rectangle.
    ASSERT_EQ(rect->pointMagnets().size(), 9u);
    for (const auto &p : rect->pointMagnets())
        EXPECT_EQ(p->position(), qm::Point(5, 7));
}

TEST(QMMagnetDynamicTest, CornerBeyondThreeIsLoggedAndAnswersTheOrigin)
{
    // The log is shared by the whole process, so older messages have to go before the search below
    // can prove anything.
    qm::Logger::clear();
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({1, 2, 3, 4}, nullptr);
    EXPECT_EQ(rect->corner(4), qm::Point(1, 2));
    EXPECT_TRUE(qm::Logger::messages().contains("ASSERT FAILED: only 4 corners in rectanlge"));
}

TEST(QMMagnetDynamicTest, DescriptionsNameKindPositionAndType)
{
    EXPECT_EQ(QMDynamicMagnetPoint::dynamicMagnetPointWithPosition({1.5, 2}, nullptr)->description(),
              "QMDynamicMagnetPoint ({1.5, 2})");
    EXPECT_EQ(QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition({1, 2}, 3, nullptr)->description(),
              "QMDynamicMagnetPointSide ({1, 2}, Side)");
    // A type without a name is printed as unknown instead of failing.
    EXPECT_EQ(QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition({1, 2}, 9, nullptr)->description(),
              "QMDynamicMagnetPointSide ({1, 2}, unknown)");
    EXPECT_EQ(QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({1, 2}, -1, 1, nullptr)->description(),
              "QMDynamicMagnetPointWithOffset ({1, 2}, (-1, 1))");
    // A rectangle names its centre, (5, 2) here, and not its origin.
    EXPECT_EQ(QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({0, 0, 10, 4}, nullptr)->description(),
              "QMDynamicMagnetRectangle ({5, 2})");
}

} // namespace
