/*
 * Holds one inset line of a canvas as an orientation and a distance from the origin, and answers
 * the pointer's hit tests and cursor requests for it. The same object serves as a gizmo and,
 * through the handle interface, as the source of isVertical() and positionFromOrigin(). The
 * setters change only the values stored here; applying them to the canvas is left to the caller.
 */
#pragma once

#include "document/QMCanvas.h"
#include "document/QMCanvasCapInsetHandle.h"
#include "graphics/handles/QMGizmo.h"

// A cap-inset line of a canvas (the edge of a resizable image's stretchable middle), grabbed
// only where it runs beyond the canvas.
class QMMoveCapInsetGizmo : public QMGizmo, public QMCanvasCapInsetHandle {
public:
    static std::shared_ptr<QMMoveCapInsetGizmo> gizmoWithCanvas(QMCanvas *canvas, bool isVertical,
                                                                double distanceFromOrigin)
    {
        return std::make_shared<QMMoveCapInsetGizmo>(canvas, isVertical, distanceFromOrigin);
    }
    // The gizmo base gets an empty position, because the line's place is kept in
    // m_positionFromOrigin alone.
    QMMoveCapInsetGizmo(QMCanvas *canvas, bool isVertical, double positionFromOrigin)
        : QMGizmo({}, nullptr), m_canvas(canvas), m_isVertical(isVertical), m_positionFromOrigin(positionFromOrigin)
    {
    }

    QMCanvas *canvas() const override { return m_canvas; }
    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // An arrow across the line.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override
    {
        return hoverCursorForPoint(viewPoint, transformer);
    }

    bool isVertical() const override { return m_isVertical; }
    void setVertical(bool isVertical) { m_isVertical = isVertical; }
    double positionFromOrigin() const override { return m_positionFromOrigin; }
    void setPositionFromOrigin(double position) { m_positionFromOrigin = position; }

private:
    // A plain pointer: the gizmo does not keep the canvas alive.
    QMCanvas *m_canvas;
    bool m_isVertical;
    double m_positionFromOrigin;
};
