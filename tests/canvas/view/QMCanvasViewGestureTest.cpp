#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

#include "CanvasGestureTestSupport.h"
#include "document/QMCodeViewInterface.h"
#include "theme/QMStyle.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMSymbol.h"
#include "platform/TextLayout.h"

using qm::Point;
using qm::Rect;

namespace {

QMRectangularGraphic *onlyRectangular(const std::vector<QMGraphic *> &graphics)
{
    return graphics.size() == 1 ? dynamic_cast<QMRectangularGraphic *>(graphics.front()) : nullptr;
}

TEST_F(CanvasGestureTest, AClickWithTheRectangleToolMakesTheDefaultSquareCentredOnTheClick)
{
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        commit();
        view->setTool(1);
        click({100, 120});
        auto *made = dynamic_cast<QMRectangle *>(onlyRectangular(selected()));
        ASSERT_TRUE(made) << flipped;
        const Rect r = made->rectInCanvasSpace();
        EXPECT_EQ(r.size, qm::Size(50, 50));
        EXPECT_EQ(made->y(), flipped ? -50 : 0) << flipped;
        EXPECT_EQ(r.origin, Point(75, flipped ? 96 : 95)) << flipped;
        EXPECT_EQ(undoName(), QStringLiteral("Create %1").arg(made->name()));
        EXPECT_EQ(view->tool(), 0);
        EXPECT_FALSE(view->isCreatingGraphics());
        EXPECT_FALSE(view->isModifyingGraphics());
    }
}

TEST_F(CanvasGestureTest, DraggingSpansTheGraphicEitherWayAndShiftSquaresAtOnce)
{
    view->setTool(3);
    press({50, 60});
    moveTo({150, 120});
    auto *oval = dynamic_cast<QMOval *>(onlyRectangular(selected()));
    ASSERT_TRUE(oval);
    EXPECT_TRUE(view->isCreatingGraphics());
    EXPECT_EQ(oval->rectInCanvasSpace(), Rect(50, 60, 100, 60));
    // The key alone, without a move, is a step.
    setKeys(Qt::ShiftModifier, Qt::Key_Shift);
    EXPECT_EQ(oval->rectInCanvasSpace(), Rect(50, 60, 60, 60));
    setKeys(Qt::NoModifier, Qt::Key_Shift);
    EXPECT_EQ(oval->rectInCanvasSpace(), Rect(50, 60, 100, 60));
    moveTo({10, 20});
    release();
    EXPECT_EQ(oval->rectInCanvasSpace(), Rect(10, 20, 40, 40));
    EXPECT_EQ(view->tool(), 0);
}

// The paints of a widget and its children and the code updates, in the order they came.
class PaintAndCodeLog : public QObject, public QMCodeViewInterface {
public:
    explicit PaintAndCodeLog(QWidget *widget) : m_widget(widget) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintAndCodeLog() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool isFirstResponder() const override { return false; }
    void setResources(const QMCodeResources &, const QString &, const QMCodeIdentifiers &) override {}
    void setWarnings(const QMCodeWarningList &) override { log.push_back("code"); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *widget = qobject_cast<const QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == m_widget || m_widget->isAncestorOf(widget)))
            log.push_back("paint");
        return false;
    }
    std::vector<std::string> log;

private:
    QWidget *m_widget;
};

// The code of a drag shows once the canvas has painted the release, straight after that paint;
// a paint that never comes holds it back for a while only, and a view out of sight not at all.
TEST_F(CanvasGestureTest, TheCodeOfADragFollowsThePaintOfItsRelease)
{
    const auto box = addRect(Rect(100, 100, 40, 40), color(1, 0, 0));
    auto codeClock = std::make_shared<QMManualClock>(10);
    document->setCodeUpdateClock(codeClock);
    PaintAndCodeLog log(view.get());
    document->setCodeViewController(&log);
    struct Case {
        const char *what;
        bool shown, paintFirst;
        double wait;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"painted", true, true, QMDocument::kCodeUpdatePaintWait, {"paint", "code"}},
        {"paint late", true, false, QMDocument::kCodeUpdatePaintWait, {"code", "paint"}},
        {"hidden", false, false, 0, {"code"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view->setVisible(c.shown);
        settle();
        log.log.clear();
        const Point from = box->rectInCanvasSpace().center();
        drag(from, {from.x + 10, from.y + 5});
        EXPECT_TRUE(log.log.empty());
        EXPECT_TRUE(document->isCodeUpdatePending());
        ASSERT_EQ(codeClock->runningTimers(), 1);
        EXPECT_DOUBLE_EQ(codeClock->lastInterval(), c.wait);
        if (!c.paintFirst)
            codeClock->advanceTo(codeClock->now() + c.wait);
        settle();
        EXPECT_EQ(log.log, c.expected);
        EXPECT_FALSE(document->isCodeUpdatePending());
        EXPECT_EQ(codeClock->runningTimers(), 0);
    }
    document->setCodeViewController(nullptr);
}

TEST_F(CanvasGestureTest, ADragBackToItsStartCountsAsAClick)
{
    view->setTool(2);
    press({200, 150});
    moveTo({260, 190});
    moveTo({200, 150});
    release();
    auto *made = onlyRectangular(selected());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->rectInCanvasSpace(), Rect(175, 125, 50, 50));
}

TEST_F(CanvasGestureTest, ATextClickOnAnOSXTargetGivesTheDefaultText)
{
    view->setTool(4);
    click({100, 100});
    auto *text = dynamic_cast<QMRectangle *>(onlyRectangular(selected()));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->name(), QStringLiteral("Text"));
    EXPECT_EQ(text->text(), QStringLiteral("Hello, World!"));
    EXPECT_EQ(text->fontSize(), 13);
    EXPECT_EQ(undoName(), QStringLiteral("Create Text"));
    // Its box hangs right and down from the click, on either kind of canvas.
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        commit();
        view->setTool(4);
        click({100, 100});
        view->setTool(0);
        auto *made = dynamic_cast<QMRectangle *>(onlyRectangular(selected()));
        ASSERT_TRUE(made);
        // Canvas space runs up: the top edge is the larger y.
        const Rect r = made->rectInCanvasSpace();
        EXPECT_EQ(r.origin.x, 100) << flipped;
        EXPECT_NEAR(r.maxY(), 100, 1) << flipped;
        EXPECT_EQ(r.size, qm::Size(96, 22)) << flipped;
    }
}

