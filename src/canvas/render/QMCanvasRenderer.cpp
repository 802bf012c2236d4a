#include "canvas/render/QMCanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "canvas/render/QMGroupRenderer.h"
#include "document/QMCanvas.h"
#include "document/QMDocument.h"
#include "foundation/ColorAdditions.h"
#include "foundation/ImageAdditions.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

using namespace qm;

namespace {

bool isFiniteRect(const Rect &r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

bool isUnitScale(double scale)
{
    return std::fabs(scale - 1) < 0.001;
}

bool covers(const Rect &outer, const Rect &inner)
{
    const double e = 1e-9 * std::max({1.0, std::fabs(outer.maxX()), std::fabs(outer.maxY())});
    return !outer.isNull() && !inner.isNull() && outer.minX() <= inner.minX() + e && outer.minY() <= inner.minY() + e
        && outer.maxX() >= inner.maxX() - e && outer.maxY() >= inner.maxY() - e;
}

using DamageBand = QMCanvasRenderer::Band;

// Where bitmapForRect places the rectangle at the scale in its bitmap: false unless that bitmap
// has width × height pixels.
bool placementInBitmap(const Rect &rect, double scale, int width, int height, double &tx, double &ty)
{
    const Rect r = rect.standardized();
    if (r.isNull() || !isFiniteRect(r) || !std::isfinite(scale) || !(scale > 0)
        || std::ceil(r.width() * scale - 1e-7) != width || std::ceil(r.height() * scale - 1e-7) != height)
        return false;
    const bool shifted = std::fabs(r.minX()) >= 0.001 || std::fabs(r.minY()) >= 0.001;
    tx = shifted ? -r.minX() * scale : 0;
    ty = shifted ? -r.minY() * scale : 0;
    return true;
}

// The parts of a bitmap of width × height pixels, placed by (tx, ty) at the scale, that the
// damaged canvas rectangles cover, grown by the spare pixels renders cull with, merged where
// their rows meet. False for a damage that is not finite.
bool damageBandsOfBitmap(const std::vector<Rect> &damage, int width, int height, double scale, double tx, double ty,
                         std::vector<DamageBand> &merged)
{
    std::vector<DamageBand> bands;
    for (const Rect &d : damage) {
        if (d.isNull())
            continue;
        if (d.isInfinite() || !isFiniteRect(d))
            return false;
        const double left = std::floor(d.minX() * scale + tx) - 2, right = std::ceil(d.maxX() * scale + tx) + 2;
        const double top = std::floor(height - (d.maxY() * scale + ty)) - 2;
        const double bottom = std::ceil(height - (d.minY() * scale + ty)) + 2;
        if (right <= 0 || left >= width || bottom <= 0 || top >= height)
            continue;
        bands.push_back({int(std::max(0.0, top)), int(std::min(double(height), bottom)), int(std::max(0.0, left)),
                         int(std::min(double(width), right))});
    }
    std::sort(bands.begin(), bands.end(), [](const DamageBand &a, const DamageBand &b) { return a.top < b.top; });
    merged.clear();
    for (const DamageBand &band : bands)
        if (!merged.empty() && band.top <= merged.back().bottom) {
            merged.back().bottom = std::max(merged.back().bottom, band.bottom);
            merged.back().left = std::min(merged.back().left, band.left);
            merged.back().right = std::max(merged.back().right, band.right);
        } else {
            merged.push_back(band);
        }
    return true;
}

// The canvas rectangle of a band of a bitmap placed by (tx, ty) at the scale.
Rect areaOfBand(const DamageBand &band, int height, double scale, double tx, double ty)
{
    return Rect((band.left - tx) / scale, (height - band.bottom - ty) / scale, (band.right - band.left) / scale,
                (band.bottom - band.top) / scale);
}

// Moves the band's left to where the gradients and transformed images in it start their rows.
void widenToRowStepping(const QMCanvasRenderer &renderer, DamageBand &band, int height, double scale, double tx,
                        double ty, std::uint32_t mode)
{
    const double spare = 2 / scale;
    double stepping = renderer.useBackgroundImage() ? -INFINITY : INFINITY;
    if (renderer.rootGroupRenderer() && (mode & QMCanvasRenderer::kContent))
        stepping = std::min(stepping, renderer.rootGroupRenderer()->leftOfRowSteppingIn(
                                          areaOfBand(band, height, scale, tx, ty).insetBy(-spare, -spare)));
    if (stepping < INFINITY)
        band.left = int(std::clamp(std::floor(stepping * scale + tx) - 2, 0.0, double(band.left)));
}

// The bands of the bitmap that drawing the damage again draws, or false when that costs about
// a whole render or the damage is not finite. Gradients and transformed images step along
// rows from where a row starts: a band starts its rows no later than any of them it holds,
// as the whole bitmap does.
bool redrawnBandsOfBitmap(const QMCanvasRenderer &renderer, const std::vector<Rect> &damage, int width, int height,
                          double scale, double tx, double ty, std::uint32_t mode, std::vector<DamageBand> &bands)
{
    if (!damageBandsOfBitmap(damage, width, height, scale, tx, ty, bands))
        return false;
    for (DamageBand &band : bands)
        widenToRowStepping(renderer, band, height, scale, tx, ty, mode);
    double area = 0;
    for (const DamageBand &band : bands)
        area += double(band.bottom - band.top) * (band.right - band.left);
    return area <= 0.75 * double(width) * height;
}

// Draws the bands of a bitmap of `height` rows placed by (tx, ty) at the scale, each alone into
// a bitmap of its own, as bitmapForRect draws the members there.
bool picturesOfBands(const QMCanvasRenderer &renderer, int height, double scale, double tx, double ty,
                      std::uint32_t mode, QMCanvasRenderer::Members members, const std::vector<DamageBand> &bands,
                      std::vector<std::unique_ptr<DrawingContext>> &pictures)
{
    pictures.clear();
    for (const DamageBand &band : bands) {
        std::unique_ptr<DrawingContext> part = DrawingContext::makeBitmap(band.right - band.left, band.bottom - band.top, 1);
        if (!part)
            return false;
        // The band's pixels lie where the whole bitmap has them, less the columns to their left
        // and the rows below them.
        part->translateCTM(tx - band.left, ty - (height - band.bottom));
        const Rect area = areaOfBand(band, height, scale, tx, ty);
        renderer.renderBackgroundInRect(*part, area, mode, scale);
        renderer.renderContentInRect(*part, area, mode, scale, members);
        pictures.push_back(std::move(part));
    }
    return true;
}

// Draws the bands of a bitmap of `height` rows placed by (tx, ty) at the scale again, each
// alone, as bitmapForRect draws the members there.
bool drawBandsInPlace(const QMCanvasRenderer &renderer, DrawingContext &bitmap, int height, double scale, double tx,
                      double ty, std::uint32_t mode, QMCanvasRenderer::Members members,
                      const std::vector<DamageBand> &bands)
{
    std::vector<std::unique_ptr<DrawingContext>> pictures;
    if (!picturesOfBands(renderer, height, scale, tx, ty, mode, members, bands, pictures))
        return false;
    QMCanvasRenderer::placeBandPictures(bitmap, bands, pictures);
    return true;
}

// Composites the layer's pixels from (left, top) on, counted from its top-left corner, over the
// target's from its corner.
void compositeLayerOver(DrawingContext &target, const DrawingContext &layer, int left, int top)
{
    // Pixel over pixel, as each of the members above would have landed: straight on the
    // surface, past the context's own state.
    cairo_t *cr = target.cairoContext();
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char *>(layer.pixels()), CAIRO_FORMAT_ARGB32,
                                            layer.pixelWidth(), layer.pixelHeight(), layer.stride());
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, surface, -left, -top);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// The composition of the layers with the middle drawn by the renderer, made from `previous` by
// composing each band alone: the picture below it, the middle drawn over that where the whole
// bitmap has it, the picture above composited over both.
std::unique_ptr<DrawingContext> bitmapComposingLayersInBands(const QMCanvasRenderer &renderer, const DrawingContext &below,
                                                             const DrawingContext *above, double scale, std::uint32_t mode,
                                                             QMCanvasRenderer::Members middle, const DrawingContext &previous,
                                                             const std::vector<DamageBand> &bands, double tx, double ty)
{
    const int width = below.pixelWidth(), height = below.pixelHeight();
    std::unique_ptr<DrawingContext> bitmap = DrawingContext::makeBitmap(width, height, 1);
    if (!bitmap || bitmap->stride() != previous.stride())
        return nullptr;
    const std::size_t stride = std::size_t(bitmap->stride());
    std::uint8_t *pixels = bitmap->mutablePixels();
    std::memcpy(pixels, previous.pixels(), stride * std::size_t(height));
    for (const DamageBand &band : bands) {
        const int rows = band.bottom - band.top, columns = band.right - band.left;
        std::unique_ptr<DrawingContext> part = DrawingContext::makeBitmap(columns, rows, 1);
        if (!part)
            return nullptr;
        std::uint8_t *partPixels = part->mutablePixels();
        const std::size_t partStride = std::size_t(part->stride());
        for (int row = 0; row < rows; ++row)
            std::memcpy(partPixels + std::size_t(row) * partStride,
                        below.pixels() + std::size_t(band.top + row) * stride + std::size_t(band.left) * 4,
                        std::size_t(columns) * 4);
        part->pixelsChanged();
        part->saveGState();
        part->translateCTM(tx - band.left, ty - (height - band.bottom));
        renderer.renderContentInRect(*part, areaOfBand(band, height, scale, tx, ty), mode, scale, middle);
        part->restoreGState();
        if (above)
            compositeLayerOver(*part, *above, band.left, band.top);
        const std::uint8_t *source = part->pixels();
        for (int row = 0; row < rows; ++row)
            std::memcpy(pixels + std::size_t(band.top + row) * stride + std::size_t(band.left) * 4,
                        source + std::size_t(row) * partStride, std::size_t(columns) * 4);
    }
    bitmap->pixelsChanged();
    return bitmap;
}

} // namespace

