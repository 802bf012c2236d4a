/*
 * Builds moving points that carry a side type and names those types for the description. The type
 * is set after construction, so a magnet made by the constructor alone has type 0.
 */
#include "graphics/handles/QMDynamicMagnetPointSide.h"

#include "platform/GeometryStrings.h"

QMDynamicMagnetPointSide::QMDynamicMagnetPointSide(qm::Point position, QMRectangularGraphic *graphic,
                                                   qm::Value userInfo, Kind kind)
    : QMDynamicMagnetPoint(position, graphic, std::move(userInfo), kind)
{
}

QMDynamicMagnetPointSide::Ptr QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition(qm::Point position,
                                                                                       std::int32_t type,
                                                                                       QMRectangularGraphic *graphic,
                                                                                       qm::Value userInfo)
{
    Ptr magnet(new QMDynamicMagnetPointSide(position, graphic, std::move(userInfo)));
    // Virtual, but called on the finished object, so an override in a derived class would take
    // effect.
    magnet->setPointType(type);
    return magnet;
}

QString QMDynamicMagnetPointSide::nameOfPointType(std::int32_t type)
{
    // Matches the whole value, not single bits: 3 (1 | 2) is "Side", but 5 (1 | 4) and 0 are
    // "unknown".
    switch (type) {
    case SideHorizontal:
        return QStringLiteral("SideHorizontal");
    case SideVertical:
        return QStringLiteral("SideVertical");
    case Side:
        return QStringLiteral("Side");
    case Center:
        return QStringLiteral("Center");
    case Corner:
        return QStringLiteral("Corner");
    default:
        return QStringLiteral("unknown");
    }
}

QString QMDynamicMagnetPointSide::description() const
{
    // Asks the virtual pointType(), so a subclass that overrides it is described by its own type.
    return QStringLiteral("QMDynamicMagnetPointSide (%1, %2)")
        .arg(qm::stringFromPoint(position()), nameOfPointType(pointType()));
}