// Near the top edge the whole box stays on the canvas.
TEST_F(CanvasGestureTest, ATextClickedNearTheTopEdgeLiesWhollyOnTheCanvas)
{
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        commit();
        view->setTool(4);
        click({30, 285});
        view->setTool(0);
        auto *made = dynamic_cast<QMRectangle *>(onlyRectangular(selected()));
        ASSERT_TRUE(made);
        const Rect r = made->rectInCanvasSpace();
        EXPECT_TRUE(Rect(0, 0, 400, 300).containsRect(r))
            << flipped << ": " << r.origin.x << ", " << r.origin.y << ", " << r.size.width << " × " << r.size.height;
    }
}

// Escape with the button down ends the gesture: the document is as before it, nothing is left
// to undo or redo, the tool stays, and the release that follows changes nothing.
TEST_F(CanvasGestureTest, EscapeDuringADragLeavesTheDocumentAsItWasWithNothingToUndo)
{
    const auto box = addRectangle(40, 40, 60, 40);
    commit();
    const struct {
        const char *what;
        int tool;
        bool boxSelected;
        Point from, to;
    } cases[] = {
        {"a move", 0, true, {70, 60}, {150, 130}},
        {"a rectangle drawn", 1, false, {200, 200}, {260, 250}},
        {"an oval drawn", 3, false, {200, 200}, {260, 250}},
        {"a text drawn", 4, false, {200, 200}, {260, 250}},
        {"a path drawn with the pen", 5, false, {200, 200}, {260, 250}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        canvas->setSelection(c.boxSelected ? setOf({box}) : QMCanvas::GraphicSet());
        commit();
        // A step before the gesture stays the one to undo.
        box->setName(QStringLiteral("Box"));
        document->undoManager()->setActionName(QStringLiteral("Rename"));
        document->undoManager()->closeEventGroup();
        view->setTool(c.tool);
        const QByteArray before = document->archivedData();
        const std::size_t graphics = numberOfGraphics();
        press(c.from);
        moveTo({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2});
        moveTo(c.to);
        ASSERT_NE(document->archivedData(), before) << "the drag changed nothing";
        QTest::keyClick(view.get(), Qt::Key_Escape);
        moveTo(c.to + Point(10, 10));
        release();
        settle();
        EXPECT_EQ(document->archivedData(), before);
        EXPECT_EQ(numberOfGraphics(), graphics);
        EXPECT_EQ(box->rectInCanvasSpace(), Rect(40, 40, 60, 40));
        document->undoManager()->closeEventGroup();
        EXPECT_EQ(undoName(), QStringLiteral("Rename"));
        EXPECT_FALSE(document->undoManager()->canRedo());
        EXPECT_EQ(view->tool(), c.tool);
        EXPECT_FALSE(view->isCreatingGraphics());
        EXPECT_FALSE(view->isModifyingGraphics());
        view->setTool(0);
        resetUndo(*document);
    }
}

// Whatever the target's font, the placeholder of a clicked text lies on one line inside its box,
// so nothing of it is cut off at the box's edges.
TEST_F(CanvasGestureTest, AClickedTextShowsItsPlaceholderWholeOnEveryTarget)
{
    for (const int target : {1, 2, 32}) {
        SCOPED_TRACE(target);
        document->setOperatingSystem(target);
        commit();
        view->setTool(4);
        click({150, 150});
        auto *text = dynamic_cast<QMRectangle *>(onlyRectangular(selected()));
        ASSERT_TRUE(text);
        const qm::Rect box = text->textRect();
        const qm::TextLayout layout(text->attributedString(), box.width());
        EXPECT_EQ(layout.lineFragments().size(), 1u);
        EXPECT_LE(layout.usedRect().height(), box.height());
        view->setTool(0);
        canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(text->shared_from_this())}));
        commit();
    }
}

TEST_F(CanvasGestureTest, ThePenTurnsTheEditToolOnAtThePressAndLeavesItOn)
{
    view->setTool(5);
    press({100, 100});
    EXPECT_EQ(view->tool(), 6);
    moveTo({140, 120});
    release();
    EXPECT_EQ(view->tool(), 6);
    EXPECT_TRUE(dynamic_cast<QMBezier *>(selected().at(0)));
}

// The edit tool drags a point of the bezier being edited as one undo step named after it.
// Each click of the pen path adds a point; leaving the edit tool keeps the bezier.
TEST_F(CanvasGestureTest, APenPathGrowsAPointAClick)
{
    view->setTool(5);
    // The pointer hovers on its way to each click.
    for (const Point p : {Point(100, 100), Point(170, 100), Point(170, 160)}) {
        pointer = at({p.x - 10, p.y - 5});
        movePointer(*view, pointer);
        pointer = at(p);
        movePointer(*view, pointer);
        click(p);
    }
    view->setTool(0);
    ASSERT_EQ(numberOfGraphics(), 1u);
    auto *bezier = dynamic_cast<QMBezier *>(canvas->rootGroup()->shapesAndGroupsAndFrames().front().get());
    ASSERT_TRUE(bezier);
    EXPECT_EQ(bezier->path()->numberOfPathPointsInAllContours(), 3);
    // On the pixel grid for its one-point line.
    EXPECT_EQ(bezier->rectInCanvasSpace(), Rect(100.5, 100.5, 70, 60));
}

TEST_F(CanvasGestureTest, TheEditToolDragsAPointOfTheEditedBezier)
{
    qm::BezierPath corner;
    corner.moveTo({100, 100});
    corner.lineTo({200, 100});
    corner.lineTo({200, 200});
    auto bezier = QMBezier::bezierWithBezierPath(corner, canvas.get());
    bezier->setName(QStringLiteral("Corner"));
    canvas->rootGroup()->addGraphic(bezier);
    canvas->setSelection({bezier});
    commit();
    resetUndo(*document);
    view->setTool(6);
    ASSERT_EQ(view->editedBezier(), bezier);
    const qm::Rect before = bezier->rectInCanvasSpace();

    drag({200, 100}, {233, 100});
    const qm::Rect after = bezier->rectInCanvasSpace();
    EXPECT_NEAR(after.width(), before.width() + 33, 0.5);
    EXPECT_NEAR(after.height(), before.height(), 0.5);
    EXPECT_EQ(undoName(), QStringLiteral("Edit Corner"));
    EXPECT_EQ(view->gesture(), nullptr);
    document->undoManager()->undo();
    EXPECT_EQ(bezier->rectInCanvasSpace(), before);
}

