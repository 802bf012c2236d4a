#pragma once

#include "graphics/handles/QMGizmo.h"

// The handle of a graphic's anchor (the shape-space origin), hit within 10 view points.
class QMAnchorPositionGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMAnchorPositionGizmo> gizmoAtPosition(qm::Point position, QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMAnchorPositionGizmo>(position, graphic);
    }
    using QMGizmo::QMGizmo;

    static double radius() { return 10; }

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return viewPosition(transformer).distanceTo(viewPoint) < radius();
    }
};
