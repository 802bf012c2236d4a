/*
 * Follows line magnets from plain geometry up to whole snaps. The first tests cover projection,
 * crossings and the points where a line meets a rectangle or an outline. The next ones cover which
 * moving points each kind of line accepts, which decides the distance it reports and so whether it
 * can win a snap. The last test sends a user guide through the keyed archive and reads the bytes
 * back, both with the unarchiver and with an independent plist reader.
 */
#include <cmath>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineForMovingCanvas.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "common/ExternalTool.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

using C = QMMagnetController;

TEST(QMMagnetLineTest, PointsProjectOntoSegmentsAndInfiniteLines)
{
    // The point (15, 3) lies beyond the segment's end at x = 10. The finite line clamps the foot
    // to (10, 0), 5 across and 3 up, hence √34; the infinite one takes (15, 0), straight below at
    // distance 3.
    struct {
        bool infinite;
        qm::Point foot;
        double distance;
    } const rows[] = {{false, {10, 0}, std::sqrt(34.0)}, {true, {15, 0}, 3}};
    for (const auto &row : rows) {
        auto line = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 0}, {10, 0}}, row.infinite, nullptr);
        auto d = QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition({15, 3}, 8, nullptr, "info");
        EXPECT_DOUBLE_EQ(line->distanceFromDynamicMagnet(*d), row.distance);
        auto aligned = line->alignedDynamicMagnet(d);
        EXPECT_EQ(aligned->origin(), row.foot);
        // typeid needs the object itself to give its dynamic type; on the pointer it would name
        // only the pointer type.
        const auto &alignedMagnet = *aligned;
        EXPECT_EQ(typeid(alignedMagnet), typeid(QMDynamicMagnetPoint)) << "side points come back plain";
        EXPECT_EQ(aligned->userInfo(), qm::Value("info"));
    }
    // A finite line whose points coincide acts as its point.
    auto dot = QMStaticMagnetLine::staticMagnetLineWithLine({{2, 2}, {2, 2}}, false, nullptr);
    // From (2, 2) to (5, 6) is 3 across and 4 up, so the distance is 5.
    EXPECT_DOUBLE_EQ(dot->distanceFromDynamicMagnet(*point(5, 6)), 5);
}

TEST(QMMagnetLineTest, LinesCrossOnlyWithinFiniteSegments)
{
    // Only the first line can be infinite. The vertical line at x = 15 is therefore missed by the
    // segment that ends at 10, yet met once the same segment counts as infinite.
    struct {
        QMLine a;
        bool aInfinite;
        QMLine b;
        bool crosses;
        qm::Point at;
    } const rows[] = {
        {{{0, 0}, {10, 0}}, false, {{5, -5}, {5, 5}}, true, {5, 0}},
        {{{0, 0}, {10, 0}}, false, {{15, -5}, {15, 5}}, false, {}},
        {{{0, 0}, {10, 0}}, true, {{15, -5}, {15, 5}}, true, {15, 0}},
        {{{0, 0}, {10, 0}}, true, {{0, 1}, {10, 1.00009}}, false, {}}, // nearly parallel
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        auto a = QMStaticMagnetLine::staticMagnetLineWithLine(row.a, row.aInfinite, nullptr);
        auto b = QMStaticMagnetLine::staticMagnetLineWithLine(row.b, false, nullptr);
        // Starts at a value that no row expects, so a miss must be seen to reset the point to (0,
        // 0) and not merely leave it alone.
        qm::Point at(-1, -1);
        EXPECT_EQ(a->intersectionWithMagnetLine(*b, &at), row.crosses);
        EXPECT_TRUE(at.isClose(row.at));
    }
}

TEST(QMMagnetLineTest, InfiniteLineCrossesARectangleInEdgeOrder)
{
    const qm::Rect r(0, 0, 10, 10);
    using V = std::vector<qm::Point>;
    // Comparing whole vectors fixes the order of the hits as well as their positions.
    EXPECT_EQ(QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect({{0, 5}, {1, 5}}, r), (V{{0, 5}, {10, 5}}));
    EXPECT_EQ(QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect({{0, 20}, {1, 20}}, r), V{});
    // Through the top-left corner: met on the left and the top edge, kept once.
    EXPECT_EQ(QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect({{0, 10}, {10, 0}}, r), (V{{0, 10}, {10, 0}}));
    // Only the bottom-left corner: the left edge, then the bottom edge after the last check.
    EXPECT_EQ(QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect({{-1, 1}, {1, -1}}, r), (V{{0, 0}, {0, 0}}));
}

