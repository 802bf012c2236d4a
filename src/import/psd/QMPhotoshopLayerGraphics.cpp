// The conversion of a layer into graphics: its plain shape, its fill and the pixels of a
// pixel layer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/BezierPathBoolean.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "graphics/QMRectangle.h"
#include "import/psd/QMPhotoshopBlending.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMNullItem.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

namespace {

// The CGBlendMode number of destination-in: the graphics below stay where the picture is opaque.
constexpr int kDestinationInBlendMode = 22;

// The most pixels a mask's picture over a shape may have; larger ones leave the mask at its
// rectangle.
constexpr std::int64_t kMaxMaskPicturePixels = std::int64_t(1) << 24;

QMLibraryItemPtr nullFill()
{
    return QMNullItem::nullItem();
}

// Premultiplied ARGB32 of straight samples.
std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a)
{
    const auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
    return (std::uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// The image drawn at the alpha.
qm::Image fadedImage(const qm::Image &image, double alpha)
{
    const int w = image.pixelsWide(), h = image.pixelsHigh();
    auto faded = qm::DrawingContext::makeBitmap(w, h);
    if (!faded)
        return image;
    faded->setAlpha(alpha);
    faded->drawImage(qm::Rect(0, 0, w, h), image);
    return faded->takeImage();
}

} // namespace

const qm::Image &QMPhotoshopLayer::image() const
{
    if (m_isImageBuilt)
        return m_image;
    m_isImageBuilt = true;
    const std::uint64_t w = width(), h = height();
    if (w == 0 || h == 0 || w > std::uint64_t(qm::Image::kMaxSide) || h > std::uint64_t(qm::Image::kMaxSide))
        return m_image;
    const std::uint64_t count = w * h;
    const QMPhotoshopChannel *planes[4] = {};
    const QMPhotoshopChannel *mask = nullptr;
    for (const auto &channel : m_channels) {
        switch (channel->channelID()) {
        case 0: case 1: case 2: planes[channel->channelID()] = channel.get(); break;
        case -1: planes[3] = channel.get(); break;
        case -2: mask = channel.get(); break;
        // The real mask repeats the user mask combined with the vector mask, which the pixels hold.
        case -3: break;
        default: qm::Logger::log(QStringLiteral("other channel %1").arg(channel->channelID()));
        }
    }
    // A damaged plane may fall short of the layer, but the layer's size alone never decides how
    // much is allocated: planes that hold far less than the rectangle give no picture.
    std::uint64_t decoded = 0;
    for (const QMPhotoshopChannel *plane : planes)
        if (plane)
            decoded = std::max(decoded, std::uint64_t(plane->rawData().size()));
    if (count > 2 * decoded + (std::uint64_t(1) << 20)) {
        qm::Logger::log(QStringLiteral("layer pixels missing: %1 x %2 with %3 bytes a plane").arg(w).arg(h).arg(decoded));
        return m_image;
    }
    qm::Image image = qm::Image::blank(int(w), int(h));
    if (image.isNull())
        return m_image;
    // A plane shorter than the layer (a damaged file) gives zeros past its data.
    const auto sample = [count](const QMPhotoshopChannel *channel, std::uint64_t index, unsigned missing) {
        if (!channel)
            return missing;
        const QByteArray &data = channel->rawData();
        (void)count;
        return index < std::uint64_t(data.size()) ? unsigned(std::uint8_t(data[qsizetype(index)])) : 0u;
    };
    // The user mask scales the transparency; a disabled mask does nothing.
    const QMPhotoshopRect &d = m_dimensions;
    const bool masked = mask && m_hasMaskData && (m_maskFlags & 2) == 0;
    const QByteArray maskData = masked ? mask->rawData() : QByteArray();
    for (std::uint64_t y = 0; y < h; ++y) {
        std::uint32_t *row = image.row(int(y));
        const std::int64_t docY = d.top + std::int64_t(y);
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint64_t i = y * w + x;
            unsigned alpha = sample(planes[3], i, 255);
            if (masked)
                alpha = userMaskValue(d.left + std::int64_t(x), docY, maskData) * alpha / 255;
            row[x] = premultiplied(sample(planes[0], i, 0), sample(planes[1], i, 0), sample(planes[2], i, 0), alpha);
        }
    }
    image.setHasOpaqueSource(!planes[3] && !masked);
    m_image = image;
    return m_image;
}

