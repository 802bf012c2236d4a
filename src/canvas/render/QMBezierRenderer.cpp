#include "canvas/render/QMBezierRenderer.h"

#include "graphics/QMBezier.h"
#include "platform/DrawingContext.h"

using namespace qm;

void QMBezierRenderer::initWithGraphic(QMGraphic &graphic)
{
    QMPathGraphicRenderer::initWithGraphic(graphic);
    if (const auto *bezier = dynamic_cast<const QMBezier *>(&graphic))
        m_proposedPathInShape = bezier->proposedPath();
}

void QMBezierRenderer::renderInRect(DrawingContext &context, const Rect &rect, double displayScale) const
{
    QMPathGraphicRenderer::renderInRect(context, rect, displayScale);
    // Drawn even while the bezier has a single point, whose own drawing path is still empty.
    if (!intersectsForDrawing(drawingRectInCanvasSpace(), rect) || !strokeColor() || !m_proposedPathInShape)
        return;
    if (!beginShapeSpace(context))
        return;
    context.setStrokeColor(strokeColor()->withAlpha(0.3));
    context.setLineWidth(strokeWidth());
    context.strokePath(*m_proposedPathInShape);
    context.restoreGState();
}
