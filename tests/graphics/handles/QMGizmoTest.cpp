/*
 * Checks the handles of a graphic by geometry, cursor and pixels. The geometry and cursor tests
 * build a graphic without a canvas, place a gizmo in its shape space, and send the position
 * through the graphic's transform and then the view transformer to get the view point where hits
 * and cursors are probed. Hit distances are in view units, so the same radius must hold at
 * different zooms. The drawing tests skip the transforms: they paint on a small bitmap and read
 * single pixels back. The tests share no state, since each builds its own graphics and
 * transformers.
 */
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "graphics/handles/QMAnchorPositionGizmo.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMGradientEndpointGizmo.h"
#include "graphics/handles/QMGradientEndpointRadiusGizmo.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/handles/QMRotationGizmo.h"
#include "graphics/PixelTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// view = zoom · canvas + margin, as the canvas view maps a canvas at the desk origin.
class MarginZoomTransformer : public TestViewTransformer {
public:
    MarginZoomTransformer(double zoom, Point margin)
    {
        // The parameter hides the inherited member of the same name, so without this-> the value
        // would be assigned to itself and the view would keep its old zoom.
        this->zoom = zoom;
        offset = margin;
        visible = {0, 0, 2000, 2000};
    }
};

// A graphic without canvas: rectangle (x, y, w, h) in shape space, anchor and rotation.
std::shared_ptr<QMRectangularGraphic> makeRotatedGraphic(Rect frame, Point anchor, double rotation)
{
    // The frame is in shape space and the anchor in canvas space: with anchor (50, 60) and no
    // rotation, shape point (20, 10) lands on canvas (70, 70).
    auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(nullptr);
    g->setFrame(frame);
    g->setAnchor(anchor);
    g->setRotation(rotation);
    return g;
}

// Walks from a view point in a direction given in degrees, where 0 is +x and 90 is +y. It turns a
// centre and a radius into probe points just inside or outside a handle.
Point along(Point from, double angleDegrees, double distance)
{
    double a = angleDegrees * std::numbers::pi / 180;
    return {from.x + distance * std::cos(a), from.y + distance * std::sin(a)};
}

// Each handle kind is probed 0.01 view units on either side of its own radius, in three
// directions. The gap absorbs rounding from the trigonometry, while a radius wrongly scaled by
// zoom 2 would miss by whole units.
TEST(QMGizmo, DiscHandlesHitStrictlyInsideTheirViewRadiusWhateverTheZoomAndTransform)
{
    struct Case {
        const char *name;
        double radius;
        std::function<QMGizmo::Ptr(QMRectangularGraphic *)> make;
    };
    // The corner of the frame {-20, -10, 40, 20} used below. Unrotated at zoom 2 it maps to canvas
    // (70, 70) and then view (440, 340).
    const Point corner(20, 10);
    const Case cases[] = {
        {"resize", 5, [&](auto *g) { return QMResizeGizmo::gizmoAtPosition(corner, 1, 1, g); }},
        {"anchor", 10, [](auto *g) { return QMAnchorPositionGizmo::gizmoAtPosition({0, 0}, g); }},
        {"rotation", 18, [](auto *g) { return QMRotationGizmo::gizmoAtPosition({0, 0}, g); }},
        {"gradient end", 5, [&](auto *g) { return QMGradientEndpointGizmo::gizmoAtPosition(corner, false, g); }},
    };
    for (double rotation : {0.0, 30.0}) {
        auto g = makeRotatedGraphic({-20, -10, 40, 20}, {50, 60}, rotation);
        for (double zoom : {1.0, 2.0}) {
            MarginZoomTransformer t(zoom, {300, 200});
            for (const Case &c : cases) {
                QMGizmo::Ptr gizmo = c.make(g.get());
                // The handle sits at its shape position through the graphic's transform.
                Point center = t.viewPointForModelPoint(g->canvasFromShapeTransform().apply(gizmo->position()));
                for (double angle : {0.0, 100.0, 225.0}) {
                    EXPECT_TRUE(gizmo->containsPoint(along(center, angle, c.radius - 0.01), t)) << c.name << zoom;
                    EXPECT_FALSE(gizmo->containsPoint(along(center, angle, c.radius + 0.01), t)) << c.name << zoom;
                }
                // Exactly on the radius is outside (an unrotated handle lies on whole view units).
                if (rotation == 0) {
                    // A rotated centre carries rounding errors that could tip an exact comparison
                    // either way, so the boundary itself is tested only at rotation 0.
                    EXPECT_FALSE(gizmo->containsPoint(center + Point(0, c.radius), t)) << c.name << zoom;
                }
            }
        }
    }
    // The base class has no hit area of its own: with anchor, margin and position all zero, the
    // probe is exactly on the gizmo and must still miss.
    auto g = makeRotatedGraphic({0, 0, 10, 10}, {0, 0}, 0);
    QMGizmo base({0, 0}, g.get());
    EXPECT_FALSE(base.containsPoint({0, 0}, MarginZoomTransformer(1, {})));
}

