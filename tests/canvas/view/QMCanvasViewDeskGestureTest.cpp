// Drags of canvases on the desk, the origin, guides, variables and cap insets through mouse
// events on the real view; where a drag edits the document, the archive afterwards equals
// the one the same edit through the model gives.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "CanvasGestureTestSupport.h"
#include "canvas/tiles/QMCanvasGizmos.h"
#include "graphics/QMRectangle.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "library/QMVariable.h"

using qm::Point;
using qm::Rect;

namespace {

// Fixture for drags of what lies on and around a canvas. Tests press through the base fixture's
// mouse helpers; expectSameAsModelEdit then ties a gesture to one undo step and to the archive of
// the plain model edit. The origin sheet is replaced by a recorder, so a test decides when and how
// it is answered.
class CanvasDeskGestureTest : public CanvasGestureTest {
protected:
    void SetUp() override
    {
        // Archive classes and handles are in place before the base set-up runs. The sheet has to
        // wait until after it, because it is set on view.
        QMDocument::registerArchiveClasses();
        // The canvases' own handles: move band, resize handles, guides, cap insets, variables.
        QMCanvasView::install();
        CanvasGestureTest::SetUp();
        // The recorder returns at once without an answer, so the origin's drag stays undecided
        // until the test calls the stored function.
        view->setOriginSheet([this](const QString &message, const QString &, const QStringList &buttons,
                                    const std::function<void(int)> &done) {
            sheetMessage = message;
            sheetButtons = buttons;
            answer = done;
        });
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the handles go only after the base fixture has been torn down.
        CanvasGestureTest::TearDown();
        QMCanvasGizmos::uninstall();
    }

    // Press at the widget point, move by the screen delta in two motions, release.
    void dragBy(QPointF from, QPointF delta)
    {
        // The delta is in widget pixels with y down, so {0, -37} pulls upwards. The stop halfway
        // gives the gesture two separate moves before the release.
        pressAt(from);
        moveToAt(from + delta / 2);
        moveToAt(from + delta);
        release();
    }
    void zoomTo(double zoom, Point deskCentre)
    {
        // The target and the current zoom get the same value, so no zoom change is left pending.
        // The offset is the desk point to centre on, and it takes effect on screen through
        // scrollToOffset.
        view->setTargetZoom(zoom);
        view->setZoom(zoom);
        view->setOffset(deskCentre);
        view->scrollToOffset();
    }
    QRectF widgetRectOf(const QMGraphic &graphic) const
    {
        // Goes from canvas space through the view to the widget, so two equal results mean the
        // graphic stayed at the same place on screen, whatever its canvas or the scrolling did.
        return view->widgetRectForViewRect(
            view->geometry()->viewRectForModelRect(graphic.rectInCanvasSpace(), *canvas));
    }
    // Runs the gesture, then checks that one undo restores the archive and that the model
    // edit gives the gesture's archive (the view's scrolling included).
    void expectSameAsModelEdit(const std::function<void()> &gesture, const std::function<void()> &edit)
    {
        // With the undo history emptied, the single undo below can take back nothing but the
        // gesture; one that left two steps would fail the comparison with the earlier archive.
        resetUndo(*document);
        const QByteArray before = document->archivedData();
        const Point offsetBefore = view->offset();
        gesture();
        settle();
        const QByteArray after = document->archivedData();
        const Point offset = view->offset();
        EXPECT_TRUE(after != before) << "the gesture changed nothing";
        document->undoManager()->undo();
        // The view's scrolling is archived with the desk and undo leaves it.
        view->setOffset(offsetBefore);
        EXPECT_TRUE(document->archivedData() == before) << "undo";
        // The edit runs on the restored document inside one change group, so a caller can take it
        // back with one undo. On return the document holds the model edit's result, not the
        // gesture's; the archive comparison is what lets callers' later checks speak for both.
        document->beginChanges();
        edit();
        document->endChanges();
        // The gesture's scrolling is put back first, since the offset is part of the archive and
        // would make equal documents differ.
        view->setOffset(offset);
        EXPECT_TRUE(document->archivedData() == after) << "model edit";
    }

