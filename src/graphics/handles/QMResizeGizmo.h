#pragma once

#include <cstdint>
#include <functional>

#include "graphics/handles/QMGizmo.h"

// One of the eight resize handles of a rectangular graphic: offsets -1 (minimum side), 0
// (middle) or +1 (maximum side) on each axis. Hit within 5 view points of its centre.
class QMResizeGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMResizeGizmo> gizmoAtPosition(qm::Point position, std::int64_t xOffset,
                                                          std::int64_t yOffset, QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMResizeGizmo>(position, xOffset, yOffset, graphic);
    }
    QMResizeGizmo(qm::Point position, std::int64_t xOffset, std::int64_t yOffset, QMRectangularGraphic *graphic)
        : QMGizmo(position, graphic), m_xOffset(xOffset), m_yOffset(yOffset)
    {
    }

    static double radius() { return 5; }

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // An arrow across the side or corner, turned with the graphic.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return hoverCursorForPoint(viewPoint, transformer);
    }

    // The arrow of a handle with the offsets on a rectangle of the size with the centre:
    // of the four mirror images of the handle, the one whose view point lies nearest the
    // mouse tells which way it points (a mirrored rectangle turns its handles round).
    static double mirrorCandidateAngle(qm::Point centre, double width, double height, std::int64_t xOffset,
                                       std::int64_t yOffset, qm::Point mouse,
                                       const std::function<qm::Point(qm::Point)> &viewPointForPoint);

    std::int64_t xOffset() const { return m_xOffset; }
    void setXOffset(std::int64_t offset) { m_xOffset = offset; }
    std::int64_t yOffset() const { return m_yOffset; }
    void setYOffset(std::int64_t offset) { m_yOffset = offset; }

private:
    std::int64_t m_xOffset;
    std::int64_t m_yOffset;
};
