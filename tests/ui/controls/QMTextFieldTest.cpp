// The dark text field with its stepper, as itself: hover and focus, arrow-key steps in double
// precision through the binding, and the value area beside its labels.
#include <QTest>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "common/ScopedModifiers.h"
#include "ui/controls/QMStepper.h"
#include "ui/controls/QMTextField.h"

namespace {

// The field covers x 10 to 89 and the stepper 92 to 104, which leaves a gap of 2 between them; the
// pointer tests depend on these numbers. Both are children of the window, so it deletes them and
// the fixture needs no destructor. The tests also count on the stepper being hidden at first.
struct FieldFixture {
    FieldFixture()
    {
        window.resize(200, 60);
        field = new QMTextField(&window);
        field->setGeometry(10, 10, 80, 22);
        stepper = new QMStepper(&window);
        stepper->setGeometry(92, 10, 13, 22);
        field->setStepper(stepper);
        window.show();
    }
    QWidget window;
    QMTextField *field;
    QMStepper *stepper;
};

TEST(TextField, ADisabledFieldNeverShowsItsStepper)
{
    FieldFixture f;
    f.field->setEnabled(false);
    // The event is built by hand and sent straight to the field, so no real pointer has to move.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), f.field->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(f.field, &enter);
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(f.field, &focus);
    // isHidden() reports the widget's own state, whether or not its window is on screen.
    EXPECT_TRUE(f.stepper->isHidden());

    f.field->setEnabled(true);
    QApplication::sendEvent(f.field, &enter);
    EXPECT_FALSE(f.stepper->isHidden());
    // The stepper is showing when the field is disabled. A disabled field leaves it as it stands,
    // so the lost focus must not hide it.
    f.field->setEnabled(false);
    QFocusEvent blur(QEvent::FocusOut);
    QApplication::sendEvent(f.field, &blur);
    EXPECT_FALSE(f.stepper->isHidden()) << "nor hides it";
}

TEST(TextField, ArrowKeysStepExactlyThroughTheBindingAndLightTheStepper)
{
    struct Case {
        const char *name;
        double start, increment;
        Qt::Key key;
        double expected;
    };
    // The expected values are the doubles nearest to the decimals as written. This matters for the
    // third case: a bare 0.8 - 0.1 in double gives 0.7000000000000001, which the exact comparison
    // below would reject.
    const Case cases[] = {
        {"up by a half", 1.5, 0.5, Qt::Key_Up, 2},
        {"a tenth plus a half", 0.1, 0.5, Qt::Key_Up, 0.6},
        {"down by a tenth", 0.8, 0.1, Qt::Key_Down, 0.7},
        {"unclamped below zero", 0.2, 0.5, Qt::Key_Down, -0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps values and lit arrows from carrying over to the next.
        FieldFixture f;
        f.stepper->cell().setDefaultIncrement(c.increment);
        // The start value is set before the binding exists, so the list below holds just what the
        // key press wrote.
        f.field->setDoubleValue(c.start);
        std::vector<double> written;
        f.field->bindValue([&](double v) { written.push_back(v); });
        QTest::keyPress(f.field, c.key);
        // A missing write must stop the test before written[0] reads past the end.
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0], c.expected) << "exactly, in double";
        EXPECT_EQ(f.field->doubleValue(), c.expected);
        const bool up = c.key == Qt::Key_Up;
        // The arrow stays lit for as long as the key is down, so this is checked between press and
        // release.
        EXPECT_EQ(f.stepper->cell().topHighlighted(), up);
        EXPECT_EQ(f.stepper->cell().bottomHighlighted(), !up);
        QTest::keyRelease(f.field, c.key);
        EXPECT_FALSE(f.stepper->cell().topHighlighted() || f.stepper->cell().bottomHighlighted());
    }
}

