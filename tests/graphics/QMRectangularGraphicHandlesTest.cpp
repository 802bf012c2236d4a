/*
 * Drives the handles of a rectangular graphic as a mouse would: hit testing, resizing, moving,
 * rotating, dragging the anchor, and the drawing of outline and handles. A drag runs through three
 * calls, begin, make and end; begin returns the context that each make call measures from.
 * HandleFixture supplies the same starting graphic for each case, and its canvas holds the
 * selection, magnets, guides and hover state that the graphic consults. Held modifier keys are
 * simulated by scoped objects, and drawing is checked by reading single pixels from a bitmap.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/ScopedModifiers.h"
#include "GroupTestSupport.h"
#include "PixelTestSupport.h"
#include "graphics/handles/QMAnchorPositionGizmo.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMResizeGizmo.h"
#include "graphics/handles/QMRotationGizmo.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/DrawingContext.h"

using namespace qm;

namespace {

// The identity between canvas and view with the mouse away from everything.
class TestTransformer : public IdentityTransformer {
public:
    TestTransformer() { mouse = {500, 500}; }
};

// A selected 100 × 50 graphic at the origin of the root group; snapping finds no targets.
struct HandleFixture : GraphicFixture {
    // The pixel grid is off so that coordinates such as 70.3 survive a drag unrounded. The canvas
    // gets plain pointers, while the shared pointer in the fixture keeps the graphic alive. The
    // history is cleared last, so undo starts from the finished 100 × 50 graphic.
    HandleFixture()
    {
        document.m_usePixelGrid = false;
        graphic = makeRect();
        graphic->setFrame({0, 0, 100, 50});
        canvas.selection.insert(graphic.get());
        canvas.graphics.push_back(graphic.get());
        document.m_undo->removeAllActions();
    }
    // A full drag: begin at from, one step to each point, end.
    void drag(Point from, std::initializer_list<Point> steps, bool onlyMoving = false)
    {
        // A failed ASSERT returns from this helper only, not from the calling test, whose own
        // expectations still run afterwards.
        auto context = graphic->beginModificationAtPoint(from, onlyMoving, t);
        ASSERT_TRUE(context);
        for (Point p : steps)
            graphic->makeModificationAtPoint(p, *context, t);
        // The drag ends at the last step, or where it began if there were no steps.
        graphic->endModificationAtPoint(steps.size() ? *(steps.end() - 1) : from, t);
    }
    std::shared_ptr<QMRectangularGraphic> graphic;
    TestTransformer t;
};

TEST(QMRectangularGraphicHandles, HitTestingPicksAnchorRotationAndResizeHandlesInOrder)
{
    // The position shows which pivot was chosen: with the pivot hidden, Command on a corner turns
    // about the centre (50, 25); with it shown, about the anchor (0, 0). Where areas overlap, the
    // anchor wins over the origin's resize handle, and (12, 12), outside the anchor's own area,
    // still falls in the rotation disc.
    struct Case {
        const char *name;
        bool transformsShown;
        unsigned modifiers;
        Point click;
        const char *expected; // "anchor", "rotation", "resize x,y" or "none"
        Point position;       // of the handle found
    } cases[] = {
        {"corner, pivot hidden", false, 0, {99, 48}, "resize 1,1", {100, 50}},
        {"corner with Command turns about the centre", false, QMMagnetController::CommandKey, {99, 48},
         "rotation", {50, 25}},
        {"side handle", false, 0, {52, 3}, "resize 0,-1", {50, 0}},
        {"origin corner, pivot hidden", false, 0, {1, 1}, "resize -1,-1", {0, 0}},
        {"origin corner gives way to the anchor", true, 0, {1, 1}, "anchor", {0, 0}},
        {"rotation disc around the anchor", true, 0, {12, 12}, "rotation", {0, 0}},
        {"corner with Command and pivot shown", true, QMMagnetController::CommandKey, {99, 48}, "rotation", {0, 0}},
        {"inside, no handle", false, 0, {50, 25}, "none", {}},
    };
    for (const Case &c : cases) {
        HandleFixture f;
        f.graphic->setShowTransformsInterface(c.transformsShown);
        // Must outlive the hit test below, which reads the held keys.
        ScopedModifiers held(c.modifiers);
        auto g = f.graphic->gizmoAtPoint(c.click, f.t);
        std::string found = "none";
        if (auto *r = dynamic_cast<QMResizeGizmo *>(g.get()))
            found = "resize " + std::to_string(r->xOffset()) + "," + std::to_string(r->yOffset());
        else if (QMRectangularGraphic::isAnchorPositionGizmo(g.get()))
            found = "anchor";
        else if (QMRectangularGraphic::isRotationGizmo(g.get()))
            found = "rotation";
        EXPECT_EQ(found, c.expected) << c.name;
        if (g) {
            EXPECT_EQ(g->position(), c.position) << c.name;
            EXPECT_EQ(g->graphic(), f.graphic.get()) << c.name;
        }
    }
}

TEST(QMRectangularGraphicHandles, ResizeHandlesComeInTheirFixedOrder)
{
    HandleFixture f;
    std::vector<std::pair<int, int>> offsets;
    // The order is by rows from y = -1 upwards, with x rising in each row and the centre (0, 0)
    // left out.
    for (const auto &g : f.graphic->resizeGizmos())
        offsets.emplace_back(int(g->xOffset()), int(g->yOffset()));
    EXPECT_EQ(offsets, (std::vector<std::pair<int, int>>{{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1},
                                                          {1, 1}}));
}

TEST(QMRectangularGraphicHandles, ResizeDragsMoveOnlyTheDraggedSide)
{
    // The edges opposite the handle stay put: the left edge dragged to 30 leaves 100 - 30 = 70 of
    // width. Dragged on to 130 it passes the right edge at 100, and the result is a rectangle from
    // 100 to 130 with a positive width.
    struct Case {
        Point handle; // where the drag starts: the handle's centre unless said
        Point to;
        Rect expected; // in group space
    } cases[] = {
        {{0, 25}, {30, 25}, {30, 0, 70, 50}},          // (-1, 0) by +30
        {{0, 25}, {130, 25}, {100, 0, 30, 50}},        // past the opposite edge: mirrored
        {{102, 48}, {110, 62}, {0, 0, 110, 62}},       // (1, 1) clicked off-centre: measured from the centre
        {{50, 50}, {50, 10}, {0, 0, 100, 10}},         // (0, 1) down by 40
        {{0, 0}, {-10, -20}, {-10, -20, 110, 70}},     // (-1, -1) moves the origin both ways
    };
    for (const Case &c : cases) {
        HandleFixture f;
        f.drag(c.handle, {c.to});
        EXPECT_TRUE(f.graphic->rectInGroupSpace().isClose(c.expected))
            << c.to.x << "," << c.to.y << " gives " << f.graphic->rectInGroupSpace().origin.x << ","
            << f.graphic->rectInGroupSpace().origin.y << " " << f.graphic->rectInGroupSpace().size.width << "x"
            << f.graphic->rectInGroupSpace().size.height;
    }
}

TEST(QMRectangularGraphicHandles, MovingPlacesFromTheStartAndNamesTheUndoStep)
{
    HandleFixture f;
    auto context = f.graphic->beginModificationAtPoint({50, 25}, false, f.t);
    ASSERT_TRUE(context);
    EXPECT_TRUE(f.graphic->isContextForMoving(*context));
    EXPECT_EQ(f.canvas.magnetUpdates, 1);
    f.graphic->makeModificationAtPoint({55, 30}, *context, f.t);
    f.graphic->makeModificationAtPoint({60, 45}, *context, f.t);
    // The offset is taken from the start, (60, 45) - (50, 25) = (10, 20). Adding up the offsets of
    // both steps would give (15, 25) instead.
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(10, 20, 100, 50));
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Move Graphic");
    f.graphic->endModificationAtPoint({60, 45}, f.t);
    EXPECT_EQ(f.canvas.magnetClears, 1);
    EXPECT_FALSE(f.graphic->draggedGizmo());
    // The steps of one drag undo as one.
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50));
    // A click on a handle with only moving allowed still moves.
    auto moving = f.graphic->beginModificationAtPoint({110, 70}, true, f.t);
    EXPECT_TRUE(f.graphic->isContextForMoving(*moving));
    EXPECT_FALSE(f.graphic->isContextForMoving(f.graphic->autoresizingContext()));
}

TEST(QMRectangularGraphicHandles, DragsSnapToTheCanvasTargetsAndShiftKeepsProportions)
{
    {
        HandleFixture f;
        auto other = f.makeRect();
        other->setFrame({200, 0, 50, 50});
        f.canvas.magnets = other->staticMagnets();
        // Unsnapped the graphic would lie at (97, 3): its corner is pulled onto the other's.
        f.drag({50, 25}, {{147, 28}});
        // The right edge goes from 197 to 200 and the lower edge from 3 to 0, so x and y both snap
        // in one step and the size stays.
        EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(100, 0, 100, 50));
        EXPECT_TRUE(std::any_of(f.canvas.magnets.begin(), f.canvas.magnets.end(),
                                [](const auto &m) { return m->isUsed(); }));
    }
    // With Shift the ratio of 2 to 1 is kept. The expected size matches the mouse point projected
    // onto the diagonal: (160 · 100 + 55 · 50) / (100² + 50²) = 1.5, hence 150 × 75.
    struct Case {
        unsigned modifiers;
        Rect expected;
    } cases[] = {{0, {0, 0, 160, 55}}, {QMMagnetController::ShiftKey, {0, 0, 150, 75}}};
    for (const Case &c : cases) {
        HandleFixture f;
        ScopedModifiers held(c.modifiers);
        f.drag({100, 50}, {{160, 55}});
        EXPECT_TRUE(f.graphic->rectInGroupSpace().isClose(c.expected)) << c.modifiers;
    }
}

TEST(QMRectangularGraphicHandles, FirstRotationTurnsAboutTheCentreAndShowsThePivot)
{
    HandleFixture f;
    ScopedModifiers held(QMMagnetController::CommandKey);
    auto context = f.graphic->beginModificationAtPoint({100, 50}, false, f.t);
    ASSERT_TRUE(context);
    EXPECT_TRUE(QMRectangularGraphic::isRotationGizmo(f.graphic->draggedGizmo().get()));
    // Starting the rotation moves the anchor to the centre. The handle sits at the anchor, which
    // is the origin of shape space, so its position is now (0, 0), although the hit test alone
    // reports (50, 25). The rectangle in group space must not shift.
    EXPECT_EQ(f.graphic->draggedGizmo()->position(), Point(0, 0));
    EXPECT_TRUE(f.graphic->showTransformsInterface());
    EXPECT_FALSE(f.graphic->isKeepingAnchorAtDefaultPosition());
    EXPECT_EQ(f.graphic->anchor(), Point(50, 25));
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50));
    EXPECT_EQ(context->anchor, Point(50, 25));
    // (100, 50) turned a quarter about (50, 25) lies at (25, 75).
    f.graphic->makeModificationAtPoint({25, 75}, *context, f.t);
    // The angle counts from where the drag began: (100, 50) lies at 26.565 degrees about the
    // centre and (25, 75) at 116.565, a difference of 90.
    EXPECT_NEAR(f.graphic->rotation(), 90, 1e-9);
    f.graphic->makeModificationAtPoint({0, 25}, *context, f.t);
    // Now the mouse is at 180 degrees, and 180 - 26.565 = 153.435. The remainder accepts the same
    // direction expressed a full turn away, such as -206.565.
    EXPECT_NEAR(std::remainder(f.graphic->rotation() - 153.434948822922, 360), 0, 1e-6);
    // Shift turns in steps of 45 degrees: 85 degrees becomes 90.
    ScopedModifiers shift(QMMagnetController::ShiftKey);
    double a = (26.565051177078 + 85) * std::numbers::pi / 180;
    f.graphic->makeModificationAtPoint({50 + 50 * std::cos(a), 25 + 50 * std::sin(a)}, *context, f.t);
    EXPECT_NEAR(f.graphic->rotation(), 90, 1e-6);
}

TEST(QMRectangularGraphicHandles, AnchorDroppedOnTheDefaultCornerFollowsItAgain)
{
    HandleFixture f;
    // The anchor can be picked up only while the transforms interface is shown; otherwise the drag
    // would begin on something else.
    f.graphic->setShowTransformsInterface(true);
    f.graphic->setIsKeepingAnchorAtDefaultPosition(false);
    f.graphic->centerAnchor();
    ASSERT_EQ(f.graphic->anchor(), Point(50, 25));
    f.drag({50, 25}, {{20, 10}});
    EXPECT_EQ(f.graphic->anchor(), Point(20, 10));
    // Moving the anchor must not move the graphic, so the frame has to shift the opposite way:
    // with the anchor at (20, 10) it starts at (-20, -10).
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50));
    EXPECT_FALSE(f.graphic->isKeepingAnchorAtDefaultPosition());
    f.drag({20, 10}, {{0, 0}});
    EXPECT_EQ(f.graphic->anchor(), Point(0, 0));
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50));
    EXPECT_TRUE(f.graphic->isKeepingAnchorAtDefaultPosition());
}

TEST(QMRectangularGraphicHandles, AnchorSnapsToGuidesAndOtherShapesButNotToThePixelGrid)
{
    // The shape called other covers (200, 0) to (250, 50), and pinned covers (200, 70) to (220,
    // 90) with its anchor in the middle. The guide pulls y alone and leaves x at 70.3. In the last
    // case y is only 0.6 from the level of pinned's top edge, but that edge begins at x = 200 and
    // does not attract the anchor.
    struct Case {
        const char *name;
        Point to;
        Point anchor;
    } cases[] = {
        {"another shape's corner", {203, 52}, {200, 50}},
        {"another shape's anchor", {208, 79}, {210, 80}},
        {"a guide", {70.3, 32.6}, {70.3, 30}},
        {"its own centre", {48, 27}, {50, 25}},
        {"nothing near: no pixel rounding", {70.3, 90.6}, {70.3, 90.6}},
    };
    for (const Case &c : cases) {
        HandleFixture f;
        auto other = f.makeRect();
        other->setFrame({0, 0, 50, 50});
        other->setAnchor({200, 0});
        auto pinned = f.makeRect();
        pinned->setFrame({-10, -10, 20, 20});
        pinned->setAnchor({210, 80});
        f.canvas.shapes = {f.graphic, other, pinned};
        f.canvas.guides = {QMStaticMagnetLineCustom::staticMagnetLineWithLine({{-100, 30}, {400, 30}}, true, nullptr)};
        f.graphic->setShowTransformsInterface(true);
        f.drag({0, 0}, {c.to});
        EXPECT_TRUE(f.graphic->anchor().isClose(c.anchor))
            << c.name << ": " << f.graphic->anchor().x << "," << f.graphic->anchor().y;
        EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, 0, 100, 50)) << c.name;
    }
}

TEST(QMRectangularGraphicHandles, CreatingSquareKeepsTheSignOfTheWidth)
{
    HandleFixture f;
    // No drag is begun here, so the context is filled by hand with the transformations, rectangle
    // and anchor before createFromPoint uses it.
    QMGraphicContext context;
    f.graphic->addTransformationsToContext(context);
    context.rectInShapeSpace = f.graphic->rectInShapeSpace();
    context.anchor = f.graphic->anchor();
    f.graphic->createFromPoint({0, 0}, {40, -25}, true, f.t, context);
    // The square takes the shorter side, 25 of 40 and 25, and each direction keeps its sign: right
    // in x, down in y. The rectangle therefore starts at y = -25.
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(0, -25, 25, 25));
    f.graphic->createFromPoint({10, 10}, {40, 30}, false, f.t, context);
    EXPECT_EQ(f.graphic->rectInGroupSpace(), Rect(10, 10, 30, 20));
}

TEST(QMRectangularGraphicHandles, StaticMagnetsAreTheEdgesAndCentreLinesOfVisibleGraphics)
{
    HandleFixture f;
    f.graphic->setFrame({10, 20, 100, 50});
    auto magnets = f.graphic->staticMagnets();
    ASSERT_EQ(magnets.size(), 6u);
    using Side = QMStaticMagnetLineSide;
    // The edges come first, running round from the lower one, each 10 longer at both ends: the
    // lower edge from 10 to 110 becomes 0 to 120. The two centre lines follow and are not
    // lengthened.
    struct Expected {
        int type;
        QMLine line;
    } expected[] = {
        {Side::HorizontalSide, {{0, 20}, {120, 20}}}, {Side::VerticalSide, {{110, 10}, {110, 80}}},
        {Side::HorizontalSide, {{120, 70}, {0, 70}}}, {Side::VerticalSide, {{10, 80}, {10, 10}}},
        {Side::VerticalCenter, {{60, 20}, {60, 70}}}, {Side::HorizontalCenter, {{110, 45}, {10, 45}}},
    };
    for (size_t i = 0; i < 6; ++i) {
        auto *line = dynamic_cast<QMStaticMagnetLineSide *>(magnets[i].get());
        ASSERT_TRUE(line) << i;
        EXPECT_EQ(line->lineType(), expected[i].type) << i;
        EXPECT_EQ(line->line().start, expected[i].line.start) << i;
        EXPECT_EQ(line->line().end, expected[i].line.end) << i;
        EXPECT_EQ(line->graphic(), f.graphic.get());
    }
    f.graphic->setIsHidden(true);
    EXPECT_TRUE(f.graphic->staticMagnets().empty());
}


TEST(QMRectangularGraphicHandles, SelectedGraphicDrawsOutlineAndTheHandlesTheAnchorLeavesFree)
{
    const uint32_t white = 0xffffffff;
    const uint32_t blue = 0xff0eaef0;
    struct Case {
        bool transformsShown;
        bool originHandleDrawn;
    } cases[] = {{false, true}, {true, false}};
    for (const Case &c : cases) {
        HandleFixture f;
        f.graphic->setFrame({20, 20, 100, 50});
        // Moves the anchor to the graphic's corner and then resets the frame to start at it. The
        // graphic still covers (20, 20) to (120, 70), so the same pixels serve both cases.
        if (c.transformsShown) {
            f.graphic->setShowTransformsInterface(true);
            f.graphic->setAnchor({20, 20});
            f.graphic->setFrame({0, 0, 100, 50});
        }
        auto ctx = DrawingContext::makeBitmap(160, 100);
        f.graphic->drawInterfaceWithTransformer(*ctx, f.t);
        // Handles centred on the middle of the pixels at the corners, filled white.
        EXPECT_EQ(pixelUp(*ctx, 120, 70), white);
        EXPECT_EQ(pixelUp(*ctx, 70, 20), white);
        // The anchor sits on this corner when transforms are shown, and the resize handle there
        // must then be missing.
        EXPECT_EQ(pixelUp(*ctx, 20, 20) == white, c.originHandleDrawn);
        // The outline along the top edge, away from the handles.
        EXPECT_EQ(pixelUp(*ctx, 95, 70), blue);
        // Nothing for an unselected graphic.
        f.canvas.selection.clear();
        auto empty = DrawingContext::makeBitmap(160, 100);
        f.graphic->drawInterfaceWithTransformer(*empty, f.t);
        EXPECT_EQ(pixelUp(*empty, 95, 70), 0u);
    }
}

TEST(QMRectangularGraphicHandles, InvalidGraphicIsOutlinedInRedAndWhileDraggedOnlyThePivotShows)
{
    HandleFixture f;
    f.graphic->setFrame({20, 20, 100, 50});
    // With the selection empty, the outline can come only from the graphic being marked invalid.
    f.canvas.selection.clear();
    f.canvas.invalid.insert(f.graphic.get());
    auto ctx = DrawingContext::makeBitmap(160, 100);
    f.graphic->drawInterfaceWithTransformer(*ctx, f.t);
    EXPECT_EQ(pixelUp(*ctx, 95, 70), 0xffff0000u);

    HandleFixture g;
    g.graphic->setShowTransformsInterface(true);
    // The frame still starts at (0, 0), so the graphic moves along and covers (40, 40) to (140,
    // 90). That puts the (1, 1) handle at the pixel tested below.
    g.graphic->setAnchor({40, 40});
    g.t.modifying = true;
    g.t.mouse = {40, 40};
    auto dragged = DrawingContext::makeBitmap(160, 100);
    g.graphic->drawInterfaceWithTransformer(*dragged, g.t);
    EXPECT_EQ(pixelUp(*dragged, 140, 90), 0u); // no (1, 1) handle
    // The pivot's cross in the rotation colour through the anchor's pixel centre.
    EXPECT_EQ(pixelUp(*dragged, 40, 45), 0xff23cd2du);
}

} // namespace

namespace {

TEST(QMRectangularGraphicHandles, AnchorMarkerPointsItsYArrowWithTheCanvasAndFillsTheDotWhenHovered)
{
    const uint32_t blue = 0xff0eaef0;
    struct Case {
        bool flipped;
        bool hovered;
    } cases[] = {{false, false}, {false, true}, {true, false}};
    for (const Case &c : cases) {
        HandleFixture f;
        f.canvas.flipped = c.flipped;
        f.graphic->setAnchor({40, 40});
        if (c.hovered) {
            // The position is given in shape space, where the anchor is the origin, although it
            // lies at (40, 40) on the canvas.
            f.canvas.hovered = QMAnchorPositionGizmo::gizmoAtPosition({0, 0}, f.graphic.get());
            f.canvas.hoveredOwner = f.graphic.get();
        }
        auto ctx = DrawingContext::makeBitmap(100, 100);
        f.graphic->drawAnchorForRotation(false, *ctx, f.t);
        EXPECT_EQ(pixelUp(*ctx, 40, 40), c.hovered ? blue : 0xffffffffu);
        // Pixels 12 above and 12 below the anchor show which way the y arrow points; exactly one
        // of them is painted in each case.
        EXPECT_EQ(pixelUp(*ctx, 40, 52), c.flipped ? 0u : blue);
        EXPECT_EQ(pixelUp(*ctx, 40, 28), c.flipped ? blue : 0u);
        EXPECT_EQ(pixelUp(*ctx, 52, 40), blue); // the x arrow points right either way
        // Each saved graphics state must have been restored, or later drawing would inherit the
        // marker's settings.
        EXPECT_EQ(ctx->gStateDepth(), 0);
    }
}

} // namespace
