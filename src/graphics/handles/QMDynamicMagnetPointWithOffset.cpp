/*
 * Builds one snap point of a moving rectangle and converts between its two offsets and a point
 * type. The offsets are the stored state: setting a type overwrites both, and reading the type
 * derives it from them.
 */
#include "graphics/handles/QMDynamicMagnetPointWithOffset.h"

#include "platform/GeometryStrings.h"

QMDynamicMagnetPointWithOffset::QMDynamicMagnetPointWithOffset(qm::Point position, QMRectangularGraphic *graphic,
                                                               qm::Value userInfo)
    : QMDynamicMagnetPointSide(position, graphic, std::move(userInfo), Kind::PointWithOffset)
{
}

QMDynamicMagnetPointWithOffset::Ptr QMDynamicMagnetPointWithOffset::dynamicMagnetPointWithPosition(
    qm::Point position, std::int64_t xOffset, std::int64_t yOffset, QMRectangularGraphic *graphic,
    qm::Value userInfo)
{
    // The type is set before the offsets because setPointType overwrites both of them; in the
    // other order a corner at (1, −1) would end up as (0, 0).
    Ptr magnet(new QMDynamicMagnetPointWithOffset(position, graphic, std::move(userInfo)));
    magnet->setPointType(Center);
    magnet->setXOffset(xOffset);
    magnet->setYOffset(yOffset);
    return magnet;
}

void QMDynamicMagnetPointWithOffset::setPointType(std::int32_t type)
{
    switch (type) {
    case SideHorizontal:
        m_xOffset = -1, m_yOffset = 0;
        break;
    case SideVertical:
        m_xOffset = 0, m_yOffset = -1;
        break;
    // Side shares the centre's offsets, so a point set to Side reads back as Center.
    case Side:
    case Center:
        m_xOffset = 0, m_yOffset = 0;
        break;
    case Corner:
        m_xOffset = -1, m_yOffset = -1;
        break;
    default:
        break;
    }
}

std::int32_t QMDynamicMagnetPointWithOffset::pointType() const
{
    if (m_xOffset == 0 && m_yOffset == 0)
        return Center;
    if (m_xOffset != 0 && m_yOffset != 0)
        return Corner;
    // Exactly one offset is zero here, since both earlier tests failed; (0, 1) gives SideVertical
    // and (−1, 0) gives SideHorizontal.
    return m_xOffset == 0 ? SideVertical : SideHorizontal;
}

QString QMDynamicMagnetPointWithOffset::description() const
{
    return QStringLiteral("QMDynamicMagnetPointWithOffset (%1, (%2, %3))")
        .arg(qm::stringFromPoint(position()))
        .arg(m_xOffset)
        .arg(m_yOffset);
}
