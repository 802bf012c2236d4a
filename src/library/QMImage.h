#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include "platform/Image.h"

#include "library/QMImageResource.h"
#include "library/QMLibraryItem.h"

class QMImage;
using QMImagePtr = std::shared_ptr<QMImage>;

// A library image (expression type 8): one bitmap resource per display scale (1x, 2x, 3x,
// …). Requests for a scale it lacks fall back to the best available one, and without any
// resource to a drawn "No Image" placeholder.
class QMImage : public QMLibraryItem {
public:
    QM_KV_OBJECT

    using ResourcePtr = std::shared_ptr<QMImageResource>;
    // In the order they were added (a set by identity).
    using ResourceList = std::vector<ResourcePtr>;

    static QMImagePtr imageWithName(const QString &name, QMLibrary *library);
    // For the unarchiver.
    QMImage();

    static QString defaultName() { return QStringLiteral("Image"); }
    QString archiveClassName() const override { return QStringLiteral("QMImage"); }
    int type() const override { return 8; }

    const ResourceList &imageResources() const { return m_imageResources; }
    void setImageResources(const ResourceList &resources);
    // Replaces the resource of the same scale, if any.
    void addImageResource(const ResourcePtr &resource);
    void removeImageResource(const ResourcePtr &resource);
    bool isSolid() const;
    void checkConsistency() const;

    static ResourcePtr imageResourceWithScale(double scale, bool allowDefault, const ResourceList &resources);
    static double scaleOfBestAvailableImageWithScale(double scale, const ResourceList &resources);
    // The bitmap of the resource that serves the scale best; without resources the default
    // image at the scale when allowed, else a null image.
    static qm::Image bestAvailableNSImageWithScale(double scale, bool allowDefault, const ResourceList &resources);
    ResourcePtr imageResourceWithScale(double scale) const;
    ResourcePtr imageResourceWithScale(double scale, bool allowDefault) const;
    bool hasImageWithScale(double scale) const;
    qm::Image nsImageWithScale(double scale) const;
    double scaleOfBestAvailableImageWithScale(double scale) const;
    qm::Image bestAvailableNSImageWithScale(double scale, bool allowDefault = true) const;
    QByteArray imageDataWithScale(double scale) const;
    QString extensionForScale(double scale) const;
    QString extension() const { return extensionForScale(1); }
    qm::Size size() const;

    // The "No Image" placeholder of a scale, made once per scale; thread safe.
    static ResourcePtr defaultImageWithScale(double scale);

    void update() override;
    bool isEquivalentTo(const QMLibraryItem &other) const override;
    void drawPreviewInRect(qm::DrawingContext &context, const qm::Rect &rect) override;
    qm::Image thumbnail() override;

    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    ResourceList m_imageResources;
};
