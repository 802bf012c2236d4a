// The picker's number field on the real widget: typing within the range and format, stepping,
// dragging, Ctrl-scrolling, committing and copying.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "common/QStringPrinting.h"
#include "common/ScopedModifiers.h"
#include "ui/inspectors/QMNumberView.h"

namespace {

// The widget is a member, so a test starts with a new, visible field and never inherits another
// test's value or selection. A failed assertion in SetUp keeps the test body from running.
class NumberView : public testing::Test {
protected:
    void SetUp() override
    {
        field.resize(60, 22);
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    }
    // Sets the field up and enters it afresh, everything selected.
    void configure(int format, int unit, double maximum, double value)
    {
        // Qt sends no focus event to a widget that already has focus. Leaving first makes the
        // setFocus() below a real entry, which matters when a loop configures the same field
        // again.
        field.clearFocus();
        field.setFormat(format);
        field.setUnit(unit);
        field.setMaximum(maximum);
        field.setObjectValue(value);
        field.setFocus();
        // A fatal assertion returns only from this helper, so the calling test would still go on
        // to its next line.
        ASSERT_TRUE(field.isBeingEdited());
    }
    QMNumberView field;
};

TEST_F(NumberView, TypingKeepsWithinTheFormatAndRange)
{
    struct Row {
        int format;
        double maximum, value;
        const char *typed;
        const char *shown; // the edited text afterwards
    };
    // Each row starts with the whole text selected. In the second, the backspace empties the
    // field, 0 is taken and 5 is refused. In the third, 30 stands because a further 0 would make
    // 300, above 255. In the fourth, 0.125 has its three decimals, so the last 5 is dropped.
    const Row rows[] = {
        {1, 255, 0, "5", "5"},        // everything selected: replaced
        {1, 255, 0, "\b05", "0"},     // "05" is refused
        {1, 255, 0, "300", "30"},     // 300 is over the maximum
        {2, 1, 0, "0.1255", "0.125"}, // too long
        {2, 1, 0, ",5,", ",5"},       // a second separator is refused
        {3, 16777215, 255, "ffG", "FF"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        configure(row.format, 1, row.maximum, row.value);
        QTest::keyClicks(&field, QString::fromLatin1(row.typed));
        EXPECT_EQ(field.editedString(), QString::fromLatin1(row.shown));
    }
    // ",5" reads as 0.5; the real field keeps single precision and shows three decimals.
    EXPECT_DOUBLE_EQ(QMNumberView::valueFromString(QStringLiteral(",5"), 2), 0.5);
    configure(2, 1, 1, 0);
    QTest::keyClicks(&field, QStringLiteral("0.1"));
    QTest::keyClick(&field, Qt::Key_Return);
    // The comparison is exact on purpose: 0.1 stored as a float and widened again is not the
    // double 0.1.
    EXPECT_EQ(field.value(), double(0.1f));
    EXPECT_EQ(field.displayedString(), QStringLiteral("0.100"));
    // Return commits without leaving the field: editing goes on with everything selected, so the
    // next key typed would replace the value.
    EXPECT_TRUE(field.isBeingEdited());
    EXPECT_TRUE(field.isEverythingSelected());
}

TEST_F(NumberView, StepsDragAndScrollCommitEachChange)
{
    struct Row {
        int format;
        unsigned flags;
        double value, expected;
    };
    // A plain step adds 1, Shift makes it 10 (5 to 15), and Option makes it 0.001 in format 2 (0.5
    // to 0.501).
    const Row rows[] = {
        {1, 0, 5, 6},
        {1, QMMagnetController::ShiftKey, 5, 15},
        {2, QMMagnetController::OptionKey, 0.5, 0.501},
        {3, 0, 255, 255}, // hexadecimal fields do not step
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.format << " " << row.flags);
        configure(row.format, 1, 1000, row.value);
        // The spy is created after configure(), so it counts only what the key press sends.
        QSignalSpy sent(&field, &QMNumberView::valueCommitted);
        {
            // The key click itself carries no modifiers, so the row's flags reach the field
            // through this object alone. The block ends its life before the next row is
            // configured.
            ScopedModifiers held(row.flags);
            QTest::keyClick(&field, Qt::Key_Up);
        }
        EXPECT_NEAR(field.value(), row.expected, 1e-6);
        EXPECT_EQ(sent.count(), row.format == 3 ? 0 : 1);
    }
    configure(3, 4, 16777215, 255);
    EXPECT_EQ(field.displayedString(), QStringLiteral("#0000FF"));

    // Dragging 64 points up past the 10-point start adds a quarter of the range.
    field.resize(60, 120); // room for the drag inside the field
    configure(1, 2, 100, 10);
    QSignalSpy sent(&field, &QMNumberView::valueCommitted);
    // Widget y runs downwards, so a falling y is an upward drag. 100 to 95 is 5 points and stays
    // under the threshold, 89 is 11 points away and passes it, and 89 to 25 gives the 64 points
    // that count: 10 + 100 / 4 = 35.
    QTest::mousePress(&field, Qt::LeftButton, Qt::NoModifier, QPoint(30, 100));
    QTest::mouseMove(&field, QPoint(30, 95));
    EXPECT_EQ(field.value(), 10) << "not yet a drag";
    QTest::mouseMove(&field, QPoint(30, 89));
    QTest::mouseMove(&field, QPoint(30, 25));
    QTest::mouseRelease(&field, Qt::LeftButton, Qt::NoModifier, QPoint(30, 25));
    EXPECT_EQ(field.value(), 35);
    EXPECT_EQ(sent.count(), 2);

    // Ctrl-scrolling steps; without Ctrl the wheel is left alone.
    const auto wheel = [this](int dy) {
        // The event states no modifiers, so Ctrl can come only from the ScopedModifiers below. A
        // delta of 120 is one notch of an ordinary wheel.
        QWheelEvent event(QPointF(5, 5), field.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&field, &event);
    };
    wheel(120);
    EXPECT_EQ(field.value(), 35);
    // This lives to the end of the test, so a check that needs the wheel without Ctrl has to come
    // before it.
    ScopedModifiers held(QMMagnetController::CommandKey);
    wheel(-120);
    EXPECT_EQ(field.value(), 34);
}

TEST_F(NumberView, LeavingUntouchedSendsNothingAndCopiesCarryTheUnit)
{
    configure(1, 2, 100, 99.6); // shows 100, holds 99.6
    QSignalSpy sent(&field, &QMNumberView::valueCommitted);
    // If leaving committed the shown text, 99.6 would turn into 100; hence no signal and an
    // unchanged value.
    field.clearFocus();
    EXPECT_EQ(sent.count(), 0);
    EXPECT_DOUBLE_EQ(field.value(), double(99.6f)) << "an untouched field keeps its digits";

    // configure() leaves everything selected, so the copy takes the whole number. Unit 2 adds a
    // percent sign to it, while unit 3 below copies the bare digits.
    configure(1, 2, 100, 42);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42%"));
    configure(1, 3, 360, 42);
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("42"));
}

TEST(NumberViewKeys, TabAndTheRightArrowMoveOnTheLeftArrowMovesBack)
{
    QWidget window;
    // The window owns both fields and deletes them. Their order of creation is also their tab
    // order, which the Tab key follows here.
    auto *first = new QMNumberView(&window), *second = new QMNumberView(&window);
    first->setGeometry(0, 0, 60, 22);
    second->setGeometry(70, 0, 60, 22);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // hasFocus() is true only in the active window, so activation comes before the focus checks.
    window.activateWindow();
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(second->isBeingEdited());
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(first->isBeingEdited());
}

} // namespace
