// The oval section's arc control on the real widget: the full-circle rule, dragging either
// handle (continuous turns, 45-degree steps, both handles with Control) and what it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <QCheckBox>
#include <QImage>
#include <QTest>

#include "common/ScopedModifiers.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "ui/controls/QMObjectController.h"
#include "ui/inspectors/QMArcControl.h"

namespace {

struct ArcFixture {
    ArcFixture()
    {
        QMDocument::registerArchiveClasses(); // the maker of new library items
        document = QMDocument::makeDocument();
        const auto canvas = document->desks().front()->canvases().front();
        oval = QMOval::ovalWithCanvas(canvas.get());
        oval->setFrame(qm::Rect(0, 0, 40, 40));
        canvas->rootGroup()->addGraphic(oval);
        canvas->setSelection({oval}); // only selected graphics tell their observers of changes
        controller.setSelectedObjects({oval});
        control.resize(84, 84);
        control.setTarget(&controller);
        control.show();
    }
    // The widget point (y down) at an angle and radius around the control's centre.
    QPoint at(double degrees, double radius = 30) const
    {
        const qm::Point c = control.center();
        const double a = degrees * std::numbers::pi / 180;
        return QPoint(int(std::lround(c.x + radius * std::cos(a))), control.height() - int(std::lround(c.y + radius * std::sin(a))));
    }
    std::shared_ptr<QMDocument> document;
    std::shared_ptr<QMOval> oval;
    QMObjectController controller;
    QMArcControl control;
};

TEST(QMArcControl, FullCirclesAreEqualSinglePrecisionRemainders)
{
    struct Row {
        double start, end;
        bool full;
    };
    for (const Row &row : {Row{0, 360, true}, Row{0, 720, true}, Row{10, 370.0005, true}, Row{-90, 270, false},
                           Row{0, 90, false}}) {
        EXPECT_EQ(QMArcControl::isFullCircle(row.start, row.end), row.full) << row.start << " " << row.end;
        ArcFixture f;
        QCheckBox closed;
        f.control.setClosedButton(&closed);
        f.oval->setStartAngle(row.start);
        f.oval->setEndAngle(row.end);
        f.control.grab();
        EXPECT_EQ(closed.isEnabled(), !row.full);
    }
}

TEST(QMArcControl, DraggingStoresWholeDegreesOnTheNearestTurn)
{
    ArcFixture f;
    // One click at 120 degrees with both angles 0 stores 120, not a turn away.
    QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(120));
    EXPECT_EQ(f.oval->startAngle(), 120);
    QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(120));
    EXPECT_FALSE(f.control.isHighlightedStart());

    // A full turn counterclockwise runs on past 360.
    f.oval->setStartAngle(0);
    f.oval->setEndAngle(180);
    QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(0));
    for (int degrees = 10; degrees <= 360; degrees += 10)
        QTest::mouseMove(&f.control, f.at(degrees));
    QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(0));
    EXPECT_NEAR(f.oval->startAngle(), 360, 2);
    EXPECT_EQ(f.oval->endAngle(), 180);

    // With Shift: the press jumps exactly, the drag moves in steps of 45.
    f.oval->setStartAngle(0);
    {
        ScopedModifiers shift(QMMagnetController::ShiftKey);
        QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(10));
        EXPECT_NEAR(f.oval->startAngle(), 10, 1);
        QTest::mouseMove(&f.control, f.at(60));
        EXPECT_EQ(f.oval->startAngle(), 45);
        QTest::mouseMove(&f.control, f.at(80));
        EXPECT_EQ(f.oval->startAngle(), 90);
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(80));
    }

    // With Control both move and the arc keeps its size.
    f.oval->setStartAngle(0);
    f.oval->setEndAngle(90);
    {
        ScopedModifiers control(QMMagnetController::ControlKey);
        QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(0));
        QTest::mouseMove(&f.control, f.at(30));
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(30));
    }
    EXPECT_NEAR(f.oval->startAngle(), 30, 1);
    EXPECT_NEAR(f.oval->endAngle() - f.oval->startAngle(), 90, 1e-9);

    // Halfway between the handles the start handle is taken.
    f.oval->setStartAngle(0);
    f.oval->setEndAngle(180);
    QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(90, 0) );
    EXPECT_TRUE(f.control.isHighlightedStart());
    QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(90, 0));
}

// Each mouse event comes in a pass of the event loop of its own; the drag is still one undo
// step, and undoing it restores the angle from before the press.
TEST(QMArcControl, ADragIsOneUndoStep)
{
    ArcFixture f;
    f.oval->setStartAngle(0);
    f.oval->setEndAngle(180);
    auto &undo = *f.document->undoManager();
    undo.closeEventGroup();
    undo.removeAllActions();
    QTest::mousePress(&f.control, Qt::LeftButton, {}, f.at(10));
    for (int degrees : {20, 30, 40, 50}) {
        undo.closeEventGroup();
        QTest::mouseMove(&f.control, f.at(degrees));
    }
    undo.closeEventGroup();
    QTest::mouseRelease(&f.control, Qt::LeftButton, {}, f.at(50));
    undo.closeEventGroup();
    ASSERT_NEAR(f.oval->startAngle(), 50, 1);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(f.oval->startAngle(), 0);
    EXPECT_FALSE(undo.canUndo()) << "the drag left more than one step";
}

// Whether the drawing differs from the background at a point given by angle and radius
// around the ring's centre.
bool painted(const QImage &image, const ArcFixture &f, double degrees, double radius)
{
    const qm::Point c = f.control.center();
    const double a = degrees * std::numbers::pi / 180;
    const int x = int(std::floor(c.x - 0.5 + radius * std::cos(a)));
    const int y = image.height() - 1 - int(std::floor(c.y - 0.5 + radius * std::sin(a)));
    return image.pixel(x, y) != image.pixel(1, 1);
}

TEST(QMArcControl, AClosedPieIsFilledToItsCentreAnOpenArcGetsASecondWiderStroke)
{
    ArcFixture f;
    // From 0 clockwise to 90: three quarters of the ring, the quarter from 0 to 90 left out.
    f.oval->setStartAngle(0);
    f.oval->setEndAngle(90);
    f.oval->setIsClosed(true);
    const QImage pie = f.control.grab().toImage();
    f.oval->setIsClosed(false);
    const QImage arc = f.control.grab().toImage();
    // Inside the left-out quarter, near the centre: the open arc's chord region covers it,
    // the pie does not.
    EXPECT_FALSE(painted(pie, f, 45, 4));
    EXPECT_TRUE(painted(arc, f, 45, 4));
    // In the swept part both are filled.
    EXPECT_TRUE(painted(pie, f, 225, 10));
    EXPECT_TRUE(painted(arc, f, 225, 10));
    // Just outside the ring's 1-point line only the 2-point stroke reaches.
    EXPECT_TRUE(painted(arc, f, 180, 22.9));
    EXPECT_FALSE(painted(pie, f, 180, 22.9));
}

} // namespace
