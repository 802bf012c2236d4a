#pragma once

#include <memory>

#include <QByteArray>

#include "import/pdf/QMPDFLayer.h"
#include "platform/Image.h"

// An image placed by its transform; its own space is (0, 0, width, height) in points. JPEG
// data is kept as it came, for the library image.
class QMPDFImageLayer : public QMPDFLayer {
public:
    static std::shared_ptr<QMPDFImageLayer> layer() { return std::make_shared<QMPDFImageLayer>(); }

    const std::optional<qm::Image> &image() const { return m_image; }
    void setImage(std::optional<qm::Image> image) { m_image = std::move(image); }
    const QByteArray &JPEGData() const { return m_jpegData; }
    void setJPEGData(const QByteArray &data) { m_jpegData = data; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    const qm::AffineTransform &transformation() const { return m_transform; }
    void setTransformation(const qm::AffineTransform &t) { m_transform = t; }
    const std::optional<qm::Shadow> &shadow() const { return m_shadow; }
    void setShadow(std::optional<qm::Shadow> shadow) { m_shadow = shadow; }
    // The image's Interpolate flag: without it, enlarged pixels stay sharp.
    bool interpolates() const { return m_interpolates; }
    void setInterpolates(bool interpolates) { m_interpolates = interpolates; }

    qm::Rect bounds() const override;
    qm::Rect frame() const override;
    bool detectVisibility() const override;
    void transform(const qm::AffineTransform &t) override;
    std::shared_ptr<QMPDFLayer> copy() const override;
    void draw(qm::DrawingContext &context) const override;
    QString description() const override;

private:
    std::optional<qm::Image> m_image;
    QByteArray m_jpegData;
    double m_opacity = 1;
    qm::AffineTransform m_transform;
    std::optional<qm::Shadow> m_shadow;
    bool m_interpolates = false;
};
