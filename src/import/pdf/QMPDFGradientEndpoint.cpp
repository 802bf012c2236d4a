/*
 * Maps a gradient endpoint through a transform in place.
 */
#include "import/pdf/QMPDFGradientEndpoint.h"

#include "import/shapes/ImportNumerics.h"

void QMPDFGradientEndpoint::transform(const qm::AffineTransform &t)
{
    m_point = t.apply(m_point);
    // NaN stays NaN, so an axial end remains axial.
    m_radius *= std::fabs(QMTransformMeanScale(t));
}