std::shared_ptr<QMCanvasRenderer> QMCanvasRenderer::rendererWithBackgroundOfCanvas(QMCanvas &canvas)
{
    auto renderer = std::make_shared<QMCanvasRenderer>();
    const QMDocument *document = canvas.owningDocument();
    renderer->m_backgroundColor = canvas.backgroundColor();
    // At unlimited density the canvas shows over black.
    if (document && document->displayMode() == 2)
        renderer->m_backgroundColor = colorOverColor(renderer->m_backgroundColor, Color::rgb(0, 0, 0, 1));
    renderer->m_drawOutlinesOnly = document && document->drawOutlinesOnly();
    renderer->m_size = canvas.size();
    renderer->m_useBackgroundImage = canvas.useBackgroundImage();
    renderer->m_backgroundImage = canvas.backgroundImage();
    renderer->m_backgroundOffsetX = canvas.backgroundOffsetX();
    renderer->m_backgroundOffsetY = canvas.backgroundOffsetY();
    return renderer;
}

std::shared_ptr<QMCanvasRenderer> QMCanvasRenderer::rendererWithCanvas(QMCanvas &canvas)
{
    std::shared_ptr<QMCanvasRenderer> renderer = rendererWithBackgroundOfCanvas(canvas);
    if (QMGroup *root = canvas.rootGroup())
        renderer->m_rootGroupRenderer = root->renderer();
    return renderer;
}

