#pragma once

#include "canvas/tiles/QMMovePointVariableGizmo.h"

// Moves a rectangle variable of the library by its name label.
class QMMoveRectVariableGizmo : public QMMovePointVariableGizmo {
public:
    static std::shared_ptr<QMMoveRectVariableGizmo> gizmoWithVariable(QMVariable *variable, QMCanvas *canvas)
    {
        return std::make_shared<QMMoveRectVariableGizmo>(variable, canvas);
    }
    using QMMovePointVariableGizmo::QMMovePointVariableGizmo;

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;

    qm::Rect originAwareRect() const;
};