double QMPhotoshopLayer::scaleForEffectDescriptor(const std::shared_ptr<QMPhotoshopDescriptor> &descriptor)
{
    const auto scale = descriptor ? descriptor->item(QStringLiteral("Scl ")) : nullptr;
    return scale ? scale->unitFloatValue() / 100 : 1;
}

qm::Image QMPhotoshopLayer::imageFromImage(const qm::Image &image, double scale)
{
    if (image.isNull() || std::abs(scale - 1) < 0.001 || !(scale > 0))
        return image;
    const double w = std::round(image.pixelsWide() * scale), h = std::round(image.pixelsHigh() * scale);
    if (!(w >= 1 && h >= 1 && w <= qm::Image::kMaxSide && h <= qm::Image::kMaxSide))
        return image;
    const qm::Image scaled = image.scaled(int(w), int(h));
    return scaled.isNull() ? image : scaled;
}

std::optional<QMPhotoshopRect> QMPhotoshopLayer::userMaskBounds() const
{
    // The mask hides everything outside its rectangle when its default colour is black.
    const bool hasMask = std::any_of(m_channels.begin(), m_channels.end(), [](const auto &channel) {
        return channel->channelID() == -2;
    });
    const QMPhotoshopRect &m = m_maskDimensions;
    if (!hasMask || !m_hasMaskData || (m_maskFlags & 2) != 0 || m_maskDefaultColor != 0 || m.right <= m.left ||
        m.bottom <= m.top)
        return std::nullopt;
    return m;
}

const QMPhotoshopChannel *QMPhotoshopLayer::varyingUserMask() const
{
    if (isFilledByRaster() || isTextLayer() || !m_hasMaskData || (m_maskFlags & 2) != 0)
        return nullptr;
    const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                    [](const auto &channel) { return channel->channelID() == -2; });
    if (found == m_channels.end())
        return nullptr;
    // Full samples at full density only cut the shape at the mask's rectangle; with the default
    // colour 0 an empty rectangle hides everything, which takes the mask's picture.
    const QByteArray &samples = (*found)->rawData();
    const std::uint64_t area = maskWidth() * maskHeight();
    const bool full = m_maskDensity >= 255 && std::uint64_t(samples.size()) >= area &&
                      std::all_of(samples.begin(), samples.begin() + qsizetype(area),
                                  [](char sample) { return std::uint8_t(sample) == 255; });
    return !full || (area == 0 && m_maskDefaultColor == 0) ? found->get() : nullptr;
}

bool QMPhotoshopLayer::hasOwnPixels() const
{
    // Fill layers of some writers carry no pixels.
    return width() > 0 && height() > 0 && std::any_of(m_channels.begin(), m_channels.end(), [&](const auto &channel) {
               return channel->channelID() == 0 && std::uint64_t(channel->rawData().size()) >= width() * height();
           });
}

bool QMPhotoshopLayer::isDrawnFromPixelsForMask() const
{
    return varyingUserMask() && hasOwnPixels();
}

unsigned QMPhotoshopLayer::userMaskValue(std::int64_t x, std::int64_t y, const QByteArray &samples) const
{
    // Inside its rectangle by its samples (0 past a short plane), outside by its default
    // colour, and all of it by its density.
    const QMPhotoshopRect &m = m_maskDimensions;
    unsigned value = unsigned(std::min<std::uint64_t>(m_maskDefaultColor, 255));
    if (y >= m.top && y < m.bottom && x >= m.left && x < m.right) {
        const std::uint64_t i = std::uint64_t(y - m.top) * maskWidth() + std::uint64_t(x - m.left);
        value = i < std::uint64_t(samples.size()) ? std::uint8_t(samples[qsizetype(i)]) : 0u;
    }
    return (value * unsigned(std::min<std::uint64_t>(m_maskDensity, 255)) + 127) / 255;
}

