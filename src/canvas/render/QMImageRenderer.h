#pragma once

#include <memory>

#include "platform/Image.h"

#include "library/QMImage.h"

// The image fill of a path graphic's snapshot: a copy of a library image's bitmaps (one per
// scale), from which it picks the bitmap that suits the display scale. Immutable; read from
// several threads at once.
class QMImageRenderer {
public:
    using ResourceList = QMImage::ResourceList;

    explicit QMImageRenderer(ResourceList resources);
    static std::shared_ptr<QMImageRenderer> imageRendererWithResources(const ResourceList &resources)
    {
        return std::make_shared<QMImageRenderer>(resources);
    }

    const ResourceList &imageResources() const { return m_imageResources; }

    // The bitmap that serves the display scale best (its device pixel ratio is its scale, so
    // its size in points is the image's), or the "No Image" placeholder at that scale when
    // there are no bitmaps. Colour spaces are tags only, so no retagging is needed.
    qm::Image NSImageWithContext(double displayScale) const;
    // The scale of the bitmap NSImageWithContext picks; the display scale without bitmaps.
    double pixelDensityOfImageWithDisplayScale(double displayScale) const;

    // The same two choices for any set of resources (the document renderer's images).
    static qm::Image bestAvailableImage(const ResourceList &resources, double displayScale);
    static double pixelDensity(const ResourceList &resources, double displayScale);

private:
    ResourceList m_imageResources;
};
