#pragma once

#include "canvas/render/QMPathGraphicRenderer.h"

// The snapshot of a bezier: drawn like every path graphic and, while the user draws it with
// the pen, with the segment the next click would add, in the stroke colour at 30 % opacity.
class QMBezierRenderer : public QMPathGraphicRenderer {
public:
    static std::shared_ptr<QMBezierRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMBezierRenderer>(graphic);
    }

    void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale) const override;

    // Shape space; none unless the pen would extend the bezier.
    const QMHeapOptional<qm::BezierPath> &proposedPathInShape() const { return m_proposedPathInShape; }

protected:
    friend class QMGraphicRenderer;
    QMBezierRenderer() = default;
    void initWithGraphic(QMGraphic &graphic) override;

private:
    QMHeapOptional<qm::BezierPath> m_proposedPathInShape;
};
