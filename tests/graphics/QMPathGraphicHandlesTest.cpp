/*
 * Checks the gradient handles of a selected QMPathGraphic: which gizmo a click finds, what a drag
 * changes and what the interface drawing leaves in a bitmap; one test covers hits on the graphic
 * itself in outline mode. GradientFixture builds the scene, and its drag runs begin, modify and
 * end in that order, handing the context from the first call to the steps. Clicks and steps are
 * view points, while gradient centres are stored relative to the middle of the shape rectangle.
 * Gizmo lookup depends on the fill, the gradient type, the open inspector boxes and the held
 * modifier keys.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "common/ScopedModifiers.h"
#include "GroupTestSupport.h"
#include "PixelTestSupport.h"
#include "PathGraphicTestSupport.h"
#include "graphics/handles/QMGradientEndpointGizmo.h"
#include "graphics/handles/QMGradientEndpointRadiusGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/QMPathGraphic.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// view = zoom · canvas.
class PlainZoomTransformer : public IdentityTransformer {
public:
    explicit PlainZoomTransformer(double zoom)
    {
        // The parameter hides the inherited field of the same name, so the assignment needs
        // this->.
        this->zoom = zoom;
        scalesLineWidths = false;
    }
};

// A selected path graphic of shape rectangle (0, 0, 100, 100) at the root's origin whose fill
// is a gradient of the given type; the inspector's fill box is open; snapping to the pixel
// grid is off. Start circle: centre (55, 55), radius 10; end circle: centre (45, 45), radius 30.
struct GradientFixture : PathGraphicFixture {
    // Centres are offsets from the middle of the rectangle, here (50, 50): the start offset (5, 5)
    // lies at (55, 55) and the end offset (-5, -5) at (45, 45).
    explicit GradientFixture(int gradientType = 1)
    {
        document.m_usePixelGrid = false;
        document.setVisibleInspectorBoxes({"fill"});
        gradient = FakeItem::make("QMGradient", "Gradient");
        graphic = make<QMPathGraphic>();
        graphic->setFrame({0, 0, 100, 100});
        graphic->setFill(gradient);
        graphic->setFillGradientType(gradientType);
        canvas.selection.insert(graphic.get());
    }
    // The end call gets the press point again, not the last step. A press that yields no context
    // fails the ASSERT, which leaves only this helper, so the calling test still goes on to its
    // own checks.
    void drag(Point from, std::initializer_list<Point> steps, const QMCanvasTransformer &transformer)
    {
        auto context = graphic->beginModificationAtPoint(from, false, transformer);
        ASSERT_TRUE(context);
        for (Point p : steps)
            graphic->makeModificationAtPoint(p, *context, transformer);
        graphic->endModificationAtPoint(from, transformer);
    }
    std::shared_ptr<FakeItem> gradient;
    std::shared_ptr<QMPathGraphic> graphic;
    IdentityTransformer t;
};

// Turns a gizmo into text that a table row can compare. A null gizmo passes through the tests
// above and the cast, and comes out as "none".
std::string describe(const QMGizmo *g)
{
    if (QMPathGraphic::isStartRadiusGizmo(g))
        return "start radius";
    if (QMPathGraphic::isEndRadiusGizmo(g))
        return "end radius";
    if (QMPathGraphic::isStartCenterGizmo(g))
        return "start centre";
    if (QMPathGraphic::isEndCenterGizmo(g))
        return "end centre";
    if (auto *r = dynamic_cast<const QMResizeGizmo *>(g))
        return "resize " + std::to_string(r->xOffset()) + "," + std::to_string(r->yOffset());
    return g ? "other" : "none";
}

TEST(QMPathGraphicHandles, GradientHandlesAreHitRingsFirstAndOnlyWhenDrawn)
{
    // The rings are hit by distance from their centres: (65, 55) is 10 from the start centre and
    // (75, 45) is 30 from the end centre. Option or Command takes the ring out of the lookup, so a
    // click on it finds nothing, yet with Option held (59, 55), 4 away from the start centre,
    // still finds that centre.
    struct Case {
        const char *name;
        int gradientType;
        bool fillBoxOpen;
        bool colorFill;
        unsigned modifiers;
        Point click;
        const char *expected;
    } cases[] = {
        {"on the start circle", 1, true, false, 0, {65, 55}, "start radius"},
        {"on the end circle", 1, true, false, 0, {75, 45}, "end radius"},
        {"start centre", 1, true, false, 0, {56, 55}, "start centre"},
        {"end centre", 1, true, false, 0, {43, 45}, "end centre"},
        {"Option over the start circle", 1, true, false, QMMagnetController::OptionKey, {65, 55}, "none"},
        {"Option over the start circle near its centre", 1, true, false, QMMagnetController::OptionKey, {59, 55},
         "start centre"},
        {"Command over the end circle", 1, true, false, QMMagnetController::CommandKey, {75, 45}, "none"},
        {"Shift near the start centre", 1, true, false, QMMagnetController::ShiftKey, {55, 52}, "start centre"},
        {"corner handle outside the circles", 1, true, false, 0, {100, 100}, "resize 1,1"},
        {"two-point gradients have no rings", 2, true, false, 0, {65, 55}, "none"},
        {"two-point centre", 2, true, false, 0, {55, 57}, "start centre"},
        {"angle gradients have no handles", 0, true, false, 0, {55, 55}, "none"},
        {"fill box closed", 1, false, false, 0, {55, 55}, "none"},
        {"colour fill with gradient type 1", 1, true, true, 0, {55, 55}, "none"},
    };
    for (const Case &c : cases) {
        GradientFixture f(c.gradientType);
        if (!c.fillBoxOpen)
            f.document.setVisibleInspectorBoxes({});
        if (c.colorFill)
            f.graphic->setFill(f.red);
        // Has to live until the gizmo lookup below has run, because the lookup depends on the held
        // keys.
        ScopedModifiers held(c.modifiers);
        auto g = f.graphic->gizmoAtPoint(c.click, f.t);
        EXPECT_EQ(describe(g.get()), c.expected) << c.name;
        if (QMPathGraphic::isGradientGizmo(g.get())) {
            EXPECT_EQ(g->graphic(), f.graphic.get());
        }
    }
}

TEST(QMPathGraphicHandles, DraggingACentreStoresItRelativeToTheRectangleAndSnapsToItsPoints)
{
    // The rectangle is 100 by 50, so its middle is (50, 25). Dropping at (60, 30) stores the
    // difference (10, 5). At zoom 1, (53, 27) is pulled to the middle and stores (0, 0), and (97,
    // 48) is pulled to the corner (100, 50) and stores (50, 25).
    struct Case {
        double zoom;
        Point to; // model point
        Point stored;
    } cases[] = {
        {2, {60, 30}, {10, 5}}, // away from every magnet at this zoom
        {1, {53, 27}, {0, 0}},  // within reach of the centre
        {1, {97, 48}, {50, 25}}, // within reach of the corner
    };
    for (const Case &c : cases) {
        GradientFixture f;
        f.graphic->setFrame({0, 0, 100, 50});
        PlainZoomTransformer t(c.zoom);
        Point start = t.viewPointForModelPoint(f.graphic->fillGradientStartCenterInShape());
        f.drag(start, {t.viewPointForModelPoint(c.to)}, t);
        EXPECT_TRUE(f.graphic->fillGradientStartCenter().isClose(c.stored))
            << c.to.x << "," << c.to.y << " stored " << f.graphic->fillGradientStartCenter().x << ","
            << f.graphic->fillGradientStartCenter().y;
        EXPECT_EQ(f.graphic->fillGradientEndCenter(), Point(-5, -5));
        // The drag must move the gradient centre alone, not the graphic under it.
        EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50));
    }
}

TEST(QMPathGraphicHandles, DraggingARingSetsTheRadiusWithoutSnapping)
{
    GradientFixture f;
    // The press lands on the end ring, 30 from its centre (45, 45). The step is 17.5 straight
    // above that centre, and this distance becomes the radius unrounded.
    f.drag({75, 45}, {{45, 45 + 17.5}}, f.t);
    EXPECT_DOUBLE_EQ(f.graphic->fillGradientEndRadius(), 17.5);
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Move Gradient End Radius");
    // A ring dragged onto its centre stops at 0.
    f.drag({65, 55}, {{55, 55}}, f.t);
    EXPECT_EQ(f.graphic->fillGradientStartRadius(), 0);
}

TEST(QMPathGraphicHandles, ResizeDragScalesTheGradientFromItsStartGeometry)
{
    GradientFixture f;
    // Two steps of one drag: the second must scale from the start, not from the first step.
    f.drag({100, 100}, {{150, 150}, {200, 200}}, f.t);
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 200, 200));
    // The side grows from 100 to 200, so radius 10 becomes 20. Scaling by 1.5 in the first step
    // and then by 2 on top of that result would give 30.
    EXPECT_NEAR(f.graphic->fillGradientStartRadius(), 20, 1e-9);
    EXPECT_NEAR(f.graphic->fillGradientEndRadius(), 60, 1e-9);
    EXPECT_TRUE(f.graphic->fillGradientStartCenter().isClose({10, 10}));
    EXPECT_TRUE(f.graphic->fillGradientEndCenter().isClose({-10, -10}));
}

TEST(QMPathGraphicHandles, OutlineModeHitsOnlyTheFillArea)
{
    // The stroke is 8 wide and centred on the edge at x = 100, so it reaches x = 104. That makes
    // 103 a hit on the stroke and 110 a miss; with outlines only, 103 is a miss too. The inside is
    // hit even though the graphic has no fill.
    struct Case {
        bool outlines;
        Point click;
        bool hit;
    } cases[] = {
        {false, {50, 50}, true}, {true, {50, 50}, true},   // inside
        {false, {103, 50}, true}, {true, {103, 50}, false}, // on the stroke outside the fill
        {false, {110, 50}, false}, {true, {110, 50}, false},
    };
    for (const Case &c : cases) {
        GradientFixture f;
        f.canvas.selection.clear();
        f.graphic->setFill(nullptr);
        f.graphic->setStrokeColor(f.black);
        f.graphic->setStrokeWidth(8);
        f.document.m_drawOutlinesOnly = c.outlines;
        EXPECT_EQ(f.graphic->containsPoint(c.click, f.t), c.hit) << c.click.x << " outlines " << c.outlines;
        // A selection rectangle of 2 × 2 around the click.
        BezierPath band = BezierPath::rect({c.click.x - 1, c.click.y - 1, 2, 2});
        EXPECT_EQ(f.graphic->intersectsWithBezierPath(band, f.t), c.hit) << c.click.x << " outlines " << c.outlines;
    }
}

// A one-point line between two pixel rows lights both by half: the brighter of the two.
uint32_t lineUp(const DrawingContext &ctx, int x, int y)
{
    // Compares the sums of red, green and blue and leaves the top byte out; on a tie row y wins.
    uint32_t a = pixelUp(ctx, x, y), b = pixelUp(ctx, x, y + 1);
    auto sum = [](uint32_t p) { return ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255); };
    return sum(a) >= sum(b) ? a : b;
}
int red(uint32_t p) { return int((p >> 16) & 255); }
int blue(uint32_t p) { return int(p & 255); }

TEST(QMPathGraphicHandles, GradientInterfaceDrawsRingsLineAndCentresWhenTheFillBoxIsOpen)
{
    struct Case {
        bool fillBoxOpen;
        bool startRingHovered;
    } cases[] = {{true, false}, {true, true}, {false, false}};
    for (const Case &c : cases) {
        GradientFixture f;
        if (!c.fillBoxOpen)
            f.document.setVisibleInspectorBoxes({});
        if (c.startRingHovered) {
            // The hovered gizmo is a separate object built with the start circle's centre and
            // radius, so drawing has to recognise it by what it describes and not by identity.
            f.canvas.hovered = QMGradientEndpointRadiusGizmo::gizmoAtPosition({55, 55}, 10, true, f.graphic.get());
            f.canvas.hoveredOwner = f.graphic.get();
        }
        auto ctx = DrawingContext::makeBitmap(120, 120);
        f.graphic->drawSpecialInterfaceWithTransformer(*ctx, f.t);
        // The start circle tops out at y = 55 + 10 = 65 and the end circle at 45 + 30 = 75, so the
        // samples read rows 64 and 65, then 74 and 75.
        uint32_t ring = lineUp(*ctx, 55, 64);    // top of the start circle
        uint32_t handle = pixelUp(*ctx, 55, 55); // white middle of the start centre's handle
        uint32_t endRing = lineUp(*ctx, 45, 74); // top of the end circle
        if (!c.fillBoxOpen) {
            // With the fill box closed nothing may be drawn here, so the pixels keep the value 0
            // of an untouched bitmap.
            EXPECT_EQ(ring, 0u);
            EXPECT_EQ(handle, 0u);
            continue;
        }
        EXPECT_EQ(handle, 0xffffffffu);
        // White over the black halo, or the selection blue when hovered.
        EXPECT_GT(red(endRing), 120);
        // Nearly equal red and blue mean a neutral colour. This also runs when the start ring is
        // hovered, so the highlight must not spread to the end ring.
        EXPECT_NEAR(red(endRing), blue(endRing), 2);
        if (c.startRingHovered) {
            // The highlight is told by its tint and not by an exact colour, since the line is
            // blended with what lies under it.
            EXPECT_GT(blue(ring), red(ring) + 60);
        } else {
            EXPECT_GT(red(ring), 120);
            EXPECT_NEAR(red(ring), blue(ring), 2);
        }
    }
}

} // namespace
