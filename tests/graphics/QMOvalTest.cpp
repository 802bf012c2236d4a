/*
 * Checks an oval's outline and angles: when two angles make a full turn, where the outline's
 * joints lie, and how binding, mirroring and archiving treat the angles. Ovals are made in a
 * document fixture and changed through their setters, after which drawingPathInShape gives the
 * path in the shape's own coordinates, with y pointing up. The last test moves that path to the
 * canvas and compares its pixels with an SVG rendering, so it needs rsvg-convert to be present.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "PathGraphicTestSupport.h"
#include "graphics/QMOval.h"
#include "library/QMValueProviderExpression.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NumberFormatter.h"
#include "platform/qt/QtImage.h"

using namespace qm;

TEST(QMOval, NewOvalIsFullAndClosed)
{
    PathGraphicFixture f;
    auto o = f.make<QMOval>();
    EXPECT_EQ(o->name(), "Oval");
    EXPECT_TRUE(o->isFullOval());
    EXPECT_TRUE(o->isClosed());
    o->setEndAngle(90);
    EXPECT_FALSE(o->isFullOval());
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change End Angle");
}

TEST(QMOval, FullOvalComparesAnglesModulo360)
{
    PathGraphicFixture f;
    struct Case {
        double start, end;
        // The expected values fit a remainder by 360 that keeps its sign. 10 and 370 both leave
        // 10, and -30 and -390 both leave -30, but 90 and -270 stay 90 and -270 and so make an arc
        // although they lie 360 apart. A gap of 0.0005 still counts as equal, one of 0.01 does
        // not.
        bool full;
    } cases[] = {{0, 360, true}, {10, 370, true}, {90, -270, false}, {0, 0.0005, true}, {0, 0.01, false},
                 {-30, -390, true}};
    for (const Case &c : cases) {
        auto o = f.make<QMOval>();
        o->setStartAngle(c.start);
        o->setEndAngle(c.end);
        EXPECT_EQ(o->isFullOval(), c.full) << c.start << " " << c.end;
    }
}

TEST(QMOval, BoundAngleMakesAnArc)
{
    PathGraphicFixture f;
    auto o = f.make<QMOval>();
    o->setStartAngle(10);
    o->setEndAngle(370);
    ASSERT_TRUE(o->isFullOval());
    std::optional<PLError> error;
    auto provider = QMValueProviderExpression::providerWithExpression("10", o.get(), error);
    ASSERT_TRUE(provider);
    // The expression yields the same 10 that is already stored, so the angles still match modulo
    // 360. The binding alone must turn the oval into an arc, because a bound angle can change.
    o->setPropertyValueProviders({{"startAngle", provider}});
    ASSERT_TRUE(o->hasVariableValueForProperty("startAngle"));
    EXPECT_FALSE(o->isFullOval());
}

TEST(QMOval, CircleJointsSitOnTheDiagonals)
{
    PathGraphicFixture f;
    // Gives the direction of each joint from the centre c, folded into one quadrant. Adding 360
    // first keeps the remainder positive: a joint at -135 degrees becomes 225 and then 45.
    auto angles = [](const BezierPath &p, Point c) {
        std::vector<double> result;
        for (const PathElement &e : p.elements()) {
            if (e.type == PathElementType::ClosePath)
                continue;
            Point q = e.endPoint();
            double a = std::atan2(q.y - c.y, q.x - c.x) * 180 / std::numbers::pi;
            result.push_back(std::fmod(a + 360, 90.0));
        }
        return result;
    };
    // A height of 99.9995 against a width of 100 must still pass as a circle, so isCircular
    // compares with a tolerance.
    for (double h : {100.0, 99.9995}) {
        auto o = f.make<QMOval>();
        o->setHeight(h);
        ASSERT_TRUE(o->isCircular());
        for (double a : angles(*o->drawingPathInShape(), {50, h / 2}))
            EXPECT_NEAR(a, 45, 0.01);
    }
    auto o = f.make<QMOval>();
    o->setHeight(60);
    for (double a : angles(*o->drawingPathInShape(), {50, 30})) {
        // Rounding can leave a joint on an axis just below 90 instead of at 0, so both ends of the
        // range are accepted.
        double m = std::fmod(a, 90.0);
        EXPECT_TRUE(m < 0.01 || m > 89.99) << a;
    }
}

TEST(QMOval, ArcRunsClockwiseFromTheStartAngle)
{
    PathGraphicFixture f;
    auto o = f.make<QMOval>();
    o->setWidth(100);
    o->setHeight(60);
    // Running clockwise from 0 to 90 passes through -90 and -180, which makes 270 degrees and not
    // 90.
    o->setEndAngle(90);
    BezierPath p = *o->drawingPathInShape();
    EXPECT_EQ(p.element(0).type, PathElementType::MoveTo);
    EXPECT_EQ(p.element(0).points[0], Point(100, 30));
    // Three quarters of the ellipse plus the way to the centre: the lower-left quadrant is
    // filled, the upper-right one (between 0 and 90 degrees) is not.
    EXPECT_TRUE(p.contains({30, 20}));
    EXPECT_TRUE(p.contains({20, 40}));
    // The point lies inside the full ellipse (0.16 + 0.25 is below 1), so only the missing
    // quadrant can exclude it.
    EXPECT_FALSE(p.contains({70, 45}));
    o->setIsClosed(false);
    EXPECT_EQ(f.document.m_undo->undoActionName(), "QMIsClosed");
    BezierPath open = *o->drawingPathInShape();
    EXPECT_NE(open.elements().back().type, PathElementType::ClosePath);
    // An open arc stops at its end angle, here the top of the ellipse at 90 degrees, without the
    // line to the centre.
    EXPECT_NEAR(open.currentPoint().x, 50, 1e-9);
    EXPECT_NEAR(open.currentPoint().y, 60, 1e-9);
}

TEST(QMOval, MirroringExchangesAndReflectsAngles)
{
    PathGraphicFixture f;
    struct Case {
        bool v, h;
        // The first flag maps an angle a to 180 - a, the second to 360 - a. Mirroring also
        // reverses the direction, so start and end change places to keep the arc clockwise: 0 and
        // 90 become 180 and 90, stored as 90 and 180. With both flags the two exchanges cancel
        // out.
        double start, end;
    } cases[] = {{true, false, 90, 180}, {false, true, 270, 360}, {true, true, 180, 270}};
    for (const Case &c : cases) {
        auto o = f.make<QMOval>();
        o->setEndAngle(90);
        o->flipVertical(c.v, c.h);
        EXPECT_EQ(o->startAngle(), c.start) << c.v << c.h;
        EXPECT_EQ(o->endAngle(), c.end) << c.v << c.h;
    }
}

TEST(QMOval, ArchiveWithoutKeysIsAFullClosedOval)
{
    PathGraphicFixture f;
    QMOval::registerArchiveClasses();
    auto o = KeyedUnarchiver::unarchiveObjectWithData(archiveOfClass("QMOval", [](KeyedArchiver &) {}))
                 .toObjectOfClass<QMOval>();
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->isFullOval());
    EXPECT_TRUE(o->isClosed());
    auto arc = f.make<QMOval>();
    arc->setStartAngle(30);
    arc->setEndAngle(200);
    arc->setIsClosed(false);
    auto d = KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(arc)))
                 .toObjectOfClass<QMOval>();
    EXPECT_EQ(d->startAngle(), 30);
    EXPECT_EQ(d->endAngle(), 200);
    EXPECT_FALSE(d->isClosed());
}

// The outline drawn through the drawing layer against rsvg-convert's rendering of the same
// ellipse, arc or pie slice written as SVG (y down, so y' = height - y).
TEST(QMOval, OutlinesMatchSvgRenderings)
{
    PathGraphicFixture f;
    const int W = 200, H = 160;
    struct Case {
        double start, end;
        bool closed, full;
        Rect frame;
    } cases[] = {
        {0, 0, true, true, {20, 30, 150, 90}},   {0, 0, true, true, {30, 20, 100, 100}},
        {0, 90, true, false, {20, 30, 150, 90}}, {30, 300, true, false, {20, 20, 120, 120}},
        {200, 10, true, false, {20, 30, 150, 90}}, {-45, 45, true, false, {40, 10, 100, 140}},
    };
    for (const Case &c : cases) {
        auto o = f.make<QMOval>();
        o->setFrame(c.frame);
        o->setStartAngle(c.start);
        o->setEndAngle(c.end);
        o->setIsClosed(c.closed);
        ASSERT_EQ(o->isFullOval(), c.full);
        const Rect &r = c.frame;
        const double rx = r.size.width / 2, ry = r.size.height / 2;
        // SVG counts y from the top, so the centre is measured from the other edge of the image.
        const double cx = r.center().x, cy = H - r.center().y;
        QString svg;
        // An SVG arc whose ends coincide draws nothing, so a full oval has to be written as an
        // ellipse element.
        if (c.full) {
            svg = QStringLiteral("<ellipse cx='%1' cy='%2' rx='%3' ry='%4'/>").arg(shortest(cx), shortest(cy), shortest(rx), shortest(ry));
        } else {
            auto at = [&](double deg) {
                double a = deg * std::numbers::pi / 180;
                return std::pair{cx + rx * std::cos(a), cy - ry * std::sin(a)};
            };
            // Clockwise in y-up is the positive (sweep 1) direction once y points down.
            double sweep = std::fmod(std::fmod(c.start - c.end, 360) + 360, 360);
            auto [sx, sy] = at(c.start);
            auto [ex, ey] = at(c.end);
            // The large-arc flag depends on the clockwise sweep: 200 to 10 sweeps 190 degrees and
            // sets it, 30 to 300 sweeps only 90 and does not.
            svg = QStringLiteral("<path d='M %1 %2 A %3 %4 0 %5 1 %6 %7 L %8 %9 Z'/>")
                      .arg(shortest(sx), shortest(sy), shortest(rx), shortest(ry), sweep > 180 ? "1" : "0", shortest(ex), shortest(ey), shortest(cx), shortest(cy));
        }
        QImage expected = renderSvg(svg, W, H);
        ASSERT_FALSE(expected.isNull()) << "rsvg-convert failed";
        BezierPath path = o->drawingPathInShape()->transformed(o->canvasFromShapeTransform());
        QImage actual = renderPath(path, W, H);
        EXPECT_LE(inkDistance(actual, expected, 3), 1) << c.start << " " << c.end;
    }
}
