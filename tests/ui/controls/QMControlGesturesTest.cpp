// The widget-free gestures of the controls: value field drag, header drag, held scroll arrow,
// unbounded dial angle and stepper steps.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "common/ScopedModifiers.h"
#include "foundation/QMManualClock.h"
#include "ui/controls/QMHeaderDrag.h"
#include "ui/controls/QMScrollArrowRepeat.h"
#include "ui/controls/QMSlider.h"
#include "ui/controls/QMStepperCell.h"
#include "ui/controls/QMValueFieldDrag.h"

namespace {

// An infinite bound stands for a missing limit, so the same drag class covers fields with two
// limits, one or none.
constexpr double kOpen = std::numeric_limits<double>::infinity();

struct ValueDragCase {
    const char *name;
    double min, max, length, start;
    double travel; // points up after the drag has started
    double expected;
};

TEST(ValueFieldDrag, FollowsTheTravelAfterTheDeadZone)
{
    // With two finite bounds, `length` points of travel cover the whole range: 50 + 37 * 100 / 100
    // gives 87, and 0.5 + 25 * 1 / 100 gives 0.75. With an infinite bound there is no range to
    // scale, so the length of 360 has no effect and a point counts one unit: 10 + 37 gives 47. The
    // result is then held to whichever bound is finite, as 10 - 37 = -27 becomes 0 in the last
    // row.
    const ValueDragCase cases[] = {
        {"percent", 0, 100, 100, 50, 37, 87},
        {"percent at its maximum", 0, 100, 100, 50, 80, 100},
        {"percent at its minimum", 0, 100, 100, 50, -80, 0},
        {"fraction", 0, 1, 100, 0.5, 25, 0.75},
        {"fraction by half a point", 0, 1, 100, 0.5, 0.5, 0.505},
        {"open angle, a unit a point", -kOpen, kOpen, 360, 10, 37, 47},
        {"open angle downwards", -kOpen, kOpen, 360, 10, -100, -90},
        {"open above only", 0, kOpen, 360, 10, -37, 0},
    };
    for (const ValueDragCase &c : cases) {
        SCOPED_TRACE(c.name);
        QMValueFieldDrag drag(c.min, c.max, c.length);
        drag.press(c.start, {100, 200}, true);
        // Up to 10 points nothing happens; the first event beyond starts the drag where it is.
        EXPECT_FALSE(drag.move({100, 205}));
        // Exactly 10 points still belongs to the dead zone; the move to 211 is the first beyond
        // it.
        EXPECT_FALSE(drag.move({100, 210}));
        const std::optional<double> atStart = drag.move({100, 211});
        ASSERT_TRUE(atStart);
        EXPECT_DOUBLE_EQ(*atStart, c.start) << "no jump when the drag starts";
        // Travel counts from 211, where the drag started, and not from the press at 200; otherwise
        // every result would include the 11 points of the dead zone.
        const std::optional<double> value = drag.move({100, 211 + c.travel});
        ASSERT_TRUE(value);
        EXPECT_NEAR(*value, c.expected, 1e-12);
    }
}

TEST(ValueFieldDrag, SidewaysTravelAndReadOnlyFieldsChangeNothing)
{
    QMValueFieldDrag drag(0, 100, 100);
    drag.press(50, {0, 0}, true);
    // Only vertical distance leaves the dead zone: 300 points sideways do not, nor do 9 upwards.
    // The move to y = 20 starts the drag, and the 800 points sideways after it leave the value at
    // 50.
    EXPECT_FALSE(drag.move({300, 0}));
    EXPECT_FALSE(drag.move({-300, 9}));
    ASSERT_TRUE(drag.move({-300, 20}));
    EXPECT_DOUBLE_EQ(*drag.move({500, 20}), 50);

    QMValueFieldDrag readOnly(0, 100, 100);
    readOnly.press(50, {0, 0}, false);
    EXPECT_FALSE(readOnly.move({0, 50}));
}

TEST(ValueFieldDrag, OnlyAnUnmovedReleaseIsAClick)
{
    QMValueFieldDrag drag(0, 100, 100);
    drag.press(50, {10, 10}, true);
    EXPECT_TRUE(drag.release({10.0005, 9.9995}));
    // Release allows for rounding noise in the coordinates: 0.0005 off the press point is still a
    // click, 0.01 is not. The press point survives a release, which lets one press serve all these
    // checks.
    EXPECT_FALSE(drag.release({10.01, 10}));
    // After the drag started, the reference is where it started.
    drag.move({10, 30});
    EXPECT_FALSE(drag.release({10, 10}));
}

TEST(HeaderDrag, SmallTravelClicksLargeTravelMovesTheDivider)
{
    struct Case {
        const char *name;
        std::vector<double> travel; // points up, one per drag event
        double divider;             // where the last move beyond the slop put it
        bool click;
    };
    // The divider moves against the upward axis, so 3 points down take it from 100 to 103. In the
    // last row the moves give 105, 110 and 105, and the final one, 1 point from the press, gives
    // no position. The divider therefore stays at 105, and the release is a click because only the
    // last distance counts, not the farthest.
    const Case cases[] = {
        {"one point", {1}, 100, true},
        {"three points down", {-3}, 103, false},
        {"three points up", {3}, 97, false},
        {"ten points and back", {-5, -10, -5, -1}, 105, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMHeaderDrag drag;
        drag.press({50, 500}, 100);
        double divider = 100;
        for (double t : c.travel)
            if (std::optional<double> position = drag.move({50, 500 + t}))
                divider = *position;
        EXPECT_DOUBLE_EQ(divider, c.divider);
        EXPECT_EQ(drag.release(true), c.click);
    }
    QMHeaderDrag outside;
    outside.press({0, 0}, 0);
    EXPECT_FALSE(outside.release(false)) << "a release outside the header is no click";
}

TEST(ScrollArrowRepeat, ActsAtOnceAndThirtyTimesASecond)
{
    // The clock starts at 100 seconds rather than 0, so the repeat has to work with time elapsed
    // since start().
    auto clock = std::make_shared<QMManualClock>(100);
    int actions = 0;
    QMScrollArrowRepeat repeat(clock, [&] { ++actions; });
    repeat.start();
    EXPECT_EQ(actions, 1) << "the first action comes at once";
    // The event loop wakes the repeat at its own pace; the clock decides.
    for (int ms = 7; ms <= 1000; ms += 7)
        clock->advanceTo(100 + ms / 1000.0);
    // The loop ends at 994 ms, which holds 29 periods of 33.3 ms, so with the immediate action 30
    // are due. The lower bound also rules out drift: if each period began at the late wake before
    // it, it would stretch to 35 ms and only 29 actions would come.
    EXPECT_GE(actions, 30);
    EXPECT_LE(actions, 31);
    repeat.stop();
    EXPECT_EQ(clock->runningTimers(), 0);
    const int before = actions;
    // Another second passes after stop(), enough for about 30 more actions if a timer were left.
    clock->advanceTo(102);
    EXPECT_EQ(actions, before);
}

TEST(InfiniteSlider, KeepsCountingPastFullTurns)
{
    struct Case {
        double oldAngle, newAngle, expected;
    };
    // The result is the new angle plus whole turns, chosen near the old one: 350 to 10 goes
    // forward to 370, 10 to 350 goes back to -10. An exact half turn is a tie, and both such rows
    // stay in the old angle's own turn: from 700, 160 gives 520 and not 880.
    const Case cases[] = {
        {350, 10, 370}, {10, 350, -10}, {725, 0, 720}, {360, 180, 540}, {700, 160, 520},
        {0, -45, -45},  {90, 90, 90},   {-370, 350, -370},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(QMSlider::infiniteAngleForOldAngle(c.oldAngle, c.newAngle), c.expected)
            << c.oldAngle << " then " << c.newAngle;

    // Two turns of the pointer in steps of 30 degrees add 720.
    double value = 0;
    // fmod brings the pointer back to 0 at steps 12 and 24, so the value has to go from 330 to 360
    // there instead of falling back.
    for (int step = 1; step <= 24; ++step)
        value = QMSlider::infiniteAngleForOldAngle(value, std::fmod(step * 30.0, 360.0));
    EXPECT_DOUBLE_EQ(value, 720);
}

TEST(StepperCell, StepsByModifiers)
{
    using M = QMMagnetController;
    struct Case {
        double defaultIncrement;
        unsigned flags;
        double expected;
    };
    // A default increment close to zero, such as 0.0005, counts as unset and gives 1, while -2 is
    // kept with its sign. Shift multiplies by 10 and Option halves, and together they give 1 * 10
    // * 0.5 = 5. Command and Control change nothing.
    const Case cases[] = {
        {0, 0, 1},
        {0, M::ShiftKey, 10},
        {0, M::OptionKey, 0.5},
        {0, M::OptionKey | M::ShiftKey, 5},
        {0.0005, 0, 1},
        {-2, 0, -2},
        {0.25, M::ShiftKey, 2.5},
        {0, M::CommandKey | M::ControlKey, 1},
    };
    for (const Case &c : cases) {
        QMStepperCell cell;
        cell.setDefaultIncrement(c.defaultIncrement);
        // increment() takes no flags and reads the current modifiers itself, so this object has to
        // live until the call is done.
        ScopedModifiers modifiers(c.flags);
        EXPECT_DOUBLE_EQ(cell.increment(), c.expected) << c.defaultIncrement << " with flags " << c.flags;
    }
}

TEST(StepperCell, ThePressedHalfStaysLitOutAndBack)
{
    // The y axis points up and the halves meet at 11, so 18 and 15 are in the top half and 4 is in
    // the bottom one.
    const qm::Rect bounds(0, 0, 13, 22);
    QMStepperCell cell;
    cell.startTracking({6, 18}, bounds);
    EXPECT_TRUE(cell.topHighlighted() && cell.topOn());
    EXPECT_FALSE(cell.bottomHighlighted() || cell.bottomOn());
    EXPECT_TRUE(cell.continueTracking({6, 4}, bounds));
    // Highlighted tells which half was pressed and lasts until tracking stops; on tells whether
    // the pointer is over that half now.
    EXPECT_TRUE(cell.topHighlighted());
    EXPECT_FALSE(cell.topOn());
    EXPECT_FALSE(cell.bottomOn()) << "only the pressed half follows the pointer";
    EXPECT_TRUE(cell.continueTracking({6, 15}, bounds));
    EXPECT_TRUE(cell.topHighlighted() && cell.topOn());
    cell.stopTracking();
    EXPECT_FALSE(cell.topHighlighted() || cell.topOn() || cell.bottomHighlighted() || cell.bottomOn());
}

} // namespace
