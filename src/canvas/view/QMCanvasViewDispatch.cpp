// The canvas view's left-button dispatch and its hit tests: which canvas, handle and graphic
// a press addresses and which gesture it starts.
#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/tiles/QMMoveCanvasGizmo.h"
#include "canvas/tiles/QMMoveCapInsetGizmo.h"
#include "canvas/tiles/QMMoveCustomLineMagnetGizmo.h"
#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "canvas/tiles/QMResizeRectVariableGizmo.h"
#include "canvas/view/QMCanvasCreateGesture.h"
#include "canvas/view/QMCanvasView.h"
#include "foundation/QMEventTrace.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/handles/QMMagnetController.h"

using qm::Point;
using qm::Rect;

namespace {
bool isModifierKeyOfGestures(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

// Null passes through as an empty pointer, so callers can hand over the result of a hit test
// unchecked.
std::shared_ptr<QMGraphic> sharedGraphic(QMGraphic *graphic)
{
    return graphic ? std::static_pointer_cast<QMGraphic>(graphic->shared_from_this()) : nullptr;
}

std::shared_ptr<QMCanvas> sharedCanvas(QMCanvas *canvas)
{
    return canvas ? std::static_pointer_cast<QMCanvas>(canvas->shared_from_this()) : nullptr;
}
} // namespace

// ---- Pointer, keys and events ---------------------------------------------------------------

Point QMCanvasView::mousePosition() const
{
    // Where the last event saw the pointer, not where it is now: a busy view takes queued
    // events late, and the live pointer would already be further along the drag.
    return viewPointForWidgetPoint(m_pointerProvider ? m_pointerProvider() : m_pointerInWidget);
}

Qt::KeyboardModifiers QMCanvasView::liveModifiers() const
{
    if (!m_modifiers)
        return {};
    // Outside an event the keys are read on every call. Within one, the first reading is kept, so
    // mouseDown and graphicClick, which each ask for the flags, cannot see different keys for the
    // same press.
    if (m_eventDepth == 0)
        return m_modifiers();
    if (!m_modifiersOfEvent)
        m_modifiersOfEvent = m_modifiers();
    return *m_modifiersOfEvent;
}

unsigned QMCanvasView::modifierFlags() const
{
    const Qt::KeyboardModifiers keys = liveModifiers();
    unsigned flags = 0;
    if (keys & Qt::ShiftModifier)
        flags |= QMMagnetController::ShiftKey;
    // Qt on macOS by default reports the Command key as ControlModifier and the Control key as
    // MetaModifier, hence the crossed names. On other platforms the Ctrl key therefore acts as
    // Command.
    if (keys & Qt::ControlModifier)
        flags |= QMMagnetController::CommandKey;
    if (keys & Qt::AltModifier)
        flags |= QMMagnetController::OptionKey;
    if (keys & Qt::MetaModifier)
        flags |= QMMagnetController::ControlKey;
    return flags;
}

void QMCanvasView::mousePressEvent(QMouseEvent *event)
{
    QMEventTrace::note("press");
    // The position is stored before anything else, as the dispatch below reads it through
    // mousePosition(). A right press during a left one is ignored, so no context menu interrupts a
    // gesture.
    m_pointerInWidget = event->position();
    if (event->button() == Qt::LeftButton)
        pressLeftButton(1);
    else if (event->button() == Qt::RightButton && !m_isPressing)
        rightMouseDown(mousePosition());
    event->accept();
}

// Qt sends this event in place of the second press of a double click, so it has to begin a press
// of its own, which the next release ends.
void QMCanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pointerInWidget = event->position();
    if (event->button() == Qt::LeftButton)
        pressLeftButton(2);
    event->accept();
}

void QMCanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    QMEventTrace::note("release");
    m_pointerInWidget = event->position();
    // After a cancelled gesture the release still arrives; finishGesture then finds no press and
    // does nothing.
    if (event->button() == Qt::LeftButton)
        finishGesture();
    event->accept();
}

