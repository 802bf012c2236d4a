// Hover feedback between clicks, the wheel, the pinch and file drops, through real events on
// the view.
#include <algorithm>
#include <cmath>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "CanvasGestureTestSupport.h"
#include "artwork/QMArtworkCursor.h"
#include "artwork/QMStylebook.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMDeskViewTransformer.h"
#include "graphics/QMPath.h"
#include "graphics/handles/QMStaticMagnet.h"
#include "import/QMImportProgressController.h"
#include "import/QMImporter.h"

namespace {

// Fixture for feedback without a click: it sends wheel and pinch events straight to the view and
// reads back the hover cursor, the used guides and the zoom.
class CanvasFeedbackTest : public CanvasGestureTest {
protected:
    // Guides of graphics that the last snap reached (the pixel grid has no graphic).
    int usedGuides() const
    {
        int used = 0;
        for (const auto &magnet : canvas->staticMagnets())
            used += magnet->isUsed() && magnet->graphic();
        return used;
    }
    void hover(qm::Point point, const QMCanvas *on = nullptr) { movePointer(*view, at(point, on)); }
    bool sendWheel(int angle, Qt::KeyboardModifiers keys)
    {
        // The pixel delta is empty, so only the angle counts, where 120 is one notch of an
        // ordinary wheel. The keys travel in the event itself, apart from the fixture's modifiers,
        // and a test can let the two differ.
        QWheelEvent event(pointer, view->mapToGlobal(pointer), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
        // Tells whether the view took the event; one it leaves alone can go on to the scroll view.
        return event.isAccepted();
    }
    void pinch(double magnification)
    {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, pointer, pointer,
                                  view->mapToGlobal(pointer), magnification, QPointF());
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void resetZoom()
    {
        // A running animation is ended first, so that none carries on over the zoom set below.
        finishAnimation();
        view->setTargetZoom(1);
        view->setZoom(1);
    }
};

TEST_F(CanvasFeedbackTest, TheSpaceBarShowsTheOpenHandEvenOverAHandle)
{
    const auto rect = addRectangle(50, 20, 60, 40);
    canvas->setSelection(setOf({rect}));
    commit();
    view->setFocus();
    hover({110, 60}); // the top right corner's handle
    ASSERT_TRUE(view->hoverCursor());
    EXPECT_EQ(view->hoverCursor()->kind, QMGizmoCursor::Kind::Resize);
    QTest::keyPress(view.get(), Qt::Key_Space);
    // The key alone changes the cursor; the pointer has not moved since it was over the handle.
    EXPECT_EQ(view->hoverCursor(), QMGizmoCursor::openHand());
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    hover({300, 200});
    EXPECT_EQ(view->hoverCursor(), QMGizmoCursor::openHand()) << "everywhere";
    QTest::keyRelease(view.get(), Qt::Key_Space);
    // The pointer was last at (300, 200), so it has to return to the corner before the resize
    // cursor can show again.
    hover({110, 60});
    EXPECT_EQ(view->hoverCursor()->kind, QMGizmoCursor::Kind::Resize);
}

TEST_F(CanvasFeedbackTest, AModifierOverAnEditedBezierWithSelectedPointsMakesItWantExtension)
{
    auto bezier = QMBezier::bezierWithCanvas(canvas.get());
    bezier->setPath(QMPath::pathFromBezierPath(qm::BezierPath::rect({70, 70, 20, 20})));
    canvas->rootGroup()->addGraphic(bezier);
    canvas->setSelection(setOf({bezier}));
    commit();
    view->setTool(6);
    // Choosing the tool with the bezier selected is what starts its editing; the checks below
    // depend on it.
    ASSERT_EQ(view->editedBezier(), bezier);
    hover({200, 200});
    setKeys(Qt::ShiftModifier, Qt::Key_Shift);
    setKeys(Qt::NoModifier, Qt::Key_Shift);
    EXPECT_FALSE(bezier->wantsExtension()) << "no point selected";
    // The point selection belongs to the path, so a copy of the path gets the selected point and
    // is then set on the bezier.
    auto selected = bezier->path()->copy();
    selected->selectPathPointAtIndex(0, 0, 0);
    bezier->setPath(selected);
    commit();
    setKeys(Qt::AltModifier, Qt::Key_Alt);
    EXPECT_TRUE(bezier->wantsExtension()) << "the key alone refreshes the hover";
    setKeys(Qt::NoModifier, Qt::Key_Alt);
    EXPECT_TRUE(bezier->wantsExtension()) << "only ever set";
    // The edit tool's cursor is the bezier's own.
    EXPECT_EQ(view->hoverCursor(), bezier->hoverAtPointWhileEditing(view->geometry()->pointer, *view->selectedCanvasTransformer()));
}

TEST_F(CanvasFeedbackTest, ACreationToolShowsTheGuideAPressWouldSnapToWithoutAClick)
{
    addRectangle(50, 20, 60, 40);
    commit();
    view->setTool(1);
    hover({260, 230});
    EXPECT_EQ(usedGuides(), 0) << "nothing within reach";
    // Three units right of the rectangle's left edge at 50, and well above its top at 60, so the
    // edge's guide reaches beyond the rectangle itself.
    hover({53, 150});
    EXPECT_GT(usedGuides(), 0) << "the rectangle's left edge";
    // The one graphic is the rectangle added at the start; hovering with the tool must not add
    // another.
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroupsAndFrames().size(), 1u) << "nothing created";
    view->setTool(0);
    EXPECT_TRUE(canvas->staticMagnets().empty()) << "choosing a tool drops the guides";
}

TEST_F(CanvasFeedbackTest, TheSymbolToolShowsTheNoSymbolCursorOverItsProviderAndASnappedPreviewElsewhere)
{
    QMBytecodeSymbolCompiler::install();
    const auto provider = addCanvas(QStringLiteral("Provider"), qm::Size(40, 40));
    // Starts 20 units right of the 400 wide canvas, so the pointer can be over one canvas or the
    // other without doubt.
    provider->setBounds(qm::Rect(420, 0, 40, 40));
    commit();
    view->setTool(10);
    view->setSymbolProviderIDForNewSymbol(provider->symbolProviderID());

    hover({20, 20}, provider.get());
    EXPECT_EQ(view->hoverCursor(), QMGizmoCursor::noSymbol());
    // Both pictures are brought to the same format, because images that differ in format do not
    // compare as equal even when they look the same.
    const QImage shown = view->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, qm::toQImage(QMStylebook::noSymbolCursor().image).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(20, 12));

