// The gradient stops bar: its geometry, snapping, knobs and cursor, the bar against rsvg-convert's
// drawing of the same gradient, and editing: moving, lifting off, inserting, keys, reversing,
// the stop's own colour before picking, and one undo step per press.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "common/SvgRendering.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMLibrary.h"
#include "platform/DrawingContext.h"
#include "platform/UndoManager.h"
#include "platform/qt/QtImage.h"
#include "ui/controls/QMColorButton.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMColorPickerController.h"
#include "ui/inspectors/QMColorPickerSlider.h"
#include "ui/inspectors/QMGradientControlView.h"
#include "ui/inspectors/QMGradientViewController.h"

namespace {

// Drives a shown 300 × 70 stops bar with synthetic mouse and key events and checks the gradient
// behind it. SetUp builds a document whose library holds red, blue and green, puts a red to blue
// gradient into the controller and hands that to the bar; a test may call makeGradient again to
// start from other stops. Points are given in the bar's coordinates, y up, and turned over by
// widget() on their way into Qt events. Undo history starts empty, so a test can count the steps
// its gestures leave. A last test, without the fixture, runs the gradient view controller with its
// colour picker.
class StopsBar : public testing::Test {
protected:
    void SetUp() override
    {
        document = QMDocument::makeDocument();
        library = document->library();
        red = addColor(QStringLiteral("Red"), qm::Color::rgb(1, 0, 0));
        blue = addColor(QStringLiteral("Blue"), qm::Color::rgb(0, 0, 1));
        green = addColor(QStringLiteral("Green"), qm::Color::rgb(0, 1, 0));
        makeGradient({red, blue}, {0, 1});
        bar.setColorButton(&button);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    std::shared_ptr<QMColor> addColor(const QString &name, const qm::Color &value)
    {
        auto color = QMColor::colorWithName(name, value, library);
        library->addLibraryItem(color);
        return color;
    }
    // Puts a new gradient in the place of the one under test: the member, the controller's
    // selection and the bar then refer to it, so stops fetched earlier belong to the old one.
    void makeGradient(const std::vector<QMLibraryItemPtr> &colors, const std::vector<double> &locations)
    {
        gradient = QMGradient::gradientWithName(QStringLiteral("Dawn"), colors, locations, library);
        library->addLibraryItem(gradient);
        controller.setSelectedObjects({gradient});
        bar.setGradientController(&controller);
        // Building the gradient must not count as undoable work: the open group is closed and the
        // history dropped, or canUndo() after an undone drag could still find steps from here.
        document->undoManager()->closeEventGroup();
        document->undoManager()->removeAllActions();
    }
    // Finds a stop by its present location, so a stop that a test is about to move has to be
    // fetched first and kept. When two share a place the first in mainColors() wins; null when
    // none is there.
    std::shared_ptr<QMGradientStep> stopAt(double location) const
    {
        for (const auto &step : gradient->mainColors())
            if (std::abs(step->location() - location) < 1e-9)
                return step;
        return nullptr;
    }
    QPointF widget(qm::Point p) const { return {p.x, bar.height() - p.y}; }
    // Delivers one mouse event straight to the bar, handled before the call returns. As Qt has it,
    // a move names no button of its own but the left one as held, and a release names the left one
    // with none held.
    void send(QEvent::Type type, qm::Point p, Qt::KeyboardModifiers modifiers = {})
    {
        const QPointF at = widget(p);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, bar.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          modifiers);
        QApplication::sendEvent(&bar, &event);
    }
    // The centre of a stop's knob, on the bar's lower edge.
    qm::Point knob(double location) const { return {10 + location * 280, 23}; }
    double locationOf(const std::shared_ptr<QMGradientStep> &step) const { return step->location(); }

