#pragma once

#include "graphics/handles/QMGizmo.h"

// The handle of a fill gradient's start or end centre, hit within 5 view points.
class QMGradientEndpointGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMGradientEndpointGizmo> gizmoAtPosition(qm::Point position, bool start,
                                                                    QMRectangularGraphic *graphic)
    {
        return std::make_shared<QMGradientEndpointGizmo>(position, 0, start, graphic);
    }
    // The radius is accepted for symmetry with the ring handle and not kept.
    QMGradientEndpointGizmo(qm::Point position, double radius, bool start, QMRectangularGraphic *graphic)
        : QMGizmo(position, graphic), m_isStart(start)
    {
        (void)radius;
    }

    static double radius() { return 5; }

    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return viewPosition(transformer).distanceTo(viewPoint) < radius();
    }

    bool isStart() const { return m_isStart; }
    void setIsStart(bool start) { m_isStart = start; }

private:
    bool m_isStart;
};