// Shift-click on a point of the edited bezier adds it to the selected points or takes it out
// again, and moves nothing.
TEST_F(CanvasGestureTest, AShiftClickOnAPointOfTheEditedBezierTogglesIt)
{
    qm::BezierPath corner;
    corner.moveTo({100, 100});
    corner.lineTo({200, 100});
    corner.lineTo({200, 200});
    auto bezier = QMBezier::bezierWithBezierPath(corner, canvas.get());
    canvas->rootGroup()->addGraphic(bezier);
    canvas->setSelection({bezier});
    commit();
    view->setTool(6);
    const qm::Rect before = bezier->rectInCanvasSpace();
    click({100, 100});
    ASSERT_EQ(bezier->selection().size(), 1u);
    const QMControlPoint first = bezier->selection().front();
    modifiers = Qt::ShiftModifier;
    click({200, 200});
    EXPECT_EQ(bezier->selection().size(), 2u) << "Shift adds the point";
    click({100, 100});
    ASSERT_EQ(bezier->selection().size(), 1u) << "Shift takes the point out again";
    EXPECT_FALSE(bezier->selection().front().representsSameControlPointAs(first));
    modifiers = Qt::NoModifier;
    EXPECT_EQ(bezier->rectInCanvasSpace(), before);
    EXPECT_EQ(view->tool(), 6);
}

// A double click on a segment of the edited bezier inserts one point there, then point
// editing ends.
TEST_F(CanvasGestureTest, ADoubleClickOnTheEditedBezierInsertsAPointThenEndsPointEditing)
{
    qm::BezierPath corner;
    corner.moveTo({100, 100});
    corner.lineTo({200, 100});
    corner.lineTo({200, 200});
    auto bezier = QMBezier::bezierWithBezierPath(corner, canvas.get());
    canvas->rootGroup()->addGraphic(bezier);
    canvas->setSelection({bezier});
    commit();
    view->setTool(6);
    ASSERT_EQ(view->editedBezier(), bezier);
    click({150, 100});
    press({150, 100}, nullptr, 2);
    release();
    EXPECT_EQ(bezier->path()->numberOfPathPointsInAllContours(), 4);
    EXPECT_EQ(view->tool(), 0);
    EXPECT_EQ(view->editedBezier(), nullptr);
    EXPECT_EQ(selected(), std::vector<QMGraphic *>{bezier.get()});
}

TEST_F(CanvasGestureTest, AGraphicsBandSelectsAlikeEitherWayAndShrinkingItDeselects)
{
    const auto a = addRectangle(20, 20, 40, 40);
    const auto b = addRectangle(100, 20, 40, 40);
    addRectangle(300, 200, 40, 40);
    commit();
    drag({10, 10}, {110, 70});
    const std::vector<QMGraphic *> forwards = selected();
    EXPECT_EQ(forwards.size(), 2u);
    drag({110, 70}, {10, 10});
    EXPECT_EQ(selected(), forwards);
    EXPECT_EQ(view->selectionRect(), Rect());
    press({10, 10});
    moveTo({110, 70});
    EXPECT_NE(view->selectionRect(), Rect());
    moveTo({15, 15});
    EXPECT_TRUE(selected().empty());
    release();
    (void)a, (void)b;
}

TEST_F(CanvasGestureTest, EachOverlayFrameReusesTheBitmapAndKeepsNothingOfTheFrameBefore)
{
    commit();
    // On the desk above the canvas, where no canvas clears the overlay.
    const auto pixel = [this](const qm::DrawingContext &overlay, qm::Point desk) {
        const QPointF p = atDesk(desk) * overlay.scale();
        return overlay.pixelAt(int(p.x()), int(p.y()));
    };
    pressAt(atDesk({20, -60}));
    moveToAt(atDesk({120, -20}));
    const qm::DrawingContext *band = view->renderInterfaceOverlay();
    ASSERT_TRUE(band);
    EXPECT_NE(pixel(*band, {100, -30}), 0u);
    release();
    const qm::DrawingContext *after = view->renderInterfaceOverlay();
    EXPECT_EQ(after, band);
    EXPECT_EQ(pixel(*after, {100, -30}), 0u);
}

TEST_F(CanvasGestureTest, TheCanvasBandNeedsAnOverlapAndShiftTogglesAgainstTheStart)
{
    const auto b = addCanvas(QStringLiteral("B"), qm::Size(100, 100));
    b->setBounds(Rect(450, 0, 100, 100));
    const auto c = addCanvas(QStringLiteral("C"), qm::Size(100, 100));
    c->setBounds(Rect(450, 150, 100, 100));
    commit();
    const auto selectedCanvases = [this] {
        std::set<QMCanvas *> canvases;
        for (const auto &canvas : desk->selectedCanvases())
            canvases.insert(canvas.get());
        return canvases;
    };
    pressAt(atDesk({420, -20}));
    moveToAt(atDesk({470, 260}));
    EXPECT_EQ(selectedCanvases(), (std::set<QMCanvas *>{b.get(), c.get()}));
    // Touching the edges only.
    moveToAt(atDesk({450, 260}));
    EXPECT_TRUE(selectedCanvases().empty());
    release();
    pressAt(atDesk({470, 260}));
    moveToAt(atDesk({420, -20}));
    release();
    EXPECT_EQ(selectedCanvases(), (std::set<QMCanvas *>{b.get(), c.get()}));

    // A creation tool's Shift-press outside every canvas starts the band keeping the start.
    desk->setSelectedCanvases({b});
    view->setTool(1);
    modifiers = Qt::ShiftModifier;
    pressAt(atDesk({420, -20}));
    moveToAt(atDesk({470, 260}));
    EXPECT_EQ(selectedCanvases(), std::set<QMCanvas *>{c.get()});
    setKeys(Qt::NoModifier, Qt::Key_Shift);
    EXPECT_EQ(selectedCanvases(), (std::set<QMCanvas *>{b.get(), c.get()}));
    release();
    EXPECT_EQ(view->selectionRect(), Rect());
}

TEST_F(CanvasGestureTest, AClickOnAnEmptySpotEmptiesTheSelection)
{
    const auto a = addRectangle(20, 20, 40, 40);
    canvas->setSelection(setOf({a}));
    commit();
    click({200, 200});
    EXPECT_TRUE(selected().empty());
}

TEST_F(CanvasGestureTest, AShiftClickAddsAGraphicAndNoDragFollows)
{
    const auto a = addRectangle(20, 20, 40, 40);
    const auto b = addRectangle(100, 20, 40, 40);
    canvas->setSelection(setOf({a}));
    commit();
    modifiers = Qt::ShiftModifier;
    drag({120, 40}, {150, 60});
    EXPECT_EQ(selected().size(), 2u);
    EXPECT_EQ(b->rectInCanvasSpace(), Rect(100, 20, 40, 40));
}

