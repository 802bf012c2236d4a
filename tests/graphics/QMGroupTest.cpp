/*
 * Checks groups, from pure geometry helpers up to whole trees of members, frames and subgroups.
 * Later tests build a tree through a fixture, change it, and compare the kept rectangles, member
 * order, selection, library items or undo state with values worked out by hand or measured afresh.
 * Ending a batch matters in many of them, since that is when a group's anchor moves to the corner
 * of its content. Undo tests close the event group around the change under test so that one undo
 * takes back just that change. Damaged archives are made by editing a valid one with a separate
 * tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include <QTemporaryFile>

#include "common/ExternalTool.h"
#include "graphics/QMGroup.h"

namespace {

TEST(QMGroup, BoundsOfChildren)
{
    EXPECT_EQ(QMGroup::boundsOfChildRects({}), qm::Rect());
    // A single 0 × 100 child: width 0, not −2 or 2.
    EXPECT_EQ(QMGroup::boundsOfChildRects({{10, 20, 0, 100}}), qm::Rect(10, 20, 0, 100));
    // Children without width or height still count with their position: x runs from 10 to 30 + 40
    // = 70 and y from -5 to 20 + 100 = 120, which gives 60 by 125.
    EXPECT_EQ(QMGroup::boundsOfChildRects({{10, 20, 0, 100}, {30, -5, 40, 0}}), qm::Rect(10, -5, 60, 125));
    EXPECT_EQ(QMGroup::boundsOfChildRects({{0, 0, 10, 10}, {50, 50, 10, 10}}), qm::Rect(0, 0, 60, 60));
    // The zero origin does not take part: a child far from it.
    EXPECT_EQ(QMGroup::boundsOfChildRects({{100, 100, 5, 5}}), qm::Rect(100, 100, 5, 5));
}

TEST(QMGroup, ScalePointIsProportionalAndSafeOnZeroSpans)
{
    // Each axis is scaled by itself: x is (15 - 10) / 10 × 100 = 50 and y is (30 - 20) / 20 × 40 =
    // 20. In the second call the source width is 0, and dividing by it would give no usable
    // number, so x stays at 12 - 10 = 2.
    EXPECT_EQ(QMGroup::scalePoint({15, 30}, {10, 20, 10, 20}, {0, 0, 100, 40}), qm::Point(50, 20));
    // A group of zero width cannot scale on x: the point keeps its offset.
    EXPECT_EQ(QMGroup::scalePoint({12, 30}, {10, 20, 0, 20}, {0, 0, 100, 40}), qm::Point(2, 20));
}

TEST(QMGroup, BlendModesAffectingTheEntireCanvas)
{
    std::vector<int> affecting;
    // Goes through the whole range instead of asking for the listed modes, so a mode wrongly added
    // fails as well as one that is missing.
    for (int mode = 0; mode <= 27; ++mode)
        if (QMGroup::isAffectingEntireCanvasWithBlendMode(mode))
            affecting.push_back(mode);
    EXPECT_EQ(affecting, (std::vector<int>{16, 17, 18, 19, 22, 24}));
}

TEST(QMGroup, FramesOrderedByAreaKeepOrderOnTies)
{
    struct F {
        int id;
        double area;
    };
    const std::vector<F> frames = {{0, 100}, {1, 50}, {2, 100}, {3, 50}, {4, 10}, {5, 100}};
    // The sort has to be stable: 4 has the smallest area, then 1 and 3 with 50 each, then 0, 2 and
    // 5 with 100 each, ties staying in the order they came in.
    const auto ordered = QMGroup::framesOrderedByArea(frames, [](const F &f) { return f.area; });
    std::vector<int> ids;
    for (const F &f : ordered)
        ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{4, 1, 3, 0, 2, 5}));
}

TEST(QMGroup, ResizeSnapsToWholePointChanges)
{
    // The start has fractions on purpose. It is the change that is rounded, not the result, so the
    // origin keeps its .5 and .75 instead of landing on whole points.
    const qm::Rect start(0.5, 0.25, 10.5, 20);
    EXPECT_EQ(QMGroup::rectSnappedToWholePointChanges({3.9, -2.6, 15.4, 20.5}, start),
              qm::Rect(3.5, -2.75, 15.5, 21));  // dx 3.4→3, dy −2.85→−3, dw 4.9→5, dh 0.5→1
}

} // namespace

#include "GroupTestSupport.h"
#include "graphics/QMRectangle.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// For rectangles that have been through rotations or several transforms, where the last bits may
// differ. Tests with plain offsets compare exactly instead.
void expectRectNear(const qm::Rect &a, const qm::Rect &b)
{
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9);
}

// A vertical line: rectangular graphics keep a width of at least 1, paths do not.
class VerticalLine : public QMRectangularGraphic {
public:
    double width() const override { return 0; }
};

TEST(QMGroupGeometry, EmptyGroupAndZeroWidthChild)
{
    GroupFixture f;
    auto group = f.makeGroup(f.root.get());
    EXPECT_EQ(group->rectInShapeSpace(), qm::Rect());
    auto line = QMGraphic::makeWithCanvas<VerticalLine>(&f.canvas);
    // The frame is given a width of 1, but the overridden width answers 0, and that is what the
    // group must use. The anchor then places the line, and so the group's content, at (10, 20).
    line->setFrame({0, 0, 1, 100});
    line->setAnchor({10, 20});
    group->addGraphic(line);
    EXPECT_EQ(group->width(), 0);
    EXPECT_EQ(group->height(), 100);
    EXPECT_EQ(group->rectInShapeSpace().origin, qm::Point(10, 20));
}

TEST(QMGroupGeometry, GroupsPositionAsRotatedWhateverTheirRotation)
{
    GroupFixture f;
    auto group = f.makeGroup(f.root.get());
    auto rect = f.makeRect(group.get(), {0, 0, 10, 10});
    for (double rotation : {0.0, 90.0, 45.0}) {
        group->setRotation(rotation);
        // A group answers 1 at each of these angles, while the rectangle inside it answers 0 for
        // the quarter turns and 1 for 45 degrees: the member's answer depends on the rotation
        // around it, the group's own does not.
        EXPECT_EQ(group->positioningBehavior(), 1) << rotation;
        EXPECT_EQ(rect->positioningBehavior(), rotation == 45 ? 1 : 0) << rotation;
    }
    EXPECT_EQ(f.root->positioningBehavior(), 1);
}

TEST(QMGroupGeometry, ClipGivesTheBounds)
{
    GroupFixture f;
    auto group = f.makeGroup(f.root.get());
    f.makeRect(group.get(), {0, 0, 300, 300});
    auto clip = f.makeRect(group.get(), {10, 10, 50, 50});
    group->setClip(clip);
    EXPECT_EQ(group->rectInShapeSpace(), qm::Rect(10, 10, 50, 50));
    // Only the clip shape of a group is a clip, and it has no style of its own.
    auto makeShape = [&] {
        auto shape = QMRectangle::rectangleWithCanvas(&f.canvas);
        shape->setFrame({0, 0, 20, 20});
        group->addGraphic(shape);
        return shape;
    };
    auto shape = makeShape();
    auto other = makeShape();
    EXPECT_TRUE(shape->wantsInspectorForProtocol("QMStyleProtocol"));
    // Being the clip is a question to the group, so it moves from shape to shape with setClip. The
    // style inspector disappears while a shape is the clip, and the flag is false again as soon as
    // another takes over.
    group->setClip(shape);
    EXPECT_TRUE(shape->isClip());
    EXPECT_FALSE(shape->wantsInspectorForProtocol("QMStyleProtocol"));
    EXPECT_FALSE(other->isClip());
    group->setClip(clip);
    EXPECT_FALSE(shape->isClip());
    // Mode 17 is one of those that affect the entire canvas, so what the group paints no longer
    // ends at its clip of 50 by 50.
    group->setBlendMode(17);
    EXPECT_TRUE(group->calculateDrawingRectInCanvasSpace().isInfinite());
    // Removing the clip child clears the clip.
    group->removeGraphics({clip.get()});
    EXPECT_EQ(group->clip(), nullptr);
    EXPECT_EQ(group->rectInShapeSpace(), qm::Rect(0, 0, 300, 300));
}

TEST(QMGroupGeometry, GroupingAndUngroupingKeepCanvasGeometry)
{
    GroupFixture f;
    auto a = f.makeRect(nullptr, {10, 20, 30, 40});
    auto b = f.makeRect(nullptr, {100, 50, 10, 10});
    b->setRotation(30);
    // Measured while both are direct members of the root. These are the values that grouping must
    // not change.
    const qm::Rect ca = a->rectInCanvasSpace(), cb = b->rectInCanvasSpace();

    // Grouping: the new group sits at the origin; the children move into it unchanged, and the
    // end of the batch brings the group's anchor to its content's corner.
    auto group = f.makeGroup(nullptr);
    // The graphics leave the root before the new group takes them, since a graphic belongs to one
    // group at a time.
    f.root->removeGraphics({a.get(), b.get()});
    group->setShapesAndGroups({a, b});
    f.endBatch();
    expectRectNear(a->rectInCanvasSpace(), ca);
    expectRectNear(b->rectInCanvasSpace(), cb);
    EXPECT_NEAR(group->x(), 0, 1e-9);
    EXPECT_NEAR(group->y(), 0, 1e-9);
    EXPECT_NEAR(group->anchorX(), std::min(ca.minX(), cb.minX()), 1e-9);
    EXPECT_NEAR(group->anchorY(), std::min(ca.minY(), cb.minY()), 1e-9);

    // Ungrouping a rotated, moved group: each child takes the group's transform.
    group->setRotation(90);
    group->moveByOffset({5, 7});
    const qm::Rect ra = a->rectInCanvasSpace(), rb = b->rectInCanvasSpace();
    // Taken while the children are still members. Once they leave, the group's content and with it
    // its geometry may change, and the children would be placed by the wrong transform.
    const qm::AffineTransform canvasFromGroup = group->canvasFromShapeTransform();
    group->removeGraphics({a.get(), b.get()});
    for (const auto &child : {a, b}) {
        // The child takes over the old group's transform first and joins the root afterwards.
        // Together the two steps leave its place on the canvas as it was, here with a quarter turn
        // and an offset to carry over.
        child->changeTransformationUsingCanvasFromOldGroupTransform(canvasFromGroup, f.root.get());
        f.root->addGraphic(child);
    }
    f.endBatch();
    expectRectNear(a->rectInCanvasSpace(), ra);
    expectRectNear(b->rectInCanvasSpace(), rb);
}

TEST(QMGroupGeometry, ResizeScalesChildrenProportionallyOnWholePoints)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto a = f.makeRect(group.get(), {0, 0, 10, 10});
    auto b = f.makeRect(group.get(), {20, 0, 10, 10});
    f.endBatch();
    // The width changes from 30 to 60.4, and 30.4 is rounded to 30, so the group becomes 60 wide
    // and x doubles; the height goes from 10 to 20. The second child therefore moves from 20 to 40
    // and both become 20 by 20.
    group->smartResizeToRect({0, 0, 60.4, 20});
    EXPECT_EQ(a->rectInGroupSpace(), qm::Rect(0, 0, 20, 20));
    EXPECT_EQ(b->rectInGroupSpace(), qm::Rect(40, 0, 20, 20));
    EXPECT_EQ(group->rectInShapeSpace(), qm::Rect(0, 0, 60, 20));
}

// The group's rectangle, kept from change to change, is the box of its members' rectangles as
// the test measures them: when a member grows, when one on the edge shrinks or moves in, when a
// member of a subgroup moves, and when members leave.
TEST(QMGroupGeometry, BoundsFollowEveryMemberThatGrowsShrinksMovesOrLeaves)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto a = f.makeRect(group.get(), {0, 0, 10, 10});
    auto b = f.makeRect(group.get(), {50, 20, 10, 10});
    auto c = f.makeRect(group.get(), {20, 60, 10, 10});
    auto sub = f.makeGroup(group.get());
    auto d = f.makeRect(sub.get(), {30, 30, 5, 5});
    // Starts from the null rectangle so that the origin does not take part, and asks each member
    // anew. A group's shape space is what its members call group space, so the result can be
    // compared directly.
    const auto measured = [&] {
        qm::Rect united = qm::Rect::null();
        for (const auto &member : group->shapesAndGroups())
            united = united.unionWith(member->rectInGroupSpace());
        return united;
    };
    // The steps build on each other. For example, b reaches from 50 to 90 after the first step and
    // is cut back to 55 in the third, so the kept right edge has to shrink, which cannot be done
    // by uniting alone. The subgroup is removed last, after its own member has moved out and back.
    const struct Step {
        const char *what;
        std::function<void()> change;
    } steps[] = {
        {"a member grows past the edge", [&] { b->setWidth(40); }},
        {"an inner member moves out", [&] { c->moveByOffset({0, 30}); }},
        {"the member on the edge shrinks", [&] { b->setWidth(5); }},
        {"the member on the edge moves in", [&] { c->moveByOffset({0, -60}); }},
        {"a subgroup's member moves out", [&] { d->moveByOffset({-50, 0}); }},
        {"it moves back in", [&] { d->moveByOffset({50, -25}); }},
        {"the member on the edge leaves", [&] { group->removeGraphics({b.get()}); }},
        {"the subgroup leaves", [&] { group->removeGraphics({sub.get()}); }},
    };
    expectRectNear(group->rectInShapeSpace(), measured());
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        expectRectNear(group->rectInShapeSpace(), measured());
        // Read again after another member's change, and after the anchors walked.
        a->moveByOffset({0.5, 0});
        expectRectNear(group->rectInShapeSpace(), measured());
        f.endBatch();
        expectRectNear(group->rectInShapeSpace(), measured());
    }
}

// Random changes of single members keep the rectangle as measuring every member gives it.
TEST(QMGroupGeometry, BoundsKeptAcrossRandomChangesMatchEveryMemberMeasured)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    // The seed is fixed, so a failure reported for some i can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> pos(0, 200), side(1, 40), step(-30, 30);
    std::vector<std::shared_ptr<QMRectangularGraphic>> members;
    for (int i = 0; i < 30; ++i)
        members.push_back(f.makeRect(group.get(), {pos(rng), pos(rng), side(rng), side(rng)}));
    for (int i = 0; i < 300; ++i) {
        auto &m = members[std::size_t(rng() % members.size())];
        switch (rng() % 3) {
        case 0: m->moveByOffset({step(rng), step(rng)}); break;
        case 1: m->setWidth(side(rng)); break;
        default: m->setHeight(side(rng)); break;
        }
        // The batch ends just now and then, so that the rectangle is read both before and after
        // the anchor has moved to a new corner.
        if (i % 7 == 0)
            f.endBatch();
        // Compared exactly, and stops at the first difference: once the kept rectangle is wrong,
        // later passes would just repeat the failure.
        ASSERT_EQ(group->rectInShapeSpace(), group->bounds()) << i;
    }
}

// What a group draws, kept between measures, is what uniting every member's drawing gives,
// whichever members change, leave or come, and however many changes come between two reads.
TEST(QMGroupGeometry, TheDrawingRectKeptAcrossChangesMatchesEveryMemberMeasured)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto sub = f.makeGroup(group.get());
    // Stays empty until a replaced member lands in it, so the change from an empty to a filled
    // group is covered as well.
    auto empty = f.makeGroup(group.get());
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> pos(0, 200), side(1, 40), step(-30, 30);
    std::vector<std::shared_ptr<QMRectangularGraphic>> members;
    // Each fifth rectangle goes into the subgroup: 6 there and 24 directly in the group.
    for (int i = 0; i < 30; ++i)
        members.push_back(f.makeRect(i % 5 ? group.get() : sub.get(), {pos(rng), pos(rng), side(rng), side(rng)}));
    // Every member's rectangle grown by a point, its edges taken as they are.
    const std::function<qm::Rect(QMGroup &)> measured = [&](QMGroup &g) {
        // The edges start inside out, so the first member sets all four. If nothing was drawn, x0
        // stays above x1 and the answer is the zero rectangle.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const auto &member : g.shapesAndGroupsAndFrames()) {
            // An empty subgroup is left out. Its zero rectangle would otherwise pull the box
            // towards the origin.
            const QMGroup *inner = member->asGroup();
            if (inner && inner->isEmpty())
                continue;
            // Growing by a point lets a drawing without width or height count too; the same point
            // is taken off at the end. The check has no tolerance, so the order of the arithmetic
            // matters: grow, take the edges, then shrink.
            const qm::Rect drawn = (inner ? measured(*member->asGroup()) : member->asRectangularGraphic()->drawingRectInCanvasSpace()).insetBy(-1, -1);
            x0 = std::min(x0, drawn.minX()), y0 = std::min(y0, drawn.minY());
            x1 = std::max(x1, drawn.maxX()), y1 = std::max(y1, drawn.maxY());
        }
        return x0 > x1 ? qm::Rect::zero() : qm::Rect(x0, y0, x1 - x0, y1 - y0).insetBy(1, 1);
    };
    const auto expectMeasured = [&](int i) {
        // Asks at each of the three levels, because a change in the subgroup has to reach the kept
        // rectangles of the group and of the root above it.
        for (QMGroup *g : {sub.get(), group.get(), f.root.get()})
            ASSERT_EQ(g->drawingRectInCanvasSpace(), measured(*g)) << i << (g == sub.get() ? " sub" : g == group.get() ? " group" : " root");
    };
    expectMeasured(-1);
    for (int i = 0; i < 400; ++i) {
        auto &m = members[std::size_t(rng() % members.size())];
        switch (rng() % 8) {
        case 0:
        case 1: m->moveByOffset({step(rng), step(rng)}); break;
        case 2: m->setWidth(side(rng)); break;
        case 3: m->setHeight(side(rng)); break;
        case 4: {
            // Straight onto an edge of what the group draws, or just inside it.
            const qm::Rect all = group->drawingRectInCanvasSpace();
            m->moveByOffset({all.minX() + double(rng() % 2) - m->rectInCanvasSpace().minX(), 0});
            break;
        }
        case 5: {
            // A member leaves and another comes, now and then into the empty group.
            auto *from = m->group()->asGroup();
            from->removeGraphics({m.get()});
            m = f.makeRect(rng() % 4 ? from : empty.get(), {pos(rng), pos(rng), side(rng), side(rng)});
            break;
        }
        // The measuring function has no case for hidden members, so hiding one must leave the
        // group in step with whatever drawing rectangle that member itself answers.
        case 6: m->setIsHidden(!m->isHidden()); break;
        default: (rng() % 2 ? sub : group)->moveByOffset({step(rng), step(rng)}); break;
        }
        if (i % 7 == 0)
            f.endBatch();
        // Several changes may come between two reads.
        if (rng() % 3)
            expectMeasured(i);
    }
}

TEST(QMGroupGeometry, AnAnchorSetWhereItIsReportsNoMemberChange)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto a = f.makeRect(group.get(), {10, 10, 20, 10});
    auto b = f.makeRect(group.get(), {40, 30, 10, 10});
    f.endBatch();
    // With a rotation, a changed anchor has to be balanced in the members' positions, so this is
    // where a needless store would do the most work.
    group->setRotation(30);
    const qm::Rect before = a->rectInCanvasSpace();

    const int reported = f.canvas.didChanges;
    // Storing the value already held must stop before anything is reported: the count stays as it
    // was and the member does not move by even a rounding error.
    group->setAnchorX(group->anchorX());
    group->setAnchorY(group->anchorY());
    EXPECT_EQ(f.canvas.didChanges, reported);
    EXPECT_EQ(a->rectInCanvasSpace(), before);

    // A moved anchor still reaches the group and each member.
    group->setAnchorX(group->anchorX() + 15);
    // At least one report each for the group, a and b.
    EXPECT_GE(f.canvas.didChanges, reported + 3);
}

// A move reaches the canvas as one change of the member, not one per coordinate: a group moves
// every member this way.
TEST(QMGroupGeometry, AMoveIsOneChangeOfTheMember)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto a = f.makeRect(group.get(), {10, 10, 20, 10});
    f.endBatch();
    const int reported = f.canvas.didChanges;
    a->moveByOffset({3, 4});
    // The member once, and its group as it follows (two stores reported apart made six).
    EXPECT_EQ(f.canvas.didChanges - reported, 3);
    EXPECT_EQ(a->rectInCanvasSpace(), qm::Rect(13, 14, 20, 10));
}

TEST(QMGroupGeometry, MoveWithinToleranceIsAMove)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto a = f.makeRect(group.get(), {10, 10, 10, 10});
    f.endBatch();
    const qm::Point anchor = group->anchor();
    // The width differs from the current 10 by 0.0004, small enough to count as unchanged. The
    // call is then a plain move from (10, 10) to (5, 5), and the child keeps its size of exactly
    // 10 instead of being stretched a little.
    group->smartResizeToRect({5, 5, 10.0004, 10});
    EXPECT_EQ(group->anchor(), anchor);           // children move, the anchor stays
    EXPECT_EQ(a->rectInGroupSpace(), qm::Rect(5, 5, 10, 10));
}

TEST(QMGroupOrder, ZOrderOperations)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    std::vector<std::shared_ptr<QMRectangularGraphic>> c;
    for (int i = 0; i < 5; ++i)
        c.push_back(f.makeRect(g.get(), {double(i), 0, 1, 1}));
    auto frame = f.makeFrame(g.get(), {0, 0, 10, 10});
    // Turns the member list into the numbers the rectangles were made with, back to front. The
    // frame lives in a list of its own and so does not appear here.
    const auto order = [&] {
        std::vector<int> ids;
        for (const auto &s : g->shapesAndGroups())
            ids.push_back(int(std::find(c.begin(), c.end(), s) - c.begin()));
        return ids;
    };
    // The two graphics are gathered and placed together just in front of 3, the next one above the
    // frontmost of them. One step for each alone would have given 1, 0, 3, 2, 4.
    g->bringForward({c[0].get(), c[2].get()});
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 0, 2, 4}));
    // 4 is in front already, so nothing changes.
    g->bringForward({c[4].get()});
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 0, 2, 4}));
    // The mirror of bringing forward: the backmost of the two is 2, the one behind it is 0, and
    // both go behind 0 in the order they had.
    g->sendBackward({c[2].get(), c[4].get()});
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 4, 0}));
    g->sendToBack({c[0].get()});
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 3, 2, 4}));
    // A frame among the arguments takes no part in the order of shapes and stays in the list of
    // frames.
    g->bringToFront({c[1].get(), frame.get()});
    EXPECT_EQ(order(), (std::vector<int>{0, 3, 2, 4, 1}));
    EXPECT_EQ(g->frames().size(), 1u);
}

TEST(QMGroupGeometry, SimpleGroups)
{
    GroupFixture f;
    auto outer = f.makeGroup(nullptr);
    auto inner = f.makeGroup(outer.get());
    f.makeRect(inner.get(), {0, 0, 5, 5});
    EXPECT_TRUE(outer->isSimpleGroup());
    // Opacity does not count against a simple group, but a member's blend mode does. The check
    // looks one level down: the root stays simple because its own member, the outer group, has no
    // blend mode set.
    inner->setAlpha(0.5);
    EXPECT_TRUE(outer->isSimpleGroup());
    inner->setBlendMode(1);
    EXPECT_FALSE(outer->isSimpleGroup());
    EXPECT_TRUE(f.root->isSimpleGroup());
}

TEST(QMGroupUndo, SetterUndoRestoresMembers)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto a = f.makeRect(g.get(), {0, 0, 5, 5});
    // Separates making the rectangle from removing it. Without this, one undo could take back both
    // and the group would end up empty.
    f.document.m_undo->closeEventGroup();
    g->removeGraphics({a.get()});
    EXPECT_EQ(a->group(), nullptr);
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    ASSERT_EQ(g->shapesAndGroups().size(), 1u);
    // Undo must restore both sides of the membership: the group's list and the member's pointer to
    // its group.
    EXPECT_EQ(a->group(), g.get());
}

TEST(QMGroupUndo, AddingManyIsOneChangeOfEachListInOrder)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto first = f.makeRect(g.get(), {0, 0, 5, 5});
    auto a = QMRectangularGraphic::rectangularGraphicWithCanvas(&f.canvas);
    auto frame = QMFrame::frameWithCanvas(&f.canvas);
    auto b = QMRectangularGraphic::rectangularGraphicWithCanvas(&f.canvas);
    a->setFrame({0, 0, 10, 10});
    b->setFrame({20, 20, 10, 10});
    f.document.m_undo->closeEventGroup();
    // The mixed list is split into shapes and frames, the null entry is skipped, and the order
    // within each kind is kept. A single undo then empties both lists of the new graphics and
    // clears their group pointers.
    g->addGraphics({a, frame, nullptr, b});
    EXPECT_EQ(g->shapesAndGroups(), (QMGroup::Graphics{first, a, b}));
    EXPECT_EQ(g->frames(), (QMGroup::Graphics{frame}));
    EXPECT_EQ(b->group(), g.get());
    EXPECT_EQ(frame->group(), g.get());
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(g->shapesAndGroups(), (QMGroup::Graphics{first}));
    EXPECT_TRUE(g->frames().empty());
    EXPECT_EQ(a->group(), nullptr);
    EXPECT_EQ(frame->group(), nullptr);
}

// Hit testing -----------------------------------------------------------------------------------

struct HitFixture : GroupFixture {
    HitFixture()
    {
        back = makeRect(nullptr, {0, 0, 100, 100});
        front = makeRect(nullptr, {50, 50, 100, 100});
        frame = makeFrame(nullptr, {200, 200, 100, 100});
        smallFrame = makeFrame(nullptr, {220, 220, 50, 50});
        for (auto *g : std::initializer_list<QMGraphic *>{back.get(), front.get(), frame.get(), smallFrame.get()})
            g->calculateBoundaries();
    }
    std::shared_ptr<QMRectangularGraphic> back, front;
    std::shared_ptr<QMFrame> frame, smallFrame;
    IdentityTransformer t;
};

TEST(QMGroupHitTesting, PicksFrontmostThenFrameBandsThenSmallestFrame)
{
    HitFixture f;
    // (75, 75) is in both squares and (25, 25) in the back one alone.
    EXPECT_EQ(f.root->graphicAtPoint({75, 75}, false, f.t), f.front.get());
    EXPECT_EQ(f.root->graphicAtPoint({25, 25}, false, f.t), f.back.get());
    // The selected graphic behind wins only when favoured.
    f.canvas.selection = {f.back.get()};
    EXPECT_EQ(f.root->graphicAtPoint({75, 75}, true, f.t), f.back.get());
    EXPECT_EQ(f.root->graphicAtPoint({75, 75}, false, f.t), f.front.get());
    f.canvas.selection.clear();
    // Within 5 points of a frame's outline: the frame.
    EXPECT_EQ(f.root->graphicAtPoint({203, 250}, false, f.t), f.frame.get());
    // Inside both frames away from outlines: the smaller.
    EXPECT_EQ(f.root->graphicAtPoint({245, 245}, false, f.t), f.smallFrame.get());
    EXPECT_EQ(f.root->graphicAtPoint({500, 500}, false, f.t), nullptr);
}

TEST(QMGroupHitTesting, NextGraphicCyclesThroughTheStack)
{
    GroupFixture f;
    IdentityTransformer t;
    std::vector<std::shared_ptr<QMRectangularGraphic>> stack;
    for (int i = 0; i < 3; ++i) {
        stack.push_back(f.makeRect(nullptr, {double(i), double(i), 50, 50}));
        stack.back()->calculateBoundaries();
    }
    // Starts with the frontmost of the three selected, all of which cover (20, 20). The search
    // goes on behind the selection, to 1 and 0, and then comes back to 2.
    f.canvas.selection = {stack[2].get()};
    std::vector<QMGraphic *> seen;
    for (int i = 0; i < 3; ++i) {
        QMGraphic *next = f.root->nextGraphicAtPoint({20, 20}, t);
        ASSERT_TRUE(next);
        seen.push_back(next);
        f.canvas.selection = {next};
    }
    EXPECT_EQ(seen, (std::vector<QMGraphic *>{stack[1].get(), stack[0].get(), stack[2].get()}));
}

// Archive --------------------------------------------------------------------------------------

TEST(QMGroupArchive, RoundTripKeepsChildrenFramesAndClip)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto a = f.makeRect(g.get(), {0, 0, 10, 10});
    auto frame = f.makeFrame(g.get(), {0, 0, 50, 50});
    frame->setIsStrict(true);
    // A frame is used as clip to check that the reference survives the archive: after decoding,
    // the clip must be the same object as the one in the list of frames, not a second copy.
    g->setClip(frame);
    g->setAlpha(0.25);
    g->setBlendMode(3);
    const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(g);
    const auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMGroup>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->shapesAndGroups().size(), 1u);
    ASSERT_EQ(back->frames().size(), 1u);
    EXPECT_EQ(back->clip(), back->frames()[0].get());
    EXPECT_EQ(back->shapesAndGroups()[0]->group(), back.get());
    EXPECT_TRUE(std::static_pointer_cast<QMFrame>(back->frames()[0])->isStrict());
    EXPECT_DOUBLE_EQ(back->alpha(), 0.25);
    EXPECT_EQ(back->blendMode(), 3);
    // The size comes from the clip of 50 by 50, not from the child of 10 by 10, so the decoded
    // clip is in effect and not just stored.
    EXPECT_EQ(back->rectInShapeSpace(), qm::Rect(0, 0, 50, 50));
}

TEST(QMGroupArchive, ChildInTwoGroupsIsADamagedDocument)
{
    GroupFixture f;
    auto g1 = f.makeGroup(nullptr);
    auto g2 = f.makeGroup(nullptr);
    auto shared = f.makeRect(g1.get(), {0, 0, 10, 10});
    // The second group's array names the same child as the first: built by listing it twice
    // in one array, which the setter would refuse in memory.
    qm::ArchiveValue root = qm::ArchiveValue::array({qm::ArchiveValue(g1), qm::ArchiveValue(g2)});
    // Gives the second group a child of its own, so that its archived list has an entry that can
    // be pointed elsewhere.
    f.makeRect(g2.get(), {0, 0, 10, 10});
    QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(root);
    // Point g2's child reference at g1's child with an independent plist editor.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(data);
    file.flush();
    QString errors;
    // The script collects the member lists of the archived groups, drops empty ones, and
    // overwrites the first reference in the second list with the first reference in the first.
    // Both groups then name one child. The file is rewritten in place, so the tool's return value
    // is used just to see whether it ran.
    const QByteArray edited = qmtest::runTool("python3", {"-c", R"(import plistlib,sys
p=plistlib.load(open(sys.argv[1],'rb')); o=p['$objects']
groups=[x for x in o if isinstance(x,dict) and 'shapesAndGroups' in x and 'frames' in x]
arrays=[o[g['shapesAndGroups'].data] for g in groups]
arrays=[a for a in arrays if a['NS.objects']]
arrays[1]['NS.objects'][0]=arrays[0]['NS.objects'][0]
plistlib.dump(p,open(sys.argv[1],'wb'),fmt=plistlib.FMT_BINARY))",
                             file.fileName()}, {}, &errors);
    ASSERT_FALSE(edited.isNull()) << errors.toStdString();
    // The position is still at the end of what was written, so reading has to start again from the
    // beginning.
    file.seek(0);
    data = file.readAll();
    QString error;
    EXPECT_FALSE(qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(data, &error));
    EXPECT_TRUE(error.contains("already in other group")) << error.toStdString();
}

TEST(QMGroupArchive, MissingAlphaReadsTransparent)
{
    GroupFixture f;
    auto g = QMGroup::groupWithCanvas(nullptr);
    QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(g);
    EXPECT_DOUBLE_EQ(qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMGroup>()->alpha(), 1);
    // The new key has the same length as the old one, so the offsets inside the binary archive
    // stay valid and just this key goes missing. The value then reads as 0 and not as the 1 a new
    // group has.
    data.replace("alpha", "alphX");
    EXPECT_DOUBLE_EQ(qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<QMGroup>()->alpha(), 0);
}

} // namespace

namespace {

TEST(QMGroupGeometry, FlipMirrorsVisibleChildrenOnly)
{
    GroupFixture f;
    auto group = f.makeGroup(nullptr);
    auto left = f.makeRect(group.get(), {0, 0, 10, 10});
    auto right = f.makeRect(group.get(), {90, 0, 10, 10});
    auto hidden = f.makeRect(group.get(), {40, 0, 10, 10});
    hidden->setIsHidden(true);
    f.endBatch();
    // The visible content spans 0 to 100, so the left rectangle lands at 100 - 10 = 90 and the
    // right one at 0. The hidden one stays at 40, where mirroring would have put it at 50.
    group->flipVertical(true, false);
    EXPECT_EQ(left->rectInGroupSpace().origin.x, 90);
    EXPECT_EQ(right->rectInGroupSpace().origin.x, 0);
    EXPECT_EQ(hidden->rectInGroupSpace().origin.x, 40);
}

TEST(QMGroupGeometry, ToggledOrientationTwiceKeepsDefaultAnchors)
{
    GroupFixture f;
    auto a = f.makeRect(nullptr, {10, 20, 30, 40});
    const qm::Rect canvasRect = a->rectInCanvasSpace();
    const qm::Point anchor = a->anchor();
    for (bool flipped : {true, false}) {
        // The anchors are switched before the canvas changes its orientation, and the rectangle is
        // checked once both are done. Two rounds must give back the very same anchor, so nothing
        // may drift.
        f.root->recursiveFlipDefaultAnchors();
        f.canvas.flipped = flipped;
        expectRectNear(a->rectInCanvasSpace(), canvasRect);
    }
    EXPECT_EQ(a->anchor(), anchor);
}

} // namespace

#include "PathGraphicTestSupport.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMValueProviderConstant.h"
#include "platform/KVObserver.h"
#include "platform/UndoManager.h"

namespace {

// Adds two colours and a shadow to the group fixture. The archive classes are registered before
// the first item is made.
struct GroupItemsFixture : GroupFixture {
    GroupItemsFixture()
    {
        FakeItem::registerArchiveClasses();
        red = FakeItem::make("QMColor", "Red");
        blue = FakeItem::make("QMColor", "Blue");
        drop = FakeItem::make("QMShadow", "Drop");
    }
    // The size goes into the frame and the position into the anchor, so the shape covers the given
    // rectangle in its group. A null parent means the root.
    std::shared_ptr<QMPathGraphic> makeShape(QMGroup *parent, const qm::Rect &rectInGroup)
    {
        auto p = QMPathGraphic::pathGraphicWithCanvas(&canvas);
        p->setFrame({0, 0, rectInGroup.size.width, rectInGroup.size.height});
        p->setAnchor(rectInGroup.origin);
        (parent ? parent : root.get())->addGraphic(p);
        return p;
    }
    // Also empties the undo stack, so a later canUndo tells about changes made after this call and
    // not about the setup.
    void newUndoGroup()
    {
        document.m_undo->closeEventGroup();
        document.m_undo->removeAllActions();
    }
    std::shared_ptr<FakeItem> red, blue, drop;
};

TEST(QMGroupLibrary, UsedItemsCoverShadowAndMembersAndFollowChanges)
{
    GroupItemsFixture f;
    auto g = f.makeGroup(nullptr);
    auto inner = f.makeGroup(g.get());
    auto p = f.makeShape(inner.get(), {0, 0, 10, 10});
    p->setFill(f.red);
    g->setShadow(f.drop);
    EXPECT_TRUE(g->usedLibraryItems().contains(f.drop));
    EXPECT_TRUE(f.root->usedLibraryItems().contains(f.red));
    EXPECT_TRUE(g->usesLibraryItemNonRecursive(f.drop));
    // The group's own shadow counts, the fill of a shape further down does not.
    EXPECT_FALSE(g->usesLibraryItemNonRecursive(f.red));

    // A change deep below drops the cached answers on the way up.
    p->setFill(f.blue);
    // The reads above have filled the root's cached answer, so this also fails if a change two
    // groups down does not clear it.
    EXPECT_FALSE(f.root->usedLibraryItems().contains(f.red));
    EXPECT_TRUE(f.root->usedLibraryItems().contains(f.blue));
    p->setFillOuterShadow(f.drop);
    // The group still has this shadow, but a member below now uses the same item, and that turns
    // the answer to false.
    EXPECT_FALSE(g->usesLibraryItemNonRecursive(f.drop));

    // A bound shadow takes the provider's value, and the stored item is not a use.
    auto soft = FakeItem::make("QMShadow", "Soft");
    auto bound = f.makeGroup(nullptr);
    bound->setShadow(f.drop);
    // The provider's value hides the stored shadow, so shadow() returns the soft one. Being
    // supplied by a provider, it is not listed among the items the group uses.
    bound->setPropertyValueProviders(
        {{"shadow", QMValueProviderConstant::providerWithType(7, qm::Value(soft), bound.get())}});
    EXPECT_EQ(bound->shadow(), soft);
    EXPECT_FALSE(bound->usedLibraryItems().contains(soft));
}

TEST(QMGroupLibrary, ReplacingAnItemReachesMembersAndTheShadow)
{
    GroupItemsFixture f;
    auto g = f.makeGroup(nullptr);
    auto p = f.makeShape(g.get(), {0, 0, 10, 10});
    auto inner = f.makeGroup(g.get());
    auto q = f.makeShape(inner.get(), {20, 0, 10, 10});
    p->setFill(f.red);
    q->setFill(f.red);
    g->setShadow(f.drop);
    f.newUndoGroup();

    // The first argument is the item to look for, the second its replacement. Blue is not in use
    // at this point, and the call must not even leave an undo step.
    g->replaceLibraryItem(f.blue, f.red); // not used: nothing happens
    EXPECT_FALSE(f.document.m_undo->canUndo());
    g->replaceLibraryItem(f.red, f.blue);
    EXPECT_EQ(p->fill(), f.blue);
    EXPECT_EQ(q->fill(), f.blue);
    f.newUndoGroup();
    g->replaceLibraryItem(f.drop, nullptr);
    // Replacing by nothing does not leave a null pointer: shadow() still returns an object, and
    // that object reports itself as null.
    ASSERT_TRUE(g->shadow());
    EXPECT_TRUE(g->shadow()->isNull());
    EXPECT_EQ(f.document.m_undo->undoActionName(), "Change Group Shadow");
    f.document.m_undo->closeEventGroup();
    f.document.m_undo->undo();
    EXPECT_EQ(g->shadow(), f.drop);
}

TEST(QMGroupLibrary, ImportBringsMembersBackInOrderWithTheirItems)
{
    GroupItemsFixture f;
    auto target = QMLibrary::library();
    auto targetDrop = FakeItem::make("QMShadow", "Drop");
    // The target library has its own shadow called "Drop". After the import the group must refer
    // to this one and no longer to the fixture's item of the same name.
    target->addLibraryItem(targetDrop);

    // Made without a parent; the import is what puts it into the root. Shapes and frames are added
    // alternately to show that each list keeps its own order.
    auto g = QMGroup::groupWithCanvas(&f.canvas);
    auto a = f.makeRect(g.get(), {0, 0, 10, 10});
    auto f1 = f.makeFrame(g.get(), {0, 0, 50, 50});
    auto f2 = f.makeFrame(g.get(), {0, 0, 20, 20});
    auto b = f.makeShape(g.get(), {30, 0, 10, 10});
    g->setClip(f1);
    g->setShadow(f.drop);
    g->importToCanvas(&f.canvas, target.get(), f.root.get(), {});

    EXPECT_EQ(g->group(), f.root.get());
    ASSERT_EQ(g->shapesAndGroups().size(), 2u);
    EXPECT_EQ(g->shapesAndGroups()[0], a);
    EXPECT_EQ(g->shapesAndGroups()[1], b);
    ASSERT_EQ(g->frames().size(), 2u);
    EXPECT_EQ(g->frames()[0], f1);
    EXPECT_EQ(g->frames()[1], f2);
    // The clip is one of the members that the import handles, so it must still be set, and to the
    // same frame, once they are back.
    EXPECT_EQ(g->clip(), f1.get());
    for (const auto &member : g->shapesAndGroupsAndFrames())
        EXPECT_EQ(member->group(), g.get());
    EXPECT_EQ(g->shadow(), targetDrop);

    // A bound shadow is left to its provider.
    auto bound = QMGroup::groupWithCanvas(&f.canvas);
    bound->setShadow(f.drop);
    bound->setPropertyValueProviders(
        {{"shadow", QMValueProviderConstant::providerWithType(7, qm::Value(f.drop), bound.get())}});
    bound->importToCanvas(&f.canvas, target.get(), f.root.get(), {});
    EXPECT_NE(bound->shadow(), targetDrop);
}

TEST(QMGroupLibrary, ShadowWidensTheDrawingRect)
{
    GroupItemsFixture f;
    auto g = f.makeGroup(nullptr);
    f.makeRect(g.get(), {0, 0, 10, 10});
    EXPECT_EQ(g->drawingRectInCanvasSpace(), qm::Rect(0, 0, 10, 10));
    // The item is changed before the group uses it, so the root's rectangle has no reason to grow
    // yet.
    f.drop->setXOffset(3);
    f.drop->setYOffset(-4);
    f.drop->setBlurRadius(2);
    EXPECT_EQ(f.root->drawingRectInCanvasSpace(), qm::Rect(0, 0, 10, 10));
    g->setShadow(f.drop);
    // The shadow is the 10 by 10 square moved by (3, -4) and grown by the blur of 2: x from 1 to
    // 15, y from -6 to 8. United with the square itself this gives x 0 to 15 and y -6 to 10.
    EXPECT_EQ(g->drawingRectInCanvasSpace(), qm::Rect(0, -6, 15, 16));
    // The enclosing group paints what its member paints.
    EXPECT_EQ(f.root->drawingRectInCanvasSpace(), qm::Rect(0, -6, 15, 16));
    // A change of the shadow item reaches the cached rectangle through the library notice.
    f.drop->setBlurRadius(0);
    // The notice goes to the root and has to reach the group below it. With a blur of 0 the shadow
    // spans x 3 to 13 and y -4 to 6, so the union is 13 by 14 and starts at y = -4.
    f.root->libraryDidChangeValuesOfItems({f.drop});
    EXPECT_EQ(g->drawingRectInCanvasSpace(), qm::Rect(0, -4, 13, 14));
    g->setBlendMode(17);
    EXPECT_EQ(g->drawingRectInCanvasSpace(), qm::Rect::infinite());
}

// Records the order of key notices of several graphics.
class NoticeRecorder : public qm::KVObserver {
public:
    void observe(QMGraphic &g, const QString &label)
    {
        labels[&g] = label;
        // The prior option asks for one notice before the change and one after it, which is how
        // the recorder tells the two orders apart.
        g.addObserver(this, "displayX", qm::KVObservingOptionPrior);
    }
    void observeValueForKeyPath(const QString &, qm::KVObject *object, const qm::KVChange &change, void *) override
    {
        (change.isPrior ? will : did) += labels[object];
    }
    std::map<const qm::KVObject *, QString> labels;
    QString will, did;
};

TEST(QMGroupNotices, KeyNoticesReachTheWholeTreeInMirroredOrder)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto a = f.makeRect(g.get(), {0, 0, 10, 10});
    auto h = f.makeGroup(g.get());
    auto b = f.makeRect(h.get(), {20, 0, 10, 10});
    auto frame = f.makeFrame(g.get(), {0, 0, 50, 50});
    // Key notices reach observers for selected graphics; selecting the top group covers the
    // members below it.
    f.canvas.selection.insert(g.get());
    NoticeRecorder recorder;
    recorder.observe(*g, "g");
    recorder.observe(*a, "a");
    recorder.observe(*h, "h");
    recorder.observe(*b, "b");
    recorder.observe(*frame, "f");
    g->willChangeValueInAllGraphicsRecursiveForKey("displayX");
    g->didChangeValueInAllGraphicsRecursiveForKey("displayX");
    // A group comes first, then its frames, then its shapes and groups from back to front, each
    // subgroup with its content. The second half runs exactly backwards, so the will and did calls
    // nest like brackets.
    EXPECT_EQ(recorder.will, "gfahb");
    EXPECT_EQ(recorder.did, "bhafg");
}

} // namespace

namespace {

// Collections and replacement ------------------------------------------------------------------

TEST(QMGroupCollections, AllNonHiddenGraphicsDepthFirstWithFramesLast)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto a = f.makeRect(g.get(), {0, 0, 10, 10});
    auto inner = f.makeGroup(g.get());
    auto b = f.makeRect(inner.get(), {20, 0, 10, 10});
    auto innerFrame = f.makeFrame(inner.get(), {20, 0, 50, 50});
    auto hidden = f.makeRect(g.get(), {40, 0, 10, 10});
    auto hiddenGroup = f.makeGroup(g.get());
    auto underHidden = f.makeRect(hiddenGroup.get(), {60, 0, 10, 10});
    auto retinaOnly = f.makeRect(g.get(), {80, 0, 10, 10});
    auto frame = f.makeFrame(g.get(), {0, 0, 100, 100});
    hidden->setIsHidden(true);
    hiddenGroup->setIsHidden(true);
    retinaOnly->setVisibilityMode(2);
    frame->setIsHidden(true);
    // The rectangle in the hidden group is left out with that group although it is not hidden
    // itself, and the retina one because the canvas is not retina. The frame is listed although it
    // is hidden: frames are not filtered here. On a retina canvas the sixth entry is the retina
    // rectangle.
    EXPECT_EQ(g->allNonHiddenGraphicsRecursive(),
              (std::vector<QMGraphic *>{a.get(), inner.get(), b.get(), innerFrame.get(), frame.get()}));
    f.canvas.retina = true;
    EXPECT_EQ(g->allNonHiddenGraphicsRecursive().size(), 6u);
}

TEST(QMGroupCollections, BackmostAndFrontmost)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    // Plain pointers are enough, as the group owns the rectangles for the length of the test.
    std::vector<QMGraphic *> c;
    for (int i = 0; i < 4; ++i)
        c.push_back(f.makeRect(g.get(), {double(i), 0, 1, 1}).get());
    auto frame = f.makeFrame(g.get(), {0, 0, 10, 10});
    auto stranger = f.makeRect(nullptr, {0, 0, 1, 1});
    struct Case {
        const char *what;
        std::vector<QMGraphic *> set;
        bool backmost, frontmost;
    };
    // A set counts as backmost when it fills the first places without a gap, and as frontmost when
    // it fills the last ones. 0 and 2 are two graphics, but the first two places hold 0 and 1 and
    // the last two 2 and 3, so both answers are false. An empty set meets both conditions.
    const Case cases[] = {
        {"empty", {}, true, true},
        {"first", {c[0]}, true, false},
        {"last", {c[3]}, false, true},
        {"first two, any order", {c[1], c[0]}, true, false},
        {"repeats count once", {c[3], c[3]}, false, true},
        {"gap", {c[0], c[2]}, false, false},
        {"all", {c[2], c[0], c[3], c[1]}, true, true},
        {"more than the members", {c[0], c[1], c[2], c[3], stranger.get()}, false, false},
        {"a frame is no shape", {frame.get()}, false, false},
        {"not a member", {stranger.get()}, false, false},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(g->areBackmostShapesAndGroups(k.set), k.backmost) << k.what;
        EXPECT_EQ(g->areFrontmostShapesAndGroups(k.set), k.frontmost) << k.what;
    }
}

TEST(QMGroupCollections, TransitiveFrameLooksOneGroupUp)
{
    GroupFixture f;
    auto frame = f.makeFrame(nullptr, {0, 0, 100, 100});
    auto outer = f.makeGroup(nullptr);
    f.makeRect(outer.get(), {10, 10, 20, 20});
    auto inner = f.makeGroup(outer.get());
    f.makeRect(inner.get(), {12, 12, 5, 5});
    auto apart = f.makeGroup(nullptr);
    f.makeRect(apart.get(), {300, 300, 5, 5});
    f.endBatch();
    // The answers about frames are cached. They are dropped here so that they are worked out from
    // the geometry after the batch.
    for (QMGraphic *g : std::initializer_list<QMGraphic *>{outer.get(), inner.get(), apart.get()})
        g->clearFrameCaches();
    EXPECT_TRUE(outer->hasFrame());
    EXPECT_TRUE(outer->hasTransitiveFrame());
    EXPECT_FALSE(inner->hasFrame());          // it lies in its plain group only
    EXPECT_TRUE(inner->hasTransitiveFrame()); // but that group lies in the frame
    EXPECT_FALSE(apart->hasTransitiveFrame());
}

// Three members of 5 by 5 at x 0, 10 and 20, and two shapes of 3 by 3 that belong to no group yet.
struct ReplaceFixture : GroupFixture {
    ReplaceFixture()
    {
        g = makeGroup(nullptr);
        for (int i = 0; i < 3; ++i)
            c.push_back(makeRect(g.get(), {double(10 * i), 0, 5, 5}));
        for (int i = 0; i < 2; ++i) {
            auto r = QMRectangularGraphic::rectangularGraphicWithCanvas(&canvas);
            r->setFrame({0, 0, 3, 3});
            n.push_back(r);
        }
    }
    std::vector<QMGraphic *> members() const
    {
        std::vector<QMGraphic *> ids;
        for (const auto &s : g->shapesAndGroups())
            ids.push_back(s.get());
        return ids;
    }
    std::shared_ptr<QMGroup> g;
    std::vector<QMGraphic::Ptr> c, n;
};

TEST(QMGroupReplace, ShapesTakeThePlaceAndTheSelection)
{
    ReplaceFixture f;
    auto other = f.makeRect(nullptr, {100, 0, 5, 5});
    f.canvas.selection = {f.c[1].get(), other.get()};
    // Since the replaced graphic was selected, both of its replacements become selected in its
    // stead; the other selected graphic, outside the group, is left alone.
    f.g->replaceShape(f.c[1].get(), f.n);
    EXPECT_EQ(f.members(), (std::vector<QMGraphic *>{f.c[0].get(), f.n[0].get(), f.n[1].get(), f.c[2].get()}));
    EXPECT_EQ(f.c[1]->group(), nullptr);
    EXPECT_EQ(f.n[0]->group(), f.g.get());
    EXPECT_EQ(f.canvas.selection, (std::set<const QMGraphic *>{other.get(), f.n[0].get(), f.n[1].get()}));
}

TEST(QMGroupReplace, UnselectedGraphicLeavesTheSelectionAndMembersMayMove)
{
    ReplaceFixture f;
    f.canvas.selection = {f.c[0].get()};
    // A replacement that is already a member moves to the replaced graphic's place.
    f.g->replaceShape(f.c[2].get(), {f.n[0], f.c[0]});
    EXPECT_EQ(f.members(), (std::vector<QMGraphic *>{f.c[1].get(), f.n[0].get(), f.c[0].get()}));
    EXPECT_EQ(f.canvas.selection, (std::set<const QMGraphic *>{f.c[0].get()}));
    EXPECT_EQ(f.c[0]->group(), f.g.get());
}

TEST(QMGroupReplace, TheClipGoesAndUndoRestores)
{
    ReplaceFixture f;
    f.g->setClip(f.c[1]);
    f.document.m_undo->closeEventGroup();
    f.g->replaceShape(f.c[1].get(), f.n);
    EXPECT_EQ(f.g->clip(), nullptr);
    // The clip had limited the group to 5 by 5. Without it the members count again: the last one,
    // from 20 to 25, gives the width.
    EXPECT_EQ(f.g->rectInShapeSpace(), qm::Rect(0, 0, 25, 5));
    f.document.m_undo->closeEventGroup();
    // One undo has to bring back the member, its place and its role as the clip, and take the new
    // shapes out again.
    f.document.m_undo->undo();
    EXPECT_EQ(f.members(), (std::vector<QMGraphic *>{f.c[0].get(), f.c[1].get(), f.c[2].get()}));
    EXPECT_EQ(f.g->clip(), f.c[1].get());
    EXPECT_EQ(f.n[0]->group(), nullptr);
}

TEST(QMGroupReplace, AGraphicOutsideTheGroupChangesNothing)
{
    ReplaceFixture f;
    auto stranger = f.makeRect(nullptr, {100, 0, 5, 5});
    f.g->replaceShape(stranger.get(), f.n);
    f.g->replaceShape(nullptr, f.n);
    EXPECT_EQ(f.members(), (std::vector<QMGraphic *>{f.c[0].get(), f.c[1].get(), f.c[2].get()}));
    // The refused calls must not touch the selection either, not even to set it to what it already
    // is.
    EXPECT_EQ(f.canvas.selectionChanges, 0);
}

TEST(QMGroupReplace, ABatchEndsAsReplacingOneAfterAnotherDoes)
{
    // Graphics by number: 0-3 the members, 10-13 new shapes.
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::vector<int>>> replacements;
        std::vector<int> selection;
        int clip;
    };
    const std::vector<Case> cases = {
        {"two in one group", {{1, {10, 11}}, {3, {12}}}, {1, 0}, 2},
        {"the clip goes, the selection passes on", {{0, {10}}, {2, {11, 12}}}, {2}, 0},
        {"a member moves to a replaced place", {{0, {10, 3}}, {2, {11}}}, {3}, -1},
        {"an earlier replacement's shape is replaced", {{0, {10, 11}}, {11, {12}}}, {0}, 3},
        {"two replacements share a shape", {{0, {10}}, {2, {10, 11}}}, {0, 2}, -1},
        {"a stranger and a repeat are skipped", {{13, {10}}, {1, {11}}, {1, {12}}}, {1}, 1},
    };
    // Adds a fourth member and two more spare shapes, so that the numbers 0 to 3 and 10 to 13 used
    // by the cases all exist.
    struct BatchFixture : ReplaceFixture {
        BatchFixture()
        {
            c.push_back(makeRect(g.get(), {30, 0, 5, 5}));
            for (int i = 0; i < 2; ++i)
                n.push_back(QMRectangularGraphic::rectangularGraphicWithCanvas(&canvas));
        }
        QMGraphic *at(int i) const { return (i < 10 ? c[i] : n[i - 10]).get(); }
        QMGraphic::Ptr ptr(int i) const { return i < 10 ? c[i] : n[i - 10]; }
    };
    for (const Case &k : cases) {
        // Two equal setups: one takes the replacements singly, the other as a batch, and the first
        // serves as the expected result for the second.
        BatchFixture one, batch;
        QMGroup::Replacements replacements;
        for (BatchFixture *f : {&one, &batch}) {
            for (int i : k.selection)
                f->canvas.selection.insert(f->at(i));
            if (k.clip >= 0)
                f->g->setClip(f->ptr(k.clip));
        }
        for (const auto &[graphic, shapes] : k.replacements) {
            QMGroup::Graphics ones, batches;
            for (int i : shapes) {
                ones.push_back(one.ptr(i));
                batches.push_back(batch.ptr(i));
            }
            one.g->replaceShape(one.at(graphic), ones);
            replacements.emplace_back(batch.at(graphic), batches);
        }
        batch.g->replaceShapes(replacements);
        // Both ends compared by number.
        const auto numbersOf = [](const BatchFixture &f, const auto &graphics) {
            // The two setups hold different objects, so results are compared by number. The
            // selection is a set ordered by address, which differs between them, hence the sort. A
            // null clip matches no number and gives an empty list.
            std::vector<int> numbers;
            for (const QMGraphic *g : graphics)
                for (int i : {0, 1, 2, 3, 10, 11, 12, 13})
                    if (f.at(i) == g)
                        numbers.push_back(i);
            std::sort(numbers.begin(), numbers.end());
            return numbers;
        };
        // Not sorted, unlike the selection: the order of the members is part of what must agree.
        std::vector<int> members[2];
        int index = 0;
        for (const BatchFixture *f : {&one, &batch}) {
            for (const auto &m : f->g->shapesAndGroups())
                for (int i : {0, 1, 2, 3, 10, 11, 12, 13})
                    if (f->at(i) == m.get())
                        members[index].push_back(i);
            ++index;
        }
        EXPECT_EQ(members[1], members[0]) << k.what;
        EXPECT_EQ(numbersOf(batch, batch.canvas.selection), numbersOf(one, one.canvas.selection)) << k.what;
        EXPECT_EQ(numbersOf(batch, std::vector<QMGraphic *>{batch.g->clip()}),
                  numbersOf(one, std::vector<QMGraphic *>{one.g->clip()}))
            << k.what;
        for (int i : {0, 1, 2, 3, 10, 11, 12, 13})
            EXPECT_EQ(batch.at(i)->group() == batch.g.get(), one.at(i)->group() == one.g.get()) << k.what << " " << i;
    }
    // The first case by itself: the members keep their order around the replaced places.
    BatchFixture f;
    f.canvas.selection = {f.at(1)};
    f.g->replaceShapes({{f.at(1), {f.n[0], f.n[1]}}, {f.at(3), {f.n[2]}}});
    EXPECT_EQ(f.members(), (std::vector<QMGraphic *>{f.at(0), f.at(10), f.at(11), f.at(2), f.at(12)}));
    EXPECT_EQ(f.canvas.selection, (std::set<const QMGraphic *>{f.at(10), f.at(11)}));
    // The whole batch reports the selection as changed once.
    EXPECT_EQ(f.canvas.selectionChanges, 1);
}

TEST(QMGroupGeometry, ForcedZeroOriginKeepsTheCanvasPicture)
{
    GroupFixture f;
    auto g = f.makeGroup(nullptr);
    auto a = f.makeRect(g.get(), {30, 40, 10, 10});
    auto b = f.makeRect(g.get(), {50, 45, 10, 20});
    // Stops the group from moving its anchor by itself, so that the call below finds an anchor and
    // offset it really has to change.
    g->setIsKeepingAnchorAtDefaultPosition(false);
    g->setRotation(30);
    g->moveByOffset({7, -3});
    const qm::Rect ca = a->rectInCanvasSpace(), cb = b->rectInCanvasSpace();
    // The corner of the content in the space around the group, worked out before the call. The
    // position becomes zero and the anchor takes over this point, so the members stay where they
    // were on the canvas.
    const qm::Point corner = g->groupFromShapeTransform().apply(g->rectInShapeSpace().origin);
    g->forceZeroOriginIfGroupDoesNotNeedTransformation();
    EXPECT_NEAR(g->x(), 0, 1e-9);
    EXPECT_NEAR(g->y(), 0, 1e-9);
    EXPECT_NEAR(g->anchorX(), corner.x, 1e-9);
    EXPECT_NEAR(g->anchorY(), corner.y, 1e-9);
    expectRectNear(a->rectInCanvasSpace(), ca);
    expectRectNear(b->rectInCanvasSpace(), cb);
    // The root group keeps its anchor.
    const qm::Point rootAnchor = f.root->anchor();
    f.root->forceZeroOriginIfGroupDoesNotNeedTransformation();
    EXPECT_EQ(f.root->anchor(), rootAnchor);
}

} // namespace

#include "platform/Logger.h"

namespace {

TEST(QMGroupMembership, AGroupNeverHoldsItselfOrAGroupAroundIt)
{
    GroupFixture f;
    auto outer = f.makeGroup(nullptr);
    auto inner = f.makeGroup(outer.get());
    auto a = f.makeRect(inner.get(), {0, 0, 10, 10});
    // Collects failed assertions instead of letting them through. It has to be in place before the
    // three refused calls, each of which leaves one entry.
    qm::Logger::ScopedAssertionCapture capture;
    // Would close a loop between outer and inner; the next two calls try to put a group into
    // itself, one of them the root.
    inner->addGraphic(outer);
    inner->addGraphic(inner);
    f.root->addGraphic(f.root);
    EXPECT_EQ(capture.failures().size(), 3u);
    EXPECT_EQ(inner->shapesAndGroups().size(), 1u);
    EXPECT_EQ(outer->group(), f.root.get());
    EXPECT_EQ(f.root->group(), nullptr);
    // Every walk of the tree still ends.
    EXPECT_EQ(f.root->allNonHiddenGraphicsRecursive().size(), 3u);
    f.root->makeAllShapesAndGroupsAndFramesDirty();
}

TEST(QMGroupArchive, GroupInsideItselfIsADamagedDocument)
{
    GroupFixture f;
    auto outer = f.makeGroup(nullptr);
    auto inner = f.makeGroup(outer.get());
    f.makeRect(inner.get(), {0, 0, 10, 10});
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(qm::KeyedArchiver::archivedDataWithRootObject(outer));
    file.flush();
    // The inner group's member list names the outer group (edited with an independent tool).
    QString errors;
    // The script follows the archive's root to its first member, the inner group, and overwrites
    // that group's first reference with the root itself, so that outer holds inner and inner holds
    // outer.
    const QByteArray edited = qmtest::runTool("python3", {"-c", R"(import plistlib,sys
p=plistlib.load(open(sys.argv[1],'rb')); o=p['$objects']; top=p['$top']['root'].data
inner=o[o[o[top]['shapesAndGroups'].data]['NS.objects'][0].data]
o[inner['shapesAndGroups'].data]['NS.objects'][0]=plistlib.UID(top)
plistlib.dump(p,open(sys.argv[1],'wb'),fmt=plistlib.FMT_BINARY))",
                             file.fileName()}, {}, &errors);
    ASSERT_FALSE(edited.isNull()) << errors.toStdString();
    file.seek(0);
    QString error;
    // Decoding has to stop with an error instead of following the loop. Just the presence of a
    // message is checked, not its wording.
    EXPECT_FALSE(qm::KeyedUnarchiver::unarchiveTopLevelObjectWithData(file.readAll(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
