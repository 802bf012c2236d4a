/*
 * Holds a path with its paints and shadow as a layer that can be drawn and can also clip other
 * drawing. bounds() and frame() are computed from the fields at each call, so the setters have
 * nothing to refresh.
 */
#pragma once

#include <memory>

#include "import/pdf/QMPDFLayer.h"

// A declaration is enough here because the paints are only held through shared_ptr.
class QMPDFPaint;

// A painted path: its fill and stroke paints (none for no fill or stroke) and shadow. The path
// carries the line attributes and the winding rule.
class QMPDFBezierLayer : public QMPDFLayer, public QMPDFClipping {
public:
    static std::shared_ptr<QMPDFBezierLayer> layer() { return std::make_shared<QMPDFBezierLayer>(); }

    const qm::BezierPath &path() const { return m_path; }
    void setPath(qm::BezierPath path) { m_path = std::move(path); }
    const std::shared_ptr<QMPDFPaint> &fill() const { return m_fill; }
    // The pointer is kept, not a copy of the paint: transform() changes that object, so a paint
    // given to two layers moves with either.
    void setFill(std::shared_ptr<QMPDFPaint> fill) { m_fill = std::move(fill); }
    const std::shared_ptr<QMPDFPaint> &stroke() const { return m_stroke; }
    void setStroke(std::shared_ptr<QMPDFPaint> stroke) { m_stroke = std::move(stroke); }
    const std::optional<qm::Shadow> &shadow() const { return m_shadow; }
    void setShadow(std::optional<qm::Shadow> shadow) { m_shadow = shadow; }

    qm::Rect bounds() const override;
    qm::Rect frame() const override;
    bool detectVisibility() const override;
    void transform(const qm::AffineTransform &t) override;
    std::shared_ptr<QMPDFLayer> copy() const override;
    void draw(qm::DrawingContext &context) const override;
    QString description() const override;
    void clip(qm::DrawingContext &context) const override;
    // The winding rule travels inside the returned path.
    std::optional<qm::BezierPath> clipPath() const override { return m_path; }

private:
    qm::BezierPath m_path;
    std::shared_ptr<QMPDFPaint> m_fill;
    std::shared_ptr<QMPDFPaint> m_stroke;
    std::optional<qm::Shadow> m_shadow;
};