TEST_F(CanvasGestureTest, OptionDragMovesACopyButOptionPressedLateDoesNot)
{
    const auto a = addRectangle(20, 20, 40, 40);
    commit();
    modifiers = Qt::AltModifier;
    drag({40, 40}, {140, 90});
    ASSERT_EQ(numberOfGraphics(), 2u);
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(20, 20, 40, 40));
    auto *copy = onlyRectangular(selected());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, a.get());
    EXPECT_EQ(copy->rectInCanvasSpace(), Rect(120, 70, 40, 40));

    // An Option-click without drag copies nothing either.
    click({140, 90});
    EXPECT_EQ(numberOfGraphics(), 2u);

    modifiers = Qt::NoModifier;
    canvas->setSelection(setOf({a}));
    commit();
    press({40, 40});
    moveTo({50, 40});
    setKeys(Qt::AltModifier, Qt::Key_Alt);
    moveTo({60, 40});
    release();
    EXPECT_EQ(numberOfGraphics(), 2u);
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(40, 20, 40, 40));
}

TEST_F(CanvasGestureTest, CommandClickWalksDownAStackButNotAfterADrag)
{
    const auto bottom = addRectangle(20, 20, 60, 60);
    const auto middle = addRectangle(20, 20, 60, 60);
    const auto top = addRectangle(20, 20, 60, 60);
    canvas->setSelection(setOf({top}));
    commit();
    modifiers = Qt::ControlModifier;
    click({50, 50});
    EXPECT_EQ(selected(), std::vector<QMGraphic *>{middle.get()});
    click({50, 50});
    EXPECT_EQ(selected(), std::vector<QMGraphic *>{bottom.get()});
    press({50, 50});
    moveTo({51, 50});
    release();
    EXPECT_EQ(selected(), std::vector<QMGraphic *>{bottom.get()});
}

TEST_F(CanvasGestureTest, ADoubleClickEntersANonEmptyGroupAtTheGraphicUnderThePointer)
{
    const auto group = addGroup();
    const auto left = addRectangle(20, 20, 40, 40, group.get());
    const auto right = addRectangle(100, 20, 40, 40, group.get());
    commit();
    struct Case {
        const char *what;
        Point at;
        Qt::KeyboardModifiers keys;
        QMGroup *entered;
        QMGraphic *selectedAfter;
    } cases[] = {
        {"a group", {120, 40}, Qt::NoModifier, group.get(), right.get()},
        {"with Command", {40, 40}, Qt::ControlModifier, nullptr, group.get()},
    };
    for (const auto &c : cases) {
        canvas->setActiveGroup(canvas->rootGroup());
        canvas->setSelection({});
        commit();
        modifiers = c.keys;
        click(c.at);
        press(c.at, nullptr, 2);
        release();
        EXPECT_EQ(canvas->activeGroup(), c.entered ? c.entered : canvas->rootGroup()) << c.what;
        EXPECT_EQ(selected(), std::vector<QMGraphic *>{c.selectedAfter}) << c.what;
    }
    modifiers = Qt::NoModifier;
}

// A press on the selection begins, once the press's frame is shown, the tiles' pictures of the
// other graphics where the selection lies; the first move copies them. A click lets them go:
// later passes draw as without a gesture.
TEST_F(CanvasGestureTest, APressOnTheSelectionBeginsThePicturesItsFirstMoveNeeds)
{
    if (QThread::idealThreadCount() < 2)
        GTEST_SKIP() << "one core";
    for (int i = 0; i < 8; ++i)
        addRectangle(30 * i, 20 * i, 90, 70);
    const auto moved = addRectangle(150, 100, 40, 30);
    canvas->setSelection(setOf({moved}));
    commit();
    view->repaint();
    QMRegionManager &manager = *view->regionManagerForCanvas(canvas.get());

    const std::size_t layersBegun = manager.layerRenderCount();
    press({170, 115});
    QCoreApplication::processEvents();
    EXPECT_GT(manager.layerRenderCount(), layersBegun) << "begun at the press";
    EXPECT_TRUE(manager.hasPreparedModification());
    EXPECT_FALSE(view->isModifyingGraphics());
    manager.waitForBlocksDrawnAhead();
    moveTo({171, 115});
    view->repaint();
    EXPECT_TRUE(view->isModifyingGraphics());
    EXPECT_GT(manager.blocksDrawnAheadCount(), 0u) << "the first move copied them";
    release();
    view->repaint();

    press({171, 115});
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.hasPreparedModification());
    release();
    EXPECT_FALSE(manager.hasPreparedModification());
    const std::size_t layered = manager.layeredRenderCount();
    moved->setX(moved->x() + 5);
    commit();
    view->repaint();
    EXPECT_EQ(manager.layeredRenderCount(), layered) << "a click leaves no pictures";
}

// A click on a selected graphic moves nothing: no frame's layout runs, nothing is archived
// differently and undo stays empty.
TEST_F(CanvasGestureTest, AClickThatMovesNothingChangesNothingAndLeavesUndoEmpty)
{
    const auto frame = addFrame(0, 0, 60, 60);
    const auto inside = addRectangle(10, 10, 20, 20);
    qm::BezierPath segment;
    segment.moveTo({100, 100});
    segment.lineTo({200, 100});
    const auto line = QMBezier::bezierWithBezierPath(segment, canvas.get());
    canvas->rootGroup()->addGraphic(line);
    commit();
    ASSERT_TRUE(inside->transitivelyDependsOnFrame(frame.get()));
    const struct {
        const char *what;
        std::shared_ptr<QMGraphic> graphic;
        Point at;
    } cases[] = {
        {"a frame's dependant", inside, {20, 20}},
        {"a frame's outline", frame, {5, 45}},
        {"a line's end", line, {200, 100}},
    };
    for (const auto &c : cases) {
        canvas->setSelection(setOf({c.graphic}));
        commit();
        resetUndo(*document);
        const QByteArray before = document->archivedData();
        click(c.at);
        EXPECT_EQ(selected(), std::vector<QMGraphic *>{c.graphic.get()}) << c.what;
        EXPECT_EQ(document->archivedData(), before) << c.what;
        document->undoManager()->closeEventGroup();
        EXPECT_FALSE(document->undoManager()->canUndo()) << c.what;
    }
}

