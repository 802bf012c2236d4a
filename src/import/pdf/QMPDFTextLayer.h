/*
 * Declares a layer that can be painted or used as a clip, from the same text and transform. The
 * text is kept unplaced: moving the layer changes only the matrix, and frame() derives the placed
 * rectangle on demand.
 */
#pragma once

#include <memory>

#include "import/pdf/QMPDFAttributedText.h"
#include "import/pdf/QMPDFLayer.h"

// Text placed by its transform, the origin on the first baseline; measured and drawn as one
// line through the text layer.
class QMPDFTextLayer : public QMPDFLayer, public QMPDFClipping {
public:
    static std::shared_ptr<QMPDFTextLayer> layer() { return std::make_shared<QMPDFTextLayer>(); }

    const qm::AffineTransform &transformation() const { return m_transform; }
    void setTransformation(const qm::AffineTransform &t) { m_transform = t; }
    const QMPDFAttributedText &text() const { return m_text; }
    void setText(QMPDFAttributedText text) { m_text = std::move(text); }

    qm::Rect bounds() const override;
    qm::Rect frame() const override;
    bool detectVisibility() const override;
    void transform(const qm::AffineTransform &t) override;
    std::shared_ptr<QMPDFLayer> copy() const override;
    void draw(qm::DrawingContext &context) const override;
    QString description() const override;
    void clip(qm::DrawingContext &context) const override;
    // No path is offered here; clip() builds the glyph outlines itself and applies them to the
    // context.
    std::optional<qm::BezierPath> clipPath() const override { return std::nullopt; }

private:
    // Maps the text's own space, baseline at the origin, to the layer's surroundings.
    qm::AffineTransform m_transform;
    QMPDFAttributedText m_text;
};
