/*
 * Links marked-content marks to the mark around them and reads shadows from their property lists.
 * The test for a shadow mark checks tag, property list and style dictionary in turn, and the
 * shadow is built only once that test has passed. Values that cannot be used fall back one by one,
 * so a bad colour, radius or offset does not discard the rest of the shadow.
 */
#include "import/pdf/QMPDFMark.h"

#include <cmath>

#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFColor.h"
#include "import/pdf/QMPDFColorSpace.h"
#include "import/pdf/QMPDFDescribe.h"

std::shared_ptr<QMPDFMark> QMPDFMark::markWithParent(std::shared_ptr<QMPDFMark> parent, const QString &tag,
                                                     std::optional<QMPDFObject> properties)
{
    auto mark = std::make_shared<QMPDFMark>();
    mark->m_parent = std::move(parent);
    mark->m_tag = tag;
    // Anything but a dictionary is dropped here, so later code needs to test only whether
    // properties exist.
    if (properties && properties->isDictionary())
        mark->m_properties = std::move(properties);
    return mark;
}

bool QMPDFMark::isShadowMark() const
{
    if (m_tag != u"AAPL:Style" || !m_properties)
        return false;
    // A missing Type is accepted; only one that is present and different is logged and refused.
    const QMPDFObject &type = m_properties->value(QStringLiteral("Type"));
    if (!type.isNone() && type.toString() != u"PropertyList") {
        QMPDFLogImportError(QStringLiteral("Marked content has wrong Property List type %1")
                                .arg(QMPDFDescribeQuoted(type.toString())));
        return false;
    }
    const QMPDFObject &style = m_properties->value(QStringLiteral("Style"));
    if (!style.isDictionary())
        return false;
    const QMPDFObject &styleType = style.value(QStringLiteral("Type"));
    if (!styleType.isNone() && styleType.toString() != u"Style") {
        QMPDFLogImportError(QStringLiteral("Apple Style dictionary has wrong type %1")
                                .arg(QMPDFDescribeQuoted(styleType.toString())));
        return false;
    }
    // A missing Subtype reads as an empty string, so it ends in the log and the refusal below.
    QString subtype = style.value(QStringLiteral("Subtype")).toString();
    if (subtype == u"Shadow")
        return true;
    QMPDFLogImportError(QStringLiteral("Unsupported Apple Style subtype %1").arg(QMPDFDescribeQuoted(subtype)));
    return false;
}

bool QMPDFMark::isShadowPlaceholderMark() const
{
    return m_tag == u"AAPL:StyleContent";
}

std::optional<qm::Shadow> QMPDFMark::shadow(QMPDFPage *page) const
{
    if (!isShadowMark())
        return std::nullopt;
    return shadowFromAppleStyle(m_properties->value(QStringLiteral("Style")), page);
}

std::optional<qm::Shadow> QMPDFMark::shadowFromAppleStyle(const QMPDFObject &style, QMPDFPage *page)
{
    qm::Shadow shadow;
    QMPDFColorSpace::Ptr space = QMPDFColorSpace::colorSpaceFromObject(style.value(QStringLiteral("ColorSpace")), page);
    std::vector<double> components;
    // An entry that is not a number counts as 0 instead of being skipped, which keeps the later
    // components in their places.
    for (const QMPDFObject &c : style.value(QStringLiteral("Color")).toArray())
        components.push_back(c.toDouble(0));
    std::optional<QMPDFColor> color = space ? space->colorWithComponents(components) : std::nullopt;
    std::optional<qm::Color> drawn = color ? color->color() : std::nullopt;
    // Without a usable colour space or colour the shadow is still returned, marked as having no
    // colour of its own.
    if (drawn)
        shadow.color = *drawn;
    else
        shadow.hasColor = false;
    double radius = style.value(QStringLiteral("Radius")).toDouble(0);
    shadow.blurRadius = std::isfinite(radius) ? radius : 0;
    const QMPDFObject &offset = style.value(QStringLiteral("Offset"));
    // The array test is needed beside the count, because a dictionary with two entries also counts
    // 2.
    if (offset.isArray() && offset.count() == 2) {
        double dx = offset.at(0).toDouble(0), dy = offset.at(1).toDouble(0);
        if (std::isfinite(dx) && std::isfinite(dy))
            shadow.offset = {dx, dy};
    }
    return shadow;
}