    QString sheetMessage;
    QStringList sheetButtons;
    // Set when the sheet is asked. Answers count from 1000 in button order: 1000 is the first
    // button and 1001 the second.
    std::function<void(int)> answer;
};

// ---- Canvases ---------------------------------------------------------------------------------------

TEST_F(CanvasDeskGestureTest, AMovedCanvasSnapsFlushOrAtTheGapBesideAnother)
{
    setCanvasSize(100, 60);
    // The drags stop 3 or 4 units from the snapped place. In the first row the other canvas ends
    // at -300 + 150 = -150, and 7 further right is -143, while the drag alone gives -140. In the
    // third the drag puts the top at 120 + 60 = 180, and the snap takes it to 200 - 16 = 184, so y
    // is 124.
    const struct {
        Rect other;
        QPointF drag;
        Point expected;
    } cases[] = {
        {{-300, 0, 150, 100}, {-140, 0}, {-143, 0}}, // 7 right of the other's right side
        {{-300, 0, 150, 100}, {-297, 0}, {-300, 0}}, // flush with its left side
        {{0, 200, 100, 100}, {0, -120}, {0, 124}},   // 16 below the other's bottom
        {{0, -200, 100, 100}, {0, 80}, {0, -84}},    // 16 above its top
    };
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(100, 100));
    for (const auto &c : cases) {
        // Each row starts from the same place, because the row before leaves the canvas where it
        // snapped.
        canvas->setBounds(Rect(0, 0, 100, 60));
        other->setBounds(c.other);
        desk->setSingleSelectedCanvas(canvas);
        commit();
        zoomTo(1, {50, 30});
        // Seven units above the top edge at 60. The check below makes sure the press takes hold of
        // the move band, so a miss shows up there and not as a wrong position.
        const QPointF band = atDesk({50, 67});
        ASSERT_TRUE(view->isMoveCanvasGizmoAtPoint(view->viewPointForWidgetPoint(band)));
        expectSameAsModelEdit([&] { dragBy(band, c.drag); },
                              [&] { canvas->setBounds(Rect(c.expected, qm::Size(100, 60))); });
        EXPECT_EQ(canvas->bounds(), Rect(c.expected, qm::Size(100, 60))) << c.drag.x() << ", " << c.drag.y();
        EXPECT_EQ(other->bounds(), c.other);
        // The guides and the locked desk bounds serve the drag alone and must be gone once the
        // button is up.
        EXPECT_TRUE(view->deskStaticMagnets().empty());
        EXPECT_TRUE(desk->lockedBounds().isEmpty());
    }
}

TEST_F(CanvasDeskGestureTest, AtZoomTwoTheCanvasMovesByTheScreenDistanceHalvedAndRounded)
{
    setCanvasSize(100, 60);
    zoomTo(2, {50, 30});
    // Halves round away from zero: 3 pixels at zoom 2 are 1.5 units and give 2, -3 give -2, and 1
    // pixel gives 1. The same number is dragged on both axes, so y must come out as the negative
    // of x.
    const struct {
        double screen;
        double units;
    } cases[] = {{3, 2}, {-3, -2}, {1, 1}, {4, 2}, {-8, -4}};
    for (const auto &c : cases) {
        canvas->setBounds(Rect(0, 0, 100, 60));
        commit();
        zoomTo(2, {50, 30});
        // Screen y down is desk y negative.
        ASSERT_TRUE(view->isMoveCanvasGizmoAtPoint(view->viewPointForWidgetPoint(atDesk({50, 64}))));
        dragBy(atDesk({50, 64}), {c.screen, c.screen});
        EXPECT_EQ(canvas->position(), Point(c.units, -c.units)) << c.screen;
    }
}