TEST(QMMagnetLineTest, OutlineCrossingsFallBackToTheNearestOutlinePoint)
{
    const qm::BezierPath square = qm::BezierPath::rect({0, 0, 10, 10});
    using V = std::vector<qm::Point>;
    // Only the number is checked: one crossing on the side x = 0 and one on x = 10.
    EXPECT_EQ(QMStaticMagnetLine::intersectionsOfLine({{-5, 5}, {15, 5}}, square).size(), 2u);
    // The stretch misses the square: its corner nearest to the line stands in, projected.
    const V stand = QMStaticMagnetLine::intersectionsOfLine({{20, -5}, {20, 15}}, square);
    ASSERT_EQ(stand.size(), 1u);
    // The corners (10, 0) and (10, 10) are equally far from x = 20. The answer comes from the
    // first, and projecting it onto the line gives (20, 0).
    EXPECT_TRUE(stand[0].isClose({20, 0}));
}

TEST(QMMagnetLineTest, SideLinesAttractOnlyMatchingPointTypes)
{
    // Rows: point types 1, 2, 3, 4, 8; columns: line types 1, 2, 4, 8.
    const std::int32_t lineTypes[] = {1, 2, 4, 8};
    struct {
        std::int32_t pointType;
        bool compatible[4];
    } const rows[] = {
        {1, {false, true, true, false}}, {2, {true, false, false, true}}, {3, {false, false, false, false}},
        {4, {false, false, true, true}}, {8, {true, true, false, false}},
    };
    for (const auto &row : rows)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "point " << row.pointType << " line " << lineTypes[c]);
            auto line = QMStaticMagnetLineSide::staticMagnetLineWithLine({{0, 0}, {0, 1}}, true, lineTypes[c], nullptr);
            auto d = QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition({1, 0}, row.pointType, nullptr);
            EXPECT_EQ(line->isCompatibleWith(*d), row.compatible[c]);
            // A line that does not match answers an infinite distance, so it can never be the
            // nearest one.
            EXPECT_EQ(line->distanceFromDynamicMagnet(*d), row.compatible[c] ? 1 : INFINITY);
            EXPECT_TRUE(line->isCompatibleWith(*point(1, 0))) << "plain points match every line";
        }
}

TEST(QMMagnetLineTest, MovingRectangleSnapsCornersToEdgesAndCentreToCentreLines)
{
    ScopedModifiers noKeys(0);
    MagnetTestTransformer t;
    auto centreLine = QMStaticMagnetLineSide::staticMagnetLineWithLine({{100, 0}, {100, 1}}, true, 8, nullptr);
    // Its left edge is 1 away from x = 100, its centre 3: the centre line takes only the centre.
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({99, 0, 4, 4}, nullptr);
    // The rectangle's centre is at x = 101 and moves to 100, which takes the origin from 99 to 98.
    EXPECT_EQ(C::alignedDynamicMagnet(rect, {centreLine}, false, true, t)->origin(), qm::Point(98, 0));
    auto edge = QMStaticMagnetLineSide::staticMagnetLineWithLine({{100, 0}, {100, 1}}, true, 2, nullptr);
    // The same rectangle can be used again because a snap leaves its input unchanged. Now the
    // corner at x = 99 goes to 100, and the origin with it.
    EXPECT_EQ(C::alignedDynamicMagnet(rect, {edge}, false, true, t)->origin(), qm::Point(100, 0));
}

TEST(QMMagnetLineTest, MovingCanvasLinesFaceOneSideOfTheMovingCanvas)
{
    // The line type picks the offset to look at, x for 2 and y for 1, and the flag picks its sign:
    // -1 when true, 1 when false. An offset of 0 on that axis never matches.
    struct {
        std::int32_t lineType;
        bool bottomOrLeft;
        std::int64_t x, y;
        bool compatible;
    } const rows[] = {
        {2, true, -1, 0, true},  {2, true, 1, 0, false},  {2, false, -1, 0, false}, {2, false, 1, 0, true},
        {1, true, 0, -1, true},  {1, true, 0, 1, false},  {1, false, 0, -1, false}, {1, false, 0, 1, true},
        {2, true, 0, -1, false}, // a bottom midpoint is no match for a vertical edge
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        // The coordinates are the same in every row, also for type 1, so the answer rests on the
        // type and the flag alone.
        auto line = QMStaticMagnetLineForMovingCanvas::staticMagnetLineWithLine({{0, 0}, {0, 1}}, true, row.lineType,
                                                                                row.bottomOrLeft, nullptr);
        auto d = QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition({0, 0}, row.x, row.y, nullptr);
        EXPECT_EQ(line->isCompatibleWith(*d), row.compatible);
    }
}

