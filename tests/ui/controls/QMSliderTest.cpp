// Sliders and steppers as themselves: the dial's unbounded angle under the pointer, Shift's
// 45-degree steps, Option's free drag over tick marks, and the stepper's click.
#include <cmath>

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "common/ScopedModifiers.h"
#include "common/ScopedPointer.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMSlider.h"
#include "ui/controls/QMStepper.h"

namespace {

// A point of a 40 × 40 dial at an angle (degrees; 0 towards decreasing y, 90 towards +x, y up),
// in widget pixels (y down).
QPointF dialPoint(double angle, double radius = 15)
{
    // Angle 0 gives a = -90, so yUp is 5 and the result is (20, 35), low in the widget; 90 gives
    // (35, 20).
    const double a = (angle - 90) * M_PI / 180;
    const double x = 20 + radius * std::cos(a), yUp = 20 + radius * std::sin(a);
    return {x, 40 - yUp};
}

// A point at 390 degrees is the same place as one at 30, so no single event can tell the dial how
// many turns were made. The value has to build up from one move to the next.
TEST(InfiniteSliderWidget, ThePointerTurnsTheDialPastFullTurns)
{
    QMSlider dial(QMSlider::Circular);
    dial.setInfinite(true);
    dial.resize(40, 40);
    qmtest::sendMouse(&dial, QEvent::MouseButtonPress, dialPoint(0));
    EXPECT_NEAR(dial.value(), 0, 1e-9);
    // 24 moves of 30 degrees make 720; from the 13th on they pass over places already visited.
    for (int step = 1; step <= 24; ++step)
        qmtest::sendMouse(&dial, QEvent::MouseMove, dialPoint(step * 30.0));
    qmtest::sendMouse(&dial, QEvent::MouseButtonRelease, dialPoint(720));
    EXPECT_NEAR(dial.value(), 720, 1e-9) << "two turns add 720";
}

TEST(InfiniteSliderWidget, ShiftSnapsToMultiplesOf45PlusTheTurnsMade)
{
    // The value is set to start before the press, and pointer is the dial angle at which the press
    // lands.
    struct Case {
        double start, pointer, expected;
    };
    // Worked through: 200 is nearest to 4 × 45 = 180. With 360 on the dial, 100 snaps to 90 and
    // keeps its turn, giving 450. From 725, a pointer at 2 snaps to 0, and the full turn nearest
    // to 725 is 720.
    const Case cases[] = {
        {0, 50, 45},
        {0, 200, 180},
        {360, 100, 450},
        {0, -40, -45}, // −45 is taken as 315, then unwrapped next to 0
        {725, 2, 720},
    };
    ScopedModifiers shift(QMMagnetController::ShiftKey);
    for (const Case &c : cases) {
        // A fresh dial for each case, so that turns from one do not carry into the next.
        QMSlider dial(QMSlider::Circular);
        dial.setInfinite(true);
        dial.resize(40, 40);
        dial.setValue(c.start);
        // No move is sent in between: the press has to set the snapped value by itself.
        qmtest::sendMouse(&dial, QEvent::MouseButtonPress, dialPoint(c.pointer));
        qmtest::sendMouse(&dial, QEvent::MouseButtonRelease, dialPoint(c.pointer));
        EXPECT_NEAR(dial.value(), c.expected, 1e-9) << c.start << " with the pointer at " << c.pointer;
    }
}

TEST(TickmarkSlider, OptionDragsUnsnappedAndReleasingItUnmovedKeepsTheValue)
{
    QMSlider slider(QMSlider::Horizontal);
    slider.resize(115, 21);
    slider.setRange(0, 100);
    // Five marks over 0 to 100 stand at 0, 25, 50, 75 and 100.
    slider.setNumberOfTickMarks(5);
    slider.setStopsOnTickMarks(true);
    // The knob's centre runs from x 7.5 to 107.5: one point a unit.
    const auto at = [](double value) { return QPointF(7.5 + value, 10); };
    // The pointer's position is set apart from the coordinates in the events. Each drag below
    // moves it first; the release after the Option drag does not, and that is how the slider is
    // told nothing moved.
    ScopedPointer pointer({1, 1});

    // 32.5 is 7.5 from the mark at 25 and 17.5 from the one at 50.
    qmtest::sendMouse(&slider, QEvent::MouseButtonPress, at(32.5));
    EXPECT_DOUBLE_EQ(slider.value(), 25) << "snaps without Option";
    {
        // The inner scope lets Option go before the release is sent.
        ScopedModifiers option(QMMagnetController::OptionKey);
        pointer.moveTo({2, 1});
        qmtest::sendMouse(&slider, QEvent::MouseMove, at(38.5));
        EXPECT_DOUBLE_EQ(slider.value(), 38.5);
    }
    // Option goes up; the pointer has not moved since: the closing step keeps 38.5.
    qmtest::sendMouse(&slider, QEvent::MouseButtonRelease, at(38.5));
    EXPECT_DOUBLE_EQ(slider.value(), 38.5);

    qmtest::sendMouse(&slider, QEvent::MouseButtonPress, at(38.5));
    pointer.moveTo({3, 1});
    // 39.5 is nearer to 50 than to 25, by 10.5 against 14.5.
    qmtest::sendMouse(&slider, QEvent::MouseMove, at(39.5));
    EXPECT_DOUBLE_EQ(slider.value(), 50) << "snapping resumes at the next movement";
    qmtest::sendMouse(&slider, QEvent::MouseButtonRelease, at(39.5));

    slider.setDisallowOptionTickmarks(true);
    ScopedModifiers option(QMMagnetController::OptionKey);
    pointer.moveTo({4, 1});
    // The drag ends at 70.5, which would stay as it is if Option still counted; the nearest mark
    // is 75.
    qmtest::dragBy(&slider, at(60.5), {{10, 0}});
    EXPECT_DOUBLE_EQ(slider.value(), 75) << "always snaps when Option is not allowed";
}

TEST(Stepper, AClickStepsAndClosesPopoversOnceOnRelease)
{
    QWidget window;
    auto *stepper = new QMStepper(&window);
    stepper->setGeometry(0, 0, 13, 22);
    stepper->show();
    int posts = 0;
    // The observer listens for the stepper's window as the sender, not for the stepper itself.
    qm::NotificationCenter::ScopedObserver observer(qm::NotificationCenter::defaultCenter(),
                                                    QMClosePopoversNotification(), &window,
                                                    [&](const qm::Notification &) { ++posts; });
    qmtest::sendMouse(stepper, QEvent::MouseButtonPress, {6, 4});
    EXPECT_DOUBLE_EQ(stepper->value(), 1) << "the top half steps up at once";
    EXPECT_TRUE(stepper->cell().topHighlighted());
    // In a height of 22, y 18 lies in the lower half. Highlighted and on are separate states:
    // leaving the pressed half turns off the second alone, and coming back restores it.
    qmtest::sendMouse(stepper, QEvent::MouseMove, {6, 18});
    EXPECT_TRUE(stepper->cell().topHighlighted()) << "the pressed half stays lit";
    EXPECT_FALSE(stepper->cell().topOn());
    qmtest::sendMouse(stepper, QEvent::MouseMove, {6, 4});
    EXPECT_TRUE(stepper->cell().topOn());
    EXPECT_EQ(posts, 0);
    qmtest::sendMouse(stepper, QEvent::MouseButtonRelease, {6, 4});
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(stepper->cell().topHighlighted());
    // A click on the stepper must not take the keyboard focus from the field being edited.
    EXPECT_FALSE(stepper->focusPolicy() & Qt::ClickFocus);
}

TEST(Slider, DisabledKnobsFadeButBarsDoNot)
{
    QMSlider slider(QMSlider::Vertical);
    slider.resize(21, 100);
    slider.setRange(0, 100);
    slider.setValue(0);
    // Each call draws the slider anew, so the picture shows the enabled state at that moment.
    const auto picture = [&] {
        return qmtest::controlPicture({21, 100}, false, [&](qm::DrawingContext &c, const qm::Rect &) { slider.drawControl(c); });
    };
    const QImage enabled = picture();
    slider.setEnabled(false);
    const QImage disabled = picture();
    // The bar at the top (the knob sits at the bottom), the knob beside the bar.
    EXPECT_EQ(qmtest::pixelUp(enabled, 8, 80), qmtest::pixelUp(disabled, 8, 80));
    // The knob's opacity drops to 0.6, so an alpha of 255 would become 153; the tolerance of 2
    // allows for rounding to whole alpha steps.
    EXPECT_NEAR(qAlpha(qmtest::pixelUp(disabled, 3, 7)), 0.6 * qAlpha(qmtest::pixelUp(enabled, 3, 7)), 2);
}

} // namespace
