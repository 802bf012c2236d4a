#pragma once

#include "graphics/handles/QMGizmo.h"

// The rotation handle around a graphic's anchor: a full disc of the ring's radius plus the
// click tolerance.
class QMRotationGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMRotationGizmo> gizmoAtPosition(qm::Point position, QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMRotationGizmo>(position, graphic);
    }
    using QMGizmo::QMGizmo;

    static double rotationRadius() { return 15; }
    static double rotationRadiusClickTolerance() { return 3; }

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // The rotate cursor at the mouse's angle around the anchor.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return hoverCursorForPoint(viewPoint, transformer);
    }
};
