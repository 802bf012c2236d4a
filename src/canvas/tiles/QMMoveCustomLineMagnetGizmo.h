#pragma once

#include "document/QMCanvas.h"
#include "graphics/handles/QMGizmo.h"
#include "graphics/handles/QMStaticMagnetLine.h"

// A user guide of a canvas, grabbed anywhere along its infinite line.
class QMMoveCustomLineMagnetGizmo : public QMGizmo {
public:
    static std::shared_ptr<QMMoveCustomLineMagnetGizmo> gizmoWithMagnet(std::shared_ptr<QMStaticMagnetLine> magnet,
                                                                        QMCanvas *canvas)
    {
        return std::make_shared<QMMoveCustomLineMagnetGizmo>(std::move(magnet), canvas);
    }
    QMMoveCustomLineMagnetGizmo(std::shared_ptr<QMStaticMagnetLine> magnet, QMCanvas *canvas);

    QMCanvas *canvas() const override { return m_canvas; }
    bool containsPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // An up-down arrow across the guide.
    QMGizmoCursor hoverCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;
    // The disappearing item when the guide, dropped where it is, would no longer cross the
    // canvas.
    QMGizmoCursor dragCursorForPoint(qm::Point viewPoint, const QMModelViewTransformer &transformer) const override;

    // Whether the infinite line through the model line crosses the rectangle (0, 0, size) at
    // two distinct points; a guide that does not is removed when dropped.
    static bool lineCrossesCanvas(const QMLine &line, qm::Size size);

    // Replaced by the view while it drags a copy.
    const std::shared_ptr<QMStaticMagnetLine> &magnet() const { return m_magnet; }
    void setMagnet(std::shared_ptr<QMStaticMagnetLine> magnet) { m_magnet = std::move(magnet); }

private:
    std::shared_ptr<QMStaticMagnetLine> m_magnet;
    QMCanvas *m_canvas;
};
