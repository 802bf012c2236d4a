/*
 * Drives transitions between named values, by a manual clock except in the last test, which uses
 * real timers. Each tick hands the current values to a delegate; a recorder keeps them, so the
 * tests can compare them with a separately computed curve. Changing the end values on the way
 * starts new curve segments from the current point. The order matters there: the clock is moved
 * first, then the target is changed, and then the segments are read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "foundation/QMManualClock.h"
#include "foundation/QMTransition.h"

namespace {

using Values = QMTransition::Values;

// Stores the values and counts the finish before it runs the hooks, so a hook may retarget the
// transition or drop it without losing the record of that call.
struct Recorder : QMTransitionDelegate {
    std::vector<Values> changes;
    int finished = 0;
    std::function<void(QMTransition *)> onChange, onFinish;

    void transition(QMTransition *t, const Values &values) override
    {
        changes.push_back(values);
        if (onChange)
            onChange(t);
    }
    void transitionDidFinish(QMTransition *t) override
    {
        ++finished;
        if (onFinish)
            onFinish(t);
    }
};

// The flat-start curve of a value from 0 to 10 over one second, solved by bisection.
double easedValue(double time)
{
    // Time along a cubic curve whose inner control points lie at 0.2 and 0.8 of the duration: 3 *
    // 0.2 = 0.6 and 3 * 0.8 = 2.4. The value returned at the end uses 0 and 10 for the same
    // points, which gives the factor 30 and the flat start.
    const auto x = [](double t) { return 0.6 * t * (1 - t) * (1 - t) + 2.4 * t * t * (1 - t) + t * t * t; };
    double lo = 0, hi = 1;
    // The time grows steadily with t, so each round can drop the half that does not hold it. Sixty
    // halvings leave a range of about 1e-18.
    for (int i = 0; i < 60; ++i)
        (x((lo + hi) / 2) < time ? lo : hi) = (lo + hi) / 2;
    const double t = (lo + hi) / 2;
    return 30 * t * t * (1 - t) + 10 * t * t * t;
}

// A start far from zero keeps clock time and elapsed time from being mistaken for each other
// unnoticed.
constexpr double kStart = 1000;

} // namespace

TEST(QMTransition, EasesToTheTargetAndFinishesOnce)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    Recorder r;
    auto t = QMTransition::transitionWithDuration(1, {{u"a"_qs, 0}}, {{u"a"_qs, 10}}, 1.0 / 60, &r, clock);
    const std::pair<double, double> samples[] = {{0.25, 1.97}, {0.5, 5}, {0.75, 8.03}};
    for (const auto &[offset, approx] : samples) {
        clock->advanceTo(kStart + offset);
        ASSERT_FALSE(r.changes.empty());
        const double v = r.changes.back().value(u"a"_qs);
        EXPECT_NEAR(v, approx, 0.005);
        EXPECT_NEAR(v, easedValue(offset), 1e-6);
    }
    // Index 1 is the sample at 0.5: a long move of the clock brings one tick at the new time, not
    // one for each interval passed. Half the time gives half the way because the curve is
    // symmetric.
    EXPECT_NEAR(r.changes[1].value(u"a"_qs), 5, 1e-12);
    clock->advanceTo(kStart + 0.998);
    EXPECT_EQ(r.finished, 0);
    // The end is accepted a millisecond early, and the last change holds the exact target instead
    // of a value just short of it.
    clock->advanceTo(kStart + 0.999);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.changes.back(), (Values{{u"a"_qs, 10}}));
    EXPECT_FALSE(t->isRunning());
    EXPECT_EQ(clock->runningTimers(), 0);
    const size_t calls = r.changes.size();
    clock->advanceTo(kStart + 2);
    EXPECT_EQ(r.changes.size(), calls);
}

TEST(QMTransition, RetargetingKeepsTheVelocity)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    Recorder r;
    QMTransition t(1, {{u"a"_qs, 0}}, {{u"a"_qs, 10}}, 1.0 / 60, &r, clock);
    clock->advanceTo(kStart + 0.45);
    // This is the last tick before the new target; the velocity below is measured from here to
    // 0.51.
    clock->advanceTo(kStart + 0.5);
    clock->setNow(kStart + 0.51);
    t.setEndValues({{u"a"_qs, 20}}); // ticks at 0.51 first
    const double v51 = t.currentValues().value(u"a"_qs);
    // Both values lie 0.01 seconds apart, so the quotient is the speed at the moment of the
    // change.
    const double velocity = (v51 - easedValue(0.5)) / 0.01;
    const QMTransitionSegment s = t.segments().value(u"a"_qs);
    EXPECT_DOUBLE_EQ(s.start.y, v51);
    // The first control point lies 0.2 seconds into the new one-second segment. Raising it by 0.2
    // * velocity makes the curve leave with the speed it had.
    EXPECT_NEAR(s.control1.y, v51 + 0.2 * velocity, 1e-9);
    EXPECT_DOUBLE_EQ(s.control2.y, 20);
    // The full duration starts anew at the change: 0.51 + 1.
    EXPECT_DOUBLE_EQ(s.end.x, kStart + 1.51);

    // No jump and no kink: steps keep rising smoothly to the new target.
    double last = v51, lastStep = v51 - easedValue(0.5);
    for (int i = 1; i <= 99; ++i) {
        clock->advanceTo(kStart + 0.51 + i * 0.01);
        const double v = r.changes.back().value(u"a"_qs);
        EXPECT_GT(v, last) << i;
        EXPECT_LT(std::fabs((v - last) - lastStep), 0.05) << i;
        lastStep = v - last;
        last = v;
    }
    clock->advanceTo(kStart + 1.51);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.changes.back().value(u"a"_qs), 20);
}

TEST(QMTransition, RetargetingTwiceAtOneInstantHasNoVelocity)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    QMTransition t(1, {{u"a"_qs, 0}}, {{u"a"_qs, 10}}, 1.0 / 60, nullptr, clock);
    clock->advanceTo(kStart + 0.3);
    clock->setNow(kStart + 0.4);
    t.setEndValues({{u"a"_qs, 20}});
    // No time has passed since the tick of the first call, so a speed would be 0 divided by 0. It
    // must count as zero, which leaves the control point level with the start.
    t.setEndValues({{u"a"_qs, 30}});
    const QMTransitionSegment s = t.segments().value(u"a"_qs);
    EXPECT_TRUE(std::isfinite(s.control1.y));
    EXPECT_DOUBLE_EQ(s.control1.y, s.start.y);
    clock->advanceTo(kStart + 0.9);
    EXPECT_TRUE(std::isfinite(t.currentValues().value(u"a"_qs)));
}

TEST(QMTransition, MissingAndAddedNames)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    Recorder r;
    QMTransition t(1, {{u"a"_qs, 0}, {u"b"_qs, 4}}, {{u"a"_qs, 10}}, 1.0 / 60, &r, clock);
    clock->advanceTo(kStart + 0.5);
    EXPECT_DOUBLE_EQ(r.changes.back().value(u"b"_qs), 2); // toward 0

    clock->setNow(kStart + 0.6);
    // Brings in a new name with its own start. The name a keeps its end of 10, and b, which has no
    // end value, is gone from the final values.
    t.updateStartValues({{u"w"_qs, 40}}, {{u"w"_qs, 80}});
    EXPECT_EQ(t.endValues().value(u"a"_qs), 10);
    const QMTransitionSegment w = t.segments().value(u"w"_qs);
    EXPECT_DOUBLE_EQ(w.start.y, 40);
    EXPECT_DOUBLE_EQ(w.control1.y, 40); // starts at rest
    clock->advanceTo(kStart + 0.61);
    // After 0.01 seconds the curve has risen by about 0.03; a linear start would already be at
    // 0.4.
    EXPECT_NEAR(r.changes.back().value(u"w"_qs), 40, 0.05); // quadratic start, no linear term
    clock->advanceTo(kStart + 1.6);
    EXPECT_EQ(r.changes.back(), (Values{{u"a"_qs, 10}, {u"w"_qs, 80}}));
}

TEST(QMTransition, StopAndPhase)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    Recorder r;
    QMTransition t(1, {{u"a"_qs, 0}}, {{u"a"_qs, 10}}, 1.0 / 60, &r, clock);
    clock->advanceTo(kStart + 0.1);
    t.stopTransition();
    clock->advanceTo(kStart + 2);
    // After a stop neither the clock nor a direct tick reaches the delegate, and no finish is
    // reported.
    t.tickWithTimeInterval(kStart + 2);
    EXPECT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.finished, 0);

    EXPECT_EQ(QMTransition::phaseForStartTime(10, 2, 9), 0);
    EXPECT_EQ(QMTransition::phaseForStartTime(10, 2, 11), 0.5);
    EXPECT_EQ(QMTransition::phaseForStartTime(10, 2, 13), 1);
    // A duration of zero counts as complete instead of dividing by it.
    EXPECT_EQ(QMTransition::phaseForStartTime(10, 0, 10), 1);

    // A transition without duration ends at its first tick, with the end values.
    Recorder instant;
    QMTransition zero(0, {{u"a"_qs, 1}}, {{u"a"_qs, 2}}, 1.0 / 60, &instant, clock);
    // The clock already stands at this time, so the first tick comes without any time passing.
    clock->advanceTo(kStart + 2);
    EXPECT_EQ(instant.finished, 1);
    ASSERT_EQ(instant.changes.size(), 1u);
    EXPECT_EQ(instant.changes[0].value(u"a"_qs), 2);
}

TEST(QMTransition, DelegateMayRetargetOrDropTheTransition)
{
    auto clock = std::make_shared<QMManualClock>(kStart);
    Recorder r;
    std::shared_ptr<QMTransition> t =
        QMTransition::transitionWithDuration(1, {{u"a"_qs, 0}}, {{u"a"_qs, 10}}, 0.1, &r, clock);
    int retargets = 0;
    r.onChange = [&](QMTransition *transition) {
        // The counter is raised before it is used, so the targets are 11, 12 and 13; the last one
        // is where the transition must end.
        if (retargets++ < 3)
            transition->setEndValues({{u"a"_qs, 10.0 + retargets}});
    };
    // Drops the test's pointer while the transition is still inside its own callback; the loop
    // below then stops on the empty pointer.
    r.onFinish = [&](QMTransition *) { t.reset(); };
    for (int i = 1; i <= 30 && t; ++i)
        clock->advanceTo(kStart + i * 0.1);
    EXPECT_FALSE(t);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.changes.back().value(u"a"_qs), 13);
}

// The production clock: Qt timers on the event loop bring a short transition to its end.
TEST(QMTransition, RunsOnQtTimers)
{
    Recorder r;
    auto t = QMTransition::transitionWithDuration(0.05, {{u"a"_qs, 0}}, {{u"a"_qs, 1}}, 0.01, &r);
    QElapsedTimer waited;
    waited.start();
    // The limit of ten seconds turns a timer that does not fire into a failed test instead of an
    // endless wait.
    while (r.finished == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(r.finished, 1);
    EXPECT_EQ(r.changes.back().value(u"a"_qs), 1);
    EXPECT_FALSE(t->isRunning());
}