bool QMCanvasView::event(QEvent *event)
{
    // Each event, nested ones too (a menu's own loop runs inside a press), asks the keys anew,
    // and so does the outer event after a nested one.
    struct EventScope {
        QMCanvasView &view;
        explicit EventScope(QMCanvasView &v) : view(v)
        {
            view.m_modifiersOfEvent.reset();
            ++view.m_eventDepth;
        }
        ~EventScope()
        {
            --view.m_eventDepth;
            view.m_modifiersOfEvent.reset();
        }
    } scope(*this);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A gesture that depends on the modifiers takes a step without any pointer movement, so
        // pressing Shift in mid-drag shows at once. Hovers are refreshed only between presses. In
        // both cases the key event still goes on to QWidget::event.
        if (isModifierKeyOfGestures(key->key()) && m_gesture && m_gesture->stepsOnModifierChange())
            stepGesture();
        else if (isModifierKeyOfGestures(key->key()) && !m_isPressing)
            refreshHovers();
    }
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // Magnification needs the position of the pinch, and a pinch can arrive without a
            // mouse event that would have stored it.
            m_pointerInWidget = gesture->position();
            magnifyWithEvent(gesture->value());
            event->accept();
            return true;
        }
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        windowDidChangeBackingProperties();
    return handled;
}

void QMCanvasView::pressLeftButton(int clickCount)
{
    // One press at a time: the undo group, the deferred code updates and the saved modifier
    // provider below are each held once and released by endPress.
    if (m_isPressing)
        return;
    m_isPressing = true;
    m_toolAtPress = tool();
    if (m_document) {
        // The event's open undo group is closed before the count is taken, so groups pushed from
        // here on belong to this press. cancelGesture compares against this count to see whether
        // there is anything to undo.
        m_document->undoManager()->closeEventGroup();
        m_pushedGroupsAtPress = m_document->undoManager()->pushedGroupCount();
        m_document->undoManager()->beginUndoGrouping();
        // The code follows once the hand pauses or lets go, not on every step.
        m_codeDeferredDocument = m_document;
        m_document->beginDeferringCodeUpdates(true);
    }
    // The model's snapping reads the keys the gesture reads.
    m_savedModifierFlagsProvider = QMMagnetController::setModifierFlagsProvider([this] { return modifierFlags(); });
    m_geometry->pointer = mousePosition();
    mouseDown(clickCount);
    // Some presses finish within mouseDown, such as toggling a canvas with Shift, and leave no
    // gesture. They are closed here, without waiting for the release.
    if (!m_gesture)
        finishGesture();
    else if (m_gesture->modifiesSelection()) {
        // Once the press's own frame is on screen: the pictures are drawn beside the wait for
        // the first move, not before the press shows.
        const auto prepare = [this] { prepareTilesForGesture(); };
        // When no paint is pending there is nothing to wait for, and the preparation runs right
        // away.
        if (!runAfterPendingPaint(prepare))
            prepare();
    }
}

void QMCanvasView::prepareTilesForGesture()
{
    // This may run some time after the press, so the state is checked again: the press may have
    // ended, or the gesture may already have taken a step, after which preparing is too late.
    if (!m_isPressing || !m_gesture || !m_gesture->modifiesSelection() || m_gesture->numberOfSteps() > 0)
        return;
    for (auto &entry : m_canvasRegionManagers)
        if (QMCanvas *canvas = entry.second->canvas(); canvas && !canvas->selection().empty()) {
            // First, as the pictures and targets below must see the anchors where they settle.
            canvas->walkEveryAnchorIfDue();
            entry.second->prepareToModifyGraphics({canvas->selection().begin(), canvas->selection().end()});
        }
    QMEventTrace::note("tiles_prepared");
    m_gesture->prepare();
    QMEventTrace::note("magnets_prepared");
}

void QMCanvasView::startGesture(std::unique_ptr<QMCanvasGesture> gesture)
{
    m_gesture = std::move(gesture);
}