QMGraphic::Ptr QMPhotoshopLayer::graphicMaskedByPicture(const QMGraphic::Ptr &graphic, QMGraphicCanvas *canvas,
                                                        QMLibrary *library, const QMPhotoshopChannel &mask) const
{
    // The mask's picture over the shape keeps the graphic where the picture is opaque: both
    // in a group of their own, the picture drawn "destination in".
    const QMPhotoshopRect shape = shapeDimensions(true);
    const std::int64_t w = shape.right - shape.left, h = shape.bottom - shape.top;
    if (!graphic || w <= 0 || h <= 0 || w > qm::Image::kMaxSide || h > qm::Image::kMaxSide ||
        w * h > kMaxMaskPicturePixels) {
        qm::Logger::log(QStringLiteral("mask of %1 left at its rectangle").arg(m_name));
        return graphic;
    }
    qm::Image picture = qm::Image::blank(int(w), int(h));
    if (picture.isNull())
        return graphic;
    const QByteArray &samples = mask.rawData();
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint32_t *row = picture.row(int(y));
        for (std::int64_t x = 0; x < w; ++x)
            row[x] = premultiplied(255, 255, 255, userMaskValue(shape.left + x, shape.top + y, samples));
    }
    std::shared_ptr<QMPathGraphic> cover = rectangleWithCanvas(canvas, shape);
    cover->setName(m_name + QStringLiteral(" Mask"));
    cover->setStrokeColor(nullFill());
    auto libraryImage = QMImage::imageWithName(cover->name(), nullptr);
    if (auto resource = QMImageResource::imageWithImage(picture, 1))
        libraryImage->addImageResource(resource);
    QMLibraryItemPtr item = QMLibraryItemPtr(libraryImage)->importedToLibrary(library);
    cover->setFill(item ? item : nullFill());
    cover->setFillPatternType(0);
    auto carrier = QMGroup::groupWithCanvas(canvas);
    carrier->addGraphic(cover);
    carrier->setBlendMode(kDestinationInBlendMode);
    auto group = QMGroup::groupWithCanvas(canvas);
    group->addGraphic(graphic);
    group->addGraphic(carrier);
    group->setName(m_name);
    return group;
}

QMPhotoshopRect QMPhotoshopLayer::shapeDimensions(bool toMask) const
{
    // A fill layer fills the whole document unless a mask bounds it; writers may leave its
    // record's rectangle empty.
    const bool empty = m_dimensions.right <= m_dimensions.left || m_dimensions.bottom <= m_dimensions.top;
    const bool isFill = isFilledByGradient() || isFilledByColor() || isFilledByPattern();
    QMPhotoshopRect shape = m_dimensions;
    if (empty && isFill)
        shape = {0, 0, std::int64_t(m_documentSize.height), std::int64_t(m_documentSize.width)};
    // Shapes have no pixels to take the user mask: they end at its rectangle at least.
    if (const std::optional<QMPhotoshopRect> bounds = isFill && toMask ? userMaskBounds() : std::nullopt) {
        shape.top = std::max(shape.top, bounds->top);
        shape.left = std::max(shape.left, bounds->left);
        shape.bottom = std::max(shape.top, std::min(shape.bottom, bounds->bottom));
        shape.right = std::max(shape.left, std::min(shape.right, bounds->right));
    }
    return shape;
}

