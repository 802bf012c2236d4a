/*
 * Checks how a moving magnet is snapped onto static ones. A test builds lines, points or grids,
 * passes them with a dynamic magnet and a view transformer to the controller, and reads the
 * outcome from the returned magnet, the score, the winning target and the used flags. Some tests
 * ask a single target directly whether it attracts or is compatible, which isolates one exclusion
 * rule from the scoring. Modifier keys are global input to these decisions, so they are set
 * through scoped objects that must stay alive during the call.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/handles/QMControlPointRepresenting.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"

namespace {

using C = QMMagnetController;

// The two points fix only the direction; the true flag makes the line infinite, so it also
// attracts points far outside x = 0 … 1. The helper for vertical lines works the same way.
QMStaticMagnetLine::Ptr horizontal(double y, QMRectangularGraphic *graphic = nullptr, qm::Value info = {})
{
    return QMStaticMagnetLine::staticMagnetLineWithLine({{0, y}, {1, y}}, true, graphic, std::move(info));
}

QMStaticMagnetLine::Ptr vertical(double x, QMRectangularGraphic *graphic = nullptr, qm::Value info = {})
{
    return QMStaticMagnetLine::staticMagnetLineWithLine({{x, 0}, {x, 1}}, true, graphic, std::move(info));
}

class QMMagnetControllerTest : public ::testing::Test {
protected:
    // Built before each test body, so tests start with no keys held, whatever the real keyboard
    // does. Tests that need a key put a second scoped object on top.
    ScopedModifiers noKeys{0};
};

// The score and the winner are preset to other values to prove that the call overwrites them when
// it finds nothing. The result is the very same magnet object and not a copy with equal
// coordinates.
TEST_F(QMMagnetControllerTest, NothingInReachReturnsTheGivenMagnet)
{
    MagnetTestTransformer t;
    auto d = point(50, 50);
    double score = 0;
    QMStaticMagnet::Ptr best = horizontal(0);
    EXPECT_EQ(C::alignedDynamicMagnet(d, {}, false, true, t, &score, &best), d);
    EXPECT_EQ(score, -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(best);

    auto far = horizontal(61); // 11 view units away
    EXPECT_EQ(C::alignedDynamicMagnet(d, {far}, false, true, t), d);
    EXPECT_FALSE(far->isUsed());
}

// The score is priority × 10000 − distance in view units. The proportional line has priority 10
// and scores 100000 − 500 = 99500, against 10000 − 2 = 9998 for the edge, so it wins from 500
// units away. Without Shift it does not attract at all and the edge is taken.
TEST_F(QMMagnetControllerTest, HigherPriorityWinsAtAnyDistanceWhileShiftIsHeld)
{
    for (double zoom : {1.0, 2.0}) {
        for (bool shift : {true, false}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " shift " << shift);
            ScopedModifiers keys(shift ? unsigned(C::ShiftKey) : 0u);
            MagnetTestTransformer t(zoom);
            // Dividing by the zoom keeps the view distance at 2, so the expected scores are the
            // same at both zooms.
            auto edge = horizontal(100 + 2 / zoom);
            auto proportional = QMStaticMagnetLineProportional::staticMagnetLineWithLine(
                {{100 + 500 / zoom, 0}, {100 + 500 / zoom, 1}}, true, nullptr);
            QMStaticMagnet::Ptr best;
            double score = 0;
            auto a = C::alignedDynamicMagnet(point(100, 100), {edge, proportional}, false, true, t, &score, &best);
            if (shift) {
                EXPECT_EQ(best, proportional);
                EXPECT_DOUBLE_EQ(score, 10 * 10000 - 500);
                // Only x changes: the crossing of the two lines is too far from the point to be
                // offered, so y stays at 100 and not at the edge.
                EXPECT_EQ(a->origin(), qm::Point(100 + 500 / zoom, 100));
            } else {
                EXPECT_EQ(best, edge);
                EXPECT_DOUBLE_EQ(score, 10000 - 2);
                EXPECT_EQ(a->origin(), qm::Point(100, 100 + 2 / zoom));
            }
        }
    }
}

// The nearer line is listed second in the first check, so distance must beat list order. With
// equal distances the list order decides, which is why swapping the two lines swaps the result.
TEST_F(QMMagnetControllerTest, NearestOfEqualPriorityWinsAndTheEarlierKeepsTies)
{
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        MagnetTestTransformer t(zoom);
        auto at3 = horizontal(100 + 3 / zoom), at4 = horizontal(100 - 4 / zoom);
        EXPECT_EQ(C::alignedDynamicMagnet(point(0, 100), {at4, at3}, false, true, t)->origin().y, 100 + 3 / zoom);

        // 3 and 1.5 are exact in binary, so both distances are truly equal and rounding cannot
        // break the tie.
        auto above = horizontal(100 + 3 / zoom), below = horizontal(100 - 3 / zoom);
        EXPECT_EQ(C::alignedDynamicMagnet(point(0, 100), {above, below}, false, true, t)->origin().y, 100 + 3 / zoom);
        EXPECT_EQ(C::alignedDynamicMagnet(point(0, 100), {below, above}, false, true, t)->origin().y, 100 - 3 / zoom);
    }
}

// The crossing at (103, 104) is 5 units away, farther than either of its lines at 3 and 4 and than
// the diagonal at about 0.7, and still wins. A crossing fixes both coordinates and therefore goes
// before a single line.
TEST_F(QMMagnetControllerTest, SnapOntoACrossingMarksItsLinesAndEveryTouchedMagnetUsed)
{
    MagnetTestTransformer t;
    auto v = vertical(103), h = horizontal(104);
    // This line is y = x + 1 and runs through the same crossing. The parents remain v and h, the
    // first pair in the list, but the diagonal is marked as used because the result lies on it.
    auto diagonal = QMStaticMagnetLine::staticMagnetLineWithLine({{0, 1}, {103, 104}}, true, nullptr);
    auto far = vertical(300);
    QMStaticMagnet::Ptr best;
    auto a = C::alignedDynamicMagnet(point(100, 100), {v, h, diagonal, far}, false, true, t, nullptr, &best);
    EXPECT_EQ(a->origin(), qm::Point(103, 104));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->parents(), (QMStaticMagnet::List{v, h}));
    EXPECT_TRUE(v->isUsed());
    EXPECT_TRUE(h->isUsed());
    EXPECT_TRUE(diagonal->isUsed()) << "the result lies on it";
    EXPECT_FALSE(far->isUsed());
    // A used line keeps the aligned magnet, so that drawing can tell where the snap took place.
    EXPECT_EQ(v->alignedDynamicMagnetForDrawing(), a);
}

// The grid is active when the setting and Control differ. Two cases follow the setting alone and
// ignore the key: a grid tagged "ignoreKeyboardSwitch" and a moving magnet that belongs to a
// frame.
TEST_F(QMMagnetControllerTest, ModifierKeysToggleThePixelGridAgainstTheSetting)
{
    auto frame = QMFrame::frameWithCanvas(nullptr);
    struct {
        bool usePixelGrid, control;
        const char *tag;
        bool frameMoves, snaps;
    } const rows[] = {
        {true, false, nullptr, false, true},
        {true, true, nullptr, false, false},
        {false, false, nullptr, false, false},
        {false, true, nullptr, false, true},
        {true, true, "ignoreKeyboardSwitch", false, true},
        {false, true, "ignoreKeyboardSwitch", false, false},
        {true, true, nullptr, true, true},
        {false, true, nullptr, true, false},
    };
    MagnetTestTransformer t(2);
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.usePixelGrid << row.control << (row.tag ? row.tag : "") << row.frameMoves);
        ScopedModifiers keys(row.control ? unsigned(C::ControlKey) : 0u);
        // Border width 1 puts the grid on half units, so (10.2, 10.3) goes to (10.5, 10.5). At
        // zoom 2 the result is the same, as the grid is laid out in model units and not in view
        // pixels.
        auto grid = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(
            1, {}, nullptr, row.tag ? qm::Value(row.tag) : qm::Value());
        auto d = point(10.2, 10.3, row.frameMoves ? frame.get() : nullptr);
        auto a = C::alignedDynamicMagnet(d, {grid}, row.usePixelGrid, true, t);
        EXPECT_EQ(a->origin(), row.snaps ? qm::Point(10.5, 10.5) : qm::Point(10.2, 10.3));
    }
}

// Command inverts the setting, so the guide at 102 pulls the point from 100 only when exactly one
// of the two is on.
TEST_F(QMMagnetControllerTest, CommandTogglesTheGuidesAgainstTheSetting)
{
    MagnetTestTransformer t;
    for (bool useGuides : {true, false}) {
        for (bool command : {false, true}) {
            SCOPED_TRACE(testing::Message() << useGuides << command);
            ScopedModifiers keys(command ? unsigned(C::CommandKey) : 0u);
            auto a = C::alignedDynamicMagnet(point(0, 100), {horizontal(102)}, false, useGuides, t);
            EXPECT_EQ(a->origin().y, useGuides != command ? 102 : 100);
        }
    }
}

// A grid tagged "point" leaves rectangles alone and one tagged "rect" leaves points alone. The
// border widths differ so that the results do too: width 1 snaps to half units, here 10.5, and
// width 2 to whole units, here 10.
TEST_F(QMMagnetControllerTest, PixelGridsTaggedForOneKindSkipTheOther)
{
    MagnetTestTransformer t;
    auto forPoints = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(1, {}, nullptr, "point");
    auto forRects = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(2, {}, nullptr, "rect");
    auto rect = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect({10.2, 10.3, 5, 5}, nullptr);
    EXPECT_EQ(C::alignedDynamicMagnet(rect, {forPoints}, true, true, t)->origin(), qm::Point(10.2, 10.3));
    EXPECT_EQ(C::alignedDynamicMagnet(rect, {forRects}, true, true, t)->origin(), qm::Point(10, 10));
    EXPECT_EQ(C::alignedDynamicMagnet(point(10.2, 10.3), {forRects}, true, true, t)->origin(), qm::Point(10.2, 10.3));
    EXPECT_EQ(C::alignedDynamicMagnet(point(10.2, 10.3), {forPoints}, true, true, t)->origin(), qm::Point(10.5, 10.5));
}

// All 150 lines are within 1.5 units of the point, so reach does not limit the scan. Setting the
// used flag beforehand makes visits visible: a scanned line has its flag cleared, and one never
// reached keeps it.
TEST_F(QMMagnetControllerTest, ScanningStopsAfterOneHundredAndOneCandidates)
{
    MagnetTestTransformer t;
    QMStaticMagnet::List lines;
    for (int k = 0; k < 150; ++k) {
        lines.push_back(horizontal(100 + k * 0.01));
        lines.back()->setIsUsed(true);
    }
    auto a = C::alignedDynamicMagnet(point(50, 100), lines, false, true, t);
    EXPECT_EQ(a->origin(), qm::Point(50, 100));
    // The first line runs through the point at distance 0. It wins and is marked again after the
    // reset.
    EXPECT_TRUE(lines[0]->isUsed());
    for (int k = 1; k <= 100; ++k)
        EXPECT_FALSE(lines[k]->isUsed()) << k;
    for (int k = 101; k < 150; ++k)
        EXPECT_TRUE(lines[k]->isUsed()) << k << " was never reset";
}

// The line is 1 unit from the point in every row, so a refusal can come only from the relation
// between the two graphics. The exclusion works up and down the group tree; a magnet without a
// graphic is related to nothing.
TEST_F(QMMagnetControllerTest, MagnetsOfTheMovingGraphicItsGroupsAndItsMembersNeverAttract)
{
    MagnetTestTransformer t;
    auto group = QMGroup::groupWithCanvas(nullptr);
    auto inner = makeGraphic({0, 0, 100, 50});
    group->addGraphic(inner);
    auto other = makeGraphic({200, 0, 100, 50});
    auto near = [](QMRectangularGraphic *g) { return horizontal(51, g); };
    struct {
        QMRectangularGraphic *moving, *target;
        bool attracts;
    } const rows[] = {
        {inner.get(), inner.get(), false}, // its own edge
        {inner.get(), group.get(), false}, // a group holding it
        {group.get(), inner.get(), false}, // a member of the moving group
        {inner.get(), other.get(), true},
        {nullptr, inner.get(), true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        auto target = near(row.target);
        EXPECT_EQ(target->attracts(*point(10, 50, row.moving), t), row.attracts);
    }
}

// The line is infinite and 1 unit from the point, but what counts is whether its graphic at (1000,
// 1000) meets the visible area. It lies outside the default 400 × 300 view and inside the enlarged
// one; an empty area sees nothing.
TEST_F(QMMagnetControllerTest, TargetsOfGraphicsOutOfSightDoNotAttract)
{
    MagnetTestTransformer t;
    auto distant = makeGraphic({1000, 1000, 10, 10});
    auto edge = horizontal(1010, distant.get());
    auto d = point(1005, 1011);
    EXPECT_FALSE(edge->attracts(*d, t));
    t.visible = {0, 0, 2000, 2000};
    EXPECT_TRUE(edge->attracts(*d, t));
    t.visible = qm::Rect::zero(); // no view
    EXPECT_FALSE(edge->attracts(*d, t));
}

// Stands in for a control point handle in user info. Deriving from qm::Object lets a shared
// pointer to it be stored in a qm::Value.
class TestControlPoint : public qm::Object, public QMControlPointRepresenting {
public:
    explicit TestControlPoint(int index) : index(index) {}
    // Compares the index and not the address, so two separate objects can stand for one handle.
    // Another kind of control point fails the cast and counts as different.
    bool representsSameControlPointAsGizmo(const QMControlPointRepresenting &other) const override
    {
        auto *o = dynamic_cast<const TestControlPoint *>(&other);
        return o && o->index == index;
    }
    int index;
};

// A target is excluded if the moving info lists the key of its graphic, if both hold the same
// object, or if both hold handles for the same control point, directly or inside a list. Each
// excluding row is paired with one that differs only in the key, object or index.
TEST_F(QMMagnetControllerTest, UserInfoExcludesWhatMovesTogether)
{
    auto graphic = makeGraphic({0, 0, 10, 10});
    auto handle1 = std::make_shared<TestControlPoint>(1);
    auto sameHandle1 = std::make_shared<TestControlPoint>(1);
    auto handle2 = std::make_shared<TestControlPoint>(2);
    auto object = std::make_shared<qm::Object>();
    struct {
        qm::Value moving, target;
        QMRectangularGraphic *targetGraphic;
        bool compatible;
    } const rows[] = {
        {qm::ValueList{qm::Value(std::int64_t(graphic->key()))}, {}, graphic.get(), false},
        {qm::ValueList{qm::Value(std::int64_t(graphic->key() + 1000))}, {}, graphic.get(), true},
        {qm::Value(object), qm::Value(object), nullptr, false},
        {qm::Value(object), qm::Value(std::make_shared<qm::Object>()), nullptr, true},
        {qm::Value(handle1), qm::Value(sameHandle1), nullptr, false},
        {qm::Value(handle1), qm::Value(handle2), nullptr, true},
        {qm::ValueList{qm::Value(sameHandle1)}, qm::Value(handle1), nullptr, false},
        {qm::ValueList{qm::Value(handle2)}, qm::Value(handle1), nullptr, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(&row - rows);
        auto target = QMStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, row.targetGraphic, row.target);
        EXPECT_EQ(target->isCompatibleWith(*point(1, 1, nullptr, row.moving)), row.compatible);
        // A crossing made from the target carries the exclusion too.
        auto crossing = QMStaticMagnetPoint::staticMagnetPointWithPosition({0, 0}, nullptr);
        // The crossing has no graphic or info of its own, so it can refuse only by asking its
        // parents. The horizontal line excludes nothing and leaves the decision to the target.
        crossing->setParents({target, horizontal(0)});
        EXPECT_EQ(crossing->isCompatibleWith(*point(1, 1, nullptr, row.moving)), row.compatible);
    }
}

// Two equal points give no direction, so there is no line to project onto. The moving point sits
// exactly on them at distance 0, where a valid line would certainly win.
TEST_F(QMMagnetControllerTest, DegenerateInfiniteLineNeverAttractsNorIsMarked)
{
    MagnetTestTransformer t;
    auto degenerate = QMStaticMagnetLine::staticMagnetLineWithLine({{5, 5}, {5, 5}}, true, nullptr);
    auto a = C::alignedDynamicMagnet(point(5, 5), {degenerate}, false, true, t);
    EXPECT_EQ(a->origin(), qm::Point(5, 5));
    EXPECT_FALSE(degenerate->isUsed());
}

// The crossing at (110, 100) is about 6.1 units away and within reach in both runs. Without Shift
// the constraint is inactive and must not contribute crossings either, so only the edge is left
// and just y changes.
TEST_F(QMMagnetControllerTest, CrossingsWithAShiftOnlyLineNeedShift)
{
    MagnetTestTransformer t;
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        ScopedModifiers keys(shift ? unsigned(C::ShiftKey) : 0u);
        auto constraint = QMStaticMagnetLineProportional::staticMagnetLineWithLine({{110, 0}, {110, 1}}, true, nullptr);
        auto edge = horizontal(100);
        auto a = C::alignedDynamicMagnet(point(104, 101), {constraint, edge}, false, true, t);
        EXPECT_EQ(a->origin(), shift ? qm::Point(110, 100) : qm::Point(104, 100));
    }
}

// The moving magnets compete with one another: d2 is 2 units from the edge and beats d1 at 5,
// although it comes second. The call returns the untouched original together with its snapped
// version, from which a caller can work out the shift.
TEST_F(QMMagnetControllerTest, TheBestOfSeveralMovingMagnetsSnaps)
{
    MagnetTestTransformer t;
    auto edge = horizontal(100);
    auto d1 = point(0, 105), d2 = point(0, 98);
    QMDynamicMagnet::Ptr original, aligned;
    ASSERT_TRUE(C::alignDynamicMagnets({d1, d2}, {edge}, false, true, t, &original, &aligned));
    EXPECT_EQ(original, d2);
    EXPECT_EQ(aligned->origin(), qm::Point(0, 100));
    // With no moving magnets, or none in reach, the call returns false and leaves both outputs as
    // they were, so they may be read only after a true result.
    EXPECT_FALSE(C::alignDynamicMagnets({}, {edge}, false, true, t, &original, &aligned));
    EXPECT_EQ(original, d2) << "outputs untouched";
    EXPECT_FALSE(C::alignDynamicMagnets({point(0, 150)}, {edge}, false, true, t, &original, &aligned));
}

// The order is by falling priority and stable: 1, 5, 1, 5, −1 becomes indices 1, 3, 0, 2, 4.
// Stability matters because the earlier magnet wins a tie, so an unstable sort could change which
// target is snapped to.
TEST_F(QMMagnetControllerTest, SortKeepsTheCallersOrderAmongEqualPriorities)
{
    QMStaticMagnet::List magnets;
    for (double p : {1, 5, 1, 5, -1}) {
        magnets.push_back(horizontal(0));
        magnets.back()->setPriority(p);
    }
    EXPECT_EQ(C::sortMagnets(magnets), (QMStaticMagnet::List{magnets[1], magnets[3], magnets[0], magnets[2], magnets[4]}));
}

} // namespace
