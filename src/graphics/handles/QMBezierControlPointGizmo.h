#pragma once

#include <cstdint>

#include <QString>

#include "graphics/handles/QMControlPointRepresenting.h"
#include "graphics/handles/QMGizmo.h"

// The handle of a bezier path point (type 0) or of its entering (1) or exiting (2) control
// point, at its absolute position in shape space; hit within 5 view points.
class QMBezierControlPointGizmo : public QMGizmo, public QMControlPointRepresenting {
public:
    enum Type : std::int32_t { PathPoint = 0, EnteringControlPoint = 1, ExitingControlPoint = 2 };

    static std::shared_ptr<QMBezierControlPointGizmo> gizmoAtPosition(qm::Point position, std::int64_t index,
                                                                      std::int64_t contourIndex, std::int32_t type,
                                                                      QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMBezierControlPointGizmo>(position, index, contourIndex, type, graphic);
    }
    QMBezierControlPointGizmo(qm::Point position, std::int64_t index, std::int64_t contourIndex, std::int32_t type,
                              QMRectangularGraphic *graphic)
        : QMGizmo(position, graphic), m_index(index), m_contourIndex(contourIndex), m_type(type)
    {
    }

    static double radius() { return 5; }
    // The editing tolerance of bezier points: the point magnet's reach, or the view length of
    // half a model unit when that is larger.
    static double radiusWithTransformer(const QMModelViewTransformer &transformer);

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return viewPosition(transformer).distanceTo(viewPoint) < radius();
    }
    QMGizmoCursor hoverCursorForPoint(qm::Point, const QMModelViewTransformer &) const override
    {
        return QMGizmoCursor::pen();
    }
    QMGizmoCursor dragCursorForPoint(qm::Point, const QMModelViewTransformer &) const override
    {
        return QMGizmoCursor::pen();
    }

    // Equal index, contour and type; positions are not compared.
    bool representsSameControlPointAsGizmo(const QMControlPointRepresenting &other) const override;
    // "BezierControlPointGizmo <address>, ContourIndex: c Index: i Position: {x, y} Type: t"
    QString description() const;

    std::int64_t index() const { return m_index; }
    void setIndex(std::int64_t index) { m_index = index; }
    std::int64_t contourIndex() const { return m_contourIndex; }
    void setContourIndex(std::int64_t contourIndex) { m_contourIndex = contourIndex; }
    std::int32_t type() const { return m_type; }
    void setType(std::int32_t type) { m_type = type; }

private:
    std::int64_t m_index;
    std::int64_t m_contourIndex;
    std::int32_t m_type;
};