std::shared_ptr<QMPathGraphic> QMPhotoshopLayer::basicPathGraphicWithCanvas(QMGraphicCanvas *canvas) const
{
    std::shared_ptr<QMPathGraphic> graphic;
    if (containsVectorMask() || bezierIsForcedByStrokeSettings()) {
        const auto mask = information("vmsk").dictionary();
        const QMPhotoshopValue pathValue = mask ? mask->value(QStringLiteral("path")) : QMPhotoshopValue();
        const qm::BezierPath *path = pathValue.get<qm::BezierPath>();
        // Shapes have no pixels to take the user mask: they end at its rectangle at least.
        std::optional<qm::BezierPath> masked;
        const std::optional<QMPhotoshopRect> bounds = isFilledByRaster() ? std::nullopt : userMaskBounds();
        if (path && bounds) {
            const double h = m_documentSize.height;
            const qm::BezierPath rect = qm::BezierPath::rect(
                qm::Rect(double(bounds->left), h - double(bounds->bottom), double(bounds->right - bounds->left),
                         double(bounds->bottom - bounds->top)));
            masked = qm::bezierPathByApplyingOperation(*path, qm::QMBooleanOperationIntersection, rect);
            path = masked ? &*masked : nullptr;
        }
        auto bezier = path ? QMBezier::bezierWithBezierPath(*path, canvas) : nullptr;
        if (!bezier)
            return nullptr;
        // The factory makes the path relative to a new shape's anchor, which follows the
        // canvas's origin; the path is in y-up document space, so it goes back with the anchor
        // at 0 like the rectangle's.
        const qm::Point anchor = bezier->anchor();
        auto placed = bezier->path()->copy();
        placed->moveByOffset(anchor);
        bezier->setAnchor(qm::Point());
        bezier->setPath(placed);
        graphic = bezier;
    } else {
        graphic = rectangleWithCanvas(canvas, shapeDimensions(true));
    }
    graphic->setName(m_name);
    return graphic;
}

std::shared_ptr<QMPathGraphic> QMPhotoshopLayer::rectangleWithCanvas(QMGraphicCanvas *canvas,
                                                                     const QMPhotoshopRect &shape) const
{
    auto rectangle = QMRectangle::rectangleWithCanvas(canvas);
    // A new shape's anchor follows the canvas's origin; the layer's place is in y-up
    // document space, which the importer turns for a flipped canvas.
    const double shapeHeight = double(shape.bottom - shape.top);
    rectangle->setAnchor(qm::Point());
    rectangle->setWidth(double(shape.right - shape.left));
    rectangle->setHeight(shapeHeight);
    rectangle->setX(double(shape.left));
    rectangle->setY(m_documentSize.height - shapeHeight - double(shape.top) - rectangle->anchorY());
    rectangle->setName(m_name);
    return rectangle;
}

void QMPhotoshopLayer::setSolidColorForPathGraphic(QMPathGraphic &graphic, QMLibrary *library) const
{
    const auto fill = information("SoCo").descriptor();
    const auto item = fill ? fill->item(QStringLiteral("Clr ")) : nullptr;
    const auto descriptor = item ? item->descriptorValue() : nullptr;
    std::optional<qm::Color> color = descriptor ? descriptor->color() : std::nullopt;
    if (!color) {
        graphic.setFill(nullFill());
        return;
    }
    if (m_additionalInformation.contains(QStringLiteral("iOpa")))
        color->alpha = std::clamp(information("iOpa").toDouble(), 0.0, 1.0);
    QMLibraryItemPtr libraryColor = QMColor::colorWithName(m_name + QStringLiteral(" Color"), *color, nullptr);
    libraryColor = libraryColor->importedToLibrary(library);
    graphic.setFill(libraryColor ? libraryColor : nullFill());
}

void QMPhotoshopLayer::setPatternForPathGraphic(QMPathGraphic &graphic, QMLibrary *library,
                                                const Patterns &patterns) const
{
    const auto fill = information("PtFl").descriptor();
    const qm::Image image = fill ? patternImageForDescriptor(fill, patterns) : qm::Image();
    // A pattern the document does not hold (a damaged file) leaves nothing to tile.
    if (image.isNull()) {
        graphic.setFill(nullFill());
        return;
    }
    auto libraryImage = QMImage::imageWithName(QStringLiteral("Pattern"), nullptr);
    if (auto resource = QMImageResource::imageWithImage(image, 1))
        libraryImage->addImageResource(resource);
    QMLibraryItemPtr item = QMLibraryItemPtr(libraryImage)->importedToLibrary(library);
    graphic.setFill(item ? item : nullFill());
    graphic.setFillPatternType(2);
    const auto phaseItem = fill->item(QStringLiteral("phase"));
    const auto phase = phaseItem ? phaseItem->descriptorValue() : nullptr;
    const auto number = [&](const char *key) {
        const auto value = phase ? phase->item(QString::fromLatin1(key)) : nullptr;
        return value ? value->doubleValue() : 0.0;
    };
    qm::Point offset(number("Hrzn"), m_documentSize.height - number("Vrtc"));
    const auto align = fill->item(QStringLiteral("Algn"));
    if (!align || align->booleanValue()) {
        const qm::Point reference = patternReferencePoint();
        offset.x += reference.x;
        offset.y -= reference.y;
    }
    graphic.setFillPatternOffset(offset);
}