// A line's dragged end snaps to the points of other paths, which are gathered only once the
// drag begins: one far from the press still attracts the end when it comes near.
TEST_F(CanvasGestureTest, ALinesDraggedEndSnapsToThePointOfAFarPath)
{
    qm::BezierPath segment;
    segment.moveTo({100, 100});
    segment.lineTo({200, 100});
    const auto line = QMBezier::bezierWithBezierPath(segment, canvas.get());
    canvas->rootGroup()->addGraphic(line);
    qm::BezierPath corner;
    corner.moveTo({300, 160});
    corner.lineTo({350, 160});
    corner.lineTo({350, 220});
    canvas->rootGroup()->addGraphic(QMBezier::bezierWithBezierPath(corner, canvas.get()));
    canvas->setSelection(setOf({line}));
    commit();
    drag({200, 100}, {303, 157});
    EXPECT_EQ(line->rectInCanvasSpace(), Rect(100, 100, 200.5, 60.5)) << "on the point, then on the pixel grid";
    // Far from any point it stays where it is dropped.
    drag({300, 160}, {250, 130});
    EXPECT_EQ(line->rectInCanvasSpace(), Rect(100, 100, 150.5, 30.5));
}

// A selected shape at (20, 20, 40, 40), many small targets and a far graphic at (340, 200).
class CanvasFarSnapTest : public CanvasGestureTest {
protected:
    void SetUp() override
    {
        CanvasGestureTest::SetUp();
        moved = addRectangle(20, 20, 40, 40);
        for (int i = 0; i < 40; ++i)
            addRectangle(10 + 3 * i, 120 + 3 * (i % 5), 2, 2);
        far = addRectangle(340, 200, 40, 60);
        canvas->setSelection(setOf({moved}));
        commit();
    }
    std::shared_ptr<QMRectangle> moved, far;
};

// A dragged shape snaps to the edge of a graphic far from where the drag began, among many
// targets: the snap asks the canvas's index for the targets near the moved shape.
TEST_F(CanvasFarSnapTest, ADraggedShapeSnapsToTheEdgeOfAFarGraphic)
{
    // The right edge comes 2 points short of the far one's left edge, the bottom 3 points below
    // its bottom.
    drag({40, 40}, {318, 217});
    EXPECT_EQ(moved->rectInCanvasSpace(), Rect(300, 200, 40, 40));
    // Far from every target it lands where it is dropped.
    drag({320, 220}, {250, 20});
    EXPECT_EQ(moved->rectInCanvasSpace(), Rect(230, 0, 40, 40));
}

// The press gathers the drag's targets while it waits for the first move, for one selected
// shape and for a selection of two. The first move snaps to the canvas as it is then: to a
// graphic or a guide that came or moved between the press and the move, and the whole drag is
// one undo step.
TEST_F(CanvasFarSnapTest, TheFirstMoveSnapsToTheCanvasAsItIsThenThoughThePressGatheredTheTargets)
{
    struct Case {
        const char *what;
        std::function<void()> between;
        Point to, origin;
    };
    const Case cases[] = {
        // The right edge comes 2 points short of the far graphic's left edge, the top 3 below
        // its top.
        {"nothing changes", nullptr, {318, 217}, {300, 200}},
        {"the far graphic moves right", [&] { far->setX(far->x() + 20); }, {338, 217}, {320, 200}},
        {"a guide comes", [&] { canvas->addCustomLineMagnetAtPosition({250, 0}, false); }, {228, 217}, {210, 200}},
        {"the far graphic comes near", [&] { far->setX(250); }, {228, 217}, {210, 200}},
    };
    for (const bool pair : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (pair ? ", two selected" : ", one selected"));
            const auto partner = pair ? addRectangle(20, 62, 40, 6) : nullptr;
            canvas->setSelection(pair ? setOf({moved, partner}) : setOf({moved}));
            commit();
            resetUndo(*document);
            const QByteArray before = document->archivedData();

            press({40, 40});
            view->repaint();
            QCoreApplication::processEvents();
            EXPECT_TRUE(canvas->hasPreparedStaticMagnets()) << "gathered at the press";
            if (c.between) {
                c.between();
                commit();
            }
            moveTo(c.to);
            EXPECT_EQ(moved->rectInCanvasSpace().origin, c.origin);
            EXPECT_FALSE(canvas->hasPreparedStaticMagnets());
            moveTo({c.to.x + 60, c.to.y + 90});
            moveTo(c.to);
            release();
            EXPECT_EQ(moved->rectInCanvasSpace().origin, c.origin);

            document->undoManager()->closeEventGroup();
            document->undoManager()->undo();
            EXPECT_EQ(document->archivedData(), before) << "one step takes back the drag and what came with it";
            EXPECT_FALSE(document->undoManager()->canUndo());
            if (partner)
                canvas->deleteGraphics(setOf({std::static_pointer_cast<QMGraphic>(partner)}));
            commit();
        }
    }
}

