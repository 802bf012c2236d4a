/*
 * Scrolls the desk by moving the view's offset against the pointer's travel since the press.
 */
#include "canvas/view/QMCanvasPanGesture.h"

#include "canvas/view/QMCanvasView.h"

namespace {
qm::Point windowPointOfPanning(const QMCanvasView &view, qm::Point viewPoint)
{
    const qm::Rect visible = view.geometry()->visibleViewRect();
    return {viewPoint.x - visible.origin.x, viewPoint.y - visible.origin.y};
}
} // namespace

QMCanvasPanGesture::QMCanvasPanGesture(QMCanvasView &view)
    : QMCanvasGesture(view), m_startInWindow(windowPointOfPanning(view, view.mousePosition())),
      m_startOffset(view.offset())
{
}

void QMCanvasPanGesture::didStep()
{
    const double zoom = view().zoom();
    if (!(zoom > 0))
        return;
    const qm::Point now = windowPointOfPanning(view(), mousePosition());
    // At zoom 2, a pointer 30 points further right lowers the offset's x by 15. Counting from the
    // start, not from the last step, keeps errors from adding up.
    view().setOffset(qm::Point(m_startOffset.x - (now.x - m_startInWindow.x) / zoom,
                               m_startOffset.y - (now.y - m_startInWindow.y) / zoom));
    view().scrollToOffset();
    view().refresh();
}
