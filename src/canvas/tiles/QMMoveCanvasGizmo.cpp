#include "canvas/tiles/QMMoveCanvasGizmo.h"

#include "graphics/QMModelViewTransformer.h"

bool QMMoveCanvasGizmo::containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!m_canvas)
        return false;
    const qm::Size size = m_canvas->size();
    const qm::Rect v = transformer.viewRectForModelRect(qm::Rect(0, 0, size.width, size.height));
    // The view's y axis points up: the band lies on the canvas's top edge.
    return qm::Rect(v.origin.x, v.maxY(), v.size.width, kBandHeight).contains(viewPoint);
}
