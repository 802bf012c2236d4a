#pragma once

#include "graphics/handles/QMGizmo.h"

// The ring of a radial gradient's start or end circle (centre and radius in shape space),
// hit within 5 view points on either side of the circle as the graphic's transform draws it.
class QMGradientEndpointRadiusGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMGradientEndpointRadiusGizmo> gizmoAtPosition(qm::Point position, double radius,
                                                                          bool start, QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMGradientEndpointRadiusGizmo>(position, radius, start, graphic);
    }
    QMGradientEndpointRadiusGizmo(qm::Point position, double radius, bool start, QMRectangularGraphic *graphic)
        : QMGizmo(position, graphic), m_isStart(start), m_radius(radius)
    {
    }

    // The width of the band around the circle that hits.
    static double radiusClickTolerance() { return 10; }

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // A resize arrow pointing away from the centre.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return hoverCursorForPoint(viewPoint, transformer);
    }

    bool isStart() const { return m_isStart; }
    void setIsStart(bool start) { m_isStart = start; }
    double radius() const { return m_radius; }
    void setRadius(double radius) { m_radius = radius; }

private:
    bool m_isStart;
    double m_radius;
};
