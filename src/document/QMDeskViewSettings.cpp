#include "document/QMDeskViewSettings.h"

#include <cmath>

void QMDeskViewSettings::setZoom(double zoom)
{
    m_zoom = (!std::isfinite(zoom) || std::fabs(zoom) < 0.001) ? 1.0 : zoom;
}
