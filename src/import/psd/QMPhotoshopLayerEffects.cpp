// A layer's style in the model's terms: gradient fills, overlays as graphics or baked into
// the pixels, strokes and shadows.
#include <algorithm>
#include <cmath>

#include "graphics/QMBezier.h"
#include "graphics/QMPathGraphic.h"
#include "import/psd/QMPhotoshopBlending.h"
#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"
#include "import/psd/QMPhotoshopLayer.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMNullItem.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"

namespace {

bool flagOf(const QMPhotoshopDescriptor *descriptor, const char *key)
{
    // A missing item reads as false, so an effect that has no "enab" counts as switched off.
    const auto item = qmPhotoshopItemOf(descriptor, key);
    return item && item->booleanValue();
}

// "Opct" as a fraction; 1 without the item.
double opacityOf(const QMPhotoshopDescriptor &descriptor)
{
    const auto item = qmPhotoshopItemOf(&descriptor, "Opct");
    return item ? item->unitFloatValue() / 100 : 1;
}

QString blendKeyOf(const QMPhotoshopDescriptor &descriptor)
{
    const auto item = qmPhotoshopItemOf(&descriptor, "Md  ");
    return item ? item->enumValue() : QStringLiteral("Nrml");
}

// The colour of a descriptor's "Clr " item, with "Opct" as its alpha when there is one.
std::optional<qm::Color> colorOf(const QMPhotoshopDescriptor &descriptor, const char *opacityKey = "Opct")
{
    const auto color = qmPhotoshopDescriptorOf(&descriptor, "Clr ");
    std::optional<qm::Color> value = color ? color->color() : std::nullopt;
    // A null key keeps the alpha the colour came with; importedShadow asks for that because it
    // hands the opacity to the shadow itself. Otherwise a percentage replaces the alpha: 40 gives
    // 0.4, and 130 is held at 1.
    if (value && opacityKey)
        if (const auto opacity = qmPhotoshopItemOf(&descriptor, opacityKey))
            value->alpha = std::clamp(opacity->unitFloatValue() / 100, 0.0, 1.0);
    return value;
}

QMLibraryItemPtr importedColor(const QString &name, const qm::Color &color, QMLibrary *library)
{
    QMLibraryItemPtr item = QMColor::colorWithName(name, color, nullptr);
    // The import's result takes the place of the new item, and a null one becomes the null item,
    // so callers can set what they get without a test.
    item = item->importedToLibrary(library);
    return item ? item : QMNullItem::nullItem();
}

// A library image "Pattern" of one resource, imported.
QMLibraryItemPtr importedPattern(const std::shared_ptr<QMImageResource> &resource, QMLibrary *library)
{
    auto libraryImage = QMImage::imageWithName(QStringLiteral("Pattern"), nullptr);
    libraryImage->addImageResource(resource);
    QMLibraryItemPtr item = QMLibraryItemPtr(libraryImage)->importedToLibrary(library);
    return item ? item : QMNullItem::nullItem();
}

bool isOpaque(double opacity)
{
    // The tolerance absorbs rounding in percentages: 0.9995 passes, 0.998 doesn't.
    return std::abs(opacity - 1) < 0.001;
}

// Steps shared by the gradient and pattern overlays once solidity is known: the overlay's
// graphic of the layer's shape, named, hidden when disabled, filled by `fill`, inside groups
// for its blend mode and opacity.
template <class Fill>
QMGraphic::Ptr overlayGraphic(const QMPhotoshopLayer &layer, const QMPhotoshopDescriptor &overlay, bool enabled,
                              const char *suffix, QMGraphicCanvas *canvas, QMGraphic::Ptr *top, bool *isSolid,
                              Fill fill)
{
    std::shared_ptr<QMPathGraphic> graphic = layer.basicPathGraphicWithCanvas(canvas);
    if (!graphic) {
        *isSolid = false;
        // With no shape there is nothing to cover the layer, so the solidity the caller worked out
        // beforehand is withdrawn.
        return nullptr;
    }
    graphic->setName(layer.name() + QLatin1String(suffix));
    graphic->setStrokeColor(QMNullItem::nullItem());
    if (!enabled)
        graphic->setIsHidden(true);
    fill(*graphic);
    // top gets the bare path graphic, not the group the return line may wrap around it, and keeps
    // its value when the overlay is disabled.
    if (enabled && top)
        *top = graphic;
    return graphicBySettingAlpha(graphicBySettingPhotoshopBlendMode(graphic, blendKeyOf(overlay)),
                                 opacityOf(overlay));
}

QMPathGraphic *pathGraphic(QMGraphic *graphic)
{
    // Null in gives null out, and so does a graphic that isn't a path, so the stroke and shadow
    // setters do nothing for either.
    return dynamic_cast<QMPathGraphic *>(graphic);
}

// A library shadow named after the layer ("Fill DropShadow", its colour "Fill DropShadowColor"),
// cast away from the light: its own angle, or the document's global one when it says so. Imported.
QMLibraryItemPtr importedShadow(const QString &name, const QMPhotoshopDescriptor &shadow, double globalAngle,
                                QMLibrary *library)
{
    // The colour keeps its own alpha here because opacityOf supplies the shadow's opacity below;
    // reading "Opct" in both places would apply it twice. Without a colour the shadow is black.
    const std::optional<qm::Color> color = colorOf(shadow, nullptr);
    const QMLibraryItemPtr colorItem =
        importedColor(name + QStringLiteral("Color"), color.value_or(qm::Color::rgb(0, 0, 0, 1)), library);
    const auto distance = qmPhotoshopItemOf(&shadow, "Dstn");
    const double d = distance ? distance->unitFloatValue() : 0;
    const auto localAngle = qmPhotoshopItemOf(&shadow, "lagl");
    // The document's angle wins when the flag is set, even over a local angle; with neither, the
    // angle is 0.
    const double angle = flagOf(&shadow, "uglg") ? globalAngle : localAngle ? localAngle->unitFloatValue() : 0;
    const double radians = angle * M_PI / 180;
    const auto blur = qmPhotoshopItemOf(&shadow, "blur");
    // The angle points towards the light, so both offsets are negated. Distance 10 at 30 degrees
    // gives about (-8.66, -5), and at 90 degrees (0, -10), which is straight down with y growing
    // upwards.
    QMLibraryItemPtr item = QMShadow::shadowWithName(name, colorItem, -d * std::cos(radians), -d * std::sin(radians),
                                                     blur ? blur->unitFloatValue() : 0, opacityOf(shadow), nullptr);
    item = item->importedToLibrary(library);
    return item ? item : QMNullItem::nullItem();
}

// "Hrzn" and "Vrtc" of a pattern's "phase", in document pixels.
qm::Point phaseOf(const QMPhotoshopDescriptor &pattern)
{
    const auto phase = qmPhotoshopDescriptorOf(&pattern, "phase");
    const auto horizontal = qmPhotoshopItemOf(phase.get(), "Hrzn"), vertical = qmPhotoshopItemOf(phase.get(), "Vrtc");
    return qm::Point(horizontal ? horizontal->doubleValue() : 0, vertical ? vertical->doubleValue() : 0);
}

} // namespace

