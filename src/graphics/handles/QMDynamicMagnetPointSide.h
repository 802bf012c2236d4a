#pragma once

#include <cstdint>

#include "graphics/handles/QMDynamicMagnetPoint.h"

// A moving point that knows where it lies on its shape, so that only matching side and
// centre lines attract it.
class QMDynamicMagnetPointSide : public QMDynamicMagnetPoint {
public:
    using Ptr = std::shared_ptr<QMDynamicMagnetPointSide>;
    static constexpr bool kindMatches(Kind k) { return k == Kind::PointSide || k == Kind::PointWithOffset; }

    // Values of pointType (a bit set).
    enum PointType : std::int32_t {
        SideHorizontal = 1, // midpoint of a left or right side
        SideVertical = 2,   // midpoint of a bottom or top side
        Side = 3,
        Center = 4,
        Corner = 8,
    };

    using QMDynamicMagnetPoint::dynamicMagnetPointWithPosition;
    static Ptr dynamicMagnetPointWithPosition(qm::Point position, std::int32_t type, QMRectangularGraphic *graphic,
                                              qm::Value userInfo = {});

    QString description() const override; // "QMDynamicMagnetPointSide ({x, y}, Corner)"
    virtual std::int32_t pointType() const { return m_pointType; }
    virtual void setPointType(std::int32_t type) { m_pointType = type; }

    // "SideHorizontal", "SideVertical", "Side", "Center", "Corner" or "unknown".
    static QString nameOfPointType(std::int32_t type);

protected:
    QMDynamicMagnetPointSide(qm::Point position, QMRectangularGraphic *graphic, qm::Value userInfo,
                             Kind kind = Kind::PointSide);

private:
    std::int32_t m_pointType = 0;
};