TEST_F(CanvasDeskGestureTest, OptionAtThePressAndTheFirstMoveDragsCopies)
{
    setCanvasSize(100, 60);
    zoomTo(1, {50, 30});
    for (const bool late : {false, true}) {
        // Counted anew in each round, because the first round leaves its copy on the desk.
        const std::size_t canvases = desk->canvases().size();
        if (!late)
            modifiers = Qt::AltModifier;
        pressAt(atDesk({50, 67}));
        // Here the key goes down between the press and the first move, which is already too late
        // for a copy.
        if (late)
            setKeys(Qt::AltModifier, Qt::Key_Alt);
        moveToAt(atDesk({80, 67}));
        moveToAt(atDesk({200, 67}));
        release();
        modifiers = Qt::NoModifier;
        if (late) {
            // The key's step came after the press: no copy, the canvas itself moved.
            EXPECT_EQ(desk->canvases().size(), canvases);
            EXPECT_EQ(canvas->position(), Point(150, 0));
            continue;
        }
        // The original keeps its bounds while the copy, last in the desk's list, takes the whole
        // distance from 50 to 200 and becomes the selected canvas.
        ASSERT_EQ(desk->canvases().size(), canvases + 1);
        EXPECT_EQ(canvas->bounds(), Rect(0, 0, 100, 60));
        const auto &copy = desk->canvases().back();
        EXPECT_EQ(copy->bounds(), Rect(150, 0, 100, 60));
        EXPECT_EQ(desk->singleSelectedCanvas(), copy);
        // The next round presses on the original again, so the selection goes back to it from the
        // copy.
        desk->setSingleSelectedCanvas(canvas);
        commit();
    }
}

TEST_F(CanvasDeskGestureTest, ResizingFollowsTheHandleSnapsSquareAndKeepsOneUnit)
{
    // A side pulled past the opposite one stops a unit before it: the left side would reach 150,
    // but the right one is at 100, so it stays at 99 with width 1. Near a square the size snaps:
    // 100 - 37 = 63 becomes the height 60, and 60 + 37 = 97 becomes the width 100. Away from that
    // it follows the pointer, as the corner does to 130 by 85.
    const struct {
        const char *what;
        Point handle; // canvas point of the pressed handle
        QPointF drag;
        Rect expected;
    } cases[] = {
        {"left past the right side", {0, 30}, {150, 0}, {99, 0, 1, 60}},
        {"bottom past the top", {50, 0}, {0, -100}, {0, 59, 100, 1}},
        {"right near square", {100, 30}, {-37, 0}, {0, 0, 60, 60}},
        {"top near square", {50, 60}, {0, -37}, {0, 0, 100, 100}},
        {"top right corner", {100, 60}, {30, -25}, {0, 0, 130, 85}},
        // Measured from the handle, not from the press beside it.
        {"right, pressed beside the handle", {101, 10}, {-37, 0}, {0, 0, 60, 60}},
        {"left", {0, 30}, {-20, 0}, {-20, 0, 120, 60}},
    };
    for (const auto &c : cases) {
        canvas->setBounds(Rect(0, 0, 100, 60));
        commit();
        zoomTo(1, {50, 30});
        const QPointF press = at(c.handle);
        ASSERT_TRUE(view->isResizeCanvasGizmoAtPoint(view->viewPointForWidgetPoint(press))) << c.what;
        expectSameAsModelEdit([&] { dragBy(press, c.drag); }, [&] { canvas->setBounds(c.expected); });
        EXPECT_EQ(canvas->bounds(), c.expected) << c.what;
    }
}

TEST_F(CanvasDeskGestureTest, ResizingKeepsTheGraphicsWhereTheyAreOnTheDesk)
{
    const auto shape = add(QMRectangle::rectangleWithCanvas(canvas.get()), Rect(20, 10, 30, 20), none());
    for (const bool flipped : {false, true}) {
        // Side 1 takes the top edge and -1 the bottom one. The bottom is the harder case: pulling
        // it moves the corner of the canvas's bounds, and the shape must still not move on the
        // desk.
        for (const double side : {-1.0, 1.0}) {
            canvas->setIsFlipped(flipped);
            canvas->setBounds(Rect(0, 0, 100, 60));
            // A flipped canvas has its origin at the top.
            canvas->setOrigin({0, flipped ? 60.0 : 0.0});
            commit();
            zoomTo(1, {50, 30});
            resetUndo(*document);
            const QRectF before = widgetRectOf(*shape);
            const QPointF press = atDesk({50, side > 0 ? 60.0 : 0.0});
            // The sign makes both drags point outwards, 15 up at the top and 15 down at the
            // bottom, so the height becomes 60 + 15 = 75 either way.
            dragBy(press, {0, -side * 15});
            EXPECT_EQ(canvas->bounds().size.height, 75) << flipped << side;
            EXPECT_EQ(widgetRectOf(*shape), before) << flipped << side;
            // Takes the resize back before the next combination is set up.
            document->undoManager()->undo();
        }
    }
}