qm::Point QMPhotoshopLayer::patternReferencePoint() const
{
    const auto reference = information("fxrp").list();
    return reference && reference->size() >= 2 ? qm::Point((*reference)[0].toDouble(), (*reference)[1].toDouble())
                                               : qm::Point();
}

qm::Image QMPhotoshopLayer::patternImageForDescriptor(const std::shared_ptr<QMPhotoshopDescriptor> &descriptor,
                                                      const Patterns &patterns)
{
    const auto pattern = qmPhotoshopDescriptorOf(descriptor.get(), "Ptrn");
    const auto identifier = qmPhotoshopItemOf(pattern.get(), "Idnt");
    if (!identifier)
        return {};
    // The keys of the patterns must be these same 36 characters, or the lookup fails and the fill
    // or overlay is left without an image.
    const auto found = patterns.find(identifier->textValue().left(36));
    if (found == patterns.end() || found->second.isNull())
        return {};
    // Callers get the image already scaled, so the height that imageWithBakedOverlays adds to its
    // offset is the scaled tile's.
    return imageFromImage(found->second, scaleForEffectDescriptor(descriptor));
}

std::optional<QMPhotoshopGradientDescription> QMPhotoshopLayer::parseGradient(const QMPhotoshopDescriptor &descriptor,
                                                                              const qm::Rect &graphicRect,
                                                                              qm::Size canvasSize) const
{
    // Only the size comes from the given rectangle. The position comes from the layer's shape in
    // document pixels, where y grows downwards and bottom is therefore the larger y.
    const QMPhotoshopRect shape = shapeDimensions();
    return QMPhotoshopGradientDescription::parse(descriptor, graphicRect.size, canvasSize, double(shape.left),
                                                 double(shape.bottom));
}