    // On the other canvas the symbol's corner lands on whole units, near the pointer.
    for (const qm::Point p : {qm::Point(100.3, 100.6), qm::Point(200.7, 50.2)}) {
        // The small shift keeps the pointer off whole pixels, so whole units in the result must
        // come from the snap.
        movePointer(*view, at(p) + QPointF(0.3, -0.4));
        EXPECT_FALSE(view->hoverCursor());
        const qm::Point centre = view->geometry()->modelPointForViewPoint(view->symbolDrawingOffset(), *canvas);
        const qm::Point pointer = view->geometry()->modelPointForViewPoint(view->geometry()->pointer, *canvas);
        // The symbol is 40 by 40 and its centre is 20 from each side, so taking 20 off gives the
        // corner that has to be whole.
        EXPECT_NEAR(centre.x - 20, std::round(centre.x - 20), 1e-9);
        EXPECT_NEAR(centre.y - 20, std::round(centre.y - 20), 1e-9);
        EXPECT_LE(std::abs(centre.x - pointer.x), 1);
        EXPECT_LE(std::abs(centre.y - pointer.y), 1);
    }
}

TEST_F(CanvasFeedbackTest, OptionWheelZoomsOneStepPerEventAndThePlainWheelScrolls)
{
    pointer = at({200, 150});
    EXPECT_FALSE(sendWheel(120, Qt::NoModifier)) << "left to the scroll view";
    EXPECT_DOUBLE_EQ(view->targetZoom(), 1);
    modifiers = Qt::AltModifier;
    struct Step {
        int angle;
        double zoom;
    };
    // Only the sign of the angle matters: 15, an eighth of a notch, doubles the zoom from 2 to 4
    // just as 120 does from 1 to 2. An angle of 0 changes nothing but is still accepted.
    for (const Step &s : {Step{120, 2}, Step{15, 4}, Step{-120, 2}, Step{0, 2}}) {
        EXPECT_TRUE(sendWheel(s.angle, Qt::AltModifier));
        EXPECT_DOUBLE_EQ(view->targetZoom(), s.zoom) << s.angle;
        // Ends the animation so that the next event starts from a settled zoom.
        finishAnimation();
    }
}