TEST(TextField, AReverseTransformerTurnsTheStepIntoTheModelsValue)
{
    FieldFixture f;
    f.stepper->cell().setDefaultIncrement(0.5);
    f.field->setDoubleValue(1.5);
    double written = 0;
    // The field shows percent of a model fraction.
    f.field->bindValue([&](double v) { written = v; }, [](double shown) { return shown / 100; });
    // The shown value goes from 1.5 to 2, and the transformer hands on 2 / 100 = 0.02.
    QTest::keyPress(f.field, Qt::Key_Up);
    EXPECT_EQ(written, 0.02);
}

TEST(TextField, ShiftStepsByTenAndWithoutAStepperTheEditorTakesTheArrows)
{
    FieldFixture f;
    f.field->setDoubleValue(1);
    double written = 0;
    f.field->bindValue([&](double v) { written = v; });
    {
        // The key press itself carries no modifier, so Shift reaches the field through this object
        // alone. The block ends its life before the plain field is tried.
        ScopedModifiers shift(QMMagnetController::ShiftKey);
        QTest::keyPress(f.field, Qt::Key_Up);
    }
    // 1 + 10 × 1, with the stepper's increment left at its default.
    EXPECT_EQ(written, 11);

    QWidget window;
    // This field never gets a stepper, so Up must neither step nor change the text.
    QMTextField plain(&window);
    plain.setText(QStringLiteral("12"));
    plain.setCursorPosition(2);
    QTest::keyPress(&plain, Qt::Key_Up);
    EXPECT_EQ(plain.text(), QStringLiteral("12")) << "the editor handles the key";
}

TEST(TextField, TheValueAreaLeavesRoomForTheLabels)
{
    EXPECT_EQ(QMTextField::frameForValue({80, 22}, {}, {}), qm::Rect(0, 0, 80, 22));
    // The left label takes 14 points off the start: 80 - 14 leaves 66.
    EXPECT_EQ(QMTextField::frameForValue({80, 22}, QStringLiteral("W"), {}), qm::Rect(14, 0, 66, 22));
    // The room for a unit depends on the width of its text, so the check gives bounds and not an
    // exact number.
    const qm::Rect unit = QMTextField::frameForValue({80, 22}, {}, QStringLiteral("pt"));
    EXPECT_LT(unit.width(), 75);
    EXPECT_GT(unit.width(), 60);
    // The label would leave less than nothing of the 40 points. The value area then keeps a width
    // of 10 and never turns negative.
    EXPECT_EQ(QMTextField::frameForValue({40, 22}, {}, QStringLiteral("a right label wider than the field")),
              qm::Rect(0, 0, 10, 22));
}

} // namespace

#include "common/ScopedPointer.h"

namespace {

TEST(TextField, TheStepperShowsWhileThePointerIsOverTheFieldOrBesideIt)
{
    FieldFixture f;
    const auto enter = [](QWidget *w) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &event);
    };
    const auto leave = [](QWidget *w) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(w, &event);
    };
    // The leave events carry no position, so the field has to look at where the pointer really is.
    // That is why it is moved before each leave event is sent.
    ScopedPointer pointer(qmtest::screenPointOf(f.field, {40, 10}));
    enter(f.field);
    EXPECT_FALSE(f.stepper->isHidden());
    // Onto the stepper, 6 points right of the field: still inside the field's area.
    pointer.moveTo(qmtest::screenPointOf(f.field, {86, 10}));
    leave(f.field);
    EXPECT_FALSE(f.stepper->isHidden());
    // Seen from the field, the stepper spans x 82 to 94, so 140 is well past it. The leave goes to
    // the stepper this time, and hiding has to work from there too.
    pointer.moveTo(qmtest::screenPointOf(f.field, {140, 10}));
    leave(f.stepper);
    EXPECT_TRUE(f.stepper->isHidden());
    enter(f.field);
    // The field is 22 high, so y 40 is 18 below it. The area that keeps the stepper showing
    // reaches sideways but not this far down.
    pointer.moveTo(qmtest::screenPointOf(f.field, {40, 40}));
    leave(f.field);
    EXPECT_TRUE(f.stepper->isHidden());
}

} // namespace