void QMPhotoshopLayer::setGradient(const QMPhotoshopDescriptor &descriptor, QMPathGraphic &graphic, bool isOverlay,
                                   QMLibrary *library) const
{
    const std::optional<QMPhotoshopGradientDescription> d =
        parseGradient(descriptor, graphic.rectInShapeSpace(), m_documentSize);
    if (!d) {
        graphic.setFill(QMNullItem::nullItem());
        return;
    }
    graphic.setFillGradientType(d->type);
    graphic.setFillGradientAngle(d->angle);
    graphic.setFillGradientStartRadius(d->startRadius);
    graphic.setFillGradientEndRadius(d->endRadius);
    graphic.setFillGradientStartCenter(d->startCenter);
    graphic.setFillGradientEndCenter(d->endCenter);
    QMPhotoshopGradientDescription::Points points = d->points;
    // A single stop (colours without transparency stops) is a plain colour ramp of one colour.
    if (points.size() == 1)
        points.push_back(points.front());
    // An overlay skips the fill opacity, as overlayGraphic gives it an opacity of its own. For a
    // fill it multiplies each point's alpha: 0.5 turns a point of alpha 0.8 into 0.4.
    const bool fillOpacity = !isOverlay && m_additionalInformation.contains(QStringLiteral("iOpa"));
    const double fillAlpha = fillOpacity ? std::clamp(information("iOpa").toDouble(), 0.0, 1.0) : 1;
    std::vector<QMLibraryItemPtr> colors;
    std::vector<double> locations;
    for (const QMPhotoshopColorPoint &point : points) {
        qm::Color color = point.color;
        if (fillOpacity)
            color.alpha *= fillAlpha;
        colors.push_back(importedColor(QString(QLatin1String("")), color, library));
        locations.push_back(point.location);
    }
    QMGradientPtr gradient = QMGradient::gradientWithName(d->gradientName, colors, locations, nullptr);
    if (!gradient) {
        graphic.setFill(QMNullItem::nullItem());
        return;
    }
    // The midpoints go in before the import, so that it matches only an equal gradient.
    QMGradient::LinearityList steps;
    // A step belongs to the gap after its point, so three points give two steps and the last
    // point's linearity isn't used. Writing i + 1 < size rather than i < size - 1 keeps the
    // unsigned count from wrapping on an empty list.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        steps.push_back(QMGradientLinearityStep::linearityStepWithLocation(points[i].linearity, gradient.get()));
    gradient->setLinearitySteps(steps);
    const QMLibraryItemPtr item = QMLibraryItemPtr(gradient)->importedToLibrary(library);
    graphic.setFill(item ? item : QMNullItem::nullItem());
}

QMGraphic::Ptr QMPhotoshopLayer::getGradientOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                             QMGraphic::Ptr *top, bool *isSolid) const
{
    *isSolid = false;
    const auto overlay = gradientOverlayDescriptor();
    if (!overlay)
        return nullptr;
    // A disabled overlay isn't dropped: overlayGraphic still builds it and hides it. It only loses
    // the claim to be solid.
    const bool enabled = isGradientOverlayEnabled();
    *isSolid = enabled && blendModeByPhotoshopBlendMode(blendKeyOf(*overlay)) == 0 && isOpaque(opacityOf(*overlay));
    if (*isSolid) {
        // Solidity needs only the alphas of the points, none of the geometry, so a nominal
        // rectangle serves. One point at alpha 0.5 is enough to make the overlay not solid.
        const auto d = parseGradient(*overlay, qm::Rect(0, 0, 100, 100), m_documentSize);
        *isSolid = d && std::all_of(d->points.begin(), d->points.end(), [](const QMPhotoshopColorPoint &p) {
                       return std::abs(p.color.alpha - 1) < 0.001;
                   });
    }
    if (!canvas)
        return nullptr;
    return overlayGraphic(*this, *overlay, enabled, " GradientOverlay", canvas, top, isSolid,
                          [&](QMPathGraphic &graphic) { setGradient(*overlay, graphic, true, library); });
}