std::shared_ptr<QMCanvasRenderer> QMCanvasRenderer::rendererDrawingMemberByMember(QMCanvas &canvas)
{
    std::shared_ptr<QMCanvasRenderer> renderer = rendererWithBackgroundOfCanvas(canvas);
    renderer->m_rootGroupDrawnMemberByMember = canvas.rootGroup();
    return renderer;
}

void QMCanvasRenderer::renderBackgroundInRect(DrawingContext &context, const Rect &rect, std::uint32_t mode,
                                              double displayScale) const
{
    context.saveGState();
    if (!isUnitScale(displayScale))
        context.scaleCTM(displayScale, displayScale);
    context.clipToRect(rect);
    if (mode & kBackground) {
        context.setFillColor(m_backgroundColor);
        context.fillRect(Rect(Point(), m_size));
        if (m_useBackgroundImage && !m_backgroundImage.isNull()) {
            context.saveGState();
            if (m_drawOutlinesOnly)
                context.setAlpha(0.4);
            context.drawImage(Rect(Point(m_backgroundOffsetX, m_backgroundOffsetY), m_backgroundImage.size()),
                              m_backgroundImage);
            context.restoreGState();
        }
    }
    context.restoreGState();
}

void QMCanvasRenderer::renderContentInRect(DrawingContext &context, const Rect &rect, std::uint32_t mode,
                                           double displayScale) const
{
    renderContentInRect(context, rect, mode, displayScale, Members());
}

