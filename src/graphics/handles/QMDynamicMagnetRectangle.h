#pragma once

#include <vector>

#include "graphics/handles/QMDynamicMagnetPointWithOffset.h"
#include "platform/Rect.h"

// A moving rectangle: it snaps by its four corners, its centre and its four side midpoints,
// and moves rigidly with whichever point snapped.
class QMDynamicMagnetRectangle : public QMDynamicMagnet {
public:
    using Ptr = std::shared_ptr<QMDynamicMagnetRectangle>;
    static constexpr bool kindMatches(Kind k) { return k == Kind::Rectangle; }
    using PointList = std::vector<QMDynamicMagnetPointWithOffset::Ptr>;

    static Ptr dynamicMagnetRectangleWithRect(const qm::Rect &rect, QMRectangularGraphic *graphic,
                                              qm::Value userInfo = {});

    // Corner 0 (the first point magnet); origin is its position.
    QMDynamicMagnetPointWithOffset::Ptr originMagnet() const;
    qm::Point origin() const override;
    qm::Rect rect() const { return {origin(), m_size}; }

    // Corners 0 to 3, the centre, then the bottom, right, top and left midpoints; built on
    // first use and kept. Setting an empty list makes the next read rebuild it.
    const PointList &pointMagnets() const;
    void setPointMagnets(PointList points) { m_pointMagnets = std::move(points); }

    // The position of corner 0…3; a larger index logs and answers the origin.
    qm::Point corner(unsigned index) const;

    // A new rectangle translated so that point (one of this rectangle's point magnets) lies
    // at target; its alignedMagnetForDrawing is a plain point at target.
    Ptr magnetByMovingMagnetPoint(const QMDynamicMagnetPoint &point, qm::Point target) const;

    QString description() const override; // "QMDynamicMagnetRectangle ({cx, cy})"

    const PointList &cornerMagnets() const { return m_cornerMagnets; }
    void setCornerMagnets(PointList corners) { m_cornerMagnets = std::move(corners); }
    // After an alignment: the point that actually snapped, at its snapped position.
    const QMDynamicMagnet::Ptr &alignedMagnetForDrawing() const { return m_alignedMagnetForDrawing; }
    void setAlignedMagnetForDrawing(QMDynamicMagnet::Ptr magnet) { m_alignedMagnetForDrawing = std::move(magnet); }
    const QMDynamicMagnetPointWithOffset::Ptr &centerMagnet() const { return m_centerMagnet; }
    void setCenterMagnet(QMDynamicMagnetPointWithOffset::Ptr center) { m_centerMagnet = std::move(center); }
    qm::Size size() const { return m_size; }
    void setSize(qm::Size size) { m_size = size; }

protected:
    QMDynamicMagnetRectangle(const qm::Rect &rect, QMRectangularGraphic *graphic, qm::Value userInfo);

private:
    PointList m_cornerMagnets;
    QMDynamicMagnetPointWithOffset::Ptr m_centerMagnet;
    mutable PointList m_pointMagnets;
    QMDynamicMagnet::Ptr m_alignedMagnetForDrawing;
    qm::Size m_size;
};
