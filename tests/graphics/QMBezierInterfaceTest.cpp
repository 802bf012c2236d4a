/*
 * Checks the editing overlay of a bezier by drawing it into a small bitmap. Most tests build the
 * expected picture by hand from the same stroke and gizmo calls and compare the two pixel by
 * pixel, so colours, widths and positions must all agree. The contour arrows are checked by
 * sampling single pixels instead. Selection, hover and editing state are set before drawing,
 * because the overlay reads them from the bezier, the canvas and the view transformer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BezierTestSupport.h"
#include "PixelTestSupport.h"
#include "common/TestViewTransformer.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/handles/QMGizmo.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace pathmodel;

// Zoom 2, offset (20, 20): canvas point (x, y) is view point (2x + 20, 2y + 20). The paths
// are given in canvas points: the fixture keeps the drawing where it is.
namespace {

// Has to agree with the transformer used for the real drawing, since expected images are placed
// with this function and actual ones with the transformer.
qm::Point viewOf(qm::Point canvasPoint)
{
    return {canvasPoint.x * 2 + 20, canvasPoint.y * 2 + 20};
}

std::unique_ptr<qm::DrawingContext> blankImage()
{
    // At zoom 2 with an offset of 20, this size shows canvas x up to 60 and y up to 40.
    return qm::DrawingContext::makeBitmap(140, 100);
}

// A polyline of view points as the overlay strokes it: on pixel centres, at a width.
void strokeViewLines(qm::DrawingContext &c, std::initializer_list<std::initializer_list<qm::Point>> runs,
                     double width, const qm::Color &colour)
{
    // The runs are passed in canvas points and converted here, so callers must not apply viewOf
    // themselves. Each run starts a subpath of its own, and all of them share one stroke.
    qm::BezierPath path;
    for (const auto &run : runs) {
        bool first = true;
        for (qm::Point p : run) {
            if (first)
                path.moveTo(viewOf(p));
            else
                path.lineTo(viewOf(p));
            first = false;
        }
    }
    // Sharpening comes after the last point is added and before the stroke, as it works on the
    // points already in the path.
    qm::sharpen(path);
    path.setLineWidth(width);
    c.setStrokeColor(colour);
    c.strokeWithPathAttributes(path);
}

// Pixels that differ, reported with the first of them.
void expectSameImage(const qm::DrawingContext &actual, const qm::DrawingContext &expected)
{
    // The counter goes up for each differing pixel, and the test on its old value lets only the
    // first one set the coordinates. The loops use the expected image's size.
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < expected.pixelHeight(); ++y)
        for (int x = 0; x < expected.pixelWidth(); ++x)
            if (actual.pixelAt(x, y) != expected.pixelAt(x, y) && differing++ == 0)
                firstX = x, firstY = y;
    // The streamed part is evaluated only on failure, so pixelAt is not called with the initial -1
    // coordinates when the images match.
    EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ") from the top left: "
                            << std::hex << actual.pixelAt(firstX, firstY) << " instead of "
                            << expected.pixelAt(firstX, firstY);
}

struct OverlayFixture : BezierFixture {
    std::shared_ptr<QMBezier> selectedBezier(const std::shared_ptr<QMPath> &path)
    {
        auto b = bezier(path);
        // The canvas must list the bezier as selected: without that the overlay stays blank.
        canvas.selection.insert(b.get());
        return b;
    }
    std::unique_ptr<qm::DrawingContext> draw(QMBezier &b)
    {
        // A new bitmap for each call, so one test can draw several states without leftovers from
        // the last.
        auto image = blankImage();
        b.drawInterfaceWithTransformer(*image, t);
        return image;
    }
    void hover(QMBezier &b, qm::Point canvasPoint)
    {
        // Finds the handle by hit testing, so the point must already be selected or edited in a
        // way that makes the handle reachable. The assertion leaves only this helper, not the
        // calling test.
        canvas.hovered = b.gizmoAtPoint(viewOf(canvasPoint), t);
        canvas.hoveredOwner = &b;
        ASSERT_TRUE(canvas.hovered);
    }
    TestViewTransformer t;
};

const qm::Color &outline()
{
    return QMStyle::selectedGraphicOutlineColor();
}

} // namespace

TEST(QMBezierInterface, EditedPathWithAPointInsertionInReach)
{
    OverlayFixture f;
    // Far outside the 140 by 100 image, so that no handle is highlighted for being under the
    // mouse.
    f.t.mouse = {500, 500};
    auto b = f.selectedBezier(makePath({polyline({{0, 0}, {20, 0}, {20, 20}})}));
    BezierFixture::select(*b, {f.point(*b, 2)});
    // The position is half a canvas unit off the segment, and the proposed point is its
    // projection, (10, 0). This call stores the proposal that the drawing shows.
    b->hoverAtPointWhileEditing(viewOf({10, 0.5}), f.t);
    ASSERT_TRUE(b->insertionIsPossible());
    auto actual = f.draw(*b);

    auto expected = blankImage();
    strokeViewLines(*expected, {{{0, 0}, {20, 0}, {20, 20}}}, 1, outline());
    // The segment that would be split is stroked again at width 3 over the thin outline. Only that
    // segment is thickened, not the one down to (20, 20).
    strokeViewLines(*expected, {{{0, 0}, {20, 0}}}, 3, outline());
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({0, 0}), false, false);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({20, 0}), false, false);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({20, 20}), true, false);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({10, 0}), true, false, true);
    expectSameImage(*actual, *expected);
}

TEST(QMBezierInterface, SelectedPointShowsItsHandleAndAHoveredHandleHidesTheInsertionGhost)
{
    OverlayFixture f;
    f.t.mouse = {500, 500};
    auto b = f.selectedBezier(makePath({ContourSpec{{pt(0, 10, 10, {-8, 0}, {8, 4}), pt(1, 40, 10)}}}));
    BezierFixture::select(*b, {f.point(*b, 0)});
    // The exiting handle lies at (10 + 8, 10 + 4). It can be hit because its point was selected
    // just before.
    f.hover(*b, {18, 14});
    // A segment in reach would show a ghost point, were the mouse not on a handle.
    b->setInsertionIsPossible(true);
    b->setPotentialInsertionModelPoint({30, 11});
    auto actual = f.draw(*b);

    auto expected = blankImage();
    qm::BezierPath curve;
    curve.moveTo(viewOf({10, 10}));
    // The second point has no entering handle, so the second control point of the curve coincides
    // with the end point.
    curve.curveTo(viewOf({40, 10}), viewOf({18, 14}), viewOf({40, 10}));
    qm::sharpen(curve);
    curve.setLineWidth(1);
    expected->setStrokeColor(outline());
    expected->strokeWithPathAttributes(curve);
    // The first point's entering handle is an outer end of the open contour: not shown.
    strokeViewLines(*expected, {{{10, 10}, {18, 14}}}, 1, QMStyle::selectedControlPointStrokeColor());
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({10, 10}), true, false);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({18, 14}), false, true);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({40, 10}), false, false);
    expectSameImage(*actual, *expected);
}

TEST(QMBezierInterface, StraightLineShowsSquareEndHandlesAndNothingWhileDragged)
{
    OverlayFixture f;
    auto b = f.selectedBezier(makePath({polyline({{0, 0}, {30, 20}})}));
    // Two right of and one above the end's view position (80, 60), which is close enough to
    // highlight that square and leave the other plain.
    f.t.mouse = viewOf({30, 20}) + qm::Point(2, -1);
    auto actual = f.draw(*b);

    auto expected = blankImage();
    strokeViewLines(*expected, {{{0, 0}, {30, 20}}}, 1, outline());
    QMGizmo::drawSquareGizmoAtPoint(*expected, viewOf({0, 0}), false);
    QMGizmo::drawSquareGizmoAtPoint(*expected, viewOf({30, 20}), true);
    expectSameImage(*actual, *expected);

    f.t.modifying = true;
    EXPECT_TRUE(isBlank(*f.draw(*b)));
    // Dragging is switched off again first, so that the blank image below can come only from the
    // cleared selection.
    f.t.modifying = false;
    f.canvas.selection.clear();
    EXPECT_TRUE(isBlank(*f.draw(*b)));
}

TEST(QMBezierInterface, ContourArrowsPointTheWayTheContourArrives)
{
    // The tip sits on the last point, (20, 20) at view (60, 60); the arrow's body lies on the
    // side it comes from.
    struct Case {
        // The first two cases put the previous point in a direction other than the handle's, so an
        // arrow along the straight segment would miss the sampled body. In the first case the
        // handle sits at view (60, 40), hence a body above the tip, while the previous point lies
        // to the left.
        const char *name;
        std::shared_ptr<QMPath> path;
        qm::Point body; // a view point inside the arrow's body
        qm::Point away; // the same distance on the other side of the tip
    } cases[] = {
        {"along the entering handle", makePath({ContourSpec{{pt(0, 0, 20), pt(1, 20, 20, {0, -10}, {})}}}),
         {61, 53}, {61, 67}},
        {"along the previous point's exiting handle",
         makePath({ContourSpec{{pt(0, 20, 0, {}, {-10, 20}), pt(1, 20, 20)}}}), {53, 62}, {67, 62}},
        {"along the straight segment", makePath({polyline({{40, 20}, {20, 20}})}), {67, 62}, {53, 62}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        OverlayFixture f;
        f.t.mouse = {500, 500};
        f.document.m_showContourOrientation = true;
        auto b = f.selectedBezier(c.path);
        BezierFixture::select(*b, {});
        auto image = f.draw(*b);
        // The samples sit a pixel or two beside the axis of the arrow, off the thin outline. That
        // is why the alpha there drops to 0 once the arrows are switched off.
        const Pixel body = pixelAt(*image, c.body.x, c.body.y);
        EXPECT_EQ(body.a, 255);
        EXPECT_NEAR(body.r, 15, 1);
        EXPECT_NEAR(body.g, 174, 1);
        EXPECT_NEAR(body.b, 239, 1);
        EXPECT_EQ(pixelAt(*image, c.away.x, c.away.y).a, 0);

        // Without the document's switch the outline stays and the arrow goes.
        f.document.m_showContourOrientation = false;
        EXPECT_EQ(pixelAt(*f.draw(*b), c.body.x, c.body.y).a, 0);
    }
}

TEST(QMBezierInterface, ThePenShowsTheSegmentAClickWouldAdd)
{
    OverlayFixture f;
    f.t.mouse = {500, 500};
    auto b = f.selectedBezier(makePath({polyline({{0, 0}, {20, 0}})}));
    BezierFixture::select(*b, {f.point(*b, 1)});
    b->setWantsExtension(true);
    // With extension wanted, hovering away from the outline proposes a segment from the selected
    // end (20, 0) to the mouse at (35, 10).
    b->hoverAtPointWhileEditing(viewOf({35, 10}), f.t);
    auto actual = f.draw(*b);

    auto expected = blankImage();
    strokeViewLines(*expected, {{{0, 0}, {20, 0}}}, 1, outline());
    // The proposal is not moved onto pixel centres: it follows the mouse.
    qm::BezierPath proposal;
    // Built by hand because strokeViewLines would sharpen it.
    proposal.moveTo(viewOf({20, 0}));
    proposal.lineTo(viewOf({35, 10}));
    proposal.setLineWidth(1);
    expected->setStrokeColor(outline());
    expected->strokeWithPathAttributes(proposal);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({35, 10}), true, false, true);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({0, 0}), false, false);
    QMGizmo::drawCircularGizmoAtPoint(*expected, viewOf({20, 0}), true, false);
    expectSameImage(*actual, *expected);
}