bool QMCanvasRenderer::canRenderMembersInLayers() const
{
    const auto *root = dynamic_cast<const QMGroupRenderer *>(m_rootGroupRenderer.get());
    return root && root->isSimpleGroup();
}

void QMCanvasRenderer::renderContentInRect(DrawingContext &context, const Rect &rect, std::uint32_t mode,
                                           double displayScale, Members members) const
{
    if (!(mode & kContent) || !(m_rootGroupRenderer || m_rootGroupDrawnMemberByMember))
        return;
    const auto *root = dynamic_cast<const QMGroupRenderer *>(m_rootGroupRenderer.get());
    const bool all = members.begin == 0 && members.end == SIZE_MAX;
    if (!all && !(root && root->isSimpleGroup()))
        return;
    // The device space of the canvas as a whole, whichever part of it the context holds.
    const QMGraphicRenderer::BackgroundSpaceScope background(context.ctm());
    context.saveGState();
    if (!isUnitScale(displayScale))
        context.scaleCTM(displayScale, displayScale);
    // A clip that removes nothing (a bitmap of just the rectangle, such as a tile) is left
    // out: shapes that reach past the bitmap's edge then still cast their shadows into it.
    if (!covers(rect, context.clipBoundingBox()))
        context.clipToRect(rect);
    // Culled with two pixels to spare: antialiasing and shadows placed at fractions of a pixel
    // reach that far past what the graphics report.
    const double spare = 2 / displayScale;
    const Rect culled = std::isfinite(spare) ? rect.insetBy(-spare, -spare) : rect;
    if (m_rootGroupDrawnMemberByMember)
        QMGroupRenderer::renderGroupMemberByMember(*m_rootGroupDrawnMemberByMember, context, culled, displayScale);
    else if (all)
        m_rootGroupRenderer->renderInRect(context, culled, displayScale);
    else
        root->renderMembersInRect(context, culled, displayScale, members.begin, members.end);
    context.restoreGState();
}

void QMCanvasRenderer::renderInRect(DrawingContext &context, const Rect &rect, std::uint32_t mode,
                                    double displayScale) const
{
    renderBackgroundInRect(context, rect, mode, displayScale);
    renderContentInRect(context, rect, mode, displayScale);
}

std::unique_ptr<DrawingContext> QMCanvasRenderer::bitmapForRect(const Rect &rect, double scale,
                                                                std::uint32_t mode) const
{
    return bitmapForRect(rect, scale, mode, Members());
}

