/*
 * Places a library variable on its canvas and hit-tests it by its marker or its name label. The
 * static helpers turn the variable's values into canvas coordinates and a label rectangle;
 * containsPoint() combines the label with the position that the constructor stored.
 */
#include "canvas/tiles/QMMovePointVariableGizmo.h"

#include "graphics/QMModelViewTransformer.h"
#include "library/QMVariable.h"

using qm::Point;
using qm::Rect;

QMMovePointVariableGizmo::QMMovePointVariableGizmo(QMVariable *variable, QMCanvas *canvas)
    : QMGizmo({}, nullptr), m_variable(variable), m_canvas(canvas)
{
    // Rectangle variables have no point to read.
    if (variable && canvas && variable->kind() == QMVariableKindPoint)
        setPosition(pointPosition(*variable, *canvas));
}

Point QMMovePointVariableGizmo::pointPosition(const QMVariable &variable, const QMCanvas &canvas)
{
    const Point p = variable.pointValue();
    const Point o = canvas.origin();
    // With the origin at (10, 100), the point (5, 20) lands at (15, 120), or at (15, 80) on a
    // flipped canvas.
    return {o.x + p.x, canvas.isFlipped() ? o.y - p.y : o.y + p.y};
}

Rect QMMovePointVariableGizmo::originAwareRect(const QMVariable &variable, const QMCanvas &canvas)
{
    Rect r = variable.rectValue();
    // Mirroring swaps the two horizontal edges, so the height comes off too: y 20 with height 30
    // becomes -50, spanning -50 to -20.
    if (canvas.isFlipped())
        r.origin.y = -r.origin.y - r.size.height;
    const Point o = canvas.origin();
    r.origin.x += o.x;
    r.origin.y += o.y;
    return r;
}

Rect QMMovePointVariableGizmo::labelRect(const QMVariable &variable, Point anchor)
{
    const qm::Size s = QMCanvas::variableLabelSize(variable.name());
    return {anchor.x - s.width / 2, anchor.y + 2, s.width, s.height + 5};
}

bool QMMovePointVariableGizmo::containsPoint(Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!m_variable)
        return false;
    const Point a = transformer.viewPointForModelPoint(position());
    return a.distanceTo(viewPoint) < 5 || labelRect(*m_variable, a).contains(viewPoint);
}