    std::shared_ptr<QMDocument> document;
    // A raw pointer taken from the document, which the fixture holds for as long as the test runs.
    QMLibrary *library = nullptr;
    std::shared_ptr<QMColor> red, blue, green;
    std::shared_ptr<QMGradient> gradient;
    QMObjectController controller;
    QMColorButton button;
    // Declared after the controller and the button it is given, so it is destroyed before them.
    QMGradientControlView bar{QRect(0, 0, 300, 70)};
};

TEST_F(StopsBar, GeometrySnappingAndTheAddCursor)
{
    EXPECT_EQ(bar.previewRect(), qm::Rect(10, 23, 280, 24));
    // This stop is not in the gradient; its location is enough: x = 10 + 0.25 × 280 = 80, and a
    // 20-point square around (80, 23) starts at (70, 13).
    auto quarter = QMGradientStep::gradientColorWithColor(green, 0.25);
    EXPECT_EQ(bar.rectForMainColor(*quarter), qm::Rect(70, 13, 20, 20));
    // With stops at 0 and 0.5 the midpoint lies at 0.25, again x = 80. Its 14-point square is
    // centred on the bar's upper edge, y = 47, and so starts at (73, 40).
    gradient->setLocationForColor(0.5, stopAt(1));
    EXPECT_EQ(bar.rectForLinearityStepWithIndex(0), qm::Rect(73, 40, 14, 14));
    // 280 points in steps of 14 make 20 gaps and thus 21 ticks, 0.05 of the gradient apart.
    ASSERT_EQ(bar.tickerLocations().size(), 21u);

    const struct {
        double x, snapped;
    } snaps[] = {{17, 10}, {17.5, 24}, {31, 24}, {20.5, 24}, {5, 5}, {295, 295}};
    // Ticks 14 points apart from x = 10: half-way (17) goes left; outside the ticks stays.
    for (const auto &t : snaps) {
        double x = t.x;
        bar.snapMouseLocationToMarks(&x);
        EXPECT_DOUBLE_EQ(x, t.snapped) << t.x;
    }

    // x = 30 is clear of the first stop's square, which ends at 20, and of the midpoint's, which
    // starts at 73.
    EXPECT_TRUE(bar.showsAddCursorAt({30, 35}));
    EXPECT_FALSE(bar.showsAddCursorAt(knob(0))) << "over a stop knob";
    EXPECT_FALSE(bar.showsAddCursorAt(bar.rectForLinearityStepWithIndex(0).center())) << "over a midpoint knob";
    EXPECT_FALSE(bar.showsAddCursorAt({30, 5})) << "outside the bar";
}

TEST_F(StopsBar, SelectedKnobsAreLargerAndLiftedOnesHalfSeen)
{
    // Draws one knob centred at (15, 15) on an empty bitmap. The conversion to ARGB32 undoes
    // premultiplied alpha, so colour and opacity can be read apart.
    const auto knobPicture = [](bool selected, double opacity) {
        auto context = qm::DrawingContext::makeBitmapForSize({30, 30}, 1);
        QMGradientControlView::drawMainColorButton(*context, {5, 5, 20, 20}, qm::Color::rgb(0, 0, 1), selected, opacity);
        return qm::toQImage(context->takeImage()).convertToFormat(QImage::Format_ARGB32);
    };
    const QImage plain = knobPicture(false, 1), selected = knobPicture(true, 1), lifted = knobPicture(false, 0.5);
    // The outer disc reaches 6 points from the centre, 8.5 when selected.
    EXPECT_LT(qAlpha(plain.pixel(15, 15 - 8)), 200);
    // Row 7 covers 7 to 8 points above the centre: beyond the plain disc's 6, within the selected
    // one's 8.5.
    EXPECT_GT(qAlpha(selected.pixel(15, 15 - 8)), 200);
    EXPECT_EQ(qAlpha(plain.pixel(15, 15)), 255);
    // Half of 255 is 127.5; the margin of 3 leaves room for rounding in the drawing.
    EXPECT_NEAR(qAlpha(lifted.pixel(15, 15)), 128, 3);
    EXPECT_GT(qBlue(plain.pixel(15, 15)), 200);
}

TEST_F(StopsBar, TheBarMatchesRsvgConvertsDrawingOfTheSameGradient)
{
    makeGradient({red, green, blue}, {0, 0.3, 1});
    auto context = qm::DrawingContext::makeBitmapForSize({300, 70}, 1);
    bar.drawControl(*context, bar.bounds());
    const QImage shown = qm::toQImage(context->takeImage()).convertToFormat(QImage::Format_ARGB32);
    // The bar's row 35 (y down) inside P, knobs and frame aside.
    const QImage expected = qmtest::renderSvg(
        QStringLiteral("<defs><linearGradient id=\"g\" x1=\"0\" x2=\"1\" y1=\"0\" y2=\"0\">"
                       "<stop offset=\"0\" stop-color=\"#f00\"/><stop offset=\"0.3\" stop-color=\"#0f0\"/>"
                       "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient></defs>"
                       "<rect x=\"9\" width=\"282\" height=\"4\" fill=\"url(#g)\"/>"),
        300, 4);
    // A null picture means there is nothing to compare with, so the test is skipped rather than
    // failed.
    if (expected.isNull())
        GTEST_SKIP() << "rsvg-convert is missing";
    int worst = 0;
    for (int x = 26; x < 274; ++x) { // clear of the selected first knob's larger disc
        // Row 35 is half-way up the bar, which covers rows 23 to 46. The gradient runs sideways,
        // so the row picked from the four of the expected strip makes no difference.
        const QRgb a = shown.pixel(x, 35), b = expected.pixel(x, 2);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
    EXPECT_LE(worst, 4);
}

TEST_F(StopsBar, DragsMoveAndSnapStopsAndMidpointsInOneUndoStep)
{
    qm::UndoManager &undo = *document->undoManager();
    // Kept by pointer, since stopAt(0) would not find the stop once it has moved.
    const auto first = stopAt(0);
    send(QEvent::MouseButtonPress, knob(0));
    EXPECT_EQ(bar.selectedStop(), first);
    for (double x : {40.0, 80.0, 150.0}) {
        send(QEvent::MouseMove, {x, knob(0).y});
        // Closes the group after each move, as if the moves came in separate turns of the event
        // loop. The drag must still undo as one step.
        undo.closeEventGroup();
    }
    send(QEvent::MouseButtonRelease, {150, knob(0).y});
    undo.closeEventGroup();
    // x = 150 is (150 − 10) / 280 = 0.5.
    EXPECT_NEAR(first->location(), 0.5, 1e-9);
    undo.undo();
    EXPECT_NEAR(first->location(), 0, 1e-9);
    EXPECT_FALSE(undo.canUndo()) << "the drag left more than one step";

    // Shift lands on ticks; past the end the stop stops at 1. With 2 stops it never lifts off.
    send(QEvent::MouseButtonPress, knob(0), Qt::ShiftModifier);
    send(QEvent::MouseMove, {10 + 0.33 * 280, knob(0).y}, Qt::ShiftModifier);
    // 0.33 lies 6.6 ticks along, so it snaps to the seventh: 7 × 0.05 = 0.35.
    EXPECT_NEAR(first->location(), 0.35, 1e-6);
    // Far below the knob row, where a stop of a longer gradient would lift off, and past the right
    // end, where the location is clamped to 1.
    send(QEvent::MouseMove, {400, -40});
    send(QEvent::MouseButtonRelease, {400, -40});
    EXPECT_EQ(first->location(), 1);
    EXPECT_EQ(gradient->mainColors().size(), 2u);
    EXPECT_FALSE(bar.colorBeingDragged());

    // A midpoint: its share of the gap, and with both stops at one place 1 right of them, else 0.
    first->setLocation(0);
    send(QEvent::MouseButtonPress, bar.rectForLinearityStepWithIndex(0).center());
    EXPECT_EQ(bar.highlitedLinearityStepIndex(), 0);
    send(QEvent::MouseMove, {10 + 0.2 * 280, 60});
    send(QEvent::MouseButtonRelease, {10 + 0.2 * 280, 60});
    // The stops are at 0 and 1 here, so the share of the gap equals the place on the bar.
    EXPECT_NEAR(gradient->linearitySteps()[0]->location(), 0.2, 1e-9);
    EXPECT_EQ(bar.highlitedLinearityStepIndex(), -1);
    gradient->setLocationForColor(0.5, first);
    // The first stop has already left for 0.5, so stopAt(1) can only mean the other one. Both now
    // sit at x = 150 and the gap between them is zero, leaving no share to work out.
    gradient->setLocationForColor(0.5, stopAt(1));
    for (const auto &[x, expected] : std::vector<std::pair<double, double>>{{200, 1}, {150, 0}, {100, 0}}) {
        send(QEvent::MouseButtonPress, bar.rectForLinearityStepWithIndex(0).center());
        send(QEvent::MouseMove, {x, 60});
        send(QEvent::MouseButtonRelease, {x, 60});
        EXPECT_EQ(gradient->linearitySteps()[0]->location(), expected) << x;
    }
}

TEST_F(StopsBar, AStopLiftedOffGoesWhereItsDropEndedOutside)
{
    makeGradient({red, green, blue}, {0, 0.5, 1});
    QPoint dropAt;
    QString offered;
    // Takes the place of the real drag session, which would wait for a pointer. The answer is the
    // drop point on the screen, which each case sets before its press.
    bar.runDragSession = [&](QDrag *drag) {
        offered = drag->mimeData()->formats().join(QLatin1Char(','));
        EXPECT_TRUE(bar.colorBeingDragged());
        return dropAt;
    };
    const struct {
        // The knob's square reaches 10 points below its centre, and 5 more are allowed: at 14 the
        // stop stays on the bar, at 16 it lifts off.
        double below;
        QPoint drop;
        size_t stops;
    } cases[] = {{14, bar.mapToGlobal(QPoint(-50, 200)), 3}, // not more than 5 below the knob row: it only moves
                 {16, bar.mapToGlobal(QPoint(150, 35)), 3},  // dropped back on the bar: kept
                 {16, bar.mapToGlobal(QPoint(-50, 200)), 2}}; // outside: removed
    for (const auto &t : cases) {
        // Fetched anew for each case; the first two leave three stops, so the middle one is still
        // there for the third to remove.
        const auto middle = gradient->sortedMainColors()[1];
        dropAt = t.drop;
        const qm::Point at = knob(middle->location());
        send(QEvent::MouseButtonPress, at);
        send(QEvent::MouseMove, {at.x, at.y - t.below});
        send(QEvent::MouseButtonRelease, {at.x, at.y - t.below});
        EXPECT_EQ(gradient->mainColors().size(), t.stops) << t.below;
        EXPECT_FALSE(bar.colorBeingDragged());
    }
    // Filled in by the drag session alone, so this also shows that lifting off really started one.
    EXPECT_TRUE(offered.contains(QLatin1String("application/x-color"))) << offered.toStdString();
}

TEST_F(StopsBar, DoubleClicksInsertAndKeysMoveDeleteAndReverse)
{
    // Without a black colour in the library, a new colour equal to the bar there (red to blue).
    library->setBlackColor(nullptr);
    // y = 35 passes between the two rows of knobs: stop squares end at 33 and midpoint squares
    // start at 40, so a double click here lands on the bar itself.
    const qm::Point quarter{10 + 0.25 * 280, 35};
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, widget(quarter).toPoint());
    ASSERT_EQ(gradient->mainColors().size(), 3u);
    auto own = QMColor::asColor(bar.selectedStop()->color());
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->name().startsWith(QLatin1String("Gradient Color")));
    // A quarter of the way from red to blue leaves 0.75 red and 0.25 blue.
    EXPECT_NEAR(own->nsColor().red, 0.75, 0.02);
    EXPECT_NEAR(own->nsColor().blue, 0.25, 0.02);
    EXPECT_NEAR(bar.selectedStop()->location(), 0.25, 0.01);