std::unique_ptr<DrawingContext> QMCanvasRenderer::bitmapForRect(const Rect &rect, double scale, std::uint32_t mode,
                                                                Members members) const
{
    const Rect r = rect.standardized();
    if (r.isNull() || !std::isfinite(r.minX()) || !std::isfinite(r.minY()) || !std::isfinite(r.width())
        || !std::isfinite(r.height()) || !std::isfinite(scale) || !(scale > 0)) {
        Logger::log(QStringLiteral("No canvas bitmap for a rectangle or scale that is not finite."));
        return nullptr;
    }
    // Products that miss a whole number by rounding noise do not gain a column.
    const double w = std::ceil(r.width() * scale - 1e-7), h = std::ceil(r.height() * scale - 1e-7);
    if (!(w >= 1 && h >= 1))
        return nullptr;
    std::unique_ptr<DrawingContext> bitmap;
    if (w <= kMaxBitmapSide && h <= kMaxBitmapSide && w * h <= double(Image::kMaxPixelCount))
        bitmap = DrawingContext::makeBitmap(int(w), int(h), 1);
    if (!bitmap) {
        Logger::log(QStringLiteral("A canvas bitmap of %1 × %2 pixels is too large; nothing was drawn.")
                        .arg(w, 0, 'f', 0)
                        .arg(h, 0, 'f', 0));
        return nullptr;
    }
    if (std::fabs(r.minX()) >= 0.001 || std::fabs(r.minY()) >= 0.001)
        bitmap->translateCTM(-r.minX() * scale, -r.minY() * scale);
    renderBackgroundInRect(*bitmap, r, mode, scale);
    renderContentInRect(*bitmap, r, mode, scale, members);
    return bitmap;
}

std::unique_ptr<DrawingContext> QMCanvasRenderer::bitmapComposingLayers(const DrawingContext &below,
                                                                        const DrawingContext *above, const Rect &rect,
                                                                        double scale, std::uint32_t mode,
                                                                        Members middle, const DrawingContext *previous,
                                                                        const std::vector<Rect> &damage,
                                                                        std::vector<Rect> *fromLayers) const
{
    if (fromLayers)
        fromLayers->clear();
    const Rect r = rect.standardized();
    const int width = below.pixelWidth(), height = below.pixelHeight();
    double shiftX = 0, shiftY = 0;
    if (!below.isBitmap() || (above && !above->isBitmap()) || !placementInBitmap(r, scale, width, height, shiftX, shiftY)
        || (above && (above->pixelWidth() != width || above->pixelHeight() != height)))
        return nullptr;
    const bool shifted = shiftX != 0 || shiftY != 0;
    const bool fitsPrevious = previous && previous->isBitmap() && previous->pixelWidth() == width
                           && previous->pixelHeight() == height && previous->stride() == below.stride();
    std::vector<DamageBand> bands;
    if (fitsPrevious && redrawnBandsOfBitmap(*this, damage, width, height, scale, shiftX, shiftY, mode, bands))
        if (std::unique_ptr<DrawingContext> composed =
                bitmapComposingLayersInBands(*this, below, above, scale, mode, middle, *previous, bands, shiftX, shiftY)) {
            if (fromLayers)
                for (const DamageBand &band : bands)
                    fromLayers->push_back(areaOfBand(band, height, scale, shiftX, shiftY));
            return composed;
        }

    std::unique_ptr<DrawingContext> bitmap = DrawingContext::makeBitmap(width, height, 1);
    if (!bitmap || bitmap->stride() != below.stride())
        return nullptr;
    std::memcpy(bitmap->mutablePixels(), below.pixels(), std::size_t(below.stride()) * std::size_t(height));
    bitmap->pixelsChanged();
    bitmap->saveGState();
    if (shifted)
        bitmap->translateCTM(shiftX, shiftY);
    renderContentInRect(*bitmap, r, mode, scale, middle);
    bitmap->restoreGState();
    if (above)
        compositeLayerOver(*bitmap, *above, 0, 0);
    // A damage too wide to compose alone: only it comes from the layers, elsewhere the earlier
    // pixels, drawn without them.
    if (!fitsPrevious || !damageBandsOfBitmap(damage, width, height, scale, shiftX, shiftY, bands)) {
        if (fitsPrevious && fromLayers)
            fromLayers->push_back(r);
        return bitmap;
    }
    std::unique_ptr<DrawingContext> result = DrawingContext::makeBitmap(width, height, 1);
    if (!result || result->stride() != bitmap->stride())
        return bitmap;
    const std::size_t stride = std::size_t(bitmap->stride());
    std::uint8_t *pixels = result->mutablePixels();
    const std::uint8_t *source = bitmap->pixels();
    std::memcpy(pixels, previous->pixels(), stride * std::size_t(height));
    for (const DamageBand &band : bands) {
        for (int row = band.top; row < band.bottom; ++row)
            std::memcpy(pixels + std::size_t(row) * stride + std::size_t(band.left) * 4,
                        source + std::size_t(row) * stride + std::size_t(band.left) * 4,
                        std::size_t(band.right - band.left) * 4);
        if (fromLayers)
            fromLayers->push_back(areaOfBand(band, height, scale, shiftX, shiftY));
    }
    result->pixelsChanged();
    return result;
}

