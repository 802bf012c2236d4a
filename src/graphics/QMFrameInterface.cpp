// What a frame draws over the artwork: a dashed outline in the active group, red while the
// frame is too small for its content.
#include "graphics/QMFrame.h"

#include "foundation/BezierPathGeometry.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMGraphicCanvas.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"

using namespace qm;

void QMFrame::drawInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    QMGraphicCanvas *c = canvas();
    if (!c || !group() || c->activeGroup() != group())
        return;
    context.saveGState();
    context.setStrokeColor(isInvalid() ? Color::rgb(1, 0, 0) : QMStyle::selectedGraphicOutlineColor());
    drawSelectionPathInterfaceWithTransformer(context, t);
    context.restoreGState();
    if (isSelected())
        drawResizeInterfaceWithTransformer(context, t);
}

void QMFrame::drawSelectionPathInterfaceWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    std::optional<BezierPath> path = drawingPathInShape();
    if (!path)
        return;
    BezierPath view = t.viewBezierPathForModelBezierPath(path->transformed(canvasFromShapeTransform()));
    // The frame of the one selected graphic stands out with a wider, unaligned dash.
    bool emphasised = false;
    if (QMGraphicCanvas *c = canvas()) {
        const std::vector<QMGraphic *> selection = c->selectedGraphics();
        emphasised = selection.size() == 1 && selection.front() && selection.front()->dependsOnFrame(this);
    }
    context.saveGState();
    if (emphasised) {
        context.setLineWidth(2);
        context.setLineDash(0, {2, 2});
    } else {
        qm::sharpen(view);
        context.setLineWidth(1);
        context.setLineDash(0.5, {2, 2});
    }
    context.strokePath(view);
    context.restoreGState();
}

void QMFrame::drawOutlineWithTransformer(DrawingContext &context, const QMCanvasTransformer &t)
{
    if (t.hoveredGraphic() != this)
        return;
    if (isSelected() && canvas() && canvas()->isUniquelySelected())
        return;
    QMGraphic::drawOutlineWithTransformer(context, t);
}