void QMCanvasView::stepGesture()
{
    if (!m_gesture)
        return;
    // The shared pointer position is brought up to date before the step, so code that reads it
    // from the geometry sees the same point as the gesture.
    m_geometry->pointer = mousePosition();
    m_gesture->step();
}

void QMCanvasView::finishGesture()
{
    // Reached from the release and from a press that started no gesture. The flag makes a second
    // call harmless, such as the release that follows a press already closed.
    if (!m_isPressing)
        return;
    if (m_gesture) {
        m_geometry->pointer = mousePosition();
        m_gesture->finish();
        m_gesture.reset();
    }
    endPress();
}

bool QMCanvasView::cancelGesture()
{
    if (!m_isPressing)
        return false;
    // Noted before the gesture is destroyed, as the tool is restored further down only for a
    // creation.
    const bool created = dynamic_cast<QMCanvasCreateGesture *>(m_gesture.get());
    if (m_gesture) {
        m_gesture->cancel();
        m_gesture.reset();
    }
    // The press's undo group has to be closed before it can be undone as a whole.
    endPress();
    if (m_document) {
        QMUndoManager *undo = m_document->undoManager();
        // An unchanged count means this press recorded nothing, and undoing then would take back
        // the user's previous action. If the count was 4 at the press and is 5 now, one undo
        // removes exactly this press's group. The redo entry goes too, so a cancelled drag cannot
        // be redone.
        if (undo->pushedGroupCount() != m_pushedGroupsAtPress && undo->canUndo()) {
            undo->undo();
            undo->removeAllRedoActions();
        }
    }
    // The tool the press began with: a new bezier had switched to editing its points.
    if (created && tool() != m_toolAtPress)
        setTool(m_toolAtPress);
    // What lies under the pointer went with the undo (a shape drawn and taken back).
    refreshHovers();
    refresh();
    return true;
}

void QMCanvasView::endPress()
{
    // A press that moved nothing leaves no pictures behind.
    for (auto &entry : m_canvasRegionManagers)
        entry.second->dropPreparedModification();
    // Gives snapping back the provider it had before the press. The member is then cleared
    // explicitly, because a moved-from function object may still hold something.
    QMMagnetController::setModifierFlagsProvider(std::move(m_savedModifierFlagsProvider));
    m_savedModifierFlagsProvider = nullptr;
    // The level is checked because ending a group that is not open would unbalance the undo
    // manager.
    if (m_document && m_document->undoManager()->groupingLevel() > 0)
        m_document->undoManager()->endUndoGrouping();
    // The press counts as over before the hovers are refreshed below.
    m_isPressing = false;
    if (m_codeDeferredDocument) {
        m_codeDeferredDocument->endDeferringCodeUpdates(true);
        m_codeDeferredDocument = nullptr;
    }
    // What lies under the pointer changed with the gesture.
    refreshHovers();
}

void QMCanvasView::setTargetCanvas(QMCanvas *canvas)
{
    if (canvas == m_targetCanvas)
        return;
    m_targetCanvas = canvas;
    redisplay();
}

// ---- Hit tests --------------------------------------------------------------------------------

std::shared_ptr<QMCanvasViewTransformer> QMCanvasView::selectedCanvasTransformer() const
{
    QMCanvas *canvas = singleSelectedCanvas();
    return canvas ? canvasViewTransformerForCanvas(canvas) : nullptr;
}

QMCanvas *QMCanvasView::canvasAtPoint(Point point, bool preferSelected) const
{
    if (!desk() || !m_geometry->visibleViewRect().contains(point))
        return nullptr;
    std::vector<QMCanvas *> candidates;
    for (const auto &canvas : desk()->canvases())
        candidates.push_back(canvas.get());
    // Selected canvases are appended a second time and the list is searched from its end, so they
    // are tested before the rest. For canvases A, B with A selected the list is A, B, A and the
    // order is A, B, A: where the two overlap, A wins.
    if (preferSelected)
        for (const auto &canvas : desk()->selectedCanvases())
            candidates.push_back(canvas.get());
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        // The point is converted to the canvas's own coordinates, where the canvas begins at zero,
        // so just its size is needed for the test.
        const Point p = m_geometry->modelPointForViewPoint(point, **it);
        if (Rect(Point(), (*it)->size()).contains(p))
            return *it;
    }
    return nullptr;
}