bool QMCanvasRenderer::hasSameBackground(const QMCanvasRenderer &other) const
{
    const auto sameImage = [](const Image &a, const Image &b) {
        return a.constData() == b.constData() && a.pixelsWide() == b.pixelsWide() && a.pixelsHigh() == b.pixelsHigh();
    };
    return m_backgroundColor == other.m_backgroundColor && m_size.width == other.m_size.width
        && m_size.height == other.m_size.height && m_useBackgroundImage == other.m_useBackgroundImage
        && sameImage(m_backgroundImage, other.m_backgroundImage) && m_backgroundOffsetX == other.m_backgroundOffsetX
        && m_backgroundOffsetY == other.m_backgroundOffsetY && m_drawOutlinesOnly == other.m_drawOutlinesOnly;
}

std::unique_ptr<DrawingContext> QMCanvasRenderer::bitmapRedrawingDamage(const DrawingContext &previous, const Rect &rect,
                                                                        double scale, std::uint32_t mode,
                                                                        const std::vector<Rect> &damage) const
{
    const int width = previous.pixelWidth(), height = previous.pixelHeight();
    double tx = 0, ty = 0;
    if (!previous.isBitmap() || !placementInBitmap(rect, scale, width, height, tx, ty))
        return nullptr;
    std::vector<DamageBand> merged;
    if (!redrawnBandsOfBitmap(*this, damage, width, height, scale, tx, ty, mode, merged))
        return nullptr;
    std::unique_ptr<DrawingContext> bitmap = DrawingContext::makeBitmap(width, height, 1);
    if (!bitmap || bitmap->stride() != previous.stride())
        return nullptr;
    std::memcpy(bitmap->mutablePixels(), previous.pixels(), std::size_t(bitmap->stride()) * std::size_t(height));
    if (!drawBandsInPlace(*this, *bitmap, height, scale, tx, ty, mode, Members(), merged))
        return nullptr;
    return bitmap;
}

bool QMCanvasRenderer::bandsRedrawingDamage(const Rect &rect, double scale, std::uint32_t mode,
                                            const std::vector<Rect> &damage, std::vector<Band> &bands) const
{
    const Rect r = rect.standardized();
    const int width = int(std::ceil(r.width() * scale - 1e-7)), height = int(std::ceil(r.height() * scale - 1e-7));
    double tx = 0, ty = 0;
    return width >= 1 && height >= 1 && placementInBitmap(r, scale, width, height, tx, ty)
        && redrawnBandsOfBitmap(*this, damage, width, height, scale, tx, ty, mode, bands);
}