TEST(QMMagnetLineTest, ProportionalLineTakesRectanglesByTheirOrigin)
{
    ScopedModifiers shift(C::ShiftKey);
    MagnetTestTransformer t(2);
    auto onlyRects = QMStaticMagnetLineProportional::staticMagnetLineWithLine(
        {{0, 0}, {1, 1}}, true, nullptr, qm::ValueMap{{"onlyForDynamicMagnetRectangle", true}});
    EXPECT_EQ(onlyRects->priority(), 10);
    // With the flag in its user info the line refuses plain points altogether, whatever their
    // distance.
    EXPECT_FALSE(onlyRects->attracts(*point(500, 0), t));
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({10, 0, 5, 5}, nullptr);
    EXPECT_TRUE(onlyRects->attracts(*rect, t)) << "at any distance";
    auto aligned = C::alignedDynamicMagnet(rect, {onlyRects}, false, true, t);
    const auto &alignedMagnet = *aligned;
    // What comes back is a plain point, not a rectangle, so a caller that expects to cast the
    // result to a rectangle gets nothing.
    EXPECT_EQ(typeid(alignedMagnet), typeid(QMDynamicMagnetPoint));
    // The origin (10, 0) is projected onto the line y = x, which gives (5, 5).
    EXPECT_EQ(aligned->origin(), qm::Point(5, 5));

    auto diagonal = QMStaticMagnetLineProportional::staticMagnetLineWithLine({{0, 0}, {1, 1}}, true, nullptr);
    // Without the flag points are taken too, and from far off: (500, 0) is more than 350 away from
    // its foot.
    EXPECT_EQ(C::alignedDynamicMagnet(point(500, 0), {diagonal}, false, true, t)->origin(), qm::Point(250, 250));
}

TEST(QMMagnetLineTest, UserGuidesArchiveTheirLineAndReadBackWithDefaults)
{
    QMStaticMagnetLine::registerArchiveClasses();
    auto guide = QMStaticMagnetLineCustom::staticMagnetLineWithLine({{0, 12.5}, {1, 12.5}}, true, nullptr);
    // Priority and mark are set to unusual values to show that they are not stored: the guide read
    // back has priority 1 and is unused.
    guide->setPriority(7);
    guide->setIsUsed(true);
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(guide));
    auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMStaticMagnetLineCustom>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isInfinite());
    EXPECT_EQ(back->line().start, qm::Point(0, 12.5));
    EXPECT_EQ(back->line().end, qm::Point(1, 12.5));
    EXPECT_EQ(back->priority(), 1);
    EXPECT_FALSE(back->isUsed());

    // Skipping here ends the test, but the checks above have already run and still count.
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 not installed";
    // Follows the archive by hand: $top holds the index of the root object within $objects, and
    // class, graphic and user info are further indexes into that list. The flag and the two points
    // are stored in the guide itself.
    const QByteArray script = R"(
import plistlib, sys
a = plistlib.loads(sys.stdin.buffer.read())
objs = a["$objects"]
guide = objs[a["$top"]["root"].data]
print(objs[guide["$class"].data]["$classname"], guide["isInfinite"], guide["lineFrom"], guide["lineTo"],
      objs[guide["graphic"].data], objs[guide["userInfo"].data])
)";
    QTemporaryDir dir;
    const QString path = dir.filePath("guide.py");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script);
    // Closed before the tool starts, so that the script is fully written when the other process
    // reads it.
    file.close();
    // The missing graphic and user info are stored as references to $null, not left out. Trimming
    // removes the line end that print adds.
    EXPECT_EQ(qmtest::runTool("python3", {path}, data).trimmed(), "QMStaticMagnetLineCustom True {0, 12.5} {1, 12.5} $null $null");
}

} // namespace