QMCanvas *QMCanvasView::canvasWithGraphicOrGizmoAtPoint(Point point) const
{
    // The selected canvas has first claim: a graphic of its own under the pointer counts even
    // where another canvas or a handle lies at the same place.
    if (QMCanvas *selected = singleSelectedCanvas())
        if (selected->graphicAtPoint(point, true, *selectedCanvasTransformer()))
            return selected;
    if (const auto gizmo = gizmoAtPoint(point))
        return dynamic_cast<QMCanvas *>(gizmo->canvas());
    return nullptr;
}

QMCanvas *QMCanvasView::bestCanvasAtPoint(Point point) const
{
    // While a bezier is edited, its canvas stays the target wherever the pointer is, so a press
    // beside the canvas does not switch to another one.
    if (bezierBeingEdited())
        return singleSelectedCanvas();
    if (QMCanvas *canvas = canvasWithGraphicOrGizmoAtPoint(point))
        return canvas;
    return canvasAtPoint(point, true);
}

void QMCanvasView::selectBestCanvasAtPoint(Point point)
{
    if (!desk())
        return;
    QMCanvas *best = bestCanvasAtPoint(point);
    // Selecting the canvas that is already the single selection is skipped. If several are
    // selected, the call below goes ahead and reduces them to the one under the pointer.
    if (desk()->selectedCanvases().size() == 1 && singleSelectedCanvas() == best)
        return;
    desk()->setSingleSelectedCanvas(sharedCanvas(best));
}

std::vector<QMCanvas *> QMCanvasView::canvasesWithSelectedCanvasesFirst() const
{
    std::vector<QMCanvas *> canvases;
    if (!desk())
        return canvases;
    for (const auto &canvas : desk()->selectedCanvases())
        canvases.push_back(canvas.get());
    // The rest follow in desk order, leaving out those already listed, so no canvas appears twice.
    for (const auto &canvas : desk()->canvases())
        if (!desk()->selectedCanvases().contains(canvas))
            canvases.push_back(canvas.get());
    return canvases;
}

bool QMCanvasView::isiOSTarget() const
{
    // Without a document the system is 0, which matches neither this test nor the macOS one, so
    // both answer false.
    const int system = m_document ? m_document->operatingSystem() : 0;
    return system == 2 || system == 128 || system == 4;
}

bool QMCanvasView::isOSXTarget() const
{
    const int system = m_document ? m_document->operatingSystem() : 0;
    return system == 1 || system == 64;
}

bool QMCanvasView::isResizeCanvasGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMResizeCanvasGizmo *>(gizmo);
}

bool QMCanvasView::isMoveCanvasGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMMoveCanvasGizmo *>(gizmo);
}

bool QMCanvasView::isResizeVariableGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMResizeRectVariableGizmo *>(gizmo);
}

bool QMCanvasView::isMoveVariableGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMMovePointVariableGizmo *>(gizmo);
}

bool QMCanvasView::isMoveCustomLineMagnetGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMMoveCustomLineMagnetGizmo *>(gizmo);
}

bool QMCanvasView::isMoveCapInsetGizmo(const QMGizmo *gizmo)
{
    return dynamic_cast<const QMMoveCapInsetGizmo *>(gizmo);
}

QMBezier *QMCanvasView::bezierBeingEdited() const
{
    // A bezier set explicitly counts whatever the tool is. Otherwise tool 6 must be active and the
    // bezier must be the sole selected graphic of the single selected canvas.
    if (m_editedBezier)
        return m_editedBezier.get();
    QMCanvas *canvas = singleSelectedCanvas();
    if (tool() != 6 || !canvas || canvas->selection().size() != 1)
        return nullptr;
    return dynamic_cast<QMBezier *>(canvas->selection().front().get());
}

