#include <gtest/gtest.h>

#include <cmath>

#include "BezierTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMGraphicContext.h"
#include "graphics/handles/QMBezierControlPointGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMResizeGizmo.h"

using pathmodel::expectPoint;
using pathmodel::makePath;
using pathmodel::polyline;

namespace {

// A drag from one model point to another, in view coordinates of the transformer.
void drag(QMBezier &b, const TestViewTransformer &t, qm::Point from, qm::Point to)
{
    auto context = b.beginModificationAtPoint(t.viewPointForModelPoint(from), false, t);
    ASSERT_TRUE(context);
    b.makeModificationAtPoint(t.viewPointForModelPoint(to), *context, t);
    b.endModificationAtPoint(t.viewPointForModelPoint(to), t);
}

// The points of the first contour where the canvas shows them.
std::vector<qm::Point> canvasPositions(const QMBezier &b)
{
    std::vector<qm::Point> result;
    for (qm::Point p : pathmodel::positions(*b.path(), 0))
        result.push_back(b.canvasFromShapeTransform().apply(p));
    return result;
}

} // namespace

TEST(QMBezierHandles, HitTestingSwitchesFollowEditingAndStraightLines)
{
    HeldModifierKeys keys;
    struct Case {
        const char *name;
        bool line;
        bool edited;
        bool pointHandle; // a press on point 1 hits its point handle
        bool resize;
    } cases[] = {
        {"a shape", false, false, false, true},
        {"a shape being edited", false, true, true, false},
        {"a straight two-point line", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BezierFixture f;
        TestViewTransformer t;
        auto b = f.bezier(c.line ? makePath({polyline({{0, 0}, {10, 10}})}) : pathmodel::square(10));
        if (c.edited)
            BezierFixture::select(*b, {});
        EXPECT_EQ(b->includeResizeGizmosInHitTesting(), c.resize);
        auto hit = b->gizmoAtPoint(t.viewPointForModelPoint(b->path()->positionOfPointAtIndex(1, 0)), t);
        EXPECT_EQ(QMBezier::isPathControlPointGizmo(hit.get()), c.pointHandle);
        if (c.pointHandle) {
            EXPECT_EQ(static_cast<QMBezierControlPointGizmo *>(hit.get())->index(), 1);
        }
        EXPECT_EQ(QMRectangularGraphic::isResizeGizmo(hit.get()), c.resize);
    }
}

TEST(QMBezierHandles, ResizingAcrossTheOppositeEdgeMirrorsTheShape)
{
    HeldModifierKeys keys;
    BezierFixture f;
    TestViewTransformer t;
    // A right triangle with its right angle at the left: mirrored, the right angle is at the right.
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 0}, {0, 20}}, true, 0)}));
    // The left middle handle dragged 25 to the right: 15 past the right edge.
    drag(*b, t, {0, 10}, {25, 10});
    BezierFixture::endBatch(*b);
    const std::vector<qm::Point> onCanvas = canvasPositions(*b);
    ASSERT_EQ(onCanvas.size(), 3u);
    expectPoint(onCanvas[0], {25, 0});
    expectPoint(onCanvas[1], {10, 0});
    expectPoint(onCanvas[2], {25, 20});
    EXPECT_EQ(f.undoSteps(), 1);
    expectPoint(b->canvasFromShapeTransform().apply(b->path()->positionOfPointAtIndex(0, 0)), {0, 0});
}

TEST(QMBezierHandles, ResizingAVerticalPolylineDoesNothing)
{
    HeldModifierKeys keys;
    BezierFixture f;
    TestViewTransformer t;
    auto b = f.bezier(makePath({polyline({{5, 0}, {5, 10}, {5, 30}})}));
    const auto before = pathmodel::positions(*b->path(), 0);
    const qm::Point anchor = b->anchor();
    drag(*b, t, {5, 30}, {12, 40});
    EXPECT_EQ(pathmodel::positions(*b->path(), 0), before);
    EXPECT_EQ(b->anchor(), anchor);
}

TEST(QMBezierHandles, CornerDragNearTheDiagonalKeepsTheProportions)
{
    HeldModifierKeys keys(QMMagnetController::ShiftKey);
    BezierFixture f;
    TestViewTransformer t;
    auto b = f.bezier(makePath({polyline({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, true, 0)}));
    // The bottom-right corner pulled to (40.6, 19.1): the diagonal through (0, 0) is 1 unit away.
    drag(*b, t, {20, 10}, {40.6, 19.1});
    BezierFixture::endBatch(*b);
    const qm::Rect r = b->frame();
    EXPECT_NEAR(r.size.width / r.size.height, 2, 1e-6);
    EXPECT_NEAR(r.size.width, 40, 1);
}

TEST(QMBezierHandles, AStraightLinesEndSnapsToTheCrossThroughTheOtherEnd)
{
    // Control switches the pixel grid off, which would move the end onto a pixel centre.
    HeldModifierKeys keys(QMMagnetController::ShiftKey | QMMagnetController::ControlKey);
    BezierFixture f;
    TestViewTransformer t;
    auto b = f.bezier(makePath({polyline({{0, 0}, {10, 10}})}));
    const qm::Point end = b->path()->positionOfPointAtIndex(1, 0);
    // The view hovers the end before the press, as it does.
    f.canvas.hovered = b->gizmoAtPoint(t.viewPointForModelPoint(end), t);
    f.canvas.hoveredOwner = b.get();
    ASSERT_TRUE(QMBezier::isPathControlPointGizmo(f.canvas.hovered.get()));
    drag(*b, t, {10, 10}, {20.3, 1.6});
    BezierFixture::endBatch(*b);
    const std::vector<qm::Point> onCanvas = canvasPositions(*b);
    ASSERT_EQ(onCanvas.size(), 2u);
    expectPoint(onCanvas[0], {0, 0});
    // The cross turns the end about the other one: the line keeps its length.
    expectPoint(onCanvas[1], {std::hypot(20.3, 1.6), 0});
}
