#pragma once

#include <cstdint>

#include "canvas/tiles/QMMoveRectVariableGizmo.h"

// One of the eight resize handles of a rectangle variable: offsets -1, 0 or +1 on each axis.
class QMResizeRectVariableGizmo : public QMMoveRectVariableGizmo {
public:
    static std::shared_ptr<QMResizeRectVariableGizmo> gizmoWithVariable(QMVariable *variable, std::int64_t xOffset,
                                                                        std::int64_t yOffset, QMCanvas *canvas)
    {
        auto gizmo = std::make_shared<QMResizeRectVariableGizmo>(variable, canvas);
        gizmo->m_xOffset = xOffset;
        gizmo->m_yOffset = yOffset;
        return gizmo;
    }
    using QMMoveRectVariableGizmo::QMMoveRectVariableGizmo;

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // A resize arrow while hovered; dragging keeps the closed hand of every handle.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;

    std::int64_t xOffset() const { return m_xOffset; }
    std::int64_t yOffset() const { return m_yOffset; }

private:
    std::int64_t m_xOffset = 0;
    std::int64_t m_yOffset = 0;
};