TEST_F(CanvasDeskGestureTest, AMoveThatExtendsTheDeskLeavesTheCanvasesStillOnScreen)
{
    setCanvasSize(100, 60);
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(100, 60));
    other->setBounds(Rect(120, 0, 100, 60));
    desk->setSingleSelectedCanvas(canvas);
    commit();
    zoomTo(1, {110, 30});
    // Remembers where the canvas that is not dragged stands on screen. The desk's bounds grow to
    // -200 on the left, and this point must come out unchanged after that.
    const QPointF otherBefore = at({0, 0}, other.get());
    const QPointF band = atDesk({50, 67});
    pressAt(band);
    moveToAt(band + QPointF(-100, 0));
    moveToAt(band + QPointF(-200, 0));
    // Taken after the last move but before the release, so the final check catches a jump that
    // happens only when the button goes up.
    const QPointF movedDuringDrag = at({0, 0});
    release();
    EXPECT_EQ(canvas->position(), Point(-200, 0));
    EXPECT_EQ(desk->bounds().origin.x, -200);
    EXPECT_EQ(at({0, 0}, other.get()), otherBefore);
    EXPECT_EQ(at({0, 0}), movedDuringDrag);
}

// ---- Panning ------------------------------------------------------------------------------------------

TEST_F(CanvasDeskGestureTest, TheSpaceBarPansEvenOverAHandle)
{
    setCanvasSize(100, 60);
    zoomTo(2, {50, 30});
    const QPointF corner = at({100, 60});
    ASSERT_TRUE(view->isResizeCanvasGizmoAtPoint(view->viewPointForWidgetPoint(corner)));
    const QPointF origin = at({0, 0});
    resetUndo(*document);
    // The space bar's state is set straight on the view, and it has to be on before the press for
    // the drag to pan and not to resize.
    view->setSpacePressed(true);
    dragBy(corner, {-30, 20});
    view->setSpacePressed(false);
    EXPECT_EQ(canvas->bounds(), Rect(0, 0, 100, 60));
    // Panning follows the pointer pixel for pixel, so zoom 2 does not halve the distance as it
    // does for a moved canvas.
    EXPECT_EQ(at({0, 0}), origin + QPointF(-30, 20));
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// ---- Origin -------------------------------------------------------------------------------------------

TEST_F(CanvasDeskGestureTest, AnOriginReleasedWhereItStartedAsksNothingAndLeavesNoStep)
{
    canvas->setOrigin({100, 100});
    commit();
    resetUndo(*document);
    const QPointF origin = at({100, 100});
    pressAt(origin);
    // The canvas's origin changes during the drag, before any question is asked; coming back to
    // the start must therefore leave no trace of it.
    moveToAt(origin + QPointF(40, 0));
    EXPECT_EQ(canvas->origin(), Point(140, 100));
    EXPECT_TRUE(view->isOriginHovered());
    moveToAt(origin);
    release();
    settle();
    // The list is filled only by the recorder, so an empty one proves that the sheet was not asked
    // for.
    EXPECT_TRUE(sheetButtons.isEmpty());
    EXPECT_EQ(canvas->origin(), Point(100, 100));
    EXPECT_FALSE(document->undoManager()->canUndo());
    // Level 0 means the undo group opened for the drag was closed, even though there was nothing
    // to keep.
    EXPECT_EQ(document->undoManager()->groupingLevel(), 0);
}

TEST_F(CanvasDeskGestureTest, TheOriginSheetOffersAFlipOnlyWhereTheAxisShouldTurn)
{
    const QStringList flipButtons{QStringLiteral("Move Origin and Flip"), QStringLiteral("Move Origin"),
                                  QStringLiteral("Cancel")};
    const QStringList moveButtons{QStringLiteral("Move"), QStringLiteral("Cancel")};
    // A flip is offered when a flipped OS X canvas gets its origin at the bottom, y 0, or an
    // unflipped iOS canvas at the top, y 300. The flipped web canvas and a point in the middle get
    // the plain move. The first two rows differ only in the answer, which decides whether the axis
    // turns and how the undo step is named.
    const struct {
        const char *what;
        int target;
        bool flipped;
        Point to;
        QStringList buttons;
        int answer;
        bool flippedAfter;
        const char *undoName;
    } cases[] = {
        {"bottom of a flipped OS X canvas", 1, true, {100, 0}, flipButtons, 1000, false, "Move Origin and Flip Y Axis"},
        {"same, moved without flipping", 1, true, {100, 0}, flipButtons, 1001, true, "Move Origin"},
        {"bottom of a flipped web canvas", 32, true, {100, 0}, moveButtons, 1000, true, "Move Origin"},
        {"top of an iOS canvas", 2, false, {100, 300}, flipButtons, 1000, true, "Move Origin and Flip Y Axis"},
        {"middle", 1, false, {120, 80}, moveButtons, 1000, false, "Move Origin"},
    };
    for (const auto &c : cases) {
        document->setOperatingSystem(c.target);
        canvas->setIsFlipped(c.flipped);
        canvas->setOrigin({100, 100});
        commit();
        resetUndo(*document);
        // Without this, the buttons of the row before could satisfy the check when no sheet came
        // up.
        sheetButtons.clear();
        expectSameAsModelEdit(
            [&] {
                press({100, 100});
                moveTo({110, 50});
                moveTo(c.to);
                release();
                settle();
                EXPECT_EQ(sheetButtons, c.buttons) << c.what;
                // An ASSERT leaves only this lambda, not the test; it is here because calling an
                // empty function would throw.
                ASSERT_TRUE(answer) << c.what;
                EXPECT_TRUE(view->isOriginHovered());
                // The origin keeps its hover while the sheet waits and loses it with the answer,
                // which also closes the undo group.
                answer(c.answer);
                EXPECT_EQ(canvas->origin(), c.to) << c.what;
                EXPECT_EQ(canvas->isFlipped(), c.flippedAfter) << c.what;
                EXPECT_EQ(undoName(), QString::fromLatin1(c.undoName)) << c.what;
                EXPECT_EQ(document->undoManager()->groupingLevel(), 0) << c.what;
                EXPECT_FALSE(view->isOriginHovered());
            },
            [&] {
                // In rows without a flip, flippedAfter equals the value set at the start, so only
                // the origin differs from the state before.
                canvas->setOrigin(c.to);
                canvas->setIsFlipped(c.flippedAfter);
            });
    }
}

TEST_F(CanvasDeskGestureTest, CancelPutsTheOriginBackAndTheOriginFollowsInHalfUnits)
{
    // With the pixel grid and the guides off, rounding to half units is the only thing that shifts
    // the pointer's position.
    document->setUsePixelGrid(false);
    document->setUseGuides(false);
    canvas->setOrigin({100, 100});
    commit();
    resetUndo(*document);
    // A shape drawn before: Cancel takes back the origin's drag alone.
    view->setTool(1);
    drag({20, 20}, {60, 50});
    ASSERT_EQ(numberOfGraphics(), 1u);
    const QString drawn = undoName();
    zoomTo(4, {100, 100});
    press({100, 100});
    // The pointer's nearest half unit, kept by the canvas.
    moveTo({90.3, 110.2});
    // 90.3 lies nearer to 90.5 than to 90, and 110.2 nearer to 110 than to 110.5.
    EXPECT_EQ(canvas->origin(), Point(90.5, 110));
    moveTo({91.7, 110.8});
    EXPECT_EQ(canvas->origin(), Point(91.5, 111));
    release();
    settle();
    ASSERT_EQ(sheetButtons.size(), 2);
    // The second of the two buttons, Cancel. The shape's step must stay the one on offer to undo.
    answer(1001);
    EXPECT_EQ(canvas->origin(), Point(100, 100));
    EXPECT_EQ(document->undoManager()->groupingLevel(), 0);
    EXPECT_EQ(numberOfGraphics(), 1u);
    EXPECT_EQ(undoName(), drawn);
    EXPECT_FALSE(document->undoManager()->canRedo()) << "the cancelled drag is offered to redo";
}

// ---- Guides -------------------------------------------------------------------------------------------

class CanvasGuideGestureTest : public CanvasDeskGestureTest {
protected:
    void SetUp() override
    {
        CanvasDeskGestureTest::SetUp();
        document->setShowCustomGuides(true);
        // One vertical guide at x 100, given by two points a unit apart. The undo history is
        // emptied afterwards, so that adding it is not a step the tests could undo.
        canvas->addCustomLineMagnetWithLine({{100, 0}, {100, 1}});
        commit();
        resetUndo(*document);
    }
    // Where each vertical guide starts.
    std::vector<Point> guides() const
    {
        std::vector<Point> starts;
        // Magnets of other kinds are passed over. The order of the list is kept, and the tests
        // compare it as it stands.
        for (const auto &magnet : canvas->customLineMagnets())
            if (auto line = std::dynamic_pointer_cast<QMStaticMagnetLine>(magnet))
                starts.push_back(line->line().start);
        return starts;
    }
};

TEST_F(CanvasGuideGestureTest, AGuideMovesInWholeUnitsOrHalvesWithOptionAndLeavesOneCopy)
{
    // In the plain row 150.3 becomes 150, with Option 150.5. The guide's start follows the pointer
    // vertically too, which gives y 10 for the move from 150 to 160. With Option the guide left
    // behind comes first in the list, at 100, or at 120 when the key comes after the first move.
    const struct {
        const char *what;
        Qt::KeyboardModifiers atPress, later;
        double to;
        std::vector<Point> expected;
    } cases[] = {
        {"plain", Qt::NoModifier, Qt::NoModifier, 150.3, {{150, 10}}},
        {"option", Qt::AltModifier, Qt::AltModifier, 150.3, {{100, 0}, {150.5, 10}}},
        // The copy comes at the first step with Option, from where the guide is then.
        {"option late", Qt::NoModifier, Qt::AltModifier, 150.8, {{120, 0}, {151, 10}}},
    };
    for (const auto &c : cases) {
        zoomTo(4, {125, 150});
        expectSameAsModelEdit(
            [&] {
                modifiers = c.atPress;
                press({100, 150});
                moveTo({120, 150});
                if (c.later != c.atPress)
                    setKeys(c.later, Qt::Key_Alt);
                moveTo({c.to, 150});
                // Letting the key go before the last move must neither remove the copy nor make
                // another. The target 150.8 gives 151 in halves as well as in whole units, so the
                // result does not depend on the key here.
                if (c.later != c.atPress)
                    setKeys(c.atPress, Qt::Key_Alt);
                moveTo({c.to, 160});
                release();
                modifiers = Qt::NoModifier;
            },
            [&] {
                canvas->setCustomLineMagnets({});
                for (const Point &p : c.expected)
                    canvas->addCustomLineMagnetWithLine({p, {p.x, p.y + 1}});
            });
        EXPECT_EQ(guides(), c.expected) << c.what;
        // Takes back the model edit that the helper left in place, so the next row finds the
        // single guide at 100.
        document->undoManager()->undo();
    }
}

TEST_F(CanvasGuideGestureTest, AGuideDroppedOffTheCanvasGoesOneStillCrossingItStays)
{
    // The canvas is 400 wide and both of its edges count as inside: 0 and 400 keep the guide, -1
    // and 401 remove it. 399.4 is rounded to 399 and stays.
    const struct {
        double to;
        bool stays;
    } cases[] = {{401, false}, {400, true}, {0, true}, {-1, false}, {-150, false}, {399.4, true}};
    for (const auto &c : cases) {
        zoomTo(1, {200, 150});
        press({100, 150});
        moveTo({c.to, 150});
        // The cursor announces the removal during the drag, before the button is released.
        EXPECT_EQ(view->hoverCursor() == QMGizmoCursor::disappearingItem(), !c.stays) << c.to;
        release();
        EXPECT_EQ(guides().size(), c.stays ? 1u : 0u) << c.to;
        if (c.stays) {
            EXPECT_EQ(guides().front(), Point(std::round(c.to), 0));
        }
        // Moving and removing are one step each, so a single undo brings the guide back to 100 in
        // either case.
        document->undoManager()->undo();
        ASSERT_EQ(guides(), std::vector<Point>{Point(100, 0)});
    }
}

// ---- Variables and cap insets ----------------------------------------------------------------------

TEST_F(CanvasDeskGestureTest, APointVariableFollowsTheScreenAtZoomTwoInItsOwnAxes)
{
    document->setVariableShowMode(2);
    auto variable = document->library()->addVariableWithName(QStringLiteral("corner"), QMVariableKindPoint);
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        canvas->setOrigin({0, flipped ? 300.0 : 0.0});
        variable->setPointValue({100, 100});
        commit();
        zoomTo(2, {100, 150});
        // The marker's place counted from the bottom of the canvas. Flipped, the origin is at 300
        // and y runs down, so the variable's 100 lies at 300 - 100 = 200.
        const Point marker(100, flipped ? 200 : 100);
        // Ten pixels at zoom 2 are 5 units. Moving up adds to y on the plain canvas, giving 105,
        // and takes from it on the flipped one, giving 95.
        expectSameAsModelEdit([&] { dragBy(at(marker), {10, -10}); },
                              [&] { variable->setPointValue({105, flipped ? 95.0 : 105.0}); });
        EXPECT_EQ(variable->pointValue(), Point(105, flipped ? 95 : 105)) << flipped;
        EXPECT_TRUE(desk->lockedBounds().isEmpty());
    }
}

