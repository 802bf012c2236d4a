/*
 * Runs the document's arranging commands on small sets of graphics and compares geometry, stacking
 * order, selection and undo steps. The fixture adds graphics and selects them, and perform() calls
 * a command through a member pointer with a menu item whose tag chooses the variant. Positions are
 * compared in canvas space, so a group's own transform cannot hide a wrong move. Tables feed the
 * parametrized tests for aligning, distributing, flipping and undoing. Setup steps are dropped
 * from the undo history before a command runs wherever its undo step is checked.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "ActionTestSupport.h"
#include "document/QMMenuItemCanvasSize.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "platform/MenuItem.h"

namespace {

using Action = void (QMDocument::*)(qm::ActionSender *);

// Adds the helpers shared by the arranging tests on top of the document, desk and canvas that the
// base fixture provides.
class ArrangingTest : public ActionTest {
protected:
    // Returns the rectangles in the order of the frames, so result[i] can be compared with
    // frames[i]. They replace the earlier selection, and the undo history is cleared last so that
    // the command under test starts from an empty one.
    std::vector<std::shared_ptr<QMRectangle>> addRectangles(const std::vector<qm::Rect> &frames)
    {
        std::vector<std::shared_ptr<QMRectangle>> result;
        for (const auto &f : frames)
            result.push_back(addRectangle(f.origin.x, f.origin.y, f.size.width, f.size.height));
        QMCanvas::GraphicSet selection;
        for (const auto &r : result)
            selection.insert(r);
        canvas->setSelection(selection);
        resetUndo(*document);
        return result;
    }
    static qm::Rect canvasRect(const QMGraphic::Ptr &graphic) { return graphic->rectInCanvasSpace(); }
    // Adds a straight line without selecting it. A vertical or horizontal one has a path with no
    // width or no height, the edge case several tests below need.
    std::shared_ptr<QMBezier> addLine(qm::Point from, qm::Point to)
    {
        qm::BezierPath path;
        path.moveTo(from);
        path.lineTo(to);
        auto line = QMBezier::bezierWithBezierPath(path, canvas.get());
        canvas->rootGroup()->addGraphic(line);
        resetUndo(*document);
        return line;
    }
    void perform(Action action, int tag = 0)
    {
        // The menu item stays alive for the whole call, because the command receives a plain
        // pointer to its sender.
        auto sender = qm::MenuItem::make(QStringLiteral("Action"), QString(), tag);
        (document.get()->*action)(sender.get());
    }
};

// ---- Align -------------------------------------------------------------------------------------

struct AlignCase {
    // Becomes part of the test's name, so it must be unique within the table and made of letters
    // and digits.
    const char *name;
    Action action;
    qm::Rect first, second;
    qm::Point secondAfter; // the first graphic defines the edge and stays
};

// Offsets of ±2.5 show the rounding: half away from zero for edges, floor for centres.
const AlignCase kAlignCases[] = {
    {"Top", &QMDocument::alignToTop, {0, 0, 10, 20}, {20, 12.5, 10, 5}, {20, 15.5}},
    {"CenterVertically", &QMDocument::alignToCenterVertically, {0, 0, 10, 20}, {20, 5, 10, 5}, {20, 7}},
    {"CenterVerticallyDown", &QMDocument::alignToCenterVertically, {0, 0, 10, 20}, {20, 10, 10, 5}, {20, 7}},
    {"Bottom", &QMDocument::alignToBottom, {0, 0, 10, 20}, {20, 7.5, 10, 5}, {20, -0.5}},
    {"Left", &QMDocument::alignToLeft, {0, 0, 10, 10}, {12.5, 20, 10, 10}, {-0.5, 20}},
    {"CenterHorizontally", &QMDocument::alignToCenterHorizontally, {0, 0, 20, 10}, {5, 20, 5, 10}, {7, 20}},
    {"Right", &QMDocument::alignToRight, {0, 0, 20, 10}, {5, 20, 12.5, 10}, {8, 20}},
};

// Runs once per row of the table. The two graphics lie apart on the other axis, so a move along
// the wrong one would show.
class AlignTest : public ArrangingTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, MovesAlongOneAxisWithItsRounding)
{
    const AlignCase &c = GetParam();
    auto rects = addRectangles({c.first, c.second});
    perform(c.action);
    EXPECT_EQ(canvasRect(rects[0]), c.first);
    // Top is the larger y. In the Top case the edges are 20 and 17.5, the offset 2.5 rounds to 3,
    // and 12.5 becomes 15.5. For centres the offset is floored: from 7.5 to 10 is 2.5, which gives
    // 2 and moves 5 to 7, while from 12.5 to 10 is -2.5, which gives -3 and moves 10 to 7.
    EXPECT_EQ(canvasRect(rects[1]).origin, c.secondAfter);
    EXPECT_EQ(canvasRect(rects[1]).size, c.second.size);
}

INSTANTIATE_TEST_SUITE_P(Edges, AlignTest, ::testing::ValuesIn(kAlignCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Graphics of an active group that is rotated: offsets are measured on the canvas and must
// move the graphics there, not along the group's own axes.
TEST_F(ArrangingTest, ArrangesGraphicsOfARotatedActiveGroupOnTheCanvas)
{
    using Rects = std::vector<qm::Rect>;
    struct Case {
        const char *name;
        Action action;
        // Receives the canvas rectangles of the three graphics in the same order, taken before and
        // after the command.
        std::function<void(const Rects &before, const Rects &after)> check;
    };
    // Makes a check that compares one edge or centre of each later graphic with that of the first.
    // The function passed in picks the value, so six align commands share this code.
    auto equal = [](auto edge) {
        return [edge](const Rects &, const Rects &r) {
            for (std::size_t i = 1; i < r.size(); ++i)
                EXPECT_NEAR(edge(r[i]), edge(r[0]), 1e-9) << "graphic " << i;
        };
    };
    auto unionOf = [](const Rects &r) {
        qm::Rect u = r[0];
        for (const auto &x : r)
            u = u.unionWith(x);
        return u;
    };
    const Case cases[] = {
        {"left", &QMDocument::alignToLeft, equal([](const qm::Rect &r) { return r.origin.x; })},
        {"right", &QMDocument::alignToRight, equal([](const qm::Rect &r) { return r.maxX(); })},
        {"top", &QMDocument::alignToTop, equal([](const qm::Rect &r) { return r.maxY(); })},
        {"bottom", &QMDocument::alignToBottom, equal([](const qm::Rect &r) { return r.origin.y; })},
        {"centre x", &QMDocument::alignToCenterHorizontally, equal([](const qm::Rect &r) { return r.midX(); })},
        {"centre y", &QMDocument::alignToCenterVertically, equal([](const qm::Rect &r) { return r.midY(); })},
        {"distribute x", &QMDocument::distributeHorizontally,
         [](const Rects &before, const Rects &after) {
             // The rectangles arrive in the order a, b, d, which need not be their order from left
             // to right, so a copy is sorted before the gaps are measured.
             Rects r = after;
             std::sort(r.begin(), r.end(), [](const auto &p, const auto &q) { return p.origin.x < q.origin.x; });
             // Distribute moves graphics by whole points. The middle one can miss its exact place
             // by up to half a point, which makes one gap larger and the other smaller by that
             // much, so the gaps may differ by up to 1.
             EXPECT_NEAR(r[1].origin.x - r[0].maxX(), r[2].origin.x - r[1].maxX(), 1.0);
             for (std::size_t i = 0; i < after.size(); ++i)
                 EXPECT_NEAR(after[i].origin.y, before[i].origin.y, 1e-9) << "graphic " << i;
         }},
        {"flip", &QMDocument::flip,
         [&](const Rects &before, const Rects &after) {
             // A flip exchanges places inside the common box, so the box itself stays while the
             // members move.
             EXPECT_TRUE(unionOf(after).isClose(unionOf(before)));
             for (std::size_t i = 0; i < after.size(); ++i)
                 EXPECT_NEAR(after[i].origin.y, before[i].origin.y, 1e-9) << "graphic " << i;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh group, since the command before it has moved the members of the
        // last one.
        auto group = addGroup();
        auto a = addRectangle(0, 0, 10, 10, group.get());
        auto b = addRectangle(40, -45, 10, 20, group.get());
        auto d = addRectangle(20, -70, 30, 10, group.get());
        // Set after the members are added, so the turn carries them along. At 90 degrees the
        // group's x axis runs along the canvas's y axis, and an offset applied in the wrong space
        // would move a graphic at right angles to the one wanted. The edges and centres stay whole
        // points apart, so the rounding of align leaves no remainder.
        group->setRotation(90);
        canvas->setActiveGroup(group.get());
        select({a, b, d});
        const Rects before = {canvasRect(a), canvasRect(b), canvasRect(d)};
        perform(c.action);
        const Rects after = {canvasRect(a), canvasRect(b), canvasRect(d)};
        c.check(before, after);
        // Both sizes are placed at the origin to compare them as rectangles with a tolerance,
        // because the rotation brings in small floating-point errors.
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(qm::Rect(qm::Point(), after[i].size).isClose(qm::Rect(qm::Point(), before[i].size)));
        // The root group becomes active again before the group is removed; otherwise the canvas
        // would still have a removed group as its active one.
        canvas->setActiveGroup(canvas->rootGroup());
        canvas->rootGroup()->removeGraphics({group.get()});
    }
}

// ---- Distribute -------------------------------------------------------------------------------

struct DistributeCase {
    const char *name;
    bool horizontally;
    std::vector<qm::Rect> frames;
    // Follows the order of the frames, not the order from left to right, so a row given out of
    // order checks that each graphic is matched with its own place.
    std::vector<double> startsAfter; // x (or y) of each, in the order given
};

// In CloseCentres the gap is (110 - 40) / 3 = 23.33. Even spacing puts the second of the close
// pair at 66.67; a whole move of 26 takes it from 40.5 to 66.5. The outer graphics stay in place
// in each row.
const DistributeCase kDistributeCases[] = {
    // Bounding width 120, gap (120 - 40) / 2 = 40: the middle one goes to 50.
    {"Horizontally", true, {{0, 0, 10, 10}, {30, 0, 10, 10}, {100, 0, 20, 10}}, {0, 50, 100}},
    {"GivenOutOfOrder", true, {{100, 0, 20, 10}, {0, 0, 10, 10}, {30, 0, 10, 10}}, {100, 0, 50}},
    {"Vertically", false, {{0, 0, 10, 10}, {0, 30, 10, 10}, {0, 100, 10, 20}}, {0, 50, 100}},
    // Centres 45.5 and 45 lie less than a point apart: the exact centre still orders them, so
    // the one at 40 goes first (moved by round(33.33 - 40) = -7), the one at 40.5 second.
    {"CloseCentres", true, {{0, 0, 10, 10}, {40.5, 0, 10, 10}, {40, 0, 10, 10}, {100, 0, 10, 10}},
     {0, 66.5, 33, 100}},
    // One graphic stays where it is.
    {"Single", true, {{12.5, 0, 10, 10}}, {12.5}},
};

// Picks the horizontal or the vertical command by the row's flag and reads the matching axis.
class DistributeTest : public ArrangingTest, public ::testing::WithParamInterface<DistributeCase> {};

TEST_P(DistributeTest, SpacesTheGraphicsEvenly)
{
    const DistributeCase &c = GetParam();
    auto rects = addRectangles(c.frames);
    perform(c.horizontally ? &QMDocument::distributeHorizontally : &QMDocument::distributeVertically);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const qm::Rect r = canvasRect(rects[i]);
        EXPECT_DOUBLE_EQ(c.horizontally ? r.origin.x : r.origin.y, c.startsAfter[i]) << "graphic " << i;
        // The other coordinate must be exactly the one given, as distributing acts along one axis.
        EXPECT_EQ(c.horizontally ? r.origin.y : r.origin.x, c.horizontally ? c.frames[i].origin.y : c.frames[i].origin.x);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DistributeTest, ::testing::ValuesIn(kDistributeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Bounding rectangle and flip ---------------------------------------------------------------

TEST_F(ArrangingTest, LinesWithoutWidthTakePartInTheBoundingRectangle)
{
    auto line = addLine({50, 0}, {50, 40});
    canvas->setSelection(setOf({line}));
    // (A line keeps the smallest width a graphic may have.)
    EXPECT_TRUE(document->boundingRectOfSelection().isClose(qm::Rect(50, 0, 0, 40)));
    auto rect = addRectangle(0, 0, 10, 10);
    canvas->setSelection(setOf({line, rect}));
    // The line has no area, yet its x of 50 must still widen the box of the 10-point rectangle to
    // 50.
    EXPECT_TRUE(document->boundingRectOfSelection().isClose(qm::Rect(0, 0, 50, 40)));
    // Frames are not among the shapes and groups.
    auto frame = addFrame(-100, -100, 300, 300);
    canvas->setSelection(setOf({rect, frame}));
    // Had the frame counted, the box would run from -100 to 200 on both axes.
    EXPECT_EQ(document->boundingRectOfSelection(), qm::Rect(0, 0, 10, 10));
}

struct HalfCase {
    double value, rounded;
};

TEST(RoundedToHalf, SnapsToHalfPointsWithToleranceAtTheQuarters)
{
    // Near a quarter the half point wins, even slightly on the far side: 10.2495 and 10.7505 both
    // give 10.5. Further off, 10.24 goes down to 10 and 10.76 up to 11. Negative values follow the
    // same grid, so -0.3 gives -0.5 and -0.2 gives 0.
    const HalfCase cases[] = {{10.2, 10},   {10.24, 10},   {10.2495, 10.5}, {10.25, 10.5}, {10.26, 10.5},
                              {10.5, 10.5}, {10.75, 10.5}, {10.7505, 10.5}, {10.76, 11},   {-0.3, -0.5},
                              {-0.2, 0},    {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(QMDocument::roundedToHalf(c.value), c.rounded) << c.value;
}

struct FlipCase {
    const char *name;
    // 0 mirrors left to right, 1 top to bottom.
    int tag;
    qm::Rect first, second;
    qm::Point firstAfter, secondAfter;
};

// A mirrored start is twice the rounded centre minus the old far edge. In CentreUp that is 21 - 10
// = 11 for the first and 21 - 20.5 = 0.5 for the second. In CentreDown it is 20 - 10 = 10 and 20 -
// 20.48 = -0.48, so rounding the centre can shift the pair as a whole.
const FlipCase kFlipCases[] = {
    // Box 0…40, centre 20: the two swap places.
    {"Swap", 0, {0, 0, 10, 10}, {30, 0, 10, 10}, {30, 0}, {0, 0}},
    // Centre 10.25 rounds to 10.5.
    {"CentreUp", 0, {0, 0, 10, 10}, {10.5, 0, 10, 10}, {11, 0}, {0.5, 0}},
    // Centre 10.24 rounds to 10.
    {"CentreDown", 0, {0, 0, 10, 10}, {10.48, 0, 10, 10}, {10, 0}, {-0.48, 0}},
    {"TopToBottom", 1, {0, 0, 10, 10}, {0, 10.5, 10, 10}, {0, 11}, {0, 0.5}},
};

// Checks both axes of both graphics in each row, so the coordinate that a flip must leave alone is
// covered as well.
class FlipTest : public ArrangingTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipTest, MirrorsAboutTheRoundedCentre)
{
    const FlipCase &c = GetParam();
    auto rects = addRectangles({c.first, c.second});
    perform(&QMDocument::flip, c.tag);
    EXPECT_NEAR(canvasRect(rects[0]).origin.x, c.firstAfter.x, 1e-9);
    EXPECT_NEAR(canvasRect(rects[0]).origin.y, c.firstAfter.y, 1e-9);
    EXPECT_NEAR(canvasRect(rects[1]).origin.x, c.secondAfter.x, 1e-9);
    EXPECT_NEAR(canvasRect(rects[1]).origin.y, c.secondAfter.y, 1e-9);
    EXPECT_EQ(document->undoManager()->undoActionName(), c.tag == 0 ? "Flip Horizontally" : "Flip Vertically");
}

INSTANTIATE_TEST_SUITE_P(Cases, FlipTest, ::testing::ValuesIn(kFlipCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArrangingTest, FlipMirrorsAShapeInPlace)
{
    // A triangle pointing right points left after a flip across a vertical line; alone, its
    // box (and so its place) stays.
    qm::BezierPath path;
    // The tip is at (20, 10) and the upright side lies on x = 0.
    path.moveTo({0, 0});
    path.lineTo({20, 10});
    path.lineTo({0, 20});
    path.closePath();
    auto triangle = QMBezier::bezierWithBezierPath(path, canvas.get());
    canvas->rootGroup()->addGraphic(triangle);
    select({triangle});
    perform(&QMDocument::flip, 0);
    // The box is the same before and after, so it cannot show the flip; the outline below does.
    EXPECT_EQ(canvasRect(triangle), qm::Rect(0, 0, 20, 20));
    const auto outline = triangle->drawingPathInShape()->transformed(triangle->canvasFromShapeTransform());
    // After the flip the tip is at (0, 10) and the upright side on x = 20. At x = 18 the triangle
    // spans y 1 to 19 and holds (18, 2); at x = 2 it spans 9 to 11 and misses (2, 2), which it
    // held before.
    EXPECT_TRUE(outline.contains({18, 2}));
    EXPECT_FALSE(outline.contains({2, 2}));
}

TEST_F(ArrangingTest, FlippingTwiceGivesBackTheSameGeometry)
{
    // Lines without width or height, and a shape, alone and in a group.
    auto vertical = addLine({50, 0}, {50, 40});
    auto horizontal = addLine({0, 70}, {30, 70});
    qm::BezierPath path;
    path.moveTo({0.3, 0.1});
    // Uneven coordinates let rounding errors appear that whole numbers would hide.
    path.curveTo({33.7, 9.9}, {10.1, 20.3}, {20.9, 0.7});
    auto curve = QMBezier::bezierWithBezierPath(path, canvas.get());
    canvas->rootGroup()->addGraphic(curve);
    const std::vector<std::shared_ptr<QMBezier>> lines = {vertical, horizontal, curve};
    // Measures the path's own points on the canvas. The graphic's frame would not do, since a line
    // without width gets a frame padded to the smallest width.
    auto points = [](const QMBezier &b) {
        return b.path()->bezierPath().transformed(b.canvasFromShapeTransform()).controlPointBounds();
    };
    for (const auto &line : lines) {
        const qm::Rect before = points(*line);
        select({line});
        for (int tag : {0, 1}) {
            // Mirroring is its own inverse, so two flips along one axis must give back the start.
            // The second axis begins from the result of the first, and its error would add to
            // that.
            perform(&QMDocument::flip, tag);
            perform(&QMDocument::flip, tag);
            const qm::Rect after = points(*line);
            // (A line without height keeps its anchor on its padded frame, which costs a rounding.)
            if (line != vertical)
                EXPECT_TRUE(after.isClose(before, 1e-9)) << "tag " << tag << ": " << after.origin.x << " " << after.origin.y
                                                   << " " << after.size.width << " " << after.size.height;
            else
                EXPECT_EQ(points(*line), before) << "tag " << tag;
        }
        // A line without width mirrored across its own axis stays where it was.
        if (line != curve) {
            // Here one flip is enough: tag 0 mirrors the vertical line, and tag 1 the horizontal
            // one, across the line itself.
            perform(&QMDocument::flip, line == vertical ? 0 : 1);
            EXPECT_TRUE(points(*line).isClose(before, 1e-9));
        }
    }
    // Inside a flipped group.
    auto group = addGroup();
    qm::BezierPath stem;
    stem.moveTo({120, 0});
    stem.lineTo({120, 40});
    auto inner = QMBezier::bezierWithBezierPath(stem, canvas.get());
    group->addGraphic(inner);
    // Widens the group to about x 120 to 140, so the stem at 120 lies off the mirror axis at about
    // 130. One flip therefore really moves it, and the second has to bring it back.
    addRectangle(130, 0, 10, 10, group.get());
    const qm::Rect before = points(*inner);
    select({group});
    for (int tag : {0, 1}) {
        perform(&QMDocument::flip, tag);
        perform(&QMDocument::flip, tag);
        const qm::Rect after = points(*inner);
        EXPECT_TRUE(after.isClose(before, 1e-9)) << "tag " << tag << ": " << after.origin.x << " " << after.origin.y;
    }
}

// ---- Inset, select all -----------------------------------------------------------------------

TEST_F(ArrangingTest, InsetAndExpandNameTheirStepByCount)
{
    auto one = addRectangles({{0, 0, 10, 10}});
    perform(&QMDocument::insetOrExpand, 0);
    // Inset takes one point off each side: 0 to 10 becomes 1 to 9.
    EXPECT_EQ(canvasRect(one[0]), qm::Rect(1, 1, 8, 8));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Inset Graphic");

    // The new pair replaces the first rectangle in the selection, so the next command acts on two
    // graphics and its name turns plural.
    auto two = addRectangles({{20, 0, 10, 10}, {40, 0, 10, 10}});
    // Tag 3 expands just as tag 1 does in the undo table; each side grows by one point, so 20
    // becomes 19 and the width 12.
    perform(&QMDocument::insetOrExpand, 3);
    EXPECT_EQ(canvasRect(two[0]), qm::Rect(19, -1, 12, 12));
    EXPECT_EQ(canvasRect(two[1]), qm::Rect(39, -1, 12, 12));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Expand Graphics");
}

TEST_F(ArrangingTest, SelectAllTakesTheVisibleMembersOfTheActiveGroup)
{
    auto group = addGroup();
    // A member of the group, not of the active root group, so the group is selected in its place.
    auto inner = addRectangle(0, 0, 10, 10, group.get());
    auto a = addRectangle(20, 0, 10, 10);
    auto hidden = addRectangle(40, 0, 10, 10);
    hidden->setIsHidden(true);
    auto frame = addFrame(0, 0, 100, 100);
    resetUndo(*document);
    perform(&QMDocument::selectAll);
    // The hidden rectangle is left out, while the frame is taken along with the shapes and groups.
    EXPECT_EQ(canvas->selection(), setOf({group, a, frame}));
    EXPECT_EQ(document->undoManager()->undoActionName(), "Change Selection");
    (void)inner;
}

TEST_F(ArrangingTest, SelectAllWhileEditingPointsSelectsEveryPoint)
{
    auto bezier = addLine({0, 0}, {40, 40});
    auto other = addRectangle(50, 0, 10, 10);
    select({bezier});
    // While its points are being edited, the command applies to the points of this line and leaves
    // the canvas selection alone; the rectangle beside it must not join.
    bezier->setIsBeingEdited(true);
    perform(&QMDocument::selectAll);
    EXPECT_EQ(canvas->selection(), setOf({bezier}));
    EXPECT_EQ(bezier->selection().size(), bezier->controlPointGizmos().size());
    // Without this, the equality above would also hold for two empty sets.
    EXPECT_FALSE(bezier->controlPointGizmos().empty());
    (void)other;
}

TEST_F(ArrangingTest, ActionsWithoutCurrentCanvasChangeNothing)
{
    // The rectangles differ in y, so aligning to the top would move one of them if the command
    // ran.
    auto rects = addRectangles({{0, 0, 10, 10}, {30, 5, 10, 10}});
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    // With two canvases selected, no single one is current for the commands to act on.
    desk->setSelectedCanvases(QMDesk::CanvasSet{canvas, second});
    resetUndo(*document);
    const QByteArray before = archive();
    for (Action action : {&QMDocument::alignToTop, &QMDocument::distributeHorizontally, &QMDocument::flip,
                          &QMDocument::insetOrExpand, &QMDocument::sharpen, &QMDocument::selectAll})
        perform(action);
    // Equal bytes show that nothing stored has changed, and the empty undo history that no empty
    // step was recorded.
    EXPECT_EQ(archive(), before);
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// A command that changes nothing leaves the name of the step Undo takes back.
TEST_F(ArrangingTest, CommandsThatChangeNothingKeepThePreviousStepsName)
{
    // Two whole-point rectangles on one place: every align, distribute and sharpen is still.
    const Action still[] = {&QMDocument::alignToTop,    &QMDocument::alignToCenterVertically,
                            &QMDocument::alignToBottom, &QMDocument::alignToLeft,
                            &QMDocument::alignToCenterHorizontally, &QMDocument::alignToRight,
                            &QMDocument::distributeHorizontally,    &QMDocument::distributeVertically,
                            &QMDocument::sharpen};
    addRectangles({{0, 0, 10, 10}, {0, 0, 10, 10}});
    QMUndoManager &undo = *document->undoManager();
    // Makes one real step with a known name, which the commands below must leave in place. Closing
    // the event group keeps later work from joining that step.
    canvas->beginChanges();
    canvas->setBackgroundColor(qm::Color::rgb(0, 0.5, 1));
    canvas->endChanges();
    undo.setActionName(QStringLiteral("Change Background"));
    undo.closeEventGroup();
    const QByteArray before = archive();
    for (std::size_t i = 0; i < std::size(still); ++i) {
        SCOPED_TRACE(i);
        perform(still[i]);
        // Ends any step the command may have opened, so an empty one would show up under its own
        // name.
        undo.closeEventGroup();
        EXPECT_EQ(archive(), before);
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Change Background"));
    }
}

// ---- One undo step each ----------------------------------------------------------------------

struct UndoCase {
    // Used as the test's name, so the two flips and the two sizing commands need different names
    // although they share an action.
    const char *name;
    Action action;
    int tag;
    const char *actionName; // null: the graphics name it
};

// Three graphics are selected when a row runs, hence the plural in Inset Graphics and Expand
// Graphics. Both centre commands share one action name.
const UndoCase kUndoCases[] = {
    {"AlignTop", &QMDocument::alignToTop, 0, "Align to Top"},
    {"AlignCenterVertically", &QMDocument::alignToCenterVertically, 0, "Align to Center"},
    {"AlignBottom", &QMDocument::alignToBottom, 0, "Align to Bottom"},
    {"AlignLeft", &QMDocument::alignToLeft, 0, "Align to Left"},
    {"AlignCenterHorizontally", &QMDocument::alignToCenterHorizontally, 0, "Align to Center"},
    {"AlignRight", &QMDocument::alignToRight, 0, "Align to Right"},
    {"DistributeHorizontally", &QMDocument::distributeHorizontally, 0, "Distribute Horizontally"},
    {"DistributeVertically", &QMDocument::distributeVertically, 0, "Distribute Vertically"},
    {"FlipHorizontally", &QMDocument::flip, 0, "Flip Horizontally"},
    {"FlipVertically", &QMDocument::flip, 1, "Flip Vertically"},
    {"Inset", &QMDocument::insetOrExpand, 0, "Inset Graphics"},
    {"Expand", &QMDocument::insetOrExpand, 1, "Expand Graphics"},
    {"Sharpen", &QMDocument::sharpen, 0, "Sharpen"},
    {"SelectAll", &QMDocument::selectAll, 0, "Change Selection"},
    {"Group", &QMDocument::group, 0, "Group Selection"},
    {"Ungroup", &QMDocument::ungroup, 0, "Ungroup Selection"},
    {"BringToFront", &QMDocument::bringToFront, 0, "Bring to Front"},
    {"SendToBack", &QMDocument::sendToBack, 0, "Send to Back"},
    {"BringForward", &QMDocument::bringForward, 0, "Bring Forward"},
    {"SendBackward", &QMDocument::sendBackward, 0, "Send Backward"},
};

// Applies one set of expectations to each command in the table: one notification, one undo step,
// and exact undo and redo.
class UndoStepTest : public ArrangingTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(UndoStepTest, OneNotificationAndOneStepThatRestoresTheCanvas)
{
    const UndoCase &c = GetParam();
    // Uneven places and sizes, a group and an oval between unselected graphics, so that every
    // action changes something.
    addRectangle(-50, -50, 10, 10);
    // The group, the oval and the rectangle end up between the unselected graphics added before
    // and after them, so moving forward or backward has something to pass on either side.
    // Fractional frames give Sharpen work to do.
    auto group = addGroup();
    addRectangle(3.3, 7.7, 20.2, 10.6, group.get());
    auto oval = QMOval::ovalWithCanvas(canvas.get());
    oval->setFrame(qm::Rect(40.4, 1.2, 15.5, 30.3));
    canvas->rootGroup()->addGraphic(oval);
    auto rect = addRectangle(90.6, 20.1, 11.1, 5.5);
    addRectangle(200, 200, 10, 10); // not selected
    canvas->setSelection(setOf({group, oval, rect}));
    resetUndo(*document);
    QMUndoManager &undo = *document->undoManager();

    // Select All is in the table too and must change these bytes, so the archive compared here
    // includes the selection.
    const QByteArray before = archive();
    ChangeRecorder recorder(document.get());
    perform(c.action, c.tag);
    undo.closeEventGroup();
    const QByteArray after = archive();
    // A command that did nothing would meet the undo checks below without proving anything, so the
    // test stops here in that case.
    ASSERT_NE(after, before);
    // A command changes several graphics but must reach observers as a single change.
    EXPECT_EQ(recorder.records.size(), 1u);
    if (c.actionName) {
        EXPECT_EQ(undo.undoActionName(), c.actionName);
    }

    undo.undo();
    // Nothing is left to undo after one step, so the command did not split into several.
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(archive(), before);
    undo.redo();
    EXPECT_EQ(archive(), after);
}

// ---- Structure ---------------------------------------------------------------------------------

struct OrderCase {
    // The order control reports the chosen segment, not a tag.
    int segment;
    std::vector<int> orderAfter; // indexes of the five rectangles, back to front
};

// Moves the middle one of five rectangles. Segments 0 to 3 bring it to the front, one step
// forward, to the back and one step backward; 4 and -1, which name no move, must leave the order
// as it is.
TEST_F(ArrangingTest, ChangeOrderMapsTheSegments)
{
    const OrderCase cases[] = {
        {0, {0, 1, 3, 4, 2}}, {1, {0, 1, 3, 2, 4}}, {2, {2, 0, 1, 3, 4}}, {3, {0, 2, 1, 3, 4}}, {4, {0, 1, 2, 3, 4}},
        {-1, {0, 1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        // Empties the root group so that each case starts with its own five rectangles.
        canvas->rootGroup()->setShapesAndGroups({});
        std::vector<QMGraphic::Ptr> rects;
        for (int i = 0; i < 5; ++i)
            rects.push_back(addRectangle(10 * i, 0, 5, 5));
        // Index 2 has two rectangles in front and two behind, so a single step differs from going
        // all the way.
        select({rects[2]});
        auto control = qm::MenuItem::make(QStringLiteral("Order"));
        control->selectedSegment = c.segment;
        document->changeOrder(control.get());
        std::vector<QMGraphic::Ptr> expected;
        for (int i : c.orderAfter)
            expected.push_back(rects[i]);
        EXPECT_EQ(canvas->rootGroup()->shapesAndGroups(), expected) << "segment " << c.segment;
    }
}

TEST_F(ArrangingTest, GroupWaitsWhileTextHasTheKeyboard)
{
    auto rects = addRectangles({{0, 0, 10, 10}, {20, 0, 10, 10}});
    // Stands for the code view having the keyboard; the command must then leave the graphics alone
    // and record no step.
    codeView.firstResponder = true;
    perform(&QMDocument::group);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 2u);
    EXPECT_FALSE(document->undoManager()->canUndo());

    codeView.firstResponder = false;
    perform(&QMDocument::group);
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroups().size(), 1u);
    // The one member left has to be a group, not one of the two rectangles with the other one
    // lost.
    auto *group = dynamic_cast<QMGroup *>(canvas->rootGroup()->shapesAndGroups().front().get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->shapesAndGroups().size(), 2u);
}

// ---- Adding a canvas ---------------------------------------------------------------------------

TEST_F(ArrangingTest, NewCanvasGoesBesideEverythingAndComesIntoView)
{
    auto preset = QMMenuItemCanvasSize::make(QStringLiteral("Default"), 100, 50, false);
    // Asked before the canvas is added, because the new canvas would then itself take up the
    // place.
    const qm::Point expected = desk->bestPositionForNewCanvasOfSize(qm::Size(100, 50));
    const QByteArray before = document->archivedData();
    ChangeRecorder recorder(document.get());
    document->addNewCanvas(preset.get());
    document->undoManager()->closeEventGroup();

    ASSERT_EQ(desk->canvases().size(), 2u);
    const auto added = desk->canvases().back();
    EXPECT_EQ(added->size(), qm::Size(100, 50));
    EXPECT_EQ(added->position(), expected);
    EXPECT_EQ(added->originType(), 1);
    EXPECT_EQ(added->enabledMagnets(), 0);
    EXPECT_EQ(desk->singleSelectedCanvas(), added);
    // Adding, placing and selecting the canvas reach observers as one change.
    EXPECT_EQ(recorder.records.size(), 1u);
    // The view is asked once to show the new canvas, which is on the desk being shown.
    ASSERT_EQ(view.focuses.size(), 1u);
    EXPECT_EQ(view.focuses[0].canvas, added.get());
    EXPECT_EQ(view.focuses[0].point, qm::Point(0.5, 0.5));
    EXPECT_EQ(view.focuses[0].duration, 0.5);

    EXPECT_EQ(document->undoManager()->undoMenuItemTitle(), "Undo New Canvas");
    document->undoManager()->undo();
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_EQ(desk->canvases().size(), 1u);
    // A single undo restores the whole document, byte for byte.
    EXPECT_EQ(document->archivedData(), before);
}

TEST_F(ArrangingTest, IconPresetNearAPointShowsTheIconGuides)
{
    auto preset = QMMenuItemCanvasSize::make(QStringLiteral("Mac Icon"), 512, 512, true);
    preset->hasPosition = true;
    preset->position = qm::Point(900, -300);
    const qm::Point expected = desk->bestPositionForNewCanvasOfSizeNearToPoint(qm::Size(512, 512), preset->position);
    // Makes sure the wanted point leads to a different place than the ordinary search. If both
    // agreed, the position check below could not tell which one was used.
    ASSERT_NE(expected, desk->bestPositionForNewCanvasOfSize(qm::Size(512, 512)));
    document->addNewCanvas(preset.get());
    const auto added = desk->canvases().back();
    EXPECT_EQ(added->position(), expected);
    // The icon preset turns the guides on; the plain preset in the test above leaves the value at
    // 0.
    EXPECT_EQ(added->enabledMagnets(), 1);
}

TEST_F(ArrangingTest, NewCanvasOnlyOnDesksThatTakeThem)
{
    auto control = QMDesk::deskWithDocument(document.get(), 1);
    document->setDesks({desk, control});
    // The desks are set up by hand, so that step is dropped from the undo history.
    resetUndo(*document);
    auto preset = QMMenuItemCanvasSize::make(QStringLiteral("Default"), 200, 200, false);
    // A control desk comes with its state canvases; it takes no others.
    const auto stateCanvases = control->canvases().size();

    // A control desk named by the item refuses, even while a plain desk is selected.
    preset->representedObject = control;
    document->addNewCanvas(preset.get());
    EXPECT_EQ(control->canvases().size(), stateCanvases);
    // The selected control desk refuses too.
    document->setSelectedDesk(control);
    // With no desk named by the item, the command falls back to the selected desk, here the
    // control desk.
    preset->representedObject.reset();
    document->addNewCanvas(preset.get());
    EXPECT_EQ(control->canvases().size(), stateCanvases);
    // A plain desk named by the item takes the canvas; it is not the shown desk, so the view
    // stays where it is.
    preset->representedObject = desk;
    document->addNewCanvas(preset.get());
    EXPECT_EQ(desk->canvases().size(), 2u);
    // This also covers the refused calls above: none of them may move the view.
    EXPECT_TRUE(view.focuses.empty());
    // A plain sender (the main menu's Canvas ▸ New) adds a canvas of the default size.
    auto plain = qm::MenuItem::make(QStringLiteral("New"), QStringLiteral("addNewCanvas:"));
    plain->representedObject = desk;
    document->addNewCanvas(plain.get());
    ASSERT_EQ(desk->canvases().size(), 3u);
    EXPECT_EQ(desk->canvases().back()->size(), qm::Size(200, 200));
    EXPECT_EQ(desk->selectedCanvases().size(), 1u);
    // The newest canvas alone is selected; the one added before it has lost the selection.
    EXPECT_TRUE(desk->selectedCanvases().contains(desk->canvases().back()));
    // It too is refused by a control desk.
    plain->representedObject = control;
    document->addNewCanvas(plain.get());
    EXPECT_EQ(control->canvases().size(), stateCanvases);
}

// Builds one test per row and names it after the row's first field, so a failing command can be
// picked out and run by name.
INSTANTIATE_TEST_SUITE_P(Actions, UndoStepTest, ::testing::ValuesIn(kUndoCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
