/*
 * Keeps the zoom and offset of a desk's view and moves them through an archive under the keys
 * "offset" and "zoom". setZoom() guards values set by the program, while initWithCoder() checks
 * what the archive held before it reaches the members.
 */
#include "document/QMDeskViewSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

void QMDeskViewSettings::registerArchiveClasses()
{
    qm::ArchiveClassRegistry::registerClass<QMDeskViewSettings>(QStringLiteral("QMDeskViewSettings"),
                                                                QStringLiteral("NSObject"));
}

void QMDeskViewSettings::setZoom(double zoom)
{
    m_zoom = (!std::isfinite(zoom) || std::fabs(zoom) < 0.001) ? 1.0 : zoom;
}

void QMDeskViewSettings::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodePoint(m_offset, QStringLiteral("offset"));
    coder.encodeFloat(float(m_zoom), QStringLiteral("zoom"));
}

namespace {
double saneCoordinate(double v)
{
    return std::isfinite(v) ? std::clamp(v, -QMDeskViewSettings::kMaximumOffset, QMDeskViewSettings::kMaximumOffset)
                            : 0.0;
}
} // namespace

void QMDeskViewSettings::initWithCoder(qm::KeyedUnarchiver &coder)
{
    const qm::Point offset = coder.decodePoint(QStringLiteral("offset"));
    m_offset = qm::Point(saneCoordinate(offset.x), saneCoordinate(offset.y));
    const double zoom = coder.decodeFloat(QStringLiteral("zoom"));
    // A negative zoom would mirror the view: as damaged as a zero one.
    if (!std::isfinite(zoom) || zoom < 0.001)
        m_zoom = 1.0;
    else
        m_zoom = std::min(zoom, kMaximumZoom);
}
