#include <gtest/gtest.h>

#include <cmath>

#include "foundation/QMClipPolygon.h"

using qm::Point;
using qm::QMClipperOperation;
using qm::QMClipPolygon;
using qm::WindingRule;

namespace {

std::vector<Point> square(double x, double y, double side, bool clockwise = false)
{
    std::vector<Point> c = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise)
        std::reverse(c.begin(), c.end());
    return c;
}

double area(const QMClipPolygon &polygon)
{
    double total = 0;
    for (const auto &c : polygon.contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const Point &a = c[i], &b = c[(i + 1) % c.size()];
            total += a.x * b.y - b.x * a.y;
        }
    return total / 2;
}

QMClipPolygon polygon(std::vector<std::vector<Point>> contours, WindingRule rule = WindingRule::NonZero)
{
    QMClipPolygon p;
    p.contours = std::move(contours);
    p.windingRule = rule;
    return p;
}

} // namespace

TEST(QMClipPolygon, FourOperationsOnOverlappingSquares)
{
    const auto a = polygon({square(0, 0, 10)});
    const auto b = polygon({square(5, 5, 10)});
    const struct {
        QMClipperOperation op;
        double area;
        int contours;
    } cases[] = {
        {QMClipperOperation::Union, 175, 1},
        {QMClipperOperation::Intersection, 25, 1},
        {QMClipperOperation::Difference, 75, 1},
        {QMClipperOperation::ExclusiveOr, 150, 2},
    };
    for (const auto &c : cases) {
        const auto result = QMClipPolygon::clip(c.op, a, b);
        ASSERT_TRUE(result) << int(c.op);
        EXPECT_NEAR(area(*result), c.area, 1e-9) << int(c.op);
        EXPECT_EQ(result->contourCount(), c.contours) << int(c.op);
    }
}

TEST(QMClipPolygon, EachOperandKeepsItsOwnFillRule)
{
    // Two nested squares turning the same way: a donut under even-odd, a full square under non-zero.
    const std::vector<std::vector<Point>> nested = {square(0, 0, 30), square(10, 10, 10)};
    const auto probe = polygon({square(12, 12, 6)});
    const auto evenOdd = QMClipPolygon::clip(QMClipperOperation::Intersection,
                                             polygon(nested, WindingRule::EvenOdd), probe);
    ASSERT_TRUE(evenOdd);
    EXPECT_NEAR(area(*evenOdd), 0, 1e-9);
    const auto nonZero = QMClipPolygon::clip(QMClipperOperation::Intersection,
                                             polygon(nested, WindingRule::NonZero), probe);
    ASSERT_TRUE(nonZero);
    EXPECT_NEAR(area(*nonZero), 36, 1e-9);
    // The same with the donut as the clip operand.
    const auto asClip = QMClipPolygon::clip(QMClipperOperation::Union, probe, polygon(nested, WindingRule::EvenOdd));
    ASSERT_TRUE(asClip);
    EXPECT_NEAR(area(*asClip), 900 - 100 + 36, 1e-9);
}

TEST(QMClipPolygon, ResultsMarkHolesAndKeepCollinearVertices)
{
    const auto result = QMClipPolygon::clip(QMClipperOperation::Difference, polygon({square(0, 0, 30)}),
                                            polygon({square(10, 10, 10)}));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->contourCount(), 2);
    EXPECT_EQ(result->holes, (std::vector<bool>{false, true}));
    EXPECT_EQ(result->windingRule, WindingRule::EvenOdd);
    // A vertex in the middle of an edge survives.
    const auto collinear = QMClipPolygon::clip(
        QMClipperOperation::Union, polygon({{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}}), polygon({}));
    ASSERT_TRUE(collinear);
    ASSERT_EQ(collinear->contourCount(), 1);
    EXPECT_EQ(collinear->contours[0].size(), 5u);
}

TEST(QMClipPolygon, RefusesCoordinatesOutsideTheGrid)
{
    const auto good = polygon({square(0, 0, 10)});
    for (double bad : {double(NAN), double(INFINITY), 1e15, -1e300}) {
        auto p = polygon({{{0, 0}, {bad, 0}, {0, 5}}});
        EXPECT_FALSE(QMClipPolygon::clip(QMClipperOperation::Union, good, p)) << bad;
        EXPECT_FALSE(QMClipPolygon::clip(QMClipperOperation::Union, p, good)) << bad;
    }
    const auto large = polygon({square(-1e11, -1e11, 2e11)});
    const auto result = QMClipPolygon::clip(QMClipperOperation::Intersection, large, good);
    ASSERT_TRUE(result);
    EXPECT_NEAR(area(*result), 100, 1e-6);
}