// The radius is given in model units but the tolerance in view units: 20 at zoom 2 draws a circle
// of 40, which is hit from about 35 to 45.
TEST(QMGizmo, RadiusRingHitsWithinFiveViewUnitsOnEitherSideOfTheCircle)
{
    auto g = makeRotatedGraphic({0, 0, 100, 100}, {10, 10}, 0);
    auto ring = QMGradientEndpointRadiusGizmo::gizmoAtPosition({50, 50}, 20, true, g.get());
    MarginZoomTransformer t(2, {100, 100});
    Point center = t.viewPointForModelPoint({60, 60});
    const double viewRadius = 40;
    struct Case {
        double offset;
        // The last case steps back by the full radius to the centre of the circle, which must miss
        // because the handle is a ring and not a disc.
        bool hit;
    } cases[] = {{4.9, true}, {-4.9, true}, {5.1, false}, {-5.1, false}, {0, true}, {-viewRadius, false}};
    for (const Case &c : cases) {
        for (double angle : {0.0, 37.0, 200.0})
            EXPECT_EQ(ring->containsPoint(along(center, angle, viewRadius + c.offset), t), c.hit)
                << c.offset << " at " << angle;
    }
    EXPECT_TRUE(ring->isStart());
    EXPECT_DOUBLE_EQ(ring->radius(), 20);
}

// The expected angles fit atan2(y, x) − 90 + rotation, with x and y taken from the side and not
// from the frame's proportions: the corner of a 100 × 50 frame still gives 45 − 90 = −45. A zero
// width turns x into 0, so the same corner gives 90 − 90 = 0.
TEST(QMGizmo, ResizeCursorFollowsTheSideAndTheGraphicsRotation)
{
    MarginZoomTransformer t(1, {});
    struct Case {
        Rect frame;
        double rotation;
        int ox, oy;
        double angle;
    } cases[] = {
        {{0, 0, 100, 50}, 30, 1, 0, -60}, // right middle of a rotated graphic
        {{0, 0, 100, 50}, 0, 0, 1, 0},    // top middle: vertical arrow
        {{0, 0, 100, 50}, 0, 1, 1, -45},  // top-right corner: diagonal
        {{0, 0, 0, 50}, 0, 1, 1, 0},      // zero width: the corner gives the vertical arrow
        {{0, 0, 0, 50}, 0, 1, 0, -90},    // zero width: atan2(0, 0) = 0
    };
    // Widths below 1 are limited away in the stored geometry; a subclass may still answer 0.
    struct ZeroWidthGraphic : QMRectangularGraphic {
        double width() const override { return 0; }
    };
    for (const Case &c : cases) {
        auto g = c.frame.size.width == 0 ? QMGraphic::makeWithCanvas<ZeroWidthGraphic>(nullptr)
                                         : QMRectangularGraphic::rectangularGraphicWithCanvas(nullptr);
        g->setFrame(c.frame);
        g->setRotation(c.rotation);
        Rect r = c.frame;
        Point p(r.midX() + c.ox * r.size.width / 2, r.midY() + c.oy * r.size.height / 2);
        auto gizmo = QMResizeGizmo::gizmoAtPosition(p, c.ox, c.oy, g.get());
        Point mouse = t.viewPointForModelPoint(g->canvasFromShapeTransform().apply(p));
        QMGizmoCursor cursor = gizmo->hoverCursorForPoint(mouse, t);
        EXPECT_EQ(cursor.kind, QMGizmoCursor::Kind::Resize);
        // The remainder folds the difference into −180 … 180, so −60 and 300 count as the same
        // direction.
        EXPECT_NEAR(std::remainder(cursor.angle - c.angle, 360), 0, 1e-9) << c.ox << "," << c.oy << " " << c.rotation;
        EXPECT_EQ(gizmo->dragCursorForPoint(mouse, t), cursor);
    }
}

