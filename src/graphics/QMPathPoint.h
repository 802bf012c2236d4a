#pragma once

#include <cstdint>
#include <memory>

#include "platform/Archivable.h"
#include "platform/Point.h"

// One anchor point of an editable path: an immutable value with an identifier that survives
// every changed copy, so per-point data keyed by it stays with the point. The handles are
// stored relative to the position and move with it; a handle within 0.001 of (0, 0) on both
// axes counts as absent.
class QMPathPoint : public qm::Archivable {
public:
    // For the unarchiver; everything else makes points with the factories below.
    QMPathPoint() = default;
    QMPathPoint(std::int64_t identifier, qm::Point position, qm::Point enteringControlPoint,
                qm::Point exitingControlPoint);

    static std::shared_ptr<QMPathPoint> pathPointWithId(std::int64_t identifier, qm::Point position,
                                                        qm::Point enteringControlPoint,
                                                        qm::Point exitingControlPoint);
    static std::shared_ptr<QMPathPoint> zeroPathPointWithId(std::int64_t identifier);

    // Whether a handle offset counts as absent.
    static bool isZeroHandle(qm::Point handle);

    // Changed copies, carrying the identifier and the untouched fields.
    std::shared_ptr<QMPathPoint> pathPointByChangingEnteringControlPoint(qm::Point entering) const;
    std::shared_ptr<QMPathPoint> pathPointByChangingExitingControlPoint(qm::Point exiting) const;
    // Handles keep their offsets, so they move with the point.
    std::shared_ptr<QMPathPoint> pathPointByChangingPosition(qm::Point position) const;
    std::shared_ptr<QMPathPoint> pathPointByChangingPositionEnteringControlPointExitingControlPoint(
        qm::Point position, qm::Point entering, qm::Point exiting) const;
    std::shared_ptr<QMPathPoint> pathPointBySwappingHandles() const;
    // The same object, one more reference: nothing changes a point once made. Given the
    // point's own reference, so a point keeps no link to itself (a large drawing holds
    // millions of points).
    static std::shared_ptr<QMPathPoint> copy(const std::shared_ptr<QMPathPoint> &point) { return point; }

    std::int64_t identifier() const { return m_identifier; }
    qm::Point position() const { return m_position; }
    qm::Point enteringControlPoint() const { return m_enteringControlPoint; }
    qm::Point exitingControlPoint() const { return m_exitingControlPoint; }
    qm::Point absoluteEnteringControlPoint() const { return m_position + m_enteringControlPoint; }
    qm::Point absoluteExitingControlPoint() const { return m_position + m_exitingControlPoint; }

    // Same identifier, position and handles.
    bool isEqualToPathPoint(const QMPathPoint &other) const;

    QString archiveClassName() const override;
    void encodeWithCoder(qm::KeyedArchiver &coder) override;
    // Coordinates that are not finite are refused as a damaged archive.
    void initWithCoder(qm::KeyedUnarchiver &coder) override;

private:
    std::int64_t m_identifier = 0;
    qm::Point m_position;
    qm::Point m_enteringControlPoint;
    qm::Point m_exitingControlPoint;
};