QMGraphic::Ptr QMPhotoshopLayer::getPatternOverlayWithCanvas(QMGraphicCanvas *canvas, QMLibrary *library,
                                                            const Patterns &patterns, QMGraphic::Ptr *top,
                                                            bool *isSolid) const
{
    *isSolid = false;
    const auto overlay = patternOverlayDescriptor();
    if (!overlay || !qmPhotoshopItemOf(overlay.get(), "Ptrn"))
        return nullptr;
    const bool enabled = isPatternOverlayEnabled();
    const qm::Image image = patternImageForDescriptor(overlay, patterns);
    const auto resource = image.isNull() ? nullptr : QMImageResource::imageWithImage(image, 1);
    *isSolid = enabled && blendModeByPhotoshopBlendMode(blendKeyOf(*overlay)) == 0 &&
               isOpaque(opacityOf(*overlay)) && resource && resource->isSolid();
    if (!canvas)
        return nullptr;
    const auto fill = [&](QMPathGraphic &graphic) {
        // A pattern the document lacks (a damaged file) leaves nothing to tile.
        if (!resource) {
            graphic.setFill(QMNullItem::nullItem());
            return;
        }
        graphic.setFill(importedPattern(resource, library));
        graphic.setFillPatternType(2);
        const qm::Point phase = phaseOf(*overlay);
        // The document's y grows downwards and the graphic's upwards, so y is counted from the
        // document's height. Height 600 and phase (12.4, 20) give (12, 580); an aligned overlay
        // with reference point (5, 30) then lands at (17, 550).
        qm::Point offset(std::round(phase.x), m_documentSize.height - std::round(phase.y));
        if (flagOf(overlay.get(), "Algn")) {
            const qm::Point reference = patternReferencePoint();
            offset = qm::Point(offset.x + reference.x, offset.y - reference.y);
        }
        graphic.setFillPatternOffset(offset);
    };
    return overlayGraphic(*this, *overlay, enabled, " PatternOverlay", canvas, top, isSolid, fill);
}

bool QMPhotoshopLayer::setStrokeByVSTKForGraphic(QMPathGraphic &graphic) const
{
    // The refusals all come before the first setter, so a false result leaves the graphic
    // untouched for setStrokeByLFX2ForGraphic, which setStrokeForGraphic tries next.
    const auto stroke = information("vstk").descriptor();
    if (!stroke || !flagOf(stroke.get(), "strokeEnabled"))
        return false;
    const auto content = qmPhotoshopDescriptorOf(stroke.get(), "strokeStyleContent");
    if (!content || content->classID() != QLatin1String("solidColorLayer"))
        return false;
    if (std::optional<qm::Color> color = colorOf(*content, "strokeStyleOpacity"))
        graphic.setStrokeColor(importedColor(m_name + QStringLiteral(" StrokeColor"), *color, graphic.library()));
    // Miter limit, cap and join are set only on a bezier; another kind of path graphic skips them
    // and still takes the colour, width and dashes. bezierIsForcedByStrokeSettings reports when an
    // enabled solid stroke has one of the three.
    if (auto *bezier = dynamic_cast<QMBezier *>(&graphic)) {
        if (const auto limit = qmPhotoshopItemOf(stroke.get(), "strokeStyleMiterLimit"))
            bezier->setMiterLimit(limit->doubleValue());
        if (const auto cap = qmPhotoshopItemOf(stroke.get(), "strokeStyleLineCapType")) {
            const QString value = cap->enumValue();
            if (value == QLatin1String("strokeStyleButtCap"))
                bezier->setLineCapStyle(0);
            else if (value == QLatin1String("strokeStyleRoundCap"))
                bezier->setLineCapStyle(1);
            else if (value == QLatin1String("strokeStyleSquareCap"))
                bezier->setLineCapStyle(2);
        }
        if (const auto join = qmPhotoshopItemOf(stroke.get(), "strokeStyleLineJoinType")) {
            const QString value = join->enumValue();
            if (value == QLatin1String("strokeStyleMiterJoin"))
                bezier->setLineJoinStyle(0);
            else if (value == QLatin1String("strokeStyleRoundJoin"))
                bezier->setLineJoinStyle(1);
            else if (value == QLatin1String("strokeStyleBevelJoin"))
                bezier->setLineJoinStyle(2);
        }
    }
    if (const auto width = qmPhotoshopItemOf(stroke.get(), "strokeStyleLineWidth"))
        graphic.setStrokeWidth(width->unitFloatValue());
    if (const auto dashes = qmPhotoshopItemOf(stroke.get(), "strokeStyleLineDashSet")) {
        // The setters take one dash and one gap, so only the first two entries count: a set of 4,
        // 2, 1, 2 becomes dash 4 and gap 2. A set of one entry leaves the stroke pattern alone.
        const auto entries = dashes->listValue();
        if (entries.size() > 1 && entries[0] && entries[1]) {
            graphic.setHasStrokePattern(true);
            graphic.setStrokePatternPhase(0);
            graphic.setStrokePatternDash(entries[0]->unitFloatValue());
            graphic.setStrokePatternGap(entries[1]->unitFloatValue());
        }
    }
    // True even when the colour or width was missing: an enabled solid vector stroke keeps the
    // effect stroke from being applied.
    return true;
}

