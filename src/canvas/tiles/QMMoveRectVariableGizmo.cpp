/*
 * Hit-tests a rectangle variable by the name label hanging from the middle of its maxY edge, using
 * the shared label and origin helpers of the point gizmo.
 */
#include "canvas/tiles/QMMoveRectVariableGizmo.h"

#include "graphics/QMModelViewTransformer.h"

qm::Rect QMMoveRectVariableGizmo::originAwareRect() const
{
    // Without a variable or a canvas the result is a default rectangle.
    return variable() && canvas() ? QMMovePointVariableGizmo::originAwareRect(*variable(), *canvas()) : qm::Rect();
}

bool QMMoveRectVariableGizmo::containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const
{
    if (!variable())
        return false;
    const qm::Rect r = originAwareRect();
    return labelRect(*variable(), transformer.viewPointForModelPoint({r.midX(), r.maxY()})).contains(viewPoint);
}
