// The arrow controls of scrolling strips and the dark vertical scroller, as themselves.
#include <memory>

#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "common/ScopedPointer.h"
#include "foundation/QMManualClock.h"
#include "ui/controls/QMShadowCutScroller.h"
#include "ui/controls/QMVerticalScroller.h"

namespace {

// One arrow with a hand-moved clock and a count of its actions. Time passes only when a test calls
// advanceTo, so repeats can be counted without waiting.
struct ArrowFixture {
    explicit ArrowFixture(bool isRight) : arrow(isRight)
    {
        arrow.resize(15, 35);
        arrow.setClock(clock);
        arrow.setAction([this](QMShadowCutScroller *) { ++actions; });
    }
    // Starts at 10, so advancing to 11 means one second has passed.
    std::shared_ptr<QMManualClock> clock = std::make_shared<QMManualClock>(10);
    QMShadowCutScroller arrow;
    int actions = 0;
};

TEST(ShadowCutScroller, AHeldArrowActsAtOnceAndAboutThirtyTimesASecond)
{
    for (bool isRight : {true, false}) {
        SCOPED_TRACE(isRight ? "right" : "left");
        ArrowFixture f(isRight);
        // Both points lie in the 9 points of the arrow's active part: x 6 to 15 on the right, 0 to
        // 9 on the left.
        const QPointF onArrow(isRight ? 11 : 4, 17);
        qmtest::sendMouse(&f.arrow, QEvent::MouseButtonPress, onArrow);
        // Checked before the clock moves, so this action can only come from the press itself.
        EXPECT_EQ(f.actions, 1);
        EXPECT_DOUBLE_EQ(f.arrow.velocity(), 0.5);
        for (int ms = 10; ms <= 1000; ms += 10)
            f.clock->advanceTo(10 + ms / 1000.0);
        // The count includes the press's own action, which leaves 29 or 30 repeats for the one
        // second.
        EXPECT_GE(f.actions, 30);
        EXPECT_LE(f.actions, 31);
        qmtest::sendMouse(&f.arrow, QEvent::MouseButtonRelease, onArrow);
        const int held = f.actions;
        // One more second, in which a repeat still running would add about thirty actions.
        f.clock->advanceTo(12);
        EXPECT_EQ(f.actions, held) << "the repeat ends with the press";
    }
}

TEST(ShadowCutScroller, APressInTheShadowStripDoesNothing)
{
    for (bool isRight : {true, false}) {
        ArrowFixture f(isRight);
        // The strip is the 6 points along the inner edge: x 0…6 of the right arrow, 9…15 of the left.
        const QPointF inShadow(isRight ? 3 : 12, 17);
        qmtest::sendMouse(&f.arrow, QEvent::MouseButtonPress, inShadow);
        // Held for a second, so a late repeat would show up as well as an action on the press.
        f.clock->advanceTo(11);
        qmtest::sendMouse(&f.arrow, QEvent::MouseButtonRelease, inShadow);
        EXPECT_EQ(f.actions, 0);
        EXPECT_DOUBLE_EQ(f.arrow.velocity(), 0);
        EXPECT_EQ(f.arrow.activeRect(), isRight ? qm::Rect(6, 0, 9, 35) : qm::Rect(0, 0, 9, 35));
    }
}

TEST(ShadowCutScroller, TheArrowTurnsBlueUnderThePointer)
{
    QWidget window;
    // The window owns the arrow and deletes it.
    auto *arrow = new QMShadowCutScroller(true, &window);
    arrow->setGeometry(0, 0, 15, 35);
    // Draws anew on each call and samples the same point of the arrow, so only the pointer's place
    // can change the result. Red alone tells the colours apart: about 212 for the grey, 84 for the
    // blue.
    const auto arrowRed = [&] {
        const QImage picture = qmtest::controlPicture(
            {15, 35}, false, [&](qm::DrawingContext &c, const qm::Rect &dirty) { arrow->drawControl(c, dirty); });
        return QColor::fromRgba(qmtest::pixelUp(picture, 11, 17.5)).red();
    };
    ScopedPointer pointer(qmtest::screenPointOf(arrow, {3, 17}));
    EXPECT_NEAR(arrowRed(), 0.833 * 255, 1.5) << "grey over the shadow strip";
    pointer.moveTo(qmtest::screenPointOf(arrow, {11, 17}));
    EXPECT_NEAR(arrowRed(), 0.329 * 255, 1.5) << "blue over the arrow";
}

TEST(VerticalScroller, TheKnobBrightensUnderThePointer)
{
    QMVerticalScroller scroller;
    scroller.setRange(0, 100);
    scroller.setPageStep(50);
    scroller.resize(15, 200);
    scroller.show();
    // Read after range, page step and size are set, because both pointer positions are worked out
    // from it.
    const qm::Rect knob = scroller.knobRect();
    ASSERT_GT(knob.height(), 10);
    ScopedPointer pointer(qmtest::screenPointOf(&scroller, {7, knob.midY()}));
    // Asks for the hover state directly instead of relying on an enter event to arrive.
    scroller.refreshHoverStatus();
    EXPECT_TRUE(scroller.isHovered());
    // Same column, 20 points past the knob's end, so leaving the knob is what must end the hover.
    pointer.moveTo(qmtest::screenPointOf(&scroller, {7, knob.maxY() + 20}));
    scroller.refreshHoverStatus();
    EXPECT_FALSE(scroller.isHovered());
}

} // namespace
