#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "import/pdf/QMPDFLayer.h"
#include "platform/Image.h"

// Sublayers painted in order under an optional clip, soft mask, opacity, blend mode and shadow.
class QMPDFGroupLayer : public QMPDFLayer {
public:
    static std::shared_ptr<QMPDFGroupLayer> layer() { return std::make_shared<QMPDFGroupLayer>(); }

    int blendMode() const { return m_blendMode; }
    void setBlendMode(int mode) { m_blendMode = mode; }
    // A path or text layer; nothing else clips.
    const std::shared_ptr<QMPDFLayer> &clip() const { return m_clip; }
    void setClip(std::shared_ptr<QMPDFLayer> clip);
    const std::shared_ptr<QMPDFGroupLayer> &mask() const { return m_mask; }
    void setMask(std::shared_ptr<QMPDFGroupLayer> mask) { m_mask = std::move(mask); }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    const std::optional<qm::Shadow> &shadow() const { return m_shadow; }
    void setShadow(std::optional<qm::Shadow> shadow) { m_shadow = shadow; }
    const std::vector<std::shared_ptr<QMPDFLayer>> &sublayers() const { return m_sublayers; }
    void setSublayers(std::vector<std::shared_ptr<QMPDFLayer>> sublayers) { m_sublayers = std::move(sublayers); }
    std::vector<std::shared_ptr<QMPDFLayer>> &mutableSublayers() { return m_sublayers; }

    qm::Rect bounds() const override;
    qm::Rect frame() const override;
    bool detectVisibility() const override;
    void transform(const qm::AffineTransform &t) override;
    std::shared_ptr<QMPDFLayer> copy() const override;
    void draw(qm::DrawingContext &context) const override;
    QString description() const override;

    // Normal blend, full opacity, no mask, no clip and no shadow that shows.
    bool hasNoAttributes() const;
    // Simplifies the page's tree in place with every rule of QMPDFOptimizer; true when the
    // root was flattened (its sublayers are then to be imported without a group for it).
    bool optimizeForDocumentSize(qm::Size size);

    // The group drawn at 8 pixels a point over its clip's bounds; nothing without a clip,
    // for an empty clip, or past the image codecs' pixel limit.
    std::optional<qm::Image> drawImage() const;
    static QString nameOfBlendMode(int mode);
    // A layer, plus for a group its sublayers and clip, recursively; masks do not count.
    static std::size_t countLayers(const QMPDFLayer *layer);

private:
    // Nested groups pass the prefixes of their first and further lines; the root passes none.
    void describeInto(QString &text, const QString *first, const QString *rest) const;

    int m_blendMode = 0;
    std::shared_ptr<QMPDFLayer> m_clip;
    std::shared_ptr<QMPDFGroupLayer> m_mask;
    double m_opacity = 1;
    std::optional<qm::Shadow> m_shadow;
    std::vector<std::shared_ptr<QMPDFLayer>> m_sublayers;
};
