/*
 * Creates an empty layer for a document size and answers questions about one that has been filled:
 * what fills it, whether it is a section divider, which stroke settings and overlays apply. The
 * answers are worked out anew on each call from the layer's fields and its additional information,
 * mostly by fetching a keyed value and reading items out of the descriptor or dictionary in it. A
 * missing value is tested for on the way and leads to a fallback such as false, null or zero.
 */
#include "import/psd/QMPhotoshopLayer.h"

#include "import/psd/QMPhotoshopDescriptor.h"
#include "import/psd/QMPhotoshopItem.h"

QMPhotoshopLayer::Ptr QMPhotoshopLayer::layerWithDocumentSize(qm::Size documentSize)
{
    auto layer = std::make_shared<QMPhotoshopLayer>();
    layer->m_documentSize = documentSize;
    return layer;
}

qm::Rect QMPhotoshopLayer::bounds() const
{
    return qm::Rect(double(m_dimensions.left), double(m_dimensions.top), double(width()), double(height()));
}

QMPhotoshopValue QMPhotoshopLayer::information(const char *key) const
{
    return m_additionalInformation.value(QString::fromLatin1(key));
}

std::uint64_t QMPhotoshopLayer::sectionDividerType() const
{
    auto divider = information("lsdk").dictionary();
    if (!divider)
        divider = information("lsct").dictionary();
    return divider ? std::uint64_t(divider->value(QStringLiteral("type")).toInteger()) : 0;
}

QString QMPhotoshopLayer::groupBlendModeKey() const
{
    // A divider without a blend key doesn't end the search: "lsct" is still asked after an "lsdk"
    // that lacks one, and the record's own key comes last.
    for (const char *key : {"lsdk", "lsct"})
        if (const auto divider = information(key).dictionary())
            if (const auto *blend = divider->get(QStringLiteral("blendModeKey")))
                return blend->toString();
    return m_blendModeKey;
}

bool QMPhotoshopLayer::isFilledByRaster() const
{
    // With the fill disabled the three fill tests are all false, so without the first test a
    // disabled colour fill would pass for raster.
    return m_isFillEnabled && !isFilledByGradient() && !isFilledByPattern() && !isFilledByColor() && !isTextLayer();
}

bool QMPhotoshopLayer::bezierIsForcedByStrokeSettings() const
{
    const auto stroke = information("vstk").descriptor();
    if (!stroke)
        return false;
    const auto enabled = stroke->item(QStringLiteral("strokeEnabled"));
    if (!enabled || !enabled->booleanValue())
        return false;
    const auto content = stroke->item(QStringLiteral("strokeStyleContent"));
    const auto contentDescriptor = content ? content->descriptorValue() : nullptr;
    if (!contentDescriptor || contentDescriptor->classID() != QLatin1String("solidColorLayer"))
        return false;
    // Presence alone counts, even of a butt cap, since setStrokeByVSTKForGraphic can apply these
    // three only to a QMBezier.
    return stroke->item(QStringLiteral("strokeStyleMiterLimit")) ||
           stroke->item(QStringLiteral("strokeStyleLineCapType")) ||
           stroke->item(QStringLiteral("strokeStyleLineJoinType"));
}

std::shared_ptr<QMPhotoshopDescriptor> QMPhotoshopLayer::effectDescriptor(const char *key) const
{
    // Neither the master switch nor the effect's own "enab" is looked at here; that is left to the
    // callers.
    const auto effects = information("lfx2").descriptor();
    const auto item = effects ? effects->item(QString::fromLatin1(key)) : nullptr;
    return item ? item->descriptorValue() : nullptr;
}

bool QMPhotoshopLayer::isMasterFXEnabled() const
{
    const auto effects = information("lfx2").descriptor();
    const auto item = effects ? effects->item(QStringLiteral("masterFXSwitch")) : nullptr;
    return item && item->booleanValue();
}

std::shared_ptr<QMPhotoshopDescriptor> QMPhotoshopLayer::colorOverlayDescriptor() const
{
    return effectDescriptor("SoFi");
}

std::shared_ptr<QMPhotoshopDescriptor> QMPhotoshopLayer::gradientOverlayDescriptor() const
{
    return effectDescriptor("GrFl");
}

std::shared_ptr<QMPhotoshopDescriptor> QMPhotoshopLayer::patternOverlayDescriptor() const
{
    return effectDescriptor("patternFill");
}

bool QMPhotoshopLayer::isOverlayEnabled(const std::shared_ptr<QMPhotoshopDescriptor> &overlay) const
{
    if (!isMasterFXEnabled() || !overlay)
        return false;
    // An overlay without "enab" counts as disabled.
    const auto enabled = overlay->item(QStringLiteral("enab"));
    return enabled && enabled->booleanValue();
}

bool QMPhotoshopLayer::isColorOverlayEnabled() const
{
    return isOverlayEnabled(colorOverlayDescriptor());
}

bool QMPhotoshopLayer::isGradientOverlayEnabled() const
{
    return isOverlayEnabled(gradientOverlayDescriptor());
}

bool QMPhotoshopLayer::isPatternOverlayEnabled() const
{
    return isOverlayEnabled(patternOverlayDescriptor());
}
