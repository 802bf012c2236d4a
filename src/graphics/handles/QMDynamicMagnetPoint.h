#pragma once

#include "graphics/handles/QMDynamicMagnet.h"

// A single moving point. The aligned points that static magnets return are always plain
// points.
class QMDynamicMagnetPoint : public QMDynamicMagnet {
public:
    using Ptr = std::shared_ptr<QMDynamicMagnetPoint>;
    static constexpr bool kindMatches(Kind k) { return k == Kind::Point || k == Kind::PointSide || k == Kind::PointWithOffset; }

    // Always a plain QMDynamicMagnetPoint.
    static Ptr dynamicMagnetPointWithPosition(qm::Point position, QMRectangularGraphic *graphic,
                                              qm::Value userInfo = {});

    qm::Point origin() const override { return m_position; }
    QString description() const override; // "QMDynamicMagnetPoint ({x, y})"
    qm::Point position() const { return m_position; }
    void setPosition(qm::Point position) { m_position = position; }

protected:
    QMDynamicMagnetPoint(qm::Point position, QMRectangularGraphic *graphic, qm::Value userInfo, Kind kind = Kind::Point);

private:
    qm::Point m_position;
};