// After a change beyond the graphics (an import's library, say) the next walk checks every
// anchor: the press does it while the hand is still, so that the first move does not, and
// the drag stays one undo step with it.
TEST_F(CanvasFarSnapTest, ThePressWalksTheAnchorsThatAreDueBeforeTheFirstMove)
{
    resetUndo(*document);
    const QByteArray before = document->archivedData();
    far->setHasDirtyAnchor(true);
    canvas->walkEveryAnchorNextTime();
    press({40, 40});
    view->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(far->hasDirtyAnchor()) << "walked at the press";
    EXPECT_EQ(far->rectInCanvasSpace(), Rect(340, 200, 40, 60));
    moveTo({318, 217});
    release();
    EXPECT_EQ(moved->rectInCanvasSpace().origin, Point(300, 200));
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(document->archivedData(), before);
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// The keys are read once per event, however many targets the snap weighs, and each move reads
// them anew: Command held down between two moves (no key event reaches the view) switches the
// guides off for the next move, and letting it go switches them on again.
TEST_F(CanvasFarSnapTest, EachMoveOfADragReadsTheKeysOnceAndAnew)
{
    int asked = 0;
    view->setModifierProvider([&] {
        ++asked;
        return modifiers;
    });
    press({40, 40});
    struct Step {
        Qt::KeyboardModifiers keys;
        Point to;
        Point origin;
    };
    // The right edge comes 2 points short of the far graphic's left edge.
    const Step steps[] = {
        {Qt::NoModifier, {318, 217}, {300, 200}},
        {Qt::ControlModifier, {317, 217}, {297, 197}},
        {Qt::NoModifier, {318, 217}, {300, 200}},
    };
    for (const Step &step : steps) {
        modifiers = step.keys;
        asked = 0;
        moveTo(step.to);
        EXPECT_EQ(moved->rectInCanvasSpace().origin, step.origin) << step.keys.toInt();
        EXPECT_EQ(asked, 1) << step.keys.toInt();
    }
    modifiers = Qt::NoModifier;
    release();
}

// A selected frame's dependant follows the frame by its layout, and the drag moves it itself
// only while Command is down: either way it moves once, also when Command changes mid-drag.
TEST_F(CanvasGestureTest, AFramesSelectedDependantMovesOnceWithOrWithoutCommand)
{
    const auto frame = addFrame(0, 0, 60, 60);
    const auto inside = addRectangle(10, 10, 20, 20);
    canvas->setSelection(setOf({frame, inside}));
    commit();
    ASSERT_TRUE(inside->transitivelyDependsOnFrame(frame.get()));
    press({5, 45});
    moveTo({25, 45});
    EXPECT_EQ(frame->rectInCanvasSpace().origin, Point(20, 0));
    EXPECT_EQ(inside->rectInCanvasSpace().origin, Point(30, 10)) << "following its frame";
    setKeys(Qt::ControlModifier, Qt::Key_Control);
    EXPECT_EQ(inside->rectInCanvasSpace().origin, Point(30, 10)) << "moved by the drag";
    moveTo({35, 45});
    EXPECT_EQ(inside->rectInCanvasSpace().origin, Point(40, 10)) << "moved by the drag";
    setKeys(Qt::NoModifier, Qt::Key_Control);
    EXPECT_EQ(inside->rectInCanvasSpace().origin, Point(40, 10)) << "following its frame again";
    release();
    EXPECT_EQ(frame->rectInCanvasSpace().origin, Point(30, 0));
    EXPECT_EQ(inside->rectInCanvasSpace().origin, Point(40, 10));
}

// A drag locks autoresizing only for what it can lay out. Each drag below ends where the same
// drag under a lock of the whole canvas ends (the way every drag once locked), nothing stays
// locked after it, and undo and redo move between the two archives.
TEST_F(CanvasGestureTest, ADragLaysOutWhatFollowsTheDraggedGraphicAsAWholeCanvasLockWould)
{
    // At the root: a frame holding a rectangle, a group and a smaller frame with a rectangle
    // of its own; a rectangle beside them. A group holding a frame with a rectangle, and a
    // rectangle beside that frame.
    const auto frame = addFrame(20, 20, 100, 100);
    const auto inFrame = addRectangle(30, 30, 20, 20);
    const auto followingGroup = addGroup();
    const auto left = addRectangle(70, 30, 20, 20, followingGroup.get());
    const auto right = addRectangle(90, 60, 20, 20, followingGroup.get());
    const auto innerFrame = addFrame(30, 70, 30, 40);
    const auto inInnerFrame = addRectangle(35, 75, 10, 10);
    const auto beside = addRectangle(200, 20, 30, 30);
    const auto group = addGroup();
    const auto groupsFrame = addFrame(210, 160, 60, 60, group.get());
    const auto inGroupsFrame = addRectangle(220, 170, 20, 20, group.get());
    const auto inGroup = addRectangle(300, 160, 30, 30, group.get());
    // Each anchor at its graphic's corner, where frames look for it.
    document->beginChanges();
    for (const auto &graphic : std::vector<std::shared_ptr<QMRectangularGraphic>>{
             frame, inFrame, left, right, innerFrame, inInnerFrame, beside, groupsFrame, inGroupsFrame, inGroup})
        graphic->setAnchorWithoutMovingCanvasShapeTo(graphic->groupFromShapeTransform().apply(graphic->rectInShapeSpace().origin));
    document->endChanges();
    commit();
    resetUndo(*document);
    ASSERT_TRUE(inFrame->dependsOnFrame(frame.get()));
    ASSERT_TRUE(followingGroup->dependsOnFrame(frame.get()));
    ASSERT_TRUE(innerFrame->dependsOnFrame(frame.get()));
    ASSERT_TRUE(inInnerFrame->dependsOnFrame(innerFrame.get()));
    ASSERT_FALSE(beside->dependsOnFrame(frame.get()));
    const std::vector<std::shared_ptr<QMRectangularGraphic>> all{
        frame, inFrame, followingGroup, left, right, innerFrame, inInnerFrame, beside, group, groupsFrame,
        inGroupsFrame, inGroup};
    const auto bounds = [&] {
        std::vector<Rect> rects;
        for (const auto &graphic : all)
            rects.push_back(graphic->rectInCanvasSpace());
        return rects;
    };
    const auto lockedOnes = [&] {
        std::set<QMGraphic *> locked;
        for (const auto &graphic : all)
            if (graphic->lockedAutoresizingContext())
                locked.insert(graphic.get());
        return locked;
    };
    const struct {
        const char *what;
        std::vector<QMGraphic *> selection;
        QMGroup *active;
        Point from, to;
        // The graphics that moved or changed size, and those locked while dragging.
        std::set<QMGraphic *> changed, locked;
    } cases[] = {
        {"a frame with its dependants", {frame.get()}, nullptr, {22, 100}, {42, 110},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get()},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get(), beside.get(), group.get()}},
        {"a frame resized by its corner", {frame.get()}, nullptr, {120, 120}, {160, 150},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get()},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get(), beside.get(), group.get()}},
        {"a rectangle beside a frame", {beside.get()}, nullptr, {215, 35}, {235, 45}, {beside.get()}, {beside.get()}},
        {"a frame and a rectangle together", {frame.get(), beside.get()}, nullptr, {22, 100}, {32, 90},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get(), beside.get()},
         {frame.get(), inFrame.get(), followingGroup.get(), left.get(), right.get(), innerFrame.get(),
          inInnerFrame.get(), beside.get(), group.get()}},
    };
    const std::vector<Rect> startBounds = bounds();
    for (const auto &c : cases) {
        QByteArray after[2];
        for (const bool wholeCanvas : {false, true}) {
            canvas->setActiveGroup(c.active ? c.active : canvas->rootGroup());
            QMCanvas::GraphicSet selection;
            for (QMGraphic *graphic : c.selection)
                selection.insert(std::static_pointer_cast<QMGraphic>(graphic->shared_from_this()));
            canvas->setSelection(selection);
            commit();
            resetUndo(*document);
            const QByteArray start = document->archivedData();
            // The old way: the canvas locked as a whole, which a drag inside a lock keeps.
            if (wholeCanvas)
                canvas->lockAutoresizing();
            press(c.from);
            moveTo({(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2});
            if (!wholeCanvas)
                EXPECT_EQ(lockedOnes(), c.locked) << c.what;
            moveTo(c.to);
            release();
            commit();
            EXPECT_TRUE(lockedOnes().empty()) << c.what;
            EXPECT_FALSE(canvas->isAutoresizingInProgress()) << c.what;
            after[wholeCanvas] = document->archivedData();
            const std::vector<Rect> moved = bounds();
            for (std::size_t i = 0; i < all.size(); ++i)
                EXPECT_EQ(moved[i] != startBounds[i], c.changed.count(all[i].get()) == 1) << c.what << ", graphic " << i;
            document->undoManager()->closeEventGroup();
            document->undoManager()->undo();
            EXPECT_TRUE(document->archivedData() == start) << c.what;
            EXPECT_EQ(bounds(), startBounds) << c.what;
            document->undoManager()->redo();
            EXPECT_TRUE(document->archivedData() == after[wholeCanvas]) << c.what;
            document->undoManager()->undo();
        }
        EXPECT_TRUE(after[0] == after[1]) << c.what;
    }
}