// The angle comes from the mouse position relative to the centre, as atan2(dy, dx) − 90. An offset
// of (0, 30) gives 0, (−30, 0) gives 90 and (10, 0) gives −90.
TEST(QMGizmo, TurningCursorsPointAwayFromTheirCentre)
{
    MarginZoomTransformer t(2, {10, 10});
    auto g = makeRotatedGraphic({0, 0, 40, 40}, {5, 5}, 0);
    Point anchor = t.viewPointForModelPoint({5, 5});
    auto rotation = QMRotationGizmo::gizmoAtPosition({0, 0}, g.get());
    EXPECT_EQ(rotation->hoverCursorForPoint(anchor + Point(0, 30), t), QMGizmoCursor::rotateWithAngle(0));
    EXPECT_EQ(rotation->dragCursorForPoint(anchor + Point(-30, 0), t), QMGizmoCursor::rotateWithAngle(90));
    auto ring = QMGradientEndpointRadiusGizmo::gizmoAtPosition({10, 0}, 5, false, g.get());
    // The ring turns around its own centre and not the graphic's anchor: shape (10, 0) plus anchor
    // (5, 5) is canvas (15, 5), or view (40, 20).
    Point c = t.viewPointForModelPoint({15, 5});
    EXPECT_EQ(ring->hoverCursorForPoint(c + Point(10, 0), t), QMGizmoCursor::resizeWithAngle(-90));
    // A plain gizmo has no direction to show, so it falls back to the hand cursors, open on hover
    // and closed while dragging.
    QMGizmo plain({0, 0}, g.get());
    EXPECT_EQ(plain.hoverCursorForPoint({}, t), QMGizmoCursor::openHand());
    EXPECT_EQ(plain.dragCursorForPoint({}, t), QMGizmoCursor::closedHand());
}

// The point is moved to the centre of its pixel before drawing, so the edges come out the same for
// fractional positions. Pixels (5, 9) and (10, 5) lie just beyond the outline and must stay fully
// transparent.
TEST(QMGizmo, SquareHandlesSitOnThePixelCentreInTheThemeColours)
{
    for (bool hovered : {false, true}) {
        auto ctx = DrawingContext::makeBitmap(20, 20);
        // (10.3, 9.8) lies in pixel (10, 9): the handle spans 7.5 … 13.5 and 6.5 … 12.5.
        QMGizmo::drawSquareGizmoAtPoint(*ctx, {10.3, 9.8}, hovered);
        Pixel inside = pixelAt(*ctx, 10, 9);
        Pixel edge = pixelAt(*ctx, 7, 9);
        EXPECT_EQ(pixelAt(*ctx, 5, 9).a, 0);
        EXPECT_EQ(pixelAt(*ctx, 10, 5).a, 0);
        EXPECT_EQ(inside.a, 255);
        EXPECT_EQ(edge.a, 255);
        if (hovered) {
            EXPECT_EQ(inside.r, 14);
            EXPECT_EQ(inside.g, 174);
            EXPECT_EQ(inside.b, 240);
            EXPECT_EQ(edge.b, 240);
        } else {
            EXPECT_EQ(inside.r, 255);
            // The normal outline is a mid grey, so red and blue must agree; the tolerance of 1
            // allows for rounding in the blend.
            EXPECT_NEAR(edge.r, 128, 1);
            EXPECT_EQ(edge.r, edge.b);
        }
    }
}

