/*
 * Holds the geometry shared by page layers: the reach of a shadow, the default visibility test and
 * the scaling of a shadow to a drawing context.
 */
#include "import/pdf/QMPDFLayer.h"

#include <cmath>

#include "platform/DrawingContext.h"

qm::Rect QMPDFLayer::boundsForShadow(const std::optional<qm::Shadow> &shadow) const
{
    qm::Rect b = bounds();
    if (!shadow)
        return b;
    // A negative inset grows the rectangle: blur 3 adds 3 on every side, after the move by the
    // offset.
    return b.offsetBy(shadow->offset.width, shadow->offset.height).insetBy(-shadow->blurRadius, -shadow->blurRadius);
}

bool QMPDFLayer::detectVisibility() const
{
    qm::Rect f = frame();
    return f.size.width != 0 && f.size.height != 0;
}

qm::Shadow QMPDFLayer::scaledShadow(const qm::Shadow &shadow, const qm::DrawingContext &context)
{
    // The diagonal of a transformed unit square gives one factor for both axes: a scale of 2 gives
    // hypot(2, 2) / sqrt(2) = 2.
    qm::Size unit = context.ctm().applyToSize({1, 1});
    double factor = std::hypot(unit.width, unit.height) / std::sqrt(2.0);
    qm::Shadow scaled = shadow;
    scaled.offset = {shadow.offset.width * factor, shadow.offset.height * factor};
    scaled.blurRadius = shadow.blurRadius * factor;
    return scaled;
}
