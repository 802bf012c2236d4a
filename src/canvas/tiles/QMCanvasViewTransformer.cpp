/*
 * Binds the shared view geometry to one canvas, so that graphics code can convert coordinates
 * without knowing where the canvas lies on the desk. Point, rectangle and path conversions hand
 * the canvas to the geometry, which adds or removes its position; lines are built from the point
 * conversions. Lengths, view rectangles and the pointer don't depend on the canvas. The activity
 * queries read the geometry's public fields directly, so they are as current as the last write to
 * those fields.
 */
#include "canvas/tiles/QMCanvasViewTransformer.h"

#include "canvas/tiles/QMCanvasViewGeometry.h"
#include "document/QMCanvas.h"

// Both pointers are dereferenced unchecked in the point conversions, so neither may be null.
// Sharing them keeps geometry and canvas alive as long as the transformer.
QMCanvasViewTransformer::QMCanvasViewTransformer(std::shared_ptr<const QMCanvasViewGeometry> geometry,
                                                 std::shared_ptr<QMCanvas> canvas)
    : m_geometry(std::move(geometry)), m_canvas(std::move(canvas))
{
}

qm::Point QMCanvasViewTransformer::modelPointForViewPoint(qm::Point point) const
{
    return m_geometry->modelPointForViewPoint(point, *m_canvas);
}

qm::Point QMCanvasViewTransformer::viewPointForModelPoint(qm::Point point) const
{
    return m_geometry->viewPointForModelPoint(point, *m_canvas);
}

qm::Rect QMCanvasViewTransformer::modelRectForViewRect(const qm::Rect &rect) const
{
    return m_geometry->modelRectForViewRect(rect, *m_canvas);
}

qm::Rect QMCanvasViewTransformer::viewRectForModelRect(const qm::Rect &rect) const
{
    return m_geometry->viewRectForModelRect(rect, *m_canvas);
}

// Mapping the two ends is enough, because a scale and a shift keep a line straight; start and end
// keep their roles.
QMLine QMCanvasViewTransformer::modelLineForViewLine(const QMLine &line) const
{
    return {modelPointForViewPoint(line.start), modelPointForViewPoint(line.end)};
}

QMLine QMCanvasViewTransformer::viewLineForModelLine(const QMLine &line) const
{
    return {viewPointForModelPoint(line.start), viewPointForModelPoint(line.end)};
}

qm::BezierPath QMCanvasViewTransformer::viewBezierPathForModelBezierPath(const qm::BezierPath &path) const
{
    return m_geometry->viewBezierPathForModelBezierPath(path, m_canvas.get());
}

qm::BezierPath QMCanvasViewTransformer::modelBezierPathForViewBezierPath(const qm::BezierPath &path) const
{
    return m_geometry->modelBezierPathForViewBezierPath(path, m_canvas.get());
}

// Already in view coordinates; pass it through modelPointForViewPoint to get a position on the
// canvas.
qm::Point QMCanvasViewTransformer::viewPointForMouse() const
{
    return m_geometry->pointer;
}

double QMCanvasViewTransformer::modelLengthForViewLength(double length) const
{
    return m_geometry->modelLengthForViewLength(length);
}

double QMCanvasViewTransformer::viewLengthForModelLength(double length) const
{
    return m_geometry->viewLengthForModelLength(length);
}

qm::Rect QMCanvasViewTransformer::viewBounds() const
{
    return m_geometry->viewBounds();
}

qm::Rect QMCanvasViewTransformer::visibleViewRect() const
{
    return m_geometry->visibleViewRect();
}

bool QMCanvasViewTransformer::isModifyingGraphics() const
{
    return m_geometry->isModifyingGraphics;
}

bool QMCanvasViewTransformer::isCreatingGraphics() const
{
    return m_geometry->isCreatingGraphics;
}

// The rectangle doubles as the flag, so it has to be set back to the zero rectangle when a
// selection drag ends.
bool QMCanvasViewTransformer::isSelectingGraphics() const
{
    return m_geometry->selectionRect != qm::Rect::zero();
}

// A plain pointer without ownership, null when the geometry has no hovered graphic.
QMGraphic *QMCanvasViewTransformer::hoveredGraphic() const
{
    return m_geometry->hoveredGraphic;
}

bool QMCanvasViewTransformer::isEditingGraphicsOrCreatingBezier() const
{
    return m_geometry->tool == 5 || m_geometry->tool == 6;
}

QMMagnet *QMCanvasViewTransformer::hoveredMagnet() const
{
    return m_geometry->hoveredMagnet;
}
