#pragma once

#include <cstdint>

#include "document/QMCanvas.h"
#include "graphics/handles/QMGizmo.h"

// One of the eight resize handles of a canvas, in canvas space: offsets -1 (minimum side), 0
// (middle) or +1 (maximum side) on each axis.
class QMResizeCanvasGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMResizeCanvasGizmo> gizmoAtPosition(qm::Point position, std::int64_t xOffset,
                                                                std::int64_t yOffset, QMCanvas *canvas)
    {
        return std::make_shared<QMResizeCanvasGizmo>(position, xOffset, yOffset, canvas);
    }
    QMResizeCanvasGizmo(qm::Point position, std::int64_t xOffset, std::int64_t yOffset, QMCanvas *canvas)
        : QMGizmo(position, nullptr), m_canvas(canvas), m_xOffset(xOffset), m_yOffset(yOffset)
    {
    }

    static double radius() { return 5; }

    QMCanvas *canvas() const override { return m_canvas; }
    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return hoverCursorForPoint(viewPoint, transformer);
    }

    std::int64_t xOffset() const { return m_xOffset; }
    std::int64_t yOffset() const { return m_yOffset; }

    // The area of a resize handle at the model point of a rectangle: a 10-unit view square,
    // stretched along the whole side for a side handle (offset 0 on the other axis).
    static qm::Rect handleArea(const qm::Rect &rect, qm::Point handlePoint, std::int64_t xOffset,
                               std::int64_t yOffset, const QMModelViewTransformer &transformer);

private:
    QMCanvas *m_canvas;
    std::int64_t m_xOffset;
    std::int64_t m_yOffset;
};