TEST(QMGizmo, CircularHandlesStrokeWideWhenSelectedOrHoveredAndMagentaAsGhosts)
{
    struct Case {
        bool selected, hovered, ghost;
        // The components are in the order alpha, red, green, blue, so {255, 255, 0, 255} is opaque
        // magenta.
        Pixel ring;
        bool wide;
        int tolerance; // a thin stroke shares its pixel with the white fill
    } cases[] = {
        {false, false, false, {255, 128, 128, 128}, false, 12},
        {false, true, false, {255, 14, 174, 240}, true, 1},
        {true, false, true, {255, 255, 0, 255}, true, 1},
    };
    for (const Case &c : cases) {
        auto ctx = DrawingContext::makeBitmap(30, 30);
        QMGizmo::drawCircularGizmoAtPoint(*ctx, {15, 15}, c.selected, c.hovered, c.ghost);
        // The circle of radius 3 around (15.5, 15.5): its rightmost stroke covers x = 18 … 19.
        Pixel ring = pixelAt(*ctx, 18, 15);
        EXPECT_NEAR(ring.a, c.ring.a, c.tolerance);
        EXPECT_NEAR(ring.r, c.ring.r, c.tolerance);
        EXPECT_NEAR(ring.g, c.ring.g, c.tolerance);
        EXPECT_NEAR(ring.b, c.ring.b, c.tolerance);
        // Width 4 reaches the next pixel outwards; the default width does not.
        EXPECT_EQ(pixelAt(*ctx, 19, 15).a > 128, c.wide);
        EXPECT_EQ(pixelAt(*ctx, 15, 15).r, 255); // white centre
    }
}

} // namespace

namespace {

// Identity ignores position and graphic, so a handle can be recognised again after its point has
// moved or its gizmo has been rebuilt. Each of the three others differs in exactly one of index,
// contour and type, which shows that all three count.
TEST(QMBezierControlPointGizmo, MatchesByIndexContourAndTypeAndHitsWithinFiveViewPoints)
{
    auto g = makeRotatedGraphic({0, 0, 10, 10}, {100, 100}, 0);
    auto a = QMBezierControlPointGizmo::gizmoAtPosition({1, 2}, 3, 1, QMBezierControlPointGizmo::ExitingControlPoint,
                                                         g.get());
    auto moved = QMBezierControlPointGizmo::gizmoAtPosition({7, 9}, 3, 1, QMBezierControlPointGizmo::ExitingControlPoint,
                                                             nullptr);
    EXPECT_TRUE(a->representsSameControlPointAsGizmo(*moved));
    for (auto other : {QMBezierControlPointGizmo::gizmoAtPosition({1, 2}, 4, 1, 2, g.get()),
                       QMBezierControlPointGizmo::gizmoAtPosition({1, 2}, 3, 0, 2, g.get()),
                       QMBezierControlPointGizmo::gizmoAtPosition({1, 2}, 3, 1, 1, g.get())})
        EXPECT_FALSE(a->representsSameControlPointAsGizmo(*other));

    MarginZoomTransformer t(2, {0, 0});
    // Position (1, 2) plus anchor (100, 100) is canvas (101, 102), doubled by the zoom.
    Point center(202, 204);
    EXPECT_TRUE(a->containsPoint(center + Point(4.99, 0), t));
    EXPECT_FALSE(a->containsPoint(center + Point(0, 5), t));
    EXPECT_EQ(a->hoverCursorForPoint(center, t), QMGizmoCursor::pen());
    // The point magnet's reach, or half a model unit when zoomed far in.
    EXPECT_NEAR(QMBezierControlPointGizmo::radiusWithTransformer(t), 10 * std::sqrt(2.0), 1e-12);
    // Half a model unit is 32 view units at zoom 64, more than 10·√2 ≈ 14.14. At zoom 2 it would
    // be just 1, so the fixed reach applies there.
    EXPECT_DOUBLE_EQ(QMBezierControlPointGizmo::radiusWithTransformer(MarginZoomTransformer(64, {})), 32);
    // The text gives the position in shape space, (1, 2), and not the canvas position (101, 102).
    EXPECT_TRUE(a->description().endsWith(", ContourIndex: 1 Index: 3 Position: {1, 2} Type: 2"))
        << a->description().toStdString();
    EXPECT_TRUE(a->description().startsWith("BezierControlPointGizmo "));
}

} // namespace
