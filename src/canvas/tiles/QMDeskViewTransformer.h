#pragma once

#include <memory>

#include "graphics/QMModelViewTransformer.h"

class QMCanvasViewGeometry;

// Maps desk coordinates to the canvas view's; asks the view's geometry at every call, so it
// follows zoom and scrolling that happen after it was made.
class QMDeskViewTransformer : public QMModelViewTransformer {
public:
    explicit QMDeskViewTransformer(std::shared_ptr<const QMCanvasViewGeometry> geometry);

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

private:
    std::shared_ptr<const QMCanvasViewGeometry> m_geometry;
};
