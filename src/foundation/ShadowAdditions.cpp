/*
 * Builds a shadow from its parts and turns a shadow into a nested variant map, in which the colour
 * is a map of its own.
 */
#include "foundation/ShadowAdditions.h"

#include "foundation/ColorAdditions.h"

namespace qm {

Shadow shadowWithColor(const Color &color, Size offset, double blurRadius)
{
    Shadow shadow;
    shadow.color = color;
    // Without this flag the map below would carry transparent black in place of the colour.
    shadow.hasColor = true;
    shadow.offset = offset;
    shadow.blurRadius = blurRadius;
    return shadow;
}

QVariantMap dictionaryRepresentation(const Shadow &shadow)
{
    const Color color = shadow.hasColor ? shadow.color : Color::rgb(0, 0, 0, 0);
    return {
        {QStringLiteral("type"), QStringLiteral("shadow")},
        {QStringLiteral("color"), dictionaryRepresentation(color)},
        {QStringLiteral("blurRadius"), shadow.blurRadius},
        {QStringLiteral("offset"), QVariant::fromValue(shadow.offset)},
    };
}

} // namespace qm