bool QMPhotoshopLayer::setStrokeByLFX2ForGraphic(QMPathGraphic &graphic) const
{
    const auto stroke = effectDescriptor("FrFX");
    if (!stroke || !flagOf(stroke.get(), "enab"))
        return false;
    const auto size = qmPhotoshopItemOf(stroke.get(), "Sz  ");
    graphic.setStrokeWidth(size ? size->unitFloatValue() : 0);
    if (std::optional<qm::Color> color = colorOf(*stroke))
        graphic.setStrokeColor(importedColor(m_name + QStringLiteral(" StrokeColor"), *color, graphic.library()));
    return true;
}

void QMPhotoshopLayer::setStrokeForGraphic(QMGraphic *graphic) const
{
    if (QMPathGraphic *path = pathGraphic(graphic))
        if (!setStrokeByVSTKForGraphic(*path))
            setStrokeByLFX2ForGraphic(*path);
}

void QMPhotoshopLayer::setInnerShadowForGraphic(QMGraphic *graphic) const
{
    QMPathGraphic *path = pathGraphic(graphic);
    const auto shadow = effectDescriptor("IrSh");
    if (!path || !shadow || !flagOf(shadow.get(), "enab"))
        return;
    path->setFillInnerShadow(
        importedShadow(m_name + QStringLiteral(" InnerShadow"), *shadow, m_globalAngle, path->library()));
}

QMLibraryItemPtr QMPhotoshopLayer::getDropShadowForLibrary(QMLibrary *library) const
{
    // An absent or disabled shadow gives the null item, not a null pointer, so
    // setDropShadowForGraphic can pass the result on unchecked and thereby clears an earlier
    // shadow.
    const auto shadow = effectDescriptor("DrSh");
    if (!shadow || !flagOf(shadow.get(), "enab") || !isMasterFXEnabled())
        return QMNullItem::nullItem();
    return importedShadow(m_name + QStringLiteral(" DropShadow"), *shadow, m_globalAngle, library);
}

void QMPhotoshopLayer::setDropShadowForGraphic(QMGraphic *graphic) const
{
    if (QMPathGraphic *path = pathGraphic(graphic))
        path->setFillOuterShadow(getDropShadowForLibrary(path->library()));
}