bool QMCanvasRenderer::drawBandsOfBitmap(DrawingContext &bitmap, const Rect &rect, double scale, std::uint32_t mode,
                                         Members members, std::vector<Band> &bands) const
{
    std::vector<std::unique_ptr<DrawingContext>> pictures;
    if (!bitmap.isBitmap() || !drawBandPictures(bitmap.pixelWidth(), bitmap.pixelHeight(), rect, scale, mode, members,
                                                bands, pictures))
        return false;
    placeBandPictures(bitmap, bands, pictures);
    return true;
}

bool QMCanvasRenderer::drawBandPictures(int width, int height, const Rect &rect, double scale, std::uint32_t mode,
                                        Members members, std::vector<Band> &bands,
                                        std::vector<std::unique_ptr<DrawingContext>> &pictures) const
{
    double tx = 0, ty = 0;
    if (!placementInBitmap(rect, scale, width, height, tx, ty))
        return false;
    for (Band &band : bands) {
        band = {std::clamp(band.top, 0, height), std::clamp(band.bottom, 0, height), std::clamp(band.left, 0, width),
                std::clamp(band.right, 0, width)};
        widenToRowStepping(*this, band, height, scale, tx, ty, mode);
    }
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [](const Band &band) { return band.top >= band.bottom || band.left >= band.right; }),
                bands.end());
    return picturesOfBands(*this, height, scale, tx, ty, mode, members, bands, pictures);
}

void QMCanvasRenderer::placeBandPictures(DrawingContext &bitmap, const std::vector<Band> &bands,
                                         const std::vector<std::unique_ptr<DrawingContext>> &pictures)
{
    std::uint8_t *pixels = bitmap.mutablePixels();
    const std::size_t stride = std::size_t(bitmap.stride());
    for (std::size_t i = 0; i < bands.size() && i < pictures.size(); ++i) {
        const Band &band = bands[i];
        const std::uint8_t *source = pictures[i]->pixels();
        const std::size_t sourceStride = std::size_t(pictures[i]->stride());
        for (int row = 0; row < band.bottom - band.top; ++row)
            std::memcpy(pixels + std::size_t(band.top + row) * stride + std::size_t(band.left) * 4,
                        source + std::size_t(row) * sourceStride, std::size_t(band.right - band.left) * 4);
    }
    bitmap.pixelsChanged();
}

double QMCanvasRenderer::scaleFittingBitmapLimits(const Size &size, double scale)
{
    const double w = std::fabs(size.width), h = std::fabs(size.height);
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(scale) || !(scale > 0))
        return 0;
    if (w == 0 || h == 0)
        return scale;
    // bitmapForRect rounds each side up.
    const auto fits = [w, h](double s) {
        const double pw = std::ceil(w * s - 1e-7), ph = std::ceil(h * s - 1e-7);
        return pw <= kMaxBitmapSide && ph <= kMaxBitmapSide && pw * ph <= double(Image::kMaxPixelCount);
    };
    if (fits(scale))
        return scale;
    // Below it, keep the products a whole pixel inside the limits.
    const double fitting = std::min({scale, (kMaxBitmapSide - 1) / w, (kMaxBitmapSide - 1) / h,
                                     std::sqrt(double(Image::kMaxPixelCount)) / std::sqrt(w * h) * (1 - 1e-6)});
    for (double s = fitting; s > 0; s *= 0.999) {
        if (fits(s))
            return std::ceil(w * s - 1e-7) >= 1 && std::ceil(h * s - 1e-7) >= 1 ? s : 0;
    }
    return 0;
}

Image QMCanvasRenderer::imageForRect(const Rect &rect, double scale, std::uint32_t mode) const
{
    const std::unique_ptr<DrawingContext> bitmap = bitmapForRect(rect, scale, mode);
    if (!bitmap)
        return {};
    return bitmap->takeImage().withScale(mainScreenBackingScaleFactor());
}