TEST_F(CanvasDeskGestureTest, ARectangleVariableResizedPastItsOtherSideGetsANegativeSize)
{
    document->setVariableShowMode(2);
    auto variable = document->library()->addVariableWithName(QStringLiteral("frame"), QMVariableKindRectangle);
    variable->setRectValue({50, 50, 40, 20});
    commit();
    resetUndo(*document);
    zoomTo(1, {200, 150});
    // The press is on the middle of the left side. It goes from 50 to 110 while the right side
    // stays at 50 + 40 = 90, so the width is 90 - 110 = -20. A canvas would stop at one unit
    // instead.
    expectSameAsModelEdit([&] { dragBy(at({50, 60}), {60, 0}); },
                          [&] { variable->setRectValue({110, 50, -20, 20}); });
    document->undoManager()->redo();
    EXPECT_EQ(variable->rectValue(), Rect(110, 50, -20, 20));
}

TEST_F(CanvasDeskGestureTest, CapInsetLinesDraggedOntoEachOtherStayOneUnitApart)
{
    canvas->setScissorsMode(3);
    canvas->setCapLeftPosition(100);
    canvas->setCapRightPosition(300);
    commit();
    resetUndo(*document);
    zoomTo(1, {200, 150});
    press({100, 305});
    // The lines are gripped just above the canvas, at 305 over a height of 300. The dragged handle
    // is known to the canvas only between press and release.
    ASSERT_NE(canvas->draggedCapInsetGizmo(), nullptr);
    moveTo({200, 305});
    EXPECT_EQ(canvas->capLeftPosition(), 200);
    moveTo({300, 305});
    release();
    // Only the distance is checked, so the test leaves open which of the two lines gives way.
    EXPECT_EQ(canvas->capRightPosition() - canvas->capLeftPosition(), 1);
    EXPECT_EQ(canvas->draggedCapInsetGizmo(), nullptr);
}

} // namespace