std::shared_ptr<QMGraphic> QMPhotoshopLayer::getColorOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                                      std::shared_ptr<QMGraphic> *top,
                                                                      bool *isSolid) const
{
    *isSolid = false;
    const auto overlay = colorOverlayDescriptor();
    if (!overlay)
        return nullptr;
    const auto item = [&](const char *key) { return overlay->item(QString::fromLatin1(key)); };
    const auto mode = item("Md  ");
    const int blendMode = mode ? blendModeByPhotoshopBlendMode(mode->enumValue()) : 0;
    const auto opacity = item("Opct");
    const bool enabled = isColorOverlayEnabled();
    *isSolid = enabled && blendMode == 0 && (!opacity || std::abs(opacity->unitFloatValue() / 100 - 1) < 0.001);
    if (!canvas)
        return nullptr;
    std::shared_ptr<QMPathGraphic> graphic = basicPathGraphicWithCanvas(canvas);
    if (!graphic) {
        *isSolid = false;
        return nullptr;
    }
    const QString name = m_name + QStringLiteral(" ColorOverlay");
    graphic->setName(name);
    graphic->setStrokeColor(nullFill());
    if (!enabled)
        graphic->setIsHidden(true);
    const auto colorItem = item("Clr ");
    const auto colorDescriptor = colorItem ? colorItem->descriptorValue() : nullptr;
    std::optional<qm::Color> color = colorDescriptor ? colorDescriptor->color() : std::nullopt;
    if (color) {
        if (opacity)
            color->alpha = std::clamp(opacity->unitFloatValue() / 100, 0.0, 1.0);
        QMLibraryItemPtr libraryColor = QMColor::colorWithName(name, *color, nullptr);
        libraryColor = libraryColor->importedToLibrary(library);
        graphic->setFill(libraryColor ? libraryColor : nullFill());
    } else {
        graphic->setFill(nullFill());
    }
    if (enabled && top)
        *top = graphic;
    *isSolid = *isSolid && enabled;
    const QMGraphic::Ptr result = graphicBySettingPhotoshopBlendMode(graphic, mode ? mode->enumValue() : QString());
    *isSolid = *isSolid && result == graphic;
    return result;
}