TEST_F(CanvasFeedbackTest, ControlWheelZoomsAboutThePointerUntilItsAnimationEnds)
{
    setCanvasSize(2000, 1500);
    pointer = QPointF(150, 100);
    // Hides the fixture's desk in this test. It works on the view's own geometry, so it follows
    // each change of zoom and needs no renewal.
    const QMDeskViewTransformer desk(view->geometry());
    const auto underPointer = [&] { return desk.modelPointForViewPoint(view->viewPointForWidgetPoint(pointer)); };
    // Ctrl is in the events only: a released key must not turn the rest of an animation about the centre.
    modifiers = Qt::NoModifier;
    for (const int angle : {120, -120}) {
        // Both directions start at zoom 1, which makes the expected results 2 and 0.5. The
        // tolerance of half a pixel is then 0.25 units in the first case and 1 unit in the second.
        resetZoom();
        view->setOffset({700, 500});
        view->scrollToOffset();
        const qm::Point before = underPointer();
        EXPECT_TRUE(sendWheel(angle, Qt::ControlModifier));
        finishAnimation();
        EXPECT_DOUBLE_EQ(view->zoom(), angle > 0 ? 2 : 0.5);
        // Within the half pixel of the scroll rounded to whole pixels.
        EXPECT_NEAR(underPointer().x, before.x, 0.5 / view->zoom()) << angle;
        EXPECT_NEAR(underPointer().y, before.y, 0.5 / view->zoom()) << angle;
    }
    // The next zoom without the wheel keeps the centre again.
    const qm::Point centre = view->offset();
    // The loop ended at 0.5, so one step in gives 1. Had the pointer stayed in force as the fixed
    // point, the offset would move away from the centre noted above.
    view->zoomIn();
    finishAnimation();
    EXPECT_DOUBLE_EQ(view->zoom(), 1);
    EXPECT_NEAR(view->offset().x, centre.x, 1);
    EXPECT_NEAR(view->offset().y, centre.y, 1);
}

// However the animation's frames fall (a busy machine draws few, a fast one many), the point
// under the pointer stays under it within the half pixel of a rounded scroll at every frame:
// the roundings of the frames must not add up.
TEST_F(CanvasFeedbackTest, ControlWheelKeepsThePointUnderThePointerAtAnyFrameRate)
{
    setCanvasSize(2400, 1800);
    const QMDeskViewTransformer desk(view->geometry());
    struct Case {
        double frame; // seconds between the animation's frames
        QPointF pointer;
        int angle;
        QSize size; // of the view; an odd one has a margin of half a pixel more than half of it
    };
    // The rows mix frames from about 4 to 31 milliseconds, both directions, pointers on different
    // sides of the view, and even and odd view sizes, since rounding falls differently in each.
    for (const Case &c : {Case{1.0 / 60, {426, 223}, 120, {600, 400}}, Case{1.0 / 240, {426, 223}, 120, {600, 400}},
                          Case{1.0 / 240, {137, 311}, -120, {600, 400}}, Case{0.013, {451, 97}, 120, {600, 400}},
                          Case{0.031, {426, 223}, 120, {600, 400}}, Case{0.007, {90, 350}, -120, {600, 400}},
                          Case{1.0 / 240, {426, 223}, 120, {771, 495}}, Case{0.011, {90, 350}, -120, {771, 495}}}) {
        view->resize(c.size);
        resetZoom();
        view->setOffset({1200, 900});
        view->scrollToOffset();
        pointer = c.pointer;
        // Noted once before the wheel turns. Comparing each frame with this point, and not with
        // the frame before, is what reveals roundings that add up.
        const qm::Point under = desk.modelPointForViewPoint(view->viewPointForWidgetPoint(pointer));
        ASSERT_TRUE(sendWheel(c.angle, Qt::ControlModifier));
        double worst = 0;
        // The limit keeps an animation that does not end from hanging the test; the zoom check
        // after the loop would then report it. At 240 frames a second it allows about 4 seconds of
        // the test clock.
        for (int i = 0; i < 1000 && view->isAnimating(); ++i) {
            clock->advanceTo(clock->now() + c.frame);
            const QPointF shown = view->widgetPointForViewPoint(desk.viewPointForModelPoint(under));
            // Measured in widget pixels on both axes, so the limit of 0.5 holds at each zoom
            // without scaling.
            worst = std::max({worst, std::abs(shown.x() - pointer.x()), std::abs(shown.y() - pointer.y())});
        }
        EXPECT_DOUBLE_EQ(view->zoom(), c.angle > 0 ? 2 : 0.5);
        EXPECT_LE(worst, 0.5) << "frames " << c.frame << " s apart, pointer " << c.pointer.x() << ", "
                              << c.pointer.y() << ", view " << c.size.width() << " wide";
    }
}

TEST_F(CanvasFeedbackTest, APinchTakesAtLeastOneZoomStepAndIgnoresTinyOnes)
{
    struct Case {
        double magnification;
        double step;
        double zoom;
    };
    pointer = at({200, 150});
    // The step is twice the magnification, raised to at least 1 in size: 0.1 gives 0.2 and so 1,
    // -0.3 gives -0.6 and so -1, while -0.6 gives -1.2 as it is. The tiny 0.005 gives 0 and leaves
    // the zoom at 1. A step of 1.6 still leads to 2, not beyond.
    for (const Case &c : {Case{0.005, 0, 1}, Case{0.1, 1, 2}, Case{-0.6, -1.2, 0.5}, Case{-0.3, -1, 0.5},
                          Case{0.8, 1.6, 2}}) {
        EXPECT_DOUBLE_EQ(QMCanvasView::zoomStepForMagnification(c.magnification), c.step) << c.magnification;
        resetZoom();
        pinch(c.magnification);
        EXPECT_DOUBLE_EQ(view->targetZoom(), c.zoom) << c.magnification;
    }
    // Ignored while an animation runs.
    resetZoom();
    // The second pinch arrives while the first one's animation runs. If it counted, the target
    // would go on from 2.
    pinch(0.1);
    pinch(0.1);
    EXPECT_DOUBLE_EQ(view->targetZoom(), 2);
}