// ---- Dispatch -----------------------------------------------------------------------------------

void QMCanvasView::mouseDown(int clickCount)
{
    if (!desk())
        return;
    const Point p = mousePosition();
    const unsigned flags = modifierFlags();
    QMBezier *edited = bezierBeingEdited();
    // Control normally makes this a right click. The exception is a click that extends the edited
    // bezier, and it falls through to the branch for tool 6 below.
    if (flags & QMMagnetController::ControlKey) {
        // The edit tool extends a bezier that wants it by a Control-click away from its handles.
        const bool extends = edited && edited->path() && edited->path()->canBeExtended() && edited->wantsExtension()
                             && !edited->gizmoAtPoint(p, *selectedCanvasTransformer());
        if (!extends) {
            rightMouseDown(mousePosition());
            return;
        }
    }
    // A press beside the edited text ends editing before anything else.
    if (m_editedText && tool() == kEditTool)
        setTool(kSelectTool);
    // Panning comes before the handle tests, so with the space bar held a press on a handle still
    // moves the desk.
    if (m_isSpacePressed) {
        moveDesk();
        return;
    }
    // The order of the tests from here on is the priority where targets overlap: cap insets,
    // custom guides, the origin, variables, then canvas handles and graphics.
    const std::shared_ptr<QMGizmo> h = gizmoAtPoint(p);
    if (isMoveCapInsetGizmo(h.get())) {
        moveCapInset(h);
        return;
    }
    if (isMoveCustomLineMagnetGizmo(h.get())) {
        moveCustomLineMagnet(h);
        return;
    }
    if (isOriginVisible() && isOriginAtPoint(p)) {
        moveOrigin();
        return;
    }
    if (isResizeVariableGizmo(h.get())) {
        resizeVariable(h, p);
        return;
    }
    if (isMoveVariableGizmo(h.get())) {
        moveVariable(h, p);
        return;
    }
    // Tool 6 returns in either case, so the canvas handles and the selection of canvases below are
    // out of reach while points are edited.
    if (tool() == 6) {
        if (edited && edited->wantsEditAtPoint(p, *selectedCanvasTransformer()))
            editGraphic(p, clickCount);
        else
            subselectByDragging(p);
        return;
    }
    if (isResizeCanvasGizmo(h.get())) {
        resizeCanvas(h, p);
        return;
    }
    QMCanvas *b = bestCanvasAtPoint(p);
    const bool shift = flags & QMMagnetController::ShiftKey;
    const auto toggleCanvas = [this](QMCanvas *canvas) {
        if (!canvas)
            return;
        QMDesk::CanvasSet selected = desk()->selectedCanvases();
        const auto shared = sharedCanvas(canvas);
        // erase() returns the number of elements removed; zero means the canvas was not selected,
        // and it is added instead.
        if (!selected.erase(shared))
            selected.insert(shared);
        desk()->setSelectedCanvases(selected);
    };
    if (isMoveCanvasGizmo(h.get())) {
        auto *canvas = dynamic_cast<QMCanvas *>(h->canvas());
        // Shift toggles the canvas first. If that took the handle's canvas out of the selection,
        // there is nothing to drag and the press ends; if it was added, the whole selection moves.
        if (shift) {
            toggleCanvas(b);
            if (!canvas || !canvas->isInSelection())
                return;
        }
        // moveCanvas works on the selected canvases, so pressing the handle of an unselected
        // canvas has to select it first.
        if (!canvas || !canvas->isInSelection())
            selectBestCanvasAtPoint(p);
        moveCanvas(h, p);
        return;
    }
    // Shift leaves the canvases' selection alone here, because the press may turn out to toggle a
    // canvas or a graphic.
    if (!shift)
        selectBestCanvasAtPoint(p);
    QMCanvas *selected = singleSelectedCanvas();
    QMGraphic *g = selected ? selected->graphicAtPoint(p, flags & QMMagnetController::CommandKey,
                                                       *selectedCanvasTransformer())
                            : nullptr;
    // With the selection tool, Shift on a place without a graphic toggles the canvas there, and
    // does nothing where there is no canvas.
    if (!g && tool() == 0 && shift) {
        toggleCanvas(b);
        return;
    }
    // Off every canvas the drag selects canvases, with a creation tool as well, since there is no
    // canvas to create on.
    if (!b) {
        selectCanvasesByDragging(p);
        return;
    }
    if (g && tool() == 0) {
        graphicClick(g, h, clickCount, p);
        return;
    }
    if (tool() != 0) {
        createByDragging(p);
        return;
    }
    selectByDragging(p);
}

