/*
 * Turns a drag of a canvas's origin into setOrigin calls on a half-unit grid. The constructor
 * marks the origin as hovered and rebuilds the canvas's static magnets, each step aligns the
 * pointer with them, and both endings clear them. didFinish compares the end with the origin kept
 * at the press and either asks the view or removes the empty undo group.
 */
#include "canvas/view/QMCanvasOriginGesture.h"

#include <cmath>

#include "canvas/tiles/QMCanvasViewTransformer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "document/QMUndoManager.h"
#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"

namespace {
double toNearestHalfOfOrigin(double value)
{
    // Doubling before rounding gives steps of 0.5: 3.3 becomes 6.6, then 7, then 3.5.
    return std::round(2 * value) / 2;
}
} // namespace

QMCanvasOriginGesture::QMCanvasOriginGesture(QMCanvasView &view, QMCanvas &canvas)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_transformer(view.canvasViewTransformerForCanvas(&canvas)), m_start(canvas.origin())
{
    view.setIsOriginHovered(true);
    canvas.updateStaticMagnetsWithGraphic(nullptr);
}

void QMCanvasOriginGesture::didStep()
{
    QMDocument *document = view().document();
    const auto magnet =
        QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(m_transformer->modelPointForViewPoint(mousePosition()), nullptr);
    const auto aligned =
        QMMagnetController::alignedDynamicMagnet(magnet, m_canvas->staticMagnets(), document && document->usePixelGrid(),
                                                 document && document->useGuides(), *m_transformer);
    const qm::Point q = m_transformer->modelPointForViewPoint(m_transformer->viewPointForModelPoint(aligned->origin()));
    const qm::Point before = m_canvas->origin();
    m_canvas->beginChanges();
    m_canvas->setOrigin(qm::Point(toNearestHalfOfOrigin(q.x), toNearestHalfOfOrigin(q.y)));
    m_canvas->endChanges();
    // Stays true once a step has changed the origin, so didFinish can tell a round trip from a
    // press that never moved it.
    m_moved = m_moved || !(m_canvas->origin() == before);
    view().refresh();
}

void QMCanvasOriginGesture::didCancel()
{
    m_canvas->clearStaticMagnets();
    view().setIsOriginHovered(false);
}

void QMCanvasOriginGesture::didFinish()
{
    m_canvas->clearStaticMagnets();
    const qm::Point end = m_canvas->origin();
    if (std::fabs(end.x - m_start.x) >= 0.001 || std::fabs(end.y - m_start.y) >= 0.001) {
        view().askAboutMovedOrigin(m_canvas);
        return;
    }
    view().setIsOriginHovered(false);
    QMDocument *document = view().document();
    // The close, undo and reopen below need the press's group to be the one open level.
    if (!m_moved || !document || document->undoManager()->groupingLevel() != 1)
        return;
    // Out and back again: the press's group holds a move to where the origin already is.
    // Take it off the stack rather than leave a step that does nothing.
    QMUndoManager *undo = document->undoManager();
    undo->endUndoGrouping();
    undo->undo();
    // The undo has just put the move on the redo stack, from where Redo would bring it back.
    undo->removeAllRedoActions();
    // Whoever closes the press's group still finds one open.
    undo->beginUndoGrouping();
}