// Adds the importers and a real picture file on disk, so that a drop runs the whole import and not
// only the view's answer to the event.
class CanvasDropTest : public CanvasFeedbackTest {
protected:
    void SetUp() override
    {
        CanvasFeedbackTest::SetUp();
        QMImporter::registerStandardImporters();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its folder or picture.
        ASSERT_TRUE(folder.isValid());
        png = folder.filePath(QStringLiteral("dot.png"));
        QImage dot(8, 6, QImage::Format_ARGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(png));
    }
    // Drags the file over the widget point and drops it there; whether the view took it.
    bool dropFile(const QString &path, QPointF widgetPoint)
    {
        pointer = widgetPoint;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(widgetPoint.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &enter);
        // A view that refuses the drag on entry gets no drop event, as in a real drag, and the
        // caller sees false.
        if (!enter.isAccepted())
            return false;
        // The source offers copy and move; the view has to settle on copy, since a move would tell
        // the source to give up its file.
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(widgetPoint, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &drop);
        return drop.isAccepted();
    }
    // The import starts a moment after the drop.
    void waitForImport()
    {
        const auto controller = QMImportProgressController::forDocument(*document);
        // Waits at least five rounds of 10 milliseconds, because right after the drop the
        // controller may not be importing yet, and at most 500 rounds, about 5 seconds.
        for (int i = 0; i < 500 && (controller->isImporting() || i < 5); ++i)
            QTest::qWait(10);
    }
    std::size_t canvasCount() const { return desk->canvases().size(); }

    // The folder and the files in it are deleted when the fixture is destroyed.
    QTemporaryDir folder;
    QString png;
};

TEST_F(CanvasDropTest, AFileDroppedOnACanvasLandsThereAndOneOutsideEveryCanvasDeselectsThem)
{
    const auto other = addCanvas(QStringLiteral("Other"), qm::Size(60, 60));
    other->setBounds(qm::Rect(-80, 0, 60, 60));
    desk->setSingleSelectedCanvas(other);
    commit();

    ASSERT_TRUE(dropFile(png, at({100, 100})));
    // The drop selects the canvas under it in place of the other one, and does so before the
    // import has finished.
    EXPECT_EQ(desk->singleSelectedCanvas(), canvas);
    waitForImport();
    ASSERT_EQ(canvas->rootGroup()->shapesAndGroupsAndFrames().size(), 1u);
    const qm::Rect placed = canvas->rootGroup()->shapesAndGroupsAndFrames().front()->rectInCanvasSpace();
    EXPECT_EQ(placed.size, qm::Size(8, 6));
    // The picture is centred on the drop: 8 by 6 around (100, 100) runs from about 96 to 104 and
    // from 97 to 103. One unit is allowed for rounding.
    EXPECT_NEAR(placed.midX(), 100, 1);
    EXPECT_NEAR(placed.midY(), 100, 1);
    EXPECT_EQ(canvasCount(), 2u);
    EXPECT_EQ(document->library()->images().size(), 1u);

    // Outside every canvas: the picture goes into the library only.
    ASSERT_TRUE(dropFile(png, atDesk({450, 320})));
    EXPECT_TRUE(desk->selectedCanvases().empty());
    waitForImport();
    // The same file dropped again becomes a second library image; it is not merged with the first.
    EXPECT_EQ(document->library()->images().size(), 2u);
    EXPECT_EQ(canvas->rootGroup()->shapesAndGroupsAndFrames().size(), 1u);
    EXPECT_EQ(other->rootGroup()->shapesAndGroupsAndFrames().size(), 0u);
    EXPECT_EQ(canvasCount(), 2u);
}

TEST_F(CanvasDropTest, AFileNoImporterTakesIsRefused)
{
    const QString notes = folder.filePath(QStringLiteral("notes.quux"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nothing to draw");
    file.close();
    EXPECT_FALSE(dropFile(notes, at({100, 100})));
    // Gives an import the time to start in spite of the refusal, so that the empty canvas and
    // library below mean something.
    waitForImport();
    EXPECT_TRUE(canvas->rootGroup()->shapesAndGroupsAndFrames().empty());
    EXPECT_TRUE(document->library()->images().empty());
}

} // namespace