TEST_F(CanvasGestureTest, DraggingOntoAnotherCanvasMovesTheGraphicThere)
{
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(100, 100));
    other->setBounds(Rect(450, 0, 100, 100));
    const auto a = addRectangle(20, 20, 40, 40);
    commit();
    // The other canvas's outline, in the overlay just outside its left edge: 3 points wide in the
    // selection colour while it is the target, else 1 point wide and nothing there.
    const auto outlinedAsTarget = [&] {
        const auto overlay = view->renderInterfaceOverlay();
        const QPointF edge = at({0, 50}, other.get());
        const qm::Color c = QMStyle::selectedGraphicOutlineColor();
        const Rgba selection{int(std::lround(c.red * 255)), int(std::lround(c.green * 255)), int(std::lround(c.blue * 255)), 255};
        return Rgba::fromPremultiplied(overlay->pixelAt(int(edge.x()) - 1, int(edge.y()))).isClose(selection, 8);
    };
    EXPECT_FALSE(outlinedAsTarget());
    // Back over its own canvas before the release: it stays.
    press({40, 40});
    moveTo({30, 30}, other.get());
    EXPECT_EQ(view->targetCanvas(), other.get());
    EXPECT_TRUE(outlinedAsTarget());
    moveTo({60, 40});
    EXPECT_FALSE(outlinedAsTarget());
    release();
    EXPECT_EQ(a->canvas(), canvas.get());

    press({60, 40});
    moveTo({30, 30}, other.get());
    release();
    EXPECT_EQ(a->canvas(), other.get());
    EXPECT_EQ(desk->singleSelectedCanvas(), other);
    EXPECT_EQ(undoName(), QStringLiteral("Move Graphics Between Canvases"));
    EXPECT_EQ(view->targetCanvas(), nullptr);
}

TEST_F(CanvasGestureTest, SpacePansEvenOnAHandleAndCreationToolsHitNoHandles)
{
    const auto a = addRectangle(20, 20, 40, 40);
    canvas->setSelection(setOf({a}));
    commit();
    const qm::Point offset = view->offset();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(view.get(), &space);
    // (60, 60) is the rectangle's corner handle.
    press({60, 60});
    pointer += QPointF(40, -20);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    release();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(view.get(), &up);
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(20, 20, 40, 40));
    EXPECT_EQ(view->offset(), qm::Point(offset.x - 40, offset.y - 20));

    view->setTool(1);
    pointer = at({60, 60});
    ASSERT_EQ(view->gizmoAtPoint(view->mousePosition()), nullptr);
    drag({60, 60}, {90, 90});
    EXPECT_EQ(a->rectInCanvasSpace(), Rect(20, 20, 40, 40));
    EXPECT_EQ(numberOfGraphics(), 2u);
}

TEST_F(CanvasGestureTest, OneUndoRestoresTheArchiveOfEachGesture)
{
    const auto a = addRectangle(20, 20, 40, 40);
    commit();
    resetUndo(*document);
    const auto gestures = std::vector<std::function<void()>>{
        [&] {
            view->setTool(1);
            drag({100, 100}, {180, 160});
        },
        [&] { drag({40, 40}, {140, 90}); },
        [&] {
            modifiers = Qt::AltModifier;
            drag({40, 40}, {140, 90});
            modifiers = Qt::NoModifier;
        },
        [&] { drag({5, 5}, {300, 250}); },
    };
    for (std::size_t i = 0; i < gestures.size(); ++i) {
        const QByteArray before = document->archivedData();
        gestures[i]();
        ASSERT_NE(document->archivedData(), before) << i;
        document->undoManager()->undo();
        EXPECT_EQ(document->archivedData(), before) << i;
    }
    (void)a;
}


// A provider canvas beside the canvas, and a canvas the provider shows through a symbol.
class CanvasSymbolGestureTest : public CanvasGestureTest {
protected:
    void SetUp() override
    {
        CanvasGestureTest::SetUp();
        QMBytecodeSymbolCompiler::install();
        provider = addCanvas(QStringLiteral("Provider"), qm::Size(40, 40));
        provider->setBounds(Rect(450, 0, 40, 40));
        used = addCanvas(QStringLiteral("Used"), qm::Size(100, 100));
        used->setBounds(Rect(450, 200, 100, 100));
        commit();
        auto shown = QMSymbol::symbolWithCanvas(provider.get());
        shown->setFrame(Rect(0, 0, 10, 10));
        provider->rootGroup()->addGraphic(shown);
        shown->setSymbolProviderID(used->symbolProviderID());
        commit();
        resetUndo(*document);
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        CanvasGestureTest::TearDown();
    }
    std::shared_ptr<QMCanvas> provider, used;
};

TEST_F(CanvasSymbolGestureTest, TheSymbolToolPlacesOnlyProvidersTheCanvasMayShow)
{
    // "used" is shown by the provider: it may not show it back; nor may the canvas itself.
    for (QMCanvas *chosen : {canvas.get(), provider.get()}) {
        view->setTool(10);
        view->setSymbolProviderIDForNewSymbol(chosen->symbolProviderID());
        desk->setSingleSelectedCanvas(chosen == canvas.get() ? canvas : used);
        commit();
        resetUndo(*document);
        QMCanvas *target = desk->singleSelectedCanvas().get();
        const std::size_t before = numberOfGraphics(target);
        click({20, 20}, target);
        EXPECT_EQ(numberOfGraphics(target), before) << chosen->name().toStdString();
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
    desk->setSingleSelectedCanvas(canvas);
    commit();
    view->setTool(10);
    view->setSymbolProviderIDForNewSymbol(provider->symbolProviderID());
    click({100, 100});
    auto *symbol = dynamic_cast<QMSymbol *>(onlyRectangular(selected()));
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->symbolProvider(), provider.get());
    EXPECT_EQ(symbol->rectInCanvasSpace(), Rect(100, 60, 40, 40)) << "a click hangs the master's size from it";
    EXPECT_EQ(view->tool(), 0);
}

