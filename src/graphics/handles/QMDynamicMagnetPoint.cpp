/*
 * Builds plain moving points and the shared part of the more specific point magnets, which pass
 * their own kind through the constructor.
 */
#include "graphics/handles/QMDynamicMagnetPoint.h"

#include "platform/GeometryStrings.h"

QMDynamicMagnetPoint::QMDynamicMagnetPoint(qm::Point position, QMRectangularGraphic *graphic, qm::Value userInfo,
                                           Kind kind)
    : QMDynamicMagnet(kind), m_position(position)
{
    // Using the setter also fills in the group pointer.
    setGraphic(graphic);
    setUserInfo(std::move(userInfo));
}

QMDynamicMagnetPoint::Ptr QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(qm::Point position,
                                                                               QMRectangularGraphic *graphic,
                                                                               qm::Value userInfo)
{
    // The constructor is protected, so std::make_shared could not call it.
    return Ptr(new QMDynamicMagnetPoint(position, graphic, std::move(userInfo)));
}

QString QMDynamicMagnetPoint::description() const
{
    return QStringLiteral("QMDynamicMagnetPoint (%1)").arg(qm::stringFromPoint(m_position));
}