std::shared_ptr<QMGraphic> QMPhotoshopLayer::graphicWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                               const Patterns &patterns, qm::Size) const
{
    // Text takes no fill effects, stroke, opacity or blend mode: only the drop shadow.
    if (isTextLayer())
        return textRectangleWithCanvas(canvas, library);
    QMGraphic::Ptr result, top;
    // A shape or fill layer under a mask of varying samples comes in as its own pixels, which
    // hold its shape, fill and stroke; the mask applies to them as to a pixel layer's.
    const bool fromPixels = isDrawnFromPixelsForMask();
    const bool isPixelLayer = isFilledByRaster() || fromPixels;
    QMGraphic::Ptr bottom; // what casts the drop shadow
    if (isPixelLayer) {
        std::shared_ptr<QMPathGraphic> shape =
            fromPixels ? rectangleWithCanvas(canvas, m_dimensions) : basicPathGraphicWithCanvas(canvas);
        if (!shape)
            return nullptr;
        shape->setStrokeColor(nullFill());
        const qm::Image &pixels = image();
        if (pixels.pixelsWide() > 0 && pixels.pixelsHigh() > 0) {
            auto libraryImage = QMImage::imageWithName(
                QStringLiteral("%1 %2").arg(m_name, QMImage::defaultName()), nullptr);
            qm::Image filled = imageWithBakedOverlays(pixels, patterns, *shape);
            // The fill opacity fades the pixels with their overlays, but not the shadows and stroke.
            if (m_additionalInformation.contains(QStringLiteral("iOpa"))) {
                const double fillAlpha = std::clamp(information("iOpa").toDouble(), 0.0, 1.0);
                if (fillAlpha < 1)
                    filled = fadedImage(filled, fillAlpha);
            }
            if (auto resource = QMImageResource::imageWithImage(filled, 1))
                libraryImage->addImageResource(resource);
            QMLibraryItemPtr item = QMLibraryItemPtr(libraryImage)->importedToLibrary(library);
            shape->setFill(item ? item : nullFill());
            // The picture follows the layer's rectangle, not the canvas.
            shape->setFillPatternType(0);
        } else {
            shape->setFill(nullFill());
        }
        result = top = bottom = shape;
    }
    // Which overlays cover the shape completely, before any graphic is made.
    bool patternIsSolid = false, gradientIsSolid = false, colorIsSolid = false;
    getPatternOverlayWithCanvas(nullptr, library, patterns, nullptr, &patternIsSolid);
    getGradientOverlayWithCanvas(nullptr, library, nullptr, &gradientIsSolid);
    getColorOverlayWithCanvas(nullptr, library, nullptr, &colorIsSolid);
    if (!patternIsSolid && !gradientIsSolid && !colorIsSolid && !isPixelLayer) {
        std::shared_ptr<QMPathGraphic> shape = basicPathGraphicWithCanvas(canvas);
        if (!shape)
            return nullptr;
        shape->setStrokeColor(nullFill());
        const auto gradient = isFilledByGradient() ? information("GdFl").descriptor() : nullptr;
        if (gradient)
            setGradient(*gradient, *shape, false, library);
        else if (isFilledByGradient())
            shape->setFill(nullFill());
        else if (isFilledByColor())
            setSolidColorForPathGraphic(*shape, library);
        else if (isFilledByPattern())
            setPatternForPathGraphic(*shape, library, patterns);
        result = top = bottom = shape;
    }
    if (!fromPixels && (isFilledByGradient() || isFilledByColor() || isFilledByPattern())) {
        // Bottom to top; a solid overlay drops what lies below it.
        const auto stack = [&](const QMGraphic::Ptr &overlay, bool isSolid) {
            if (!overlay)
                return;
            result = isSolid ? overlay : addGraphicToGroupOrCreateGroup(result, overlay);
            if (isSolid)
                bottom = overlay;
        };
        bool isSolid = false;
        if (!colorIsSolid && !gradientIsSolid) {
            QMGraphic::Ptr overlay = getPatternOverlayWithCanvas(canvas, library, patterns, &top, &isSolid);
            stack(overlay, isSolid);
        }
        if (!colorIsSolid) {
            QMGraphic::Ptr overlay = getGradientOverlayWithCanvas(canvas, library, &top, &isSolid);
            stack(overlay, isSolid);
        }
        QMGraphic::Ptr overlay = getColorOverlayWithCanvas(canvas, library, &top, &isSolid);
        stack(overlay, isSolid);
    }
    if (!result)
        return nullptr;
    // A shape without pixels of its own takes such a mask as a picture over it.
    if (const QMPhotoshopChannel *mask = isPixelLayer ? nullptr : varyingUserMask())
        result = graphicMaskedByPicture(result, canvas, library, *mask);
    setDropShadowForGraphic(bottom.get());
    setInnerShadowForGraphic(top.get());
    // The pixels hold the shape's own stroke already.
    if (QMPathGraphic *path = fromPixels ? dynamic_cast<QMPathGraphic *>(top.get()) : nullptr)
        setStrokeByLFX2ForGraphic(*path);
    else
        setStrokeForGraphic(top.get());
    result = graphicBySettingAlpha(result, double(m_opacity) / 255);
    return graphicBySettingPhotoshopBlendMode(result, m_blendModeKey);
}
