/*
 * Checks which view points grab each canvas handle and guide, which cursors they show, and which
 * gizmo wins where several overlap. The fixture fixes the canvas and the transformer, so view
 * coordinates follow from view = 20 + 2 × model. Most tests build one gizmo directly and probe it
 * just inside and just outside its edges, then ask for its hover and drag cursors. The last test
 * instead installs the gizmos and asks the canvas itself, which brings the order of precedence
 * into play. That installation is static state, so the fixture undoes it after each test.
 */
#include <memory>

#include <gtest/gtest.h>

#include "canvas/tiles/QMCanvasGizmos.h"
#include "canvas/tiles/QMMoveCanvasGizmo.h"
#include "canvas/tiles/QMMoveCapInsetGizmo.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "canvas/tiles/QMResizeRectVariableGizmo.h"
#include "document/CanvasInterfaceTestSupport.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"

namespace {

using qm::Point;

// A 100 x 80 canvas with its origin at the bottom left, seen at zoom 2 from (20, 20): the canvas
// covers the view rectangle (20, 20, 200, 160).
class CanvasGizmosTest : public CanvasInterfaceTest {
protected:
    // The base must run first, since it provides the canvas that is then sized. Size and origin
    // are set explicitly because the expected numbers depend on them: the far corner at model
    // (100, 80) lands at view (20 + 200, 20 + 160) = (220, 180).
    void SetUp() override
    {
        CanvasInterfaceTest::SetUp();
        canvas->setSize({100, 80});
        canvas->setOrigin({0, 0});
    }
    // Runs after every test, including those that never installed anything, so uninstalling must
    // stay harmless in that case. It comes before the base teardown so that the gizmos are
    // unhooked while the fixture's document and canvas are still there.
    void TearDown() override
    {
        QMCanvasGizmos::uninstall();
        CanvasInterfaceTest::TearDown();
    }
    // The variable belongs to the document's library, not to the canvas. That is why the gizmo
    // factories below take both: the variable for its value, the canvas for its origin and
    // flipping.
    std::shared_ptr<QMVariable> variable(const QString &name, int kind)
    {
        return document->library()->addVariableWithName(name, kind);
    }
    // Each call adds another guide to the canvas and returns the gizmo for it, so guides pile up
    // within a test. That does no harm where the gizmo is asked directly, but a test going through
    // gizmoAtPoint would see them all.
    std::shared_ptr<QMMoveCustomLineMagnetGizmo> guideGizmo(QMLine line)
    {
        return QMMoveCustomLineMagnetGizmo::gizmoWithMagnet(canvas->addCustomLineMagnetWithLine(line), canvas.get());
    }
};

// The point is in view coordinates, after zoom and offset, as containsPoint expects.
struct HitCase {
    Point point;
    bool hit;
};

// Uses a non-fatal expectation so that one wrong edge does not hide the others; the message names
// the handle and the point. Pairs such as 24.9 and 25 pin an edge from both sides.
void expectHits(const QMGizmo &gizmo, const QMModelViewTransformer &t, std::initializer_list<HitCase> cases,
                const char *what)
{
    for (const HitCase &c : cases)
        EXPECT_EQ(gizmo.containsPoint(c.point, t), c.hit) << what << " at " << c.point.x << ", " << c.point.y;
}

// The strips are 10 thick and centred on their edge. For the bottom one this gives x from 20 - 5 =
// 15 up to 220 + 5 = 225 and y from 15 up to 25, so (15, 20) hits while (225, 20) misses.
TEST_F(CanvasGizmosTest, CanvasResizeHandlesAreSquaresAndSideStrips)
{
    // The bottom handle sits at view (120, 20); its strip runs 5 beyond each end of the edge.
    expectHits(*QMResizeCanvasGizmo::gizmoAtPosition({50, 0}, 0, -1, canvas.get()), transformer,
               {{{20, 20}, true},
                {{15, 20}, true},
                {{14.9, 20}, false},
                {{224.9, 20}, true},
                {{225, 20}, false},
                {{220, 15}, true},
                {{120, 24.9}, true},
                {{120, 25}, false},
                {{120, 14.9}, false}},
               "bottom");
    // The corner at view (20, 20): minimum edges in, maximum edges out.
    expectHits(*QMResizeCanvasGizmo::gizmoAtPosition({0, 0}, -1, -1, canvas.get()), transformer,
               {{{15, 15}, true}, {{24.9, 24.9}, true}, {{25, 20}, false}, {{20, 25}, false}, {{14.9, 20}, false}},
               "corner");
    // The right side at view (220, 100) spans the canvas's height.
    expectHits(*QMResizeCanvasGizmo::gizmoAtPosition({100, 40}, 1, 0, canvas.get()), transformer,
               {{{220, 15}, true}, {{220, 184.9}, true}, {{220, 185}, false}, {{226, 100}, false}}, "right");
}

// The band is as wide as the canvas, x from 20 up to 220, and 14 high, starting on the top edge at
// view y 180 and ending before 194. Unlike the resize strips it does not run past the corners.
TEST_F(CanvasGizmosTest, MoveBandIsTheStripAboveTheTopEdge)
{
    expectHits(*QMMoveCanvasGizmo::gizmoWithCanvas(canvas.get()), transformer,
               {{{20, 180}, true},
                {{219.9, 193.9}, true},
                {{220, 185}, false},
                {{100, 194}, false},
                {{100, 179.9}, false},
                {{19.9, 185}, false}},
               "band");
}

TEST_F(CanvasGizmosTest, CapInsetLinesAreGrabbedOnlyBeyondTheCanvas)
{
    // The vertical line at model x 30 runs at view x 80 from y 20 to 180.
    auto vertical = QMMoveCapInsetGizmo::gizmoWithCanvas(canvas.get(), true, 30);
    // Inside the canvas the line cannot be grabbed, hence the miss at (80, 100). Beyond it, the
    // grab area ends 25 above the top edge (180 + 25 = 205) and 30 below the bottom one (20 - 30 =
    // -10), with both ends excluded. Across the line it reaches less than 5 to the right.
    expectHits(*vertical, transformer,
               {{{80, 100}, false},
                {{80, 190}, true},
                {{84.9, 190}, true},
                {{85, 190}, false},
                {{80, 204.9}, true},
                {{80, 205}, false},
                {{80, -9.9}, true},
                {{80, -10}, false}},
               "vertical");
    // The horizontal line at model y 20 runs at view y 60 from x 20 to 220, 20 further each way.
    auto horizontal = QMMoveCapInsetGizmo::gizmoWithCanvas(canvas.get(), false, 20);
    // Here both ends reach 25 beyond the canvas, to 20 - 25 = -5 and 220 + 25 = 245, again
    // excluded.
    expectHits(*horizontal, transformer,
               {{{100, 60}, false}, {{10, 60}, true}, {{-4.9, 60}, true}, {{-5, 60}, false}, {{244.9, 60}, true},
                {{245, 60}, false}},
               "horizontal");
    // Measured from the canvas's origin.
    canvas->setOrigin({10, 0});
    // The same gizmo follows the new origin without being rebuilt: 10 + 30 = 40 in the model is
    // view x 20 + 80 = 100, and the old place at 80 no longer hits.
    expectHits(*vertical, transformer, {{{100, 190}, true}, {{80, 190}, false}}, "moved origin");

    EXPECT_EQ(vertical->hoverCursorForPoint({80, 190}, transformer), QMGizmoCursor::resizeWithAngle(90));
    EXPECT_EQ(horizontal->dragCursorForPoint({10, 60}, transformer), QMGizmoCursor::resizeWithAngle(0));
    // The canvas reads the handle it draws through its own interface.
    const QMCanvasCapInsetHandle *handle = vertical.get();
    // The position stays 30 although the origin has moved to x 10, because it is counted from the
    // origin and not in model coordinates.
    EXPECT_TRUE(handle->isVertical());
    EXPECT_EQ(handle->positionFromOrigin(), 30);
}

// A guide stays if its infinite line meets the canvas's border in two different points; otherwise
// dragging shows the disappearing cursor. Counting edges hit would not do: the diagonal reaches
// four edges but only two points, while a line touching one corner reaches two edges in a single
// point and must go.
TEST_F(CanvasGizmosTest, GuidesCrossingTheCanvasTwiceStay)
{
    const struct {
        QMLine line;
        bool stays;
    } cases[] = {
        {{{0, 0}, {1, 0}}, true},      // along the bottom edge
        {{{50, 0}, {50, 1}}, true},    // across
        {{{0, 0}, {100, 80}}, true},   // through two corners, each reached by two edges
        {{{0, 90}, {1, 90}}, false},   // above the canvas
        {{{0, 0}, {1, -1}}, false},    // touching one corner only, at each corner in turn
        {{{100, 0}, {101, 1}}, false},
        {{{0, 80}, {1, 81}}, false},
        {{{100, 80}, {101, 79}}, false},
        {{{30, 30}, {30, 30}}, false}, // no direction
    };
    // The two points of each line only give a direction, so {0, 0} to {1, 0} stands for the whole
    // bottom edge.
    for (const auto &c : cases) {
        const auto gizmo = guideGizmo(c.line);
        // A guide that stays is expected to show the same cursor while dragged as while hovered,
        // so the expectation is taken from the gizmo itself. The actual angles are pinned
        // separately after the loop.
        const QMGizmoCursor expected =
            c.stays ? gizmo->hoverCursorForPoint({}, transformer) : QMGizmoCursor::disappearingItem();
        EXPECT_EQ(gizmo->dragCursorForPoint({}, transformer), expected)
            << c.line.start.x << "," << c.line.start.y << " " << c.line.end.x << "," << c.line.end.y;
    }
    // The angle is the direction from the line's start to its end, so swapping the ends of a
    // vertical guide turns 90 into -90.
    EXPECT_EQ(guideGizmo({{0, 0}, {1, 0}})->dragCursorForPoint({}, transformer), QMGizmoCursor::upDownWithAngle(0));
    EXPECT_EQ(guideGizmo({{50, 0}, {50, 1}})->hoverCursorForPoint({}, transformer), QMGizmoCursor::upDownWithAngle(90));
    EXPECT_EQ(guideGizmo({{50, 1}, {50, 0}})->hoverCursorForPoint({}, transformer),
              QMGizmoCursor::upDownWithAngle(-90));
}

TEST_F(CanvasGizmosTest, GuidesAreHitAlongTheirInfiniteLine)
{
    // Model y 10 is view y 40.
    expectHits(*guideGizmo({{0, 10}, {1, 10}}), transformer,
               {{{500, 44.9}, true}, {{-300, 35.1}, true}, {{0, 45}, false}}, "horizontal");
    // The point (80, 80) is exactly where both ends lie in the view. It misses all the same, since
    // without a direction there is no line to measure a distance from.
    expectHits(*guideGizmo({{30, 30}, {30, 30}}), transformer, {{{80, 80}, false}, {{0, 0}, false}}, "coincident");
}

TEST_F(CanvasGizmosTest, PointVariablesAreHitAtTheirMarkerAndLabel)
{
    // Named first and cleared afterwards, with an assertion that the name really is empty. Without
    // a label only the 10 × 10 marker around view (40, 60) can be hit, so (40, 66) misses here and
    // hits once there is a name.
    auto unnamed = variable("unnamed", QMVariableKindPoint);
    unnamed->setName(QString());
    ASSERT_TRUE(unnamed->name().isEmpty());
    unnamed->setPointValue({10, 20}); // view (40, 60)
    auto gizmo = QMMovePointVariableGizmo::gizmoWithVariable(unnamed.get(), canvas.get());
    expectHits(*gizmo, transformer, {{{44.9, 60}, true}, {{40, 64.9}, true}, {{45, 60}, false}, {{40, 66}, false}},
               "unnamed");

    // The label hangs from the point, as wide as the canvas draws the name.
    auto named = variable("corner", QMVariableKindPoint);
    named->setPointValue({10, 20});
    const qm::Size label = QMCanvas::variableLabelSize("corner");
    // The probes at y 62 also lie within the marker's height. Were the label narrower than the
    // marker, the point at 40 + width / 2 would fall on the marker and hit, and the expected miss
    // would say nothing about the label.
    ASSERT_GT(label.width, 10);
    gizmo = QMMovePointVariableGizmo::gizmoWithVariable(named.get(), canvas.get());
    expectHits(*gizmo, transformer,
               {{{40, 66}, true},
                {{40 - label.width / 2, 62}, true},
                {{40 + label.width / 2, 62}, false},
                {{40, 62 + label.height + 5}, false},
                {{40, 62 + label.height + 4.9}, true}},
               "named");
    EXPECT_EQ(gizmo->hoverCursorForPoint({40, 60}, transformer), QMGizmoCursor::openHand());
    EXPECT_EQ(gizmo->dragCursorForPoint({40, 60}, transformer), QMGizmoCursor::closedHand());

    canvas->setIsFlipped(true);
    canvas->setOrigin({0, 100});
    // On a flipped canvas the value counts down from the origin: x is 0 + 10 and y is 100 - 20 =
    // 80.
    EXPECT_EQ(QMMovePointVariableGizmo::gizmoWithVariable(named.get(), canvas.get())->position(), Point(10, 80));
}

// Only the label above the top edge moves the rectangle. The top edge itself at (80, 80) and the
// left side at (40, 60) miss, which leaves them to the resize handles.
TEST_F(CanvasGizmosTest, RectangleVariablesMoveByTheLabelAndResizeByTheirHandles)
{
    auto r = variable("frame", QMVariableKindRectangle);
    r->setRectValue({10, 10, 40, 20}); // view (40, 40) to (120, 80)
    const qm::Size label = QMCanvas::variableLabelSize("frame");
    auto move = QMMoveRectVariableGizmo::gizmoWithVariable(r.get(), canvas.get());
    expectHits(*move, transformer,
               {{{80, 84}, true}, {{80, 80}, false}, {{40, 60}, false}, {{80 + label.width / 2, 84}, false}},
               "move");

    // Side handles have a fixed cursor angle. At a corner the expected angle is the direction from
    // the corner to the mouse less 90 degrees: at (39, 39), one step down and left of (40, 40),
    // the direction is -135 and the cursor -225. The corner probes sit diagonally off the corner
    // to give that direction a value.
    const struct {
        int x, y;
        HitCase near, far;
        Point mouse;
        double angle;
    } cases[] = {
        {0, 1, {{41, 80}, true}, {{80, 85}, false}, {80, 80}, 0},
        {1, 0, {{120, 41}, true}, {{125, 60}, false}, {120, 60}, 90},
        {1, 1, {{124.9, 84.9}, true}, {{125, 80}, false}, {121, 81}, -45},
        {-1, 1, {{35, 84.9}, true}, {{40, 85}, false}, {39, 81}, 45},
        {-1, -1, {{35, 35}, true}, {{45, 40}, false}, {39, 39}, -225},
        {1, -1, {{120, 35}, true}, {{120, 45}, false}, {121, 39}, -135},
    };
    for (const auto &c : cases) {
        auto gizmo = QMResizeRectVariableGizmo::gizmoWithVariable(r.get(), c.x, c.y, canvas.get());
        EXPECT_EQ(gizmo->containsPoint(c.near.point, transformer), c.near.hit) << c.x << " " << c.y;
        EXPECT_EQ(gizmo->containsPoint(c.far.point, transformer), c.far.hit) << c.x << " " << c.y;
        EXPECT_EQ(gizmo->hoverCursorForPoint(c.mouse, transformer), QMGizmoCursor::resizeWithAngle(c.angle))
            << c.x << " " << c.y;
        EXPECT_EQ(gizmo->dragCursorForPoint(c.mouse, transformer), QMGizmoCursor::closedHand());
    }

    // A flipped canvas counts the rectangle down from its origin.
    canvas->setIsFlipped(true);
    canvas->setOrigin({0, 80});
    // The gizmo made before the flip must read the canvas anew. The rectangle's lower edge becomes
    // 80 - 10 - 20 = 50, so its height has to be subtracted as well as its y.
    EXPECT_EQ(move->originAwareRect(), qm::Rect(10, 50, 40, 20));
}

// The gizmo's sides are mirrored to whichever end is nearer the mouse, and the cursor is the
// outward direction there less 90 degrees. The bottom handle with the mouse at y 170 counts as the
// top one: 90 - 90 = 0. For the same reason the left and right handles agree at (220, 100).
TEST_F(CanvasGizmosTest, CanvasResizeCursorPointsFromTheNearestMirrorImage)
{
    const struct {
        int x, y;
        Point mouse;
        double angle;
    } cases[] = {
        {1, 1, {220, 180}, -45},
        {1, 1, {20, 20}, -225}, // the mirror image at the opposite corner is nearer
        {0, -1, {120, 20}, -180},
        {0, -1, {120, 170}, 0},
        {1, 0, {220, 100}, -90},
        {-1, 0, {220, 100}, -90},
    };
    for (const auto &c : cases) {
        // Every case passes the same empty position, so the expected angles can come only from the
        // two sides, the canvas and the mouse.
        auto gizmo = QMResizeCanvasGizmo::gizmoAtPosition({}, c.x, c.y, canvas.get());
        EXPECT_EQ(gizmo->hoverCursorForPoint(c.mouse, transformer), QMGizmoCursor::resizeWithAngle(c.angle))
            << c.x << " " << c.y;
        EXPECT_EQ(gizmo->dragCursorForPoint(c.mouse, transformer), QMGizmoCursor::resizeWithAngle(c.angle));
    }
}

// Each point but the last lies on a gizmo, the first three on several at once, so changing the
// order in which the canvas asks them changes the kinds found here.
TEST_F(CanvasGizmosTest, TheCanvasOffersTheRealHandlesInOrder)
{
    // Needed because this test asks the canvas for its gizmos instead of building them. The
    // settings that follow make the handles, guides and variables available, and the assertion
    // stops the test early if the canvas is not being edited.
    QMCanvasGizmos::install();
    document->setShowCustomGuides(true);
    canvas->setScissorsMode(3);
    desk->setSelectedCanvases(QMDesk::CanvasSet({canvas}));
    ASSERT_TRUE(canvas->isBeingEdited());
    auto p = variable("p", QMVariableKindPoint);
    p->setPointValue({0, 0});
    document->setVariableShowMode(2);
    canvas->addCustomLineMagnetWithLine({{50, 0}, {50, 1}});
    canvas->setCapLeftPosition(30); // view x 80

    const struct {
        Point point;
        const char *kind;
    } cases[] = {
        {{20, 20}, "variable"},  // the variable over the corner handle
        {{120, 181}, "guide"},   // the guide over the top handle and the move band
        {{80, 190}, "cap"},      // the left cap-inset line over the move band
        {{20, 100}, "resize"},   // the left side
        {{150, 190}, "move"},    // above the canvas, clear of the top handle
        {{150, 100}, "none"},    // inside the canvas
    };
    for (const auto &c : cases) {
        const auto gizmo = canvas->gizmoAtPoint(c.point, transformer);
        // A missing gizmo gives "none" and an unlisted type "other", so either one fails with a
        // readable word instead of a null dereference.
        const char *kind = !gizmo                                                         ? "none"
                           : std::dynamic_pointer_cast<QMMovePointVariableGizmo>(gizmo)    ? "variable"
                           : std::dynamic_pointer_cast<QMMoveCustomLineMagnetGizmo>(gizmo) ? "guide"
                           : std::dynamic_pointer_cast<QMMoveCapInsetGizmo>(gizmo)         ? "cap"
                           : std::dynamic_pointer_cast<QMResizeCanvasGizmo>(gizmo)         ? "resize"
                           : std::dynamic_pointer_cast<QMMoveCanvasGizmo>(gizmo)           ? "move"
                                                                                            : "other";
        EXPECT_STREQ(kind, c.kind) << c.point.x << ", " << c.point.y;
    }
    EXPECT_EQ(canvas->gizmoAtPoint({20, 100}, transformer)->canvas(), canvas.get());
}

} // namespace
