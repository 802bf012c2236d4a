#pragma once

#include <memory>

#include "graphics/QMCanvasTransformer.h"

class QMCanvas;
class QMCanvasViewGeometry;

// Maps one canvas's coordinates to the canvas view's and reports what the view is doing;
// asks the view's geometry at every call.
class QMCanvasViewTransformer : public QMCanvasTransformer {
public:
    QMCanvasViewTransformer(std::shared_ptr<const QMCanvasViewGeometry> geometry, std::shared_ptr<QMCanvas> canvas);

    const std::shared_ptr<QMCanvas> &canvas() const { return m_canvas; }

    qm::Point modelPointForViewPoint(qm::Point point) const override;
    qm::Point viewPointForModelPoint(qm::Point point) const override;
    qm::Rect modelRectForViewRect(const qm::Rect &rect) const override;
    qm::Rect viewRectForModelRect(const qm::Rect &rect) const override;
    QMLine modelLineForViewLine(const QMLine &line) const override;
    QMLine viewLineForModelLine(const QMLine &line) const override;
    qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &path) const override;
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &path) const override;
    qm::Point viewPointForMouse() const override;
    double modelLengthForViewLength(double length) const override;
    double viewLengthForModelLength(double length) const override;
    qm::Rect viewBounds() const override;
    qm::Rect visibleViewRect() const override;

    bool isModifyingGraphics() const override;
    bool isCreatingGraphics() const override;
    bool isSelectingGraphics() const override;
    QMGraphic *hoveredGraphic() const override;
    // The bezier pen (5) or the edit tool (6), with or without a drag.
    bool isEditingGraphicsOrCreatingBezier() const override;
    QMMagnet *hoveredMagnet() const override;

private:
    std::shared_ptr<const QMCanvasViewGeometry> m_geometry;
    std::shared_ptr<QMCanvas> m_canvas;
};
