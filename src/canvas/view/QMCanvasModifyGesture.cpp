/*
 * Passes a drag on to the pressed graphic: begin() opens the modification, the steps feed it the
 * pointer, and didFinish() closes it. begin() waits for the first step, or for the release of a
 * click, because only then is it known whether a copy is dragged. While the graphic is being
 * moved, the steps keep the canvas under the pointer as the view's target canvas, and the release
 * reads it to carry the graphic there.
 */
#include "canvas/view/QMCanvasModifyGesture.h"

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/QMGraphic.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/handles/QMMagnetController.h"

QMCanvasModifyGesture::QMCanvasModifyGesture(QMCanvasView &view, QMCanvas &canvas, std::shared_ptr<QMGraphic> graphic,
                                             bool allowSelectionChange, bool onlyAllowMoving, qm::Point press)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_graphic(std::move(graphic)), m_transformer(view.canvasViewTransformerForCanvas(&canvas)),
      m_allowSelectionChange(allowSelectionChange), m_onlyAllowMoving(onlyAllowMoving), m_press(press), m_last(press),
      m_keysAtPress(modifierFlags())
{
    // Option arms copying only where the press would move the graphic, so an Option-drag that
    // reshapes it by a handle makes no copy.
    m_duplicationArmed = (m_keysAtPress & QMMagnetController::OptionKey)
                         && m_graphic->willMoveIfDraggedByPoint(press, *m_transformer);
}

// The first event decides: a drag with Option still held drags a copy, the pressed graphic
// stays.
void QMCanvasModifyGesture::begin(bool duplicates, bool locksAutoresizing)
{
    m_begun = true;
    QMDocument *document = view().document();
    if (duplicates && document) {
        // The copy takes the place of m_graphic, so the lock, the steps and the release below act
        // on it. If nothing was added, the original is dragged.
        const QByteArray data = QMDocument::pasteboardDataWithGraphics({m_graphic}, document->library());
        const auto added = document->addGraphicsWithPasteboardData(data, true, 0, false);
        if (!added.empty())
            m_graphic = added.front();
    }
    if (locksAutoresizing) {
        m_canvas->lockAutoresizingOfGraphics({m_graphic.get()});
        m_lockedAutoresizing = true;
    }
    // Starts from the press and not from the current pointer, so the distance covered before the
    // first step is part of the modification.
    m_context = m_graphic->beginModificationAtPoint(m_press, m_onlyAllowMoving, *m_transformer);
    view().refresh();
}

void QMCanvasModifyGesture::prepare()
{
    // A copy dragged off would snap as itself; a graphic without handles collects nothing.
    if (!m_begun && !m_duplicationArmed && dynamic_cast<QMRectangularGraphic *>(m_graphic.get()))
        m_canvas->prepareStaticMagnetsWithGraphics({m_graphic.get()}, m_transformer.get());
}

void QMCanvasModifyGesture::didStep()
{
    if (!m_begun)
        begin(m_duplicationArmed && isOptionPressed(), true);
    view().setIsModifyingGraphics(true);
    const qm::Point q = mousePosition();
    if (m_context) {
        m_graphic->makeModificationAtPoint(q, *m_context, *m_transformer);
        // Only a move looks for a target. Reshaping a graphic across the edge of another canvas
        // must not send it there.
        if (m_graphic->isContextForMoving(*m_context)) {
            QMCanvas *target = view().canvasAtPoint(q, true);
            // A symbol never lands where it would show its own provider.
            if (target && !view().canvasAcceptsSymbolsOfGraphics(target, {m_graphic.get()}))
                target = nullptr;
            view().setTargetCanvas(target);
        }
    }
    // A step caused by a modifier key leaves the pointer in place and doesn't count as movement.
    // Once set, the flag stays set even if the pointer returns to the press.
    if (q != m_last)
        m_moved = true;
    m_last = q;
    view().refresh();
}

void QMCanvasModifyGesture::didFinish()
{
    // A click without steps resizes nothing, so no frame's dependants need their start frozen.
    if (!m_begun)
        begin(false, false);
    view().setIsModifyingGraphics(false);
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    // Ends at the point of the last step, or at the press if there was none; the pointer isn't
    // read again.
    m_graphic->endModificationAtPoint(m_last, *m_transformer);
    if (m_lockedAutoresizing)
        m_canvas->unlockAutoresizing();
    else
        m_canvas->clearInvalidGraphics();
    // Looks at the keys of the press, so letting go of Command before the button makes no
    // difference.
    if (!m_moved && m_allowSelectionChange && (m_keysAtPress & QMMagnetController::CommandKey)) {
        // Repeated Command-clicks walk down the graphics stacked under the pointer.
        QMGraphic *next = m_canvas->nextGraphicAtPoint(m_last, *m_transformer);
        m_canvas->beginChanges();
        if (next)
            m_canvas->setSelection({std::static_pointer_cast<QMGraphic>(next->shared_from_this())});
        else
            m_canvas->setSelection({});
        m_canvas->endChanges();
    }
    QMCanvas *target = view().targetCanvas();
    QMDesk *desk = m_canvas->desk();
    if (target && target != m_canvas.get() && desk)
        desk->moveGraphics({m_graphic}, m_canvas.get(), target);
    // Moving from selected canvas A to B makes this true: B is selected and the undo step gets its
    // name. A drop inside selected canvas A leaves it false.
    const bool betweenCanvases = target && desk && desk->singleSelectedCanvas().get() != target;
    if (betweenCanvases)
        desk->setSingleSelectedCanvas(std::static_pointer_cast<QMCanvas>(target->shared_from_this()));
    // Cleared once it has been used: a later drag that only reshapes sets no target, and its
    // release would act on this one.
    view().setTargetCanvas(nullptr);
    if (document)
        document->endChanges();
    // After the batch, whose end may register steps of its own.
    if (betweenCanvases && document)
        document->undoManager()->setActionName(QStringLiteral("Move Graphics Between Canvases"));
    view().refresh();
}