void QMCanvasView::graphicClick(QMGraphic *g, const std::shared_ptr<QMGizmo> &h, int clickCount, Point p)
{
    QMCanvas *canvas = singleSelectedCanvas();
    const unsigned flags = modifierFlags();
    const bool command = flags & QMMagnetController::CommandKey;
    const bool shift = flags & QMMagnetController::ShiftKey;
    const auto transformer = selectedCanvasTransformer();
    if (clickCount == 2 && !command) {
        // Double-clicking a group opens it and selects the graphic under the pointer inside. The
        // search runs after the group has become active. An empty group is not opened and is
        // treated like any other graphic.
        if (auto *group = dynamic_cast<QMGroup *>(g); group && !group->isEmpty()) {
            canvas->beginChanges();
            canvas->setActiveGroup(group);
            if (QMGraphic *inside = canvas->graphicAtPoint(p, false, *transformer))
                canvas->setSelection({sharedGraphic(inside)});
            canvas->endChanges();
            return;
        }
        if (dynamic_cast<QMBezier *>(g)) {
            setTool(6);
            return;
        }
    }
    // Text supplied by a value provider is not editable in place. There is no return after editing
    // begins, so the click goes on to select or modify the graphic as usual.
    if ((clickCount == 2 || clickCount == 3) && !command)
        if (auto *path = dynamic_cast<QMPathGraphic *>(g);
            path && path->supportsText() && !path->valueProviderForProperty(QStringLiteral("text"))
            && path->hasTextContent())
            beginTextEditingOfGraphic(g, clickCount);
    const auto shared = sharedGraphic(g);
    // Shift on one of the graphic's own handles is meant for the drag, so it must not toggle the
    // selection.
    const bool ownHandle = bool(g->gizmoAtPoint(p, *transformer));
    QMGroup *active = canvas->activeGroup();
    // A graphic outside the selection is selected, unless it is the active group itself. Pressing
    // an opened group leaves the selection as it is, whereas the root group, when active, can be
    // selected.
    const bool changesSelection =
        (shift && !ownHandle)
        || (!canvas->selection().contains(shared) && (g != active || (active && active->isRootGroup())));
    if (changesSelection) {
        // Without Shift the set starts empty, so the erase finds nothing and the graphic becomes
        // the sole selection. With Shift it is toggled: A and B with a click on B leaves A.
        QMCanvas::GraphicSet selection = shift ? canvas->selection() : QMCanvas::GraphicSet();
        if (!selection.erase(shared))
            selection.insert(shared);
        canvas->beginChanges();
        canvas->setSelection(selection);
        canvas->endChanges();
        // A drag can follow from the same press when one graphic remains selected. With none or
        // several, no gesture starts here.
        if (canvas->selection().size() == 1)
            modifyGraphic(false, true, p, h);
        return;
    }
    // The graphic was selected already, so the selection stays whole and a press on one of several
    // graphics can drag them all together.
    if (canvas->selection().size() == 1)
        modifyGraphic(true, false, p, h);
    else if (canvas->selection().size() > 1)
        modifyMultiselection(p);
}
