/*
 * Passes both choices on to QMImage, and the instance methods hand their own bitmaps to the static
 * ones, so either form gives the same answer.
 */
#include "canvas/render/QMImageRenderer.h"

QMImageRenderer::QMImageRenderer(ResourceList resources)
    : m_imageResources(std::move(resources))
{
}

qm::Image QMImageRenderer::NSImageWithContext(double displayScale) const
{
    return bestAvailableImage(m_imageResources, displayScale);
}

double QMImageRenderer::pixelDensityOfImageWithDisplayScale(double displayScale) const
{
    return pixelDensity(m_imageResources, displayScale);
}

qm::Image QMImageRenderer::bestAvailableImage(const ResourceList &resources, double displayScale)
{
    return QMImage::bestAvailableNSImageWithScale(displayScale, true, resources);
}

double QMImageRenderer::pixelDensity(const ResourceList &resources, double displayScale)
{
    const double scale = QMImage::scaleOfBestAvailableImageWithScale(displayScale, resources);
    // A scale of 0 is replaced by the display scale: 0 at display scale 2 gives 2.
    return scale == 0 ? displayScale : scale;
}
