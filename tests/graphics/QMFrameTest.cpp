/*
 * Checks how a frame lays out the graphics it owns when it is resized, first as plain arithmetic
 * and then on live graphics. The static functions of QMFrame split a new length between minimum
 * margin, inner size and maximum margin, map single points, find the smallest permitted length and
 * decide which graphics a frame takes. Later tests apply the same rules through a GroupFixture,
 * where a resize runs under an autoresizing lock and is finished by unlocking. Flexible parts
 * share the room that fixed parts leave, in proportion to their old sizes.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/QMFrame.h"

namespace {

// One axis of the layout: m0, I0 and M0 are the old minimum margin, inner size and maximum margin,
// and N is the new frame length. The new maximum margin is not listed because it is whatever
// remains of N. With nothing flexible it therefore absorbs the whole change.
struct AxisCase {
    const char *name;
    bool flexibleMin, flexibleInner, flexibleMax;
    double m0, I0, M0, N;
    double expectedMargin, expectedInner;
};

// Worked by hand from the rule's table: frame 0..100, graphic 20..50, frame grown to 150.
const AxisCase kAxisCases[] = {
    {"none", false, false, false, 20, 30, 50, 150, 20, 30},
    {"min", true, false, false, 20, 30, 50, 150, 70, 30},
    {"max", false, false, true, 20, 30, 50, 150, 20, 30},
    {"minMax", true, false, true, 20, 30, 50, 150, 34, 30},          // 120 / 70 · 20 = 34.29
    {"inner", false, true, false, 20, 30, 50, 150, 20, 80},
    {"minInner", true, true, false, 20, 30, 50, 150, 40, 60},        // 100 / 50 · 20
    {"innerMax", false, true, true, 20, 30, 50, 150, 20, 49},        // 130 / 80 · 30 + 20 = 68.75
    {"all", true, true, true, 20, 30, 50, 150, 30, 45},
    // Shrinking: frame 100 → 60.
    {"min shrink", true, false, false, 20, 30, 50, 60, -20, 30},
    {"all shrink", true, true, true, 20, 30, 50, 60, 12, 18},
    // A 10-point graphic centred in 100 grown to 121: 55.5 rounds half up to 56.
    {"centred", true, false, true, 45, 10, 45, 121, 56, 10},
    // Both margins zero and flexible: the graphic is centred.
    {"zero margins", true, false, true, 0, 10, 0, 30, 10, 10},
    // Half-point edges stay on half points.
    {"half point min", true, true, true, 20.5, 30, 49.5, 150, 30.5, 45},
    {"half point max", false, true, true, 20, 30.5, 49.5, 150, 20, 49.5},   // 130 / 80 · 30.5 + 20 = 69.56 → 69.5
    // Zero spans between flexible parts: no scaling, no division by zero.
    {"zero frame all", true, true, true, 0, 0, 0, 50, 0, 0},
    {"zero min+inner", true, true, false, 0, 0, 40, 70, 0, 30},
    {"zero inner+max", false, true, true, 10, 0, 0, 30, 10, 0},
};

class FrameAxisRule : public testing::TestWithParam<AxisCase> {};

// Results are rounded as edges, not as sizes. In the innerMax row the far edge comes to 68.75 and
// rounds to 69, so the inner size is 69 - 20 = 49, although 30 · 1.625 alone is 48.75.
TEST_P(FrameAxisRule, YieldsMarginAndSize)
{
    const AxisCase &c = GetParam();
    // Starting from NAN makes an output that is left unwritten fail the comparison, since NAN
    // equals nothing.
    double margin = NAN, inner = NAN;
    // The argument order differs from the struct: the maximum margin precedes the inner size, and
    // so do their flags. The last two arguments are the fractions the edges must keep; for m0 =
    // 20.5 and I0 = 30 both are 0.5.
    QMFrame::getNewMinMargin(&margin, &inner, c.m0, c.M0, c.I0, c.N, c.flexibleMin, c.flexibleMax,
                             c.flexibleInner, c.m0 - std::floor(c.m0), (c.m0 + c.I0) - std::floor(c.m0 + c.I0));
    EXPECT_DOUBLE_EQ(margin, c.expectedMargin);
    EXPECT_DOUBLE_EQ(inner, c.expectedInner);
}

INSTANTIATE_TEST_SUITE_P(Springs, FrameAxisRule, testing::ValuesIn(kAxisCases),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "zero min+inner" becomes "zero_min_inner". Row
                             // names must remain distinct after this replacement.
                             std::string s = info.param.name;
                             for (char &ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

TEST(QMFrame, RectFormWorksPerAxisRelativeToTheNewOrigin)
{
    // Graphic (30, 40, 20, 10) in frame (10, 20, 100, 50), frame moved and resized to
    // (500, 600, 200, 100). x: margins 20 | 20 | 60, all flexible → 40 | 40. y: only the
    // min margin flexible: 20 + 50 grows, the graphic keeps size and max margin.
    const qm::Rect r = QMFrame::rectForGraphicRect({30, 40, 20, 10}, {10, 20, 100, 50}, {500, 600, 200, 100},
                                                   true, true, true, false, true, false);
    EXPECT_EQ(r, qm::Rect(40, 70, 40, 10));
}

TEST(QMFrame, RectFormKeepsFractionsOfMinMarginAndMaxEdge)
{
    // x: margin 10.5 and max edge 30.25 (fractions .5 and .25) under a proportional resize.
    const qm::Rect r = QMFrame::rectForGraphicRect({10.5, 0, 19.75, 10}, {0, 0, 100, 10}, {0, 0, 137, 10},
                                                   true, true, false, false, true, false);
    EXPECT_DOUBLE_EQ(r.origin.x - std::floor(r.origin.x), 0.5);
    const double maxEdge = r.origin.x + r.size.width;
    EXPECT_DOUBLE_EQ(maxEdge - std::floor(maxEdge), 0.25);
    EXPECT_DOUBLE_EQ(r.origin.x, 14.5);  // 10.5 · 1.37 = 14.385
    EXPECT_DOUBLE_EQ(maxEdge, 41.25);    // 30.25 · 1.37 = 41.4425
}

// With every old length at zero there is no ratio to scale by, so the test asks only for finite
// numbers and leaves the exact placement open.
TEST(QMFrame, RectFormOfDegenerateFrameAndGraphicStaysFinite)
{
    const qm::Rect r = QMFrame::rectForGraphicRect({5, 5, 0, 0}, {5, 5, 0, 0}, {0, 0, 40, 40}, true, true, true,
                                                   true, true, true);
    EXPECT_TRUE(std::isfinite(r.origin.x) && std::isfinite(r.origin.y));
    EXPECT_TRUE(std::isfinite(r.size.width) && std::isfinite(r.size.height));
}

TEST(QMFrame, PointFormByAlignment)
{
    const qm::Rect oldFrame(10, 10, 100, 50);
    const qm::Rect newFrame(0, 0, 200, 100);
    const qm::Point p(30, 20);
    // Alignment 0 keeps the distance to the maximum edge: 80 and 40 before, hence 200 - 80 = 120
    // and 100 - 40 = 60. Alignment 1 keeps the distance to the minimum edge, 20 and 10. Alignment
    // 2 scales that distance with the frame, doubling it here. Each axis has its own alignment.
    EXPECT_EQ(QMFrame::newPointForOldPoint(p, oldFrame, newFrame, 0, 0), qm::Point(120, 60));
    EXPECT_EQ(QMFrame::newPointForOldPoint(p, oldFrame, newFrame, 1, 1), qm::Point(20, 10));
    EXPECT_EQ(QMFrame::newPointForOldPoint(p, oldFrame, newFrame, 2, 2), qm::Point(40, 20));
    EXPECT_EQ(QMFrame::newPointForOldPoint(p, oldFrame, newFrame, 1, 0), qm::Point(20, 60));
    // A zero-width old frame cannot scale: the point keeps its distance to the min edge.
    EXPECT_EQ(QMFrame::newPointForOldPoint({10, 20}, {10, 10, 0, 50}, newFrame, 2, 2), qm::Point(0, 20));
}

// The inner part sets the scale: going from 20 to 2 is a factor of 0.1, so flexible margins of 10
// and 30 shrink to 1 and 3 and the total is 6. Fixed margins count in full. Where the content
// imposes no limit, 0.001 is returned, which keeps the length above zero. Here the flags run
// minimum, inner, maximum.
TEST(QMFrame, MinimalOuterDimension)
{
    // Flexible width between fixed margins of 10 and 10: 20.001.
    EXPECT_DOUBLE_EQ(QMFrame::minimalDimensionForInnerMinimum(0.001, 10, 50, 10, false, true, false), 20.001);
    // A fixed inner part sets no minimum.
    EXPECT_DOUBLE_EQ(QMFrame::minimalDimensionForInnerMinimum(5, 10, 50, 10, true, false, true), 0.001);
    // Flexible margins shrink with the inner part: 2 + (10 + 30) · 2 / 20.
    EXPECT_DOUBLE_EQ(QMFrame::minimalDimensionForInnerMinimum(2, 10, 20, 30, true, true, true), 6);
    // One flexible and one fixed margin: 2 + 30 + 10 · 2 / 20.
    EXPECT_DOUBLE_EQ(QMFrame::minimalDimensionForInnerMinimum(2, 10, 20, 30, true, true, false), 33);
    // An inner part of zero size beside a flexible margin never shrinks: no minimum.
    EXPECT_DOUBLE_EQ(QMFrame::minimalDimensionForInnerMinimum(2, 10, 0, 30, true, true, false), 0.001);
}

} // namespace

namespace {

// Compatibility 0 rules the graphic out, 1 tests only its anchor, and 2 tests its whole rectangle.
// Strict demands that the rectangle lie inside the frame, while otherwise an overlap is enough.
struct ValidityCase {
    const char *what;
    bool strict;
    qm::Rect graphic;
    int compatibility;
    bool isFrame;
    bool expected;
};

// The close pairs pin down tolerances: a graphic reaching 0.2 past the frame on each side does not
// yet count as covering it, and an anchor 0.0005 beyond the edge is accepted while 0.01 is not.
// Another frame must be smaller than this one, so two equal frames cannot own each other.
TEST(QMFrame, WhichGraphicsAFrameTakes)
{
    const qm::Rect frame(0, 0, 100, 100);
    const ValidityCase cases[] = {
        {"inside", false, {10, 10, 20, 20}, 2, false, true},
        {"inside, strict", true, {10, 10, 20, 20}, 2, false, true},
        {"overlapping", false, {90, 10, 20, 20}, 2, false, true},
        {"overlapping, strict", true, {90, 10, 20, 20}, 2, false, false},
        {"apart", false, {200, 10, 20, 20}, 2, false, false},
        {"covering", false, {-10, -10, 120, 120}, 2, false, false},
        {"covering within slack", false, {-0.2, -0.2, 100.4, 100.4}, 2, false, true},
        {"zero-width line inside", false, {50, 10, 0, 80}, 2, false, true},
        {"not compatible", false, {10, 10, 20, 20}, 0, false, false},
        {"anchor only, anchor inside, graphic beyond", false, {20, 20, 200, 200}, 1, false, true},
        {"anchor only, anchor on the far edge", false, {100.0005, 0, 5, 5}, 1, false, true},
        {"anchor only, anchor outside", false, {100.01, 0, 5, 5}, 1, false, false},
        {"smaller frame inside", false, {10, 10, 20, 20}, 2, true, true},
        {"identical frame", false, {0, 0, 100, 100}, 2, true, false},
        {"larger overlapping frame", false, {50, 50, 200, 200}, 2, true, false},
        {"smaller overlapping frame", false, {90, 90, 20, 20}, 2, true, true},
        {"smaller overlapping frame, strict", true, {90, 90, 20, 20}, 2, true, false},
        {"anchor-only frame as large", false, {0, 0, 100, 100}, 1, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QMFrame::isValidForGraphicRect(frame, c.strict, false, c.graphic, c.graphic.origin, c.compatibility,
                                                 c.isFrame),
                  c.expected)
            << c.what;
    // An empty frame, or one being drawn, takes nothing.
    EXPECT_FALSE(QMFrame::isValidForGraphicRect({0, 0, 0, 100}, false, false, {0, 10, 0, 10}, {0, 10}, 2, false));
    EXPECT_FALSE(QMFrame::isValidForGraphicRect(frame, false, true, {10, 10, 20, 20}, {10, 10}, 2, false));
}

} // namespace

#include "GroupTestSupport.h"

namespace {

// Takes each axis as minimum margin, size, maximum margin, unlike the static functions above,
// whose flags come in other orders.
void setSprings(QMRectangularGraphic &g, bool minX, bool width, bool maxX, bool minY, bool height, bool maxY)
{
    g.setFlexibleMinX(minX);
    g.setFlexibleWidth(width);
    g.setFlexibleMaxX(maxX);
    g.setFlexibleMinY(minY);
    g.setFlexibleHeight(height);
    g.setFlexibleMaxY(maxY);
}

// The lock has to come first because the resize uses the context that belongs to it. The lock is
// left in place on return, so the caller must unlock before reading final child positions and can
// look at the intermediate state until then.
void resizeFrame(GroupFixture &f, QMFrame &frame, const qm::Rect &rectInShape)
{
    f.canvas.lockAutoresizing();
    frame.setXYWidthHeight(rectInShape.origin.x, rectInShape.origin.y, rectInShape.size.width,
                           rectInShape.size.height, QMAnchorHandlingKeep, *frame.lockedAutoresizingContext());
}

TEST(QMFrameGraphic, ResizingLaysOutWhatItCovers)
{
    GroupFixture f;
    auto frame = f.makeFrame(nullptr, {0, 0, 100, 100});
    auto child = f.makeRect(nullptr, {10, 10, 20, 20});
    auto outside = f.makeRect(nullptr, {300, 300, 20, 20});
    // All three x parts are flexible, so margin 10 and width 20 double with the frame. In y only
    // the maximum margin may change, and the frame's height stays the same anyway.
    setSprings(*child, true, true, true, false, false, true);
    EXPECT_EQ(child->autoresizingFrame(), frame.get());
    EXPECT_EQ(outside->autoresizingFrame(), f.root.get());
    resizeFrame(f, *frame, {0, 0, 200, 100});
    f.canvas.unlockAutoresizing();
    EXPECT_EQ(frame->rectInGroupSpace(), qm::Rect(0, 0, 200, 100));
    EXPECT_EQ(child->rectInGroupSpace(), qm::Rect(20, 10, 40, 20));
    EXPECT_EQ(outside->rectInGroupSpace(), qm::Rect(300, 300, 20, 20));
}

// The child lies in both frames, and the smaller one owns it. Doubling the outer frame gives the
// inner one margin 20 and size 100; the child's margin inside it grows from 10 to 20, so its group
// position is 20 + 20 = 40.
TEST(QMFrameGraphic, NestedFramesResolveSmallestFirst)
{
    GroupFixture f;
    auto outer = f.makeFrame(nullptr, {0, 0, 200, 200});
    auto inner = f.makeFrame(nullptr, {10, 10, 50, 50});
    auto child = f.makeRect(nullptr, {20, 20, 10, 10});
    setSprings(*inner, true, true, true, true, true, true);
    setSprings(*child, true, true, true, true, true, true);
    EXPECT_EQ(child->autoresizingFrame(), inner.get());
    EXPECT_EQ(inner->autoresizingFrame(), outer.get());
    resizeFrame(f, *outer, {0, 0, 400, 400});
    f.canvas.unlockAutoresizing();
    EXPECT_EQ(inner->rectInGroupSpace(), qm::Rect(20, 20, 100, 100));
    EXPECT_EQ(child->rectInGroupSpace(), qm::Rect(40, 40, 20, 20));
}

TEST(QMFrameGraphic, EqualFramesOwnInListOrder)
{
    GroupFixture f;
    auto a = f.makeFrame(nullptr, {0, 0, 100, 100});
    auto b = f.makeFrame(nullptr, {50, 0, 100, 100});
    auto child = f.makeRect(nullptr, {60, 10, 20, 20});
    EXPECT_EQ(child->autoresizingFrame(), a.get());
    f.root->setFrames({b, a});
    // The owner is cached, so after reordering the list the child would still report the old frame
    // until its cache is cleared.
    child->clearFrameCaches();
    EXPECT_EQ(child->autoresizingFrame(), b.get());
}

TEST(QMFrameGraphic, StopsAtTheMinimumOfItsContent)
{
    GroupFixture f;
    auto frame = f.makeFrame(nullptr, {0, 0, 100, 100});
    auto child = f.makeRect(nullptr, {10, 10, 80, 80});
    // Fixed margins of 10 on both sides plus the least inner width of 0.001 give 20.001, so the
    // requested width of 10 is not reached.
    setSprings(*child, false, true, false, false, false, true);
    resizeFrame(f, *frame, {0, 0, 10, 100});
    EXPECT_NEAR(frame->width(), 20.001, 1e-9);
    // The invalid marks are read while the lock is held, because unlocking clears the frame's
    // mark.
    EXPECT_TRUE(frame->isInvalid());
    EXPECT_TRUE(child->isInvalid());
    f.canvas.unlockAutoresizing();
    EXPECT_EQ(child->rectInGroupSpace().origin.x, 10);
    EXPECT_FALSE(frame->isInvalid());
}

TEST(QMFrameGraphic, CommandKeyOrCreationLeavesContentInPlace)
{
    GroupFixture f;
    auto frame = f.makeFrame(nullptr, {0, 0, 100, 100});
    auto child = f.makeRect(nullptr, {10, 10, 20, 20});
    setSprings(*child, true, true, true, true, true, true);
    f.canvas.selection = {frame.get()};
    // The key query is a replaceable function shared by all frames, so it must be put back after
    // use or later tests would run with the key held down.
    QMFrame::commandKeyIsDown() = [] { return true; };
    resizeFrame(f, *frame, {0, 0, 200, 200});
    f.canvas.unlockAutoresizing();
    QMFrame::commandKeyIsDown() = [] { return false; };
    EXPECT_EQ(child->rectInGroupSpace(), qm::Rect(10, 10, 20, 20));
    EXPECT_EQ(frame->width(), 200);

    // The child's springs are still fully flexible, so shrinking the frame from 200 to 50 would
    // scale it if the creation flag did not hold the layout back.
    frame->setIsBeingCreated(true);
    resizeFrame(f, *frame, {0, 0, 50, 50});
    f.canvas.unlockAutoresizing();
    EXPECT_EQ(child->rectInGroupSpace(), qm::Rect(10, 10, 20, 20));
}

} // namespace

namespace {

TEST(QMFrameGraphic, CreationByDraggingEndsNotBeingCreated)
{
    GroupFixture f;
    auto frame = f.makeFrame(nullptr, {0, 0, 100, 100});
    IdentityTransformer t;
    // The call covers the whole drag, so the creation state has to be over when it returns;
    // otherwise later resizes would leave the content unlaid.
    frame->createFromPoint({0, 0}, {50, 50}, false, t, frame->autoresizingContext());
    EXPECT_FALSE(frame->isBeingCreated());
}

} // namespace