qm::Image QMPhotoshopLayer::imageWithBakedOverlays(const qm::Image &pixels, const Patterns &patterns,
                                                   const QMPathGraphic &shape) const
{
    // These tests include the master switch, so with effects off the pixels come back as they are,
    // without a bitmap being made. Each true also guarantees that the overlay's descriptor exists,
    // which is why it is dereferenced unchecked below.
    const bool pattern = isPatternOverlayEnabled(), gradient = isGradientOverlayEnabled(),
               color = isColorOverlayEnabled();
    if (!pattern && !gradient && !color)
        return pixels;
    const int w = pixels.pixelsWide(), h = pixels.pixelsHigh();
    const qm::Rect whole(0, 0, w, h);
    // The overlays build up in one bitmap and the other does the final cut, because the cut needs
    // the original transparency after painting has covered it.
    auto painted = qm::DrawingContext::makeBitmap(w, h);
    auto result = qm::DrawingContext::makeBitmap(w, h);
    if (!painted || !result)
        return pixels;
    painted->saveGState();
    // Copy brings in the pixels with their own alpha instead of blending them, and the saved state
    // puts the former mode back for the overlays.
    painted->setBlendMode(qm::BlendMode::Copy);
    painted->drawImage(whole, pixels);
    painted->restoreGState();
    // The order sets the stacking: the pattern goes on first, the gradient over it and the colour
    // last, on top.
    if (pattern) {
        const auto overlay = patternOverlayDescriptor();
        const qm::Image image = patternImageForDescriptor(overlay, patterns);
        if (!image.isNull()) {
            const qm::Point phase = phaseOf(*overlay);
            // The bitmap's origin is the shape's corner, so the shape's position is taken off the
            // document offset. Height 600, phase (10, 20), a shape at (100, 200) and a tile 64
            // high give (-90, 444); the reference point (5, 30) moves that to (-85, 414).
            qm::Size offset(phase.x - shape.x(), m_documentSize.height - phase.y - shape.y() + image.pixelsHigh());
            const auto align = qmPhotoshopItemOf(overlay.get(), "Algn");
            // An overlay without the item counts as aligned, so flagOf, which reads a missing item
            // as false, wouldn't do here.
            if (!align || align->booleanValue()) {
                const qm::Point reference = patternReferencePoint();
                offset = qm::Size(offset.width + reference.x, offset.height - reference.y);
            }
            painted->saveGState();
            painted->setBlendMode(blendModeByPhotoshopBlendMode(blendKeyOf(*overlay)));
            painted->setAlpha(opacityOf(*overlay));
            painted->setPatternPhase(offset);
            painted->setFillPatternImage(image);
            painted->fillRect(whole);
            painted->restoreGState();
        }
    }
    if (gradient) {
        const auto overlay = gradientOverlayDescriptor();
        const auto d = parseGradient(*overlay, whole, m_documentSize);
        const qm::Gradient stops = d ? d->drawingGradient() : qm::Gradient();
        if (!stops.colors.empty()) {
            // The description is centred on the shape; the bitmap's origin is its corner.
            const auto placed = [&](qm::Point p) { return qm::Point(p.x + w / 2.0, p.y + h / 2.0); };
            painted->saveGState();
            painted->setBlendMode(blendModeByPhotoshopBlendMode(blendKeyOf(*overlay)));
            painted->setAlpha(opacityOf(*overlay));
            painted->clipToRect(whole);
            switch (d->type) {
            case 0: {
                // Across the rectangle along the angle, from corner to corner.
                const double radians = d->angle * M_PI / 180;
                const qm::Point u(std::cos(radians), std::sin(radians));
                // This is half the rectangle's extent along the direction, so the outermost
                // colours fall on the corners. At 200 by 100 it is 100 for angle 0, 50 for 90
                // degrees and about 106 for 45.
                const double reach = std::abs(u.x) * w / 2 + std::abs(u.y) * h / 2;
                const qm::Point c = whole.center();
                painted->drawLinearGradient(stops, qm::Point(c.x - u.x * reach, c.y - u.y * reach),
                                            qm::Point(c.x + u.x * reach, c.y + u.y * reach),
                                            qm::GradientDrawsBeyondBothEnds);
                break;
            }
            case 1:
                // The parsed centres are relative to the middle of the shape: at 200 by 100, a
                // centre of (0, 0) is drawn at (100, 50).
                painted->drawRadialGradient(stops, placed(d->startCenter), d->startRadius, placed(d->endCenter),
                                            d->endRadius, qm::GradientDrawsBeyondBothEnds);
                break;
            case 2:
                painted->drawLinearGradient(stops, placed(d->startCenter), placed(d->endCenter),
                                            qm::GradientDrawsBeyondBothEnds);
                break;
            default:
                break;
            }
            painted->restoreGState();
        }
    }
    if (color) {
        const auto overlay = colorOverlayDescriptor();
        if (const std::optional<qm::Color> value = colorOf(*overlay)) {
            painted->saveGState();
            painted->setBlendMode(blendModeByPhotoshopBlendMode(blendKeyOf(*overlay)));
            // colorOf has already put the opacity into the colour's alpha, so no setAlpha is
            // needed. Inside the layer Copy lays the colour down unchanged; the overlay's blend
            // mode, set before the layer begins, acts when the finished layer meets the pixels.
            // Set inside, it would act only within the layer.
            painted->beginTransparencyLayer();
            painted->setBlendMode(qm::BlendMode::Copy);
            painted->setFillColor(*value);
            painted->fillRect(whole);
            painted->endTransparencyLayer();
            painted->restoreGState();
        }
    }
    // The overlays stay only where the layer has pixels.
    result->setBlendMode(qm::BlendMode::Copy);
    // The original pixels must be in place before the source-in drawing, which multiplies what it
    // draws by the alpha already there: an opaque painted pixel ends at 0.5 where the layer has
    // 0.5, and vanishes where it has 0.
    result->drawImage(whole, pixels);
    result->setBlendMode(qm::BlendMode::SourceIn);
    result->drawImage(whole, painted->takeImage());
    return result->takeImage();
}
