#include "canvas/view/QMCanvasResizeCanvasGesture.h"

#include <cmath>

#include "canvas/tiles/QMDeskViewTransformer.h"
#include "canvas/tiles/QMResizeCanvasGizmo.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "graphics/handles/QMDynamicMagnetPointWithOffset.h"
#include "graphics/handles/QMMagnetController.h"

QMCanvasResizeCanvasGesture::QMCanvasResizeCanvasGesture(QMCanvasView &view, QMCanvas &canvas,
                                                         std::shared_ptr<QMResizeCanvasGizmo> handle, qm::Point press)
    : QMCanvasGesture(view), m_canvas(std::static_pointer_cast<QMCanvas>(canvas.shared_from_this())),
      m_handle(std::move(handle)), m_startBounds(canvas.bounds()), m_startOffset(view.offset())
{
    // Measured from the handle itself, so the edge does not jump by the press's distance from it.
    const qm::Point atHandle = view.geometry()->viewPointForModelPoint(m_handle->position(), canvas);
    const qm::Point screen = view.screenMousePosition();
    m_startOnScreen = qm::Point(screen.x + atHandle.x - press.x, screen.y + atHandle.y - press.y);
    QMDesk *desk = canvas.desk();
    m_startDeskBounds = desk ? desk->bounds() : qm::Rect();
    if (desk)
        desk->lockBounds();
    view.setDeskStaticMagnets(
        QMCanvasView::staticMagnetsForResizingCanvas(canvas, m_handle->xOffset(), m_handle->yOffset()));
}

void QMCanvasResizeCanvasGesture::didStep()
{
    const double zoom = view().zoom();
    if (!(zoom > 0))
        return;
    const auto transformer = view().deskViewTransformer();
    const std::int64_t xo = m_handle->xOffset(), yo = m_handle->yOffset();
    const auto magnet = QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
        transformer->modelPointForViewPoint(mousePosition()), xo, yo, nullptr);
    const auto aligned =
        QMMagnetController::alignedDynamicMagnet(magnet, view().deskStaticMagnets(), false, true, *transformer);
    const qm::Point screen = view().screenPointForViewPoint(transformer->viewPointForModelPoint(aligned->origin()));
    const double dx = std::round((screen.x - m_startOnScreen.x) / zoom);
    const double dy = std::round((screen.y - m_startOnScreen.y) / zoom);

    // A side dragged past the opposite one leaves the canvas one unit wide, that side in place.
    const qm::Rect r = QMCanvasView::rectDraggedBySides(m_startBounds, xo, yo, qm::Point(dx, dy));
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (w < 1) {
        x += double(xo - 1) * (1 - w) * 0.5;
        w = 1;
    }
    if (h < 1) {
        y += double(yo - 1) * (1 - h) * 0.5;
        h = 1;
    }

    // The graphics stay where they are on the desk. The canvas itself moves them when it
    // changes size (a flipped one from its top edge), so measure what is left to do after it.
    QMDocument *document = view().document();
    if (document)
        document->beginChanges();
    const qm::Rect before = m_canvas->bounds();
    const qm::Rect contentBefore = m_canvas->rootGroup()->rectInCanvasSpace();
    m_canvas->setBounds(qm::Rect(x, y, w, h));
    const qm::Rect after = m_canvas->bounds();
    const qm::Rect contentAfter = m_canvas->rootGroup()->rectInCanvasSpace();
    const qm::Point shift(before.minX() + contentBefore.minX() - after.minX() - contentAfter.minX(),
                          before.minY() + contentBefore.minY() - after.minY() - contentAfter.minY());
    if (!contentAfter.isNull() && (std::fabs(shift.x) > 1e-9 || std::fabs(shift.y) > 1e-9))
        m_canvas->moveGraphics(shift);
    if (document)
        document->endChanges();
    view().refresh();
}

void QMCanvasResizeCanvasGesture::didFinish()
{
    view().endCanvasDrag(m_startDeskBounds, m_startOffset);
}