// A drag with the symbol tool spans the instance, as the other tools span their shapes.
TEST_F(CanvasSymbolGestureTest, TheSymbolToolSpansTheInstanceOverTheDrag)
{
    for (const bool flipped : {false, true}) {
        canvas->setIsFlipped(flipped);
        commit();
        view->setTool(10);
        view->setSymbolProviderIDForNewSymbol(provider->symbolProviderID());
        drag({30, 40}, {130, 100});
        auto *symbol = dynamic_cast<QMSymbol *>(onlyRectangular(selected()));
        ASSERT_TRUE(symbol) << flipped;
        EXPECT_EQ(symbol->rectInCanvasSpace(), Rect(30, 40, 100, 60)) << flipped;
    }
}

// The origin's handle takes the press before the armed tool, and no preview of the symbol
// shows while it does; Cancel on its question leaves the canvas, the undo stack and the tool as
// they were before the press.
TEST_F(CanvasSymbolGestureTest, CancelOnTheOriginQuestionLeavesNoInstanceWithTheToolArmed)
{
    QMDocument::registerArchiveClasses();
    std::function<void(int)> answer;
    view->setOriginSheet([&answer](const QString &, const QString &, const QStringList &,
                                   const std::function<void(int)> &done) { answer = done; });
    canvas->setOrigin({0, 0});
    commit();
    view->setTool(10);
    view->setSymbolProviderIDForNewSymbol(provider->symbolProviderID());
    resetUndo(*document);
    const QByteArray before = document->archivedData();
    moveTo({50, 50});
    ASSERT_EQ(view->symbolPreviewCanvas(), canvas.get());
    press({0, 0});
    moveTo({15, 15});
    EXPECT_EQ(view->symbolPreviewCanvas(), nullptr) << "a preview shows while the origin moves";
    moveTo({30, 30});
    release();
    settle();
    ASSERT_TRUE(answer) << "the drag from the origin asked nothing";
    EXPECT_EQ(view->symbolPreviewCanvas(), nullptr) << "a preview shows while the question asks";
    answer(1001);
    settle();
    EXPECT_EQ(view->symbolPreviewCanvas(), canvas.get()) << "the armed tool shows no preview after Cancel";
    EXPECT_EQ(numberOfGraphics(), 0u);
    EXPECT_TRUE(document->archivedData() == before);
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->undoManager()->canRedo());
    EXPECT_EQ(document->undoManager()->groupingLevel(), 0);
    EXPECT_EQ(view->tool(), 10);
    EXPECT_FALSE(view->isCreatingGraphics());
}

TEST_F(CanvasSymbolGestureTest, ASymbolDroppedWhereItWouldShowItselfStays)
{
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    symbol->setFrame(Rect(20, 20, 40, 40));
    canvas->rootGroup()->addGraphic(symbol);
    symbol->setSymbolProviderID(provider->symbolProviderID());
    commit();
    resetUndo(*document);
    for (QMCanvas *onto : {provider.get(), used.get()}) {
        press({40, 40});
        moveTo({20, 20}, onto);
        EXPECT_EQ(view->targetCanvas(), nullptr) << onto->name().toStdString();
        release();
        EXPECT_EQ(symbol->canvas(), canvas.get()) << onto->name().toStdString();
        EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
        document->undoManager()->undo();
        EXPECT_EQ(symbol->rectInCanvasSpace(), Rect(20, 20, 40, 40));
    }
}

// The overlay asks a group's members for their interface only when they may draw one: each
// kind that draws while unselected must still show, in nested groups too, and plain members
// must stay blank.
TEST_F(CanvasGestureTest, MembersOfAGroupShowTheirInterfaceOnlyWhereTheyDrawOne)
{
    const auto group = addGroup();
    addRectangle(5, 5, 5, 5, group.get()); // keeps the group's own bounds away from the probes
    // Members take their frames in the group's space.
    const auto plain = addRectangle(20, 20, 40, 40, group.get());
    const auto invalid = addRectangle(80, 20, 40, 40, group.get());
    const auto symbol = add(QMSymbol::symbolWithCanvas(canvas.get()), Rect(140, 20, 40, 40), group.get());
    const auto nested = addGroup(group.get());
    const auto nestedInvalid = addRectangle(200, 20, 40, 40, nested.get());
    const auto nestedSelected = addRectangle(260, 20, 40, 40, nested.get());
    const auto frame = addFrame(40, 100, 40, 30, group.get());
    commit();
    canvas->setGraphicInvalid(*invalid, true);
    canvas->setGraphicInvalid(*nestedInvalid, true);

    const qm::Color blue = QMStyle::selectedGraphicOutlineColor();
    const Rgba selection{int(std::lround(blue.red * 255)), int(std::lround(blue.green * 255)),
                         int(std::lround(blue.blue * 255)), 255};
    const Rgba red{255, 0, 0, 255};
    const Rgba orange{255, 128, 0, 255};
    const Rgba white{255, 255, 255, 255};
    struct Case {
        const char *what;
        const QMRectangularGraphic *member;
        std::optional<Rgba> inactive, active; // none: nothing drawn there
    };
    const Case cases[] = {
        {"an unselected member", plain.get(), std::nullopt, std::nullopt},
        {"an invalid member", invalid.get(), red, red},
        {"a symbol without a provider", symbol.get(), orange, orange},
        {"an invalid member of a nested group", nestedInvalid.get(), red, red},
        {"a selected member of a nested group", nestedSelected.get(), white, white},
        {"a frame, shown in the active group", frame.get(), std::nullopt, selection},
    };
    // Whether the colour shows within a pixel of the middle of the member's left edge (where a
    // selected one has a white handle); none: nothing shows there.
    const auto shows = [&](const qm::DrawingContext &overlay, const QMRectangularGraphic &member,
                           const std::optional<Rgba> &colour) {
        const Rect r = member.rectInCanvasSpace();
        const QPointF w = at({r.minX(), r.midY()});
        bool any = false, match = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const Rgba c = Rgba::fromPremultiplied(overlay.pixelAt(int(w.x()) + dx, int(w.y()) + dy));
                any = any || c.a != 0;
                match = match || (colour && c.isClose(*colour, 40));
            }
        return colour ? match : !any;
    };
    for (bool active : {false, true}) {
        // Entering a group selects its first member: the selection is set after.
        canvas->setActiveGroup(active ? group.get() : canvas->rootGroup());
        canvas->setSelection(setOf({nestedSelected}));
        const auto overlay = view->renderInterfaceOverlay();
        ASSERT_TRUE(overlay);
        for (const Case &c : cases)
            EXPECT_TRUE(shows(*overlay, *c.member, active ? c.active : c.inactive))
                << c.what << (active ? ", group active" : ", group inactive");
    }
}

} // namespace