    // With a black colour in the library all the same: the bar's colour there, so the gradient
    // looks as it did (between the quarter's stop and blue: 0.4 red, 0.6 blue).
    library->setBlackColor(green);
    const qm::Point between{10 + 0.6 * 280, 35};
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, widget(between).toPoint());
    auto inserted = bar.selectedStop();
    // Green serves as the library's black here, so a stop that had taken the library's colour
    // would be caught by identity as well as by its green part.
    ASSERT_NE(inserted->color(), green);
    const qm::Color there = QMColor::asColor(inserted->color())->nsColor();
    EXPECT_NEAR(there.red, 0.4, 0.02);
    EXPECT_NEAR(there.green, 0, 0.02);
    EXPECT_NEAR(there.blue, 0.6, 0.02);
    EXPECT_NEAR(inserted->location(), 0.6, 0.01);
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::AltModifier, widget({10 + 0.9 * 280, 35}).toPoint());
    EXPECT_NE(bar.selectedStop()->color(), green);
    EXPECT_EQ(gradient->mainColors().size(), 5u);

    // On a stop knob the colour button comes on; on a midpoint nothing happens.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, widget(knob(1)).toPoint());
    EXPECT_TRUE(button.isOn());
    const size_t stops = gradient->mainColors().size();
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, widget(bar.rectForLinearityStepWithIndex(0).center()).toPoint());
    EXPECT_EQ(gradient->mainColors().size(), stops);

    // Arrows by 0.001, 0.005 and 0.05, clamped; Delete only above 2 stops.
    bar.colorsController().setSelectedObjects({inserted});
    bar.setFocus();
    const struct {
        Qt::KeyboardModifiers modifiers;
        double step;
    } arrows[] = {{{}, 0.001}, {Qt::AltModifier, 0.001}, {Qt::ShiftModifier, 0.005}, {Qt::ShiftModifier | Qt::AltModifier, 0.05}};
    for (const auto &t : arrows) {
        // Read before each key because the steps add up on the same stop.
        const double before = inserted->location();
        QTest::keyClick(&bar, Qt::Key_Right, t.modifiers);
        EXPECT_NEAR(inserted->location(), before + t.step, 1e-9);
    }
    inserted->setLocation(0.99);
    QTest::keyClick(&bar, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
    // 0.99 + 0.05 would be 1.04; the location stops at exactly 1.
    EXPECT_EQ(inserted->location(), 1);
    while (gradient->mainColors().size() > 2) {
        const size_t count = gradient->mainColors().size();
        QTest::keyClick(&bar, Qt::Key_Delete);
        // Asserted, not expected: a Delete that removed nothing would keep this loop running for
        // ever. It also shows that after a deletion another stop is selected for the next key.
        ASSERT_EQ(gradient->mainColors().size(), count - 1);
    }
    QTest::keyClick(&bar, Qt::Key_Delete);
    EXPECT_EQ(gradient->mainColors().size(), 2u);

    // Reversing (0, 0.3, 1; 0.5, 0.2) gives (1, 0.7, 0; 0.8, 0.5).
    makeGradient({red, green, blue}, {0, 0.3, 1});
    gradient->linearitySteps()[1]->setLocation(0.2);
    bar.reverseColors();
    // Keyed by colour, so the check does not depend on the order in which the reversed stops are
    // listed.
    std::map<const QMLibraryItem *, double> locations;
    for (const auto &step : gradient->mainColors())
        locations[step->color().get()] = step->location();
    EXPECT_NEAR(locations[red.get()], 1, 1e-9);
    EXPECT_NEAR(locations[green.get()], 0.7, 1e-9);
    EXPECT_NEAR(locations[blue.get()], 0, 1e-9);
    // The midpoints change places and are mirrored within their gaps: 1 − 0.2 = 0.8 comes first,
    // then 1 − 0.5 = 0.5.
    EXPECT_NEAR(gradient->linearitySteps()[0]->location(), 0.8, 1e-9);
    EXPECT_NEAR(gradient->linearitySteps()[1]->location(), 0.5, 1e-9);

    // On a stretch of one colour the new stop takes that stop colour; Alt a new colour of it.
    makeGradient({red, red, blue}, {0, 0.5, 1});
    const std::size_t colours = library->colors().size();
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, widget({10 + 0.25 * 280, 35}).toPoint());
    EXPECT_EQ(bar.selectedStop()->color(), red);
    EXPECT_EQ(library->colors().size(), colours);
    // At 0.35, not 0.25 again, because the stop just inserted has its knob there and a double
    // click on a knob inserts nothing.
    QTest::mouseDClick(&bar, Qt::LeftButton, Qt::AltModifier, widget({10 + 0.35 * 280, 35}).toPoint());
    EXPECT_NE(bar.selectedStop()->color(), red);
    EXPECT_EQ(QMColor::asColor(bar.selectedStop()->color())->nsColor(), qm::Color::rgb(1, 0, 0));
}

