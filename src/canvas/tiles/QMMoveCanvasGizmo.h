#pragma once

#include "document/QMCanvas.h"
#include "graphics/handles/QMGizmo.h"

// The band just above a canvas's top edge by which the canvas is moved on the desk.
class QMMoveCanvasGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMMoveCanvasGizmo> gizmoWithCanvas(QMCanvas *canvas)
    {
        return std::make_shared<QMMoveCanvasGizmo>(canvas);
    }
    explicit QMMoveCanvasGizmo(QMCanvas *canvas) : QMGizmo({}, nullptr), m_canvas(canvas) {}

    static double radius() { return 5; }
    // The band's height in view units.
    static constexpr double kBandHeight = 14;

    QMCanvas *canvas() const override { return m_canvas; }
    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;

private:
    QMCanvas *m_canvas;
};
