/*
 * Checks what a group offers on screen: which graphic or handle lies at a view point, and which
 * pixels its interface and outlines paint. Each test builds a small tree through a fixture, ends
 * the batch where the group's settled geometry matters, sets selection, active group or hover
 * state, and then asks the group. Results are compared as pointers or as pixels of a bitmap. Model
 * coordinates are doubled and shifted by 20 on the way to the view, so expected pixels can be
 * worked out from the rectangles given to the fixture.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/QMRectangularGraphic.h"

// Zoom 2, offset (20, 20): model point (x, y) is view point (2x + 20, 2y + 20).
namespace {

// Tests state points in model space and hit testing takes view points: model (25, 25) becomes view
// (70, 70).
qm::Point view(const InterfaceFixture &f, double x, double y)
{
    return f.transformer.viewPointForModelPoint({x, y});
}

// The top byte of an ARGB value. Thin, antialiased lines are recognised by a value between 0 and
// 255 rather than by an exact colour.
uint8_t alphaOf(uint32_t argb)
{
    return uint8_t(argb >> 24);
}

// An outer group holding an inner group of a and b, and a third member of its own.
struct NestedGroups {
    NestedGroups(InterfaceFixture &f, double bTop)
        : outer(f.makeGroup(nullptr))
        , inner(f.makeGroup(outer.get()))
        , a(f.makeRect(inner.get(), {0, 0, 20, 20}))
        , b(f.makeRect(inner.get(), {40, bTop, 20, 20}))
        , third(f.makeRect(outer.get(), {80, 0, 20, 20}))
    {
        f.endBatch();
    }
    std::shared_ptr<QMGroup> outer, inner;
    std::shared_ptr<QMRectangularGraphic> a, b, third;
};

} // namespace

TEST(QMGroupInterface, FavorSelectionPicksASelectedGraphicBehindAnother)
{
    InterfaceFixture f;
    auto back = f.makeRect(nullptr, {0, 0, 50, 50});
    auto front = f.makeRect(nullptr, {0, 0, 50, 50});
    f.select({back.get()});
    const qm::Point middle = view(f, 25, 25);
    // Both rectangles cover the same square and the later one is in front. Favouring the selection
    // reaches through to the back one; without it the front one wins.
    EXPECT_EQ(f.root->graphicAtPoint(middle, true, f.transformer), back.get());
    EXPECT_EQ(f.root->graphicAtPoint(middle, false, f.transformer), front.get());
    // On one of its resize handles the selected graphic wins either way.
    EXPECT_EQ(f.root->graphicAtPoint(view(f, 50, 50), false, f.transformer), back.get());
}

TEST(QMGroupInterface, FramesArePickedByTheirOutlineThenShapesThenTheSmallestFrame)
{
    InterfaceFixture f;
    auto big = f.makeFrame(nullptr, {0, 0, 60, 60});
    auto small = f.makeFrame(nullptr, {5, 5, 30, 30});
    auto shape = f.makeRect(nullptr, {20, 20, 30, 30});
    // The order of the answer is outline, then shape, then smallest frame. Model (35, 25) lies in
    // the shape and on the small frame's right edge, view x 90, and the frame wins. The tolerance
    // is measured in view points, so view x 94 still counts. Model (12, 12) is 14 view points from
    // the small frame's nearest edge and inside both frames: the area of 900 beats 3600.
    struct Case {
        const char *name;
        qm::Point viewPoint;
        QMGraphic *expected;
    };
    const std::vector<Case> cases = {
        {"on the small frame's edge, in front of it the shape", view(f, 35, 25), small.get()},
        {"4 view points beside the edge", view(f, 35, 25) + qm::Point{4, 0}, small.get()},
        {"inside the shape, away from outlines", view(f, 45, 45), shape.get()},
        {"inside both frames only", view(f, 12, 12), small.get()},
        {"inside the big frame only", view(f, 52, 8), big.get()},
        {"outside everything", view(f, 70, 70), nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.root->graphicAtPoint(c.viewPoint, false, f.transformer), c.expected) << c.name;
}

TEST(QMGroupInterface, NextGraphicCyclesThroughAStackAndBack)
{
    InterfaceFixture f;
    auto a = f.makeRect(nullptr, {0, 0, 40, 40});
    auto b = f.makeRect(nullptr, {0, 0, 40, 40});
    auto c = f.makeRect(nullptr, {0, 0, 40, 40});
    const qm::Point p = view(f, 20, 20);
    // With nothing selected the frontmost graphic, c, is picked. Each pick is then selected and
    // the next one behind it asked for, and after a, the backmost, the search starts again at c.
    QMGraphic *picked = f.root->nextGraphicAtPoint(p, f.transformer);
    std::vector<QMGraphic *> seen{picked};
    for (int i = 0; i < 3; ++i) {
        f.select({picked});
        picked = f.root->nextGraphicAtPoint(p, f.transformer);
        seen.push_back(picked);
    }
    EXPECT_EQ(seen, (std::vector<QMGraphic *>{c.get(), b.get(), a.get(), c.get()}));
    // A selected graphic elsewhere ends the search.
    auto other = f.makeGroup(nullptr);
    auto inside = f.makeRect(other.get(), {0, 0, 40, 40});
    f.select({inside.get()});
    EXPECT_EQ(f.root->nextGraphicAtPoint(p, f.transformer), nullptr);
}

TEST(QMGroupInterface, AnEmptyGroupOffersNoResizeHandles)
{
    InterfaceFixture f;
    auto empty = f.makeGroup(nullptr);
    auto full = f.makeGroup(nullptr);
    f.makeRect(full.get(), {0, 0, 40, 40});
    f.endBatch();
    // Model (0, 0), view (20, 20), is the top left corner of the full group's content and also the
    // place where the empty group has its anchor, so one point serves both halves of the test.
    const qm::Point corner = view(f, 0, 0);

    f.select({full.get()});
    EXPECT_TRUE(QMRectangularGraphic::isResizeGizmo(full->gizmoAtPoint(corner, f.transformer).get()));

    f.select({empty.get()});
    // An empty group has no size to drag, so the corner gives no handle until the transforms
    // interface adds the anchor handle at the same point.
    EXPECT_EQ(empty->gizmoAtPoint(corner, f.transformer), nullptr);
    // Its other handles remain.
    empty->setShowTransformsInterface(true);
    EXPECT_TRUE(QMRectangularGraphic::isAnchorPositionGizmo(empty->gizmoAtPoint(corner, f.transformer).get()));
}

TEST(QMGroupInterface, AGroupOffersItsAnchorWhileAMemberIsSelected)
{
    InterfaceFixture f;
    auto group = f.makeGroup(nullptr);
    auto member = f.makeRect(group.get(), {20, 20, 10, 10});
    f.endBatch();
    f.select({member.get()});
    // The anchor is taken to canvas space and then to the view. With it at the content's corner
    // (20, 20) it is at view (60, 60), and the probe at (56, 56) lies just outside the member. The
    // group can then be found there through its anchor handle alone, not through a member's area.
    const qm::Point anchor = f.transformer.viewPointForModelPoint(group->canvasFromGroupTransform().apply(group->anchor()));
    const qm::Point nearAnchor = anchor - qm::Point{4, 4};
    auto gizmo = group->gizmoAtPoint(nearAnchor, f.transformer);
    EXPECT_TRUE(QMRectangularGraphic::isAnchorPositionGizmo(gizmo.get()));
    EXPECT_EQ(group->graphicAtPoint(nearAnchor, false, f.transformer), group.get());
    EXPECT_EQ(group->gizmoAtPoint(anchor + qm::Point{40, 40}, f.transformer), nullptr);
    // The root group never does.
    f.select({group.get()});
    // The root is asked at its own origin while one of its members is selected, the very situation
    // in which the other group offered its anchor.
    EXPECT_EQ(f.root->gizmoAtPoint(view(f, 0, 0), f.transformer), nullptr);

    // The anchor mark shows on the first transformed group above the selection.
    f.select({member.get()});
    EXPECT_FALSE(group->includeAnchorPositionInHitTesting());
    // Before the rotation the group has no transform to show, so the mark stays off although its
    // member is selected.
    group->setRotation(30);
    EXPECT_TRUE(group->includeAnchorPositionInHitTesting());
    EXPECT_FALSE(f.root->includeAnchorPositionInHitTesting());
}

TEST(QMGroupInterface, AClippedGroupContainsOnlyPointsInsideItsClipUnlessActive)
{
    InterfaceFixture f;
    auto group = f.makeGroup(nullptr);
    f.makeRect(group.get(), {0, 0, 50, 50});
    auto clip = f.makeRect(group.get(), {10, 10, 20, 20});
    group->setClip(clip);
    f.endBatch();
    EXPECT_TRUE(group->containsPoint(view(f, 15, 15), f.transformer));
    EXPECT_FALSE(group->containsPoint(view(f, 40, 40), f.transformer));
    // Model (40, 40) is inside the large member but outside the clip, which spans 10 to 30. Making
    // the group active lifts the clip from hit testing, so that what it hides can be reached while
    // the group is edited.
    f.canvas.active = group.get();
    EXPECT_TRUE(group->containsPoint(view(f, 40, 40), f.transformer));
}

// The active group with a clip (10, 10, 20, 20): dashed clip outline at view x 40…80 along
// y = 40 (black from 40.5 for 4 points, then white), and members outlined thinly outside it.
TEST(QMGroupInterface, TheActiveGroupShowsItsClipAndWhatTheClipHides)
{
    // A frame used as clip gets no dashed outline here, hence the 0 in both dash pixels, while the
    // outlines of what the clip hides are expected for both kinds.
    for (bool clipIsFrame : {false, true}) {
        SCOPED_TRACE(clipIsFrame ? "frame clip" : "shape clip");
        InterfaceFixture f;
        auto group = f.makeGroup(nullptr);
        f.makeRect(group.get(), {0, 0, 50, 50});
        f.makeRect(group.get(), {15, 0, 10, 50}); // its left edge at view x 50 crosses the clip
        std::shared_ptr<QMRectangularGraphic> clip;
        if (clipIsFrame)
            clip = f.makeFrame(group.get(), {10, 10, 20, 20});
        else
            clip = f.makeRect(group.get(), {10, 10, 20, 20});
        group->setClip(clip);
        f.endBatch();
        f.canvas.active = group.get();

        auto bitmap = f.bitmap();
        group->drawInterfaceWithTransformer(*bitmap, f.transformer);
        // Pixel 42 falls in the first black dash, from 40.5 to 44.5, and pixel 46 in the white one
        // after it.
        EXPECT_EQ(f.pixel(*bitmap, 42, 40), clipIsFrame ? 0u : kOpaqueBlack);
        EXPECT_EQ(f.pixel(*bitmap, 46, 40), clipIsFrame ? 0u : kOpaqueWhite);
        // Outside the clip: thin outlines; under the clip: none.
        const uint32_t thin = f.pixel(*bitmap, 50, 30);
        EXPECT_GT(alphaOf(thin), 0);
        EXPECT_LT(alphaOf(thin), 255);
        EXPECT_EQ(f.pixel(*bitmap, 50, 60), 0u);
        EXPECT_GT(alphaOf(f.pixel(*bitmap, 100, 20)), 0);

        // Not the active group: nothing of this.
        f.canvas.active = nullptr;
        auto inactive = f.bitmap();
        group->drawInterfaceWithTransformer(*inactive, f.transformer);
        EXPECT_EQ(f.pixel(*inactive, 42, 40), 0u);
        EXPECT_EQ(f.pixel(*inactive, 50, 30), 0u);
    }
}

TEST(QMGroupInterface, TheActiveGroupWithoutClipShowsItsBoundsThinly)
{
    InterfaceFixture f;
    auto group = f.makeGroup(nullptr);
    f.makeRect(group.get(), {0, 0, 50, 50});
    f.endBatch();
    f.canvas.active = group.get();
    auto bitmap = f.bitmap();
    group->drawInterfaceWithTransformer(*bitmap, f.transformer);
    // View (70, 20) is model (25, 0), in the middle of the top edge; view (70, 70) is the centre,
    // where an outline must leave nothing.
    const uint32_t edge = f.pixel(*bitmap, 70, 20);
    EXPECT_GT(alphaOf(edge), 0);
    EXPECT_LT(alphaOf(edge), 255);
    EXPECT_EQ(f.pixel(*bitmap, 70, 70), 0u);
    // The root group, active by default, draws no bounds.
    auto rootBitmap = f.bitmap();
    // Clearing the active group leaves the root in its place, so the missing line shows that the
    // root is left out, not that no group is active.
    f.canvas.active = nullptr;
    f.root->drawInterfaceWithTransformer(*rootBitmap, f.transformer);
    EXPECT_EQ(f.pixel(*rootBitmap, 70, 20), 0u);
}

TEST(QMGroupInterface, OutlinesOfMembersAreClippedByTheClipOfAnInactiveGroup)
{
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        InterfaceFixture f;
        auto group = f.makeGroup(nullptr);
        auto member = f.makeRect(group.get(), {0, 0, 50, 50});
        auto clip = f.makeRect(group.get(), {10, 10, 20, 20});
        group->setClip(clip);
        f.endBatch();
        if (active)
            f.canvas.active = group.get();
        f.transformer.hovered = group.get(); // every member is outlined

        auto bitmap = f.bitmap();
        group->drawOutlineWithTransformer(*bitmap, f.transformer);
        // View (70, 20) is on the member's top edge, model (25, 0), which the clip cuts off unless
        // the group is active. View (60, 40) is on the clip's own top edge, model (20, 10), and is
        // drawn either way.
        EXPECT_EQ(f.pixel(*bitmap, 70, 20), active ? kOutlineBlue : 0u); // the member, outside the clip
        EXPECT_EQ(f.pixel(*bitmap, 60, 40), kOutlineBlue);               // the clip itself
    }
}

TEST(QMGroupInterface, AnchorSnapsToTheCentresOfNonHiddenMembers)
{
    InterfaceFixture f;
    auto group = f.makeGroup(nullptr);
    auto inner = f.makeGroup(group.get());
    f.makeRect(inner.get(), {0, 0, 10, 10});
    auto hidden = f.makeRect(group.get(), {20, 20, 10, 10});
    hidden->setIsHidden(true);
    f.endBatch();
    int atShown = 0, atHidden = 0;
    for (const auto &m : group->staticMagnetsForAnchorPositionWithContext(group->autoresizingContext()))
        if (auto point = std::dynamic_pointer_cast<QMStaticMagnetPoint>(m)) {
            // Adds 1 when the magnet sits on the centre. The shown rectangle and the group holding
            // just that rectangle share the centre (5, 5), so two magnets are counted there; the
            // hidden one would have been at (25, 25).
            atShown += point->position().distanceTo({5, 5}) < 1e-9;
            atHidden += point->position().distanceTo({25, 25}) < 1e-9;
        }
    EXPECT_EQ(atShown, 2); // the member and the inner group around it
    EXPECT_EQ(atHidden, 0);
}

// Drawn from the outer group, the outlines show what is hovered, what lies under a hovered
// group and, while graphics are modified, the selection and what it holds; everything in
// outline mode; nothing else.
TEST(QMGroupInterface, OutlinesThroughNestedGroupsShowWhatIsHoveredOrModified)
{
    // The values index the picks array below, so both must keep the same order. None stands for
    // the null entry: nothing hovered and, through the check before select, nothing selected.
    enum Pick { None, A, B, Inner, Outer };
    struct Case {
        const char *what;
        Pick hovered, selected;
        bool modifying, outlinesOnly;
        bool a, b, c;
    };
    const Case cases[] = {
        {"nothing", None, None, false, false, false, false, false},
        {"a deep member hovered", A, None, false, false, true, false, false},
        {"the inner group hovered", Inner, None, false, false, true, true, false},
        {"the outer group hovered", Outer, None, false, false, true, true, true},
        {"a deep member modified", None, B, true, false, false, true, false},
        {"the inner group modified", None, Inner, true, false, true, true, false},
        {"selected, not modified", None, B, false, false, false, false, false},
        {"outline mode", None, None, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        InterfaceFixture f;
        NestedGroups n(f, 0);
        auto &outer = n.outer, &inner = n.inner;
        auto &a = n.a, &b = n.b;
        f.canvas.inSelection = false; // outlines of the selection are not clipped to outside the canvas
        QMGraphic *const picks[] = {nullptr, a.get(), b.get(), inner.get(), outer.get()};
        f.transformer.hovered = picks[c.hovered];
        f.transformer.modifying = c.modifying;
        f.document.outlinesOnly = c.outlinesOnly;
        if (picks[c.selected])
            f.select({picks[c.selected]});
        // The probes at view y 40 are at model y 10, halfway down the three left edges, so each
        // pixel belongs to one rectangle's outline.
        auto bitmap = f.bitmap();
        outer->drawOutlineWithTransformer(*bitmap, f.transformer);
        // Left edges at view x 20, 100 and 180.
        EXPECT_EQ(f.pixel(*bitmap, 20, 40) != 0, c.a);
        EXPECT_EQ(f.pixel(*bitmap, 100, 40) != 0, c.b);
        EXPECT_EQ(f.pixel(*bitmap, 180, 40) != 0, c.c);
    }
}

// Drawn from the outer group, the handles show on the selected graphics wherever they are
// nested, and on nothing else.
TEST(QMGroupInterface, HandlesShowOnTheSelectedMembersOfNestedGroups)
{
    enum Pick { A, B, Third, Inner };
    struct Case {
        const char *what;
        std::vector<Pick> selected;
        bool a, b, third;
    };
    // Selecting the inner group lights the probe for a, because the group's box starts at the same
    // corner (0, 0). The probe for b stays dark: model (40, 30) lies inside that box, which
    // reaches from (0, 0) to (60, 50), and not on one of its handles.
    const Case cases[] = {
        {"nothing", {}, false, false, false},
        {"a deep member", {B}, false, true, false},
        {"a member of the outer group", {Third}, false, false, true},
        {"members of both groups", {A, Third}, true, false, true},
        {"the inner group", {Inner}, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        InterfaceFixture f;
        NestedGroups n(f, 30);
        QMGraphic *const picks[] = {n.a.get(), n.b.get(), n.third.get(), n.inner.get()};
        f.canvas.selection.clear();
        for (Pick pick : c.selected)
            f.canvas.selection.insert(picks[pick]);
        auto bitmap = f.bitmap();
        n.outer->drawInterfaceWithTransformer(*bitmap, f.transformer);
        // Top left corners at view (20, 20), (100, 80) and (180, 20); b's inside the inner group.
        EXPECT_EQ(f.pixel(*bitmap, 20, 20) != 0, c.a);
        EXPECT_EQ(f.pixel(*bitmap, 100, 80) != 0, c.b);
        EXPECT_EQ(f.pixel(*bitmap, 180, 20) != 0, c.third);
    }
}