TEST(QMGradientEditor, AStopColourSharedWithAShapeGivesWayBeforePicking)
{
    auto document = QMDocument::makeDocument();
    QMLibrary *library = document->library();
    auto shared = QMColor::colorWithName(QStringLiteral("Shared"), qm::Color::rgb(1, 0, 0), library);
    library->addLibraryItem(shared);
    auto other = QMColor::colorWithName(QStringLiteral("Other"), qm::Color::rgb(0, 0, 1), library);
    library->addLibraryItem(other);
    auto gradient = QMGradient::gradientWithName(QStringLiteral("Dusk"), {shared, other}, {0, 1}, library);
    library->addLibraryItem(gradient);
    auto canvas = document->desks().front()->canvases().front();
    auto shape = QMRectangle::rectangleWithCanvas(canvas.get());
    shape->setFill(shared);
    canvas->rootGroup()->addGraphic(shape);
    // The case rests on this: the colour must be in use by both the gradient and the shape, or
    // changing it in place would harm nobody.
    ASSERT_GE(shared->numberOfUses(), 2u);

    QMObjectController controller;
    controller.setSelectedObjects({gradient});
    QWidget host;
    auto *editor = new QMGradientViewController(&controller, document.get(), &host);
    ASSERT_EQ(editor->gradientControl()->selectedStop()->color(), shared);
    QMColorPickerController *picker = editor->colorPickerController();
    picker->setColor(qm::Color::rgb(0, 1, 0));
    // Plays an edit in the picker: the new colour is set, then a slider reports a change, which
    // must end with the stop holding a colour of its own.
    picker->controlValueDidChange(picker->alphaSlider());
    const auto stop = editor->gradientControl()->selectedStop();
    EXPECT_NE(stop->color(), shared);
    EXPECT_EQ(QMColor::asColor(stop->color())->name(), QStringLiteral("Dusk Color"));
    EXPECT_EQ(QMColor::asColor(stop->color())->nsColor(), picker->color());
    EXPECT_EQ(shared->nsColor(), qm::Color::rgb(1, 0, 0)) << "the shape keeps its colour";
}

} // namespace
