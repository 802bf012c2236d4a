/*
 * Builds, compares and archives a single anchor of a path: a position with two handles held as
 * offsets from it. A change makes a fresh object through pathPointWithId under the old identifier,
 * so holders of the old point see no difference. Encoding and decoding share four keys. Decoding
 * fills an existing object in place, so it belongs before the point is handed out.
 */
#include "graphics/QMPathPoint.h"

#include <cmath>

#include "platform/ArchiveError.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

using qm::Point;

QMPathPoint::QMPathPoint(std::int64_t identifier, Point position, Point enteringControlPoint,
                         Point exitingControlPoint)
    : m_identifier(identifier), m_position(position), m_enteringControlPoint(enteringControlPoint),
      m_exitingControlPoint(exitingControlPoint)
{
}

std::shared_ptr<QMPathPoint> QMPathPoint::pathPointWithId(std::int64_t identifier, Point position,
                                                          Point enteringControlPoint,
                                                          Point exitingControlPoint)
{
    return std::make_shared<QMPathPoint>(identifier, position, enteringControlPoint, exitingControlPoint);
}

std::shared_ptr<QMPathPoint> QMPathPoint::zeroPathPointWithId(std::int64_t identifier)
{
    return pathPointWithId(identifier, Point(), Point(), Point());
}

bool QMPathPoint::isZeroHandle(Point handle)
{
    return handle.isClose(Point());
}

std::shared_ptr<QMPathPoint> QMPathPoint::pathPointByChangingEnteringControlPoint(Point entering) const
{
    return pathPointWithId(m_identifier, m_position, entering, m_exitingControlPoint);
}

std::shared_ptr<QMPathPoint> QMPathPoint::pathPointByChangingExitingControlPoint(Point exiting) const
{
    return pathPointWithId(m_identifier, m_position, m_enteringControlPoint, exiting);
}

std::shared_ptr<QMPathPoint> QMPathPoint::pathPointByChangingPosition(Point position) const
{
    return pathPointWithId(m_identifier, position, m_enteringControlPoint, m_exitingControlPoint);
}

std::shared_ptr<QMPathPoint> QMPathPoint::pathPointByChangingPositionEnteringControlPointExitingControlPoint(
    Point position, Point entering, Point exiting) const
{
    return pathPointWithId(m_identifier, position, entering, exiting);
}

// What led into the point now leads out of it, as a contour walked in the opposite direction
// needs.
std::shared_ptr<QMPathPoint> QMPathPoint::pathPointBySwappingHandles() const
{
    return pathPointWithId(m_identifier, m_position, m_exitingControlPoint, m_enteringControlPoint);
}

// The identifier takes part, so two separate anchors at the same place with the same handles still
// differ.
bool QMPathPoint::isEqualToPathPoint(const QMPathPoint &other) const
{
    return m_identifier == other.m_identifier && m_position == other.m_position &&
           m_enteringControlPoint == other.m_enteringControlPoint &&
           m_exitingControlPoint == other.m_exitingControlPoint;
}

QString QMPathPoint::archiveClassName() const
{
    return QStringLiteral("QMPathPoint");
}

void QMPathPoint::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeInteger(m_identifier, QStringLiteral("identifier"));
    // Handles are written as the stored offsets, not as absolute positions; initWithCoder reads
    // them back as offsets under the same keys.
    coder.encodePoint(m_enteringControlPoint, QStringLiteral("enteringControlPoint"));
    coder.encodePoint(m_exitingControlPoint, QStringLiteral("exitingControlPoint"));
    coder.encodePoint(m_position, QStringLiteral("position"));
}

namespace {

Point finitePoint(qm::KeyedUnarchiver &coder, const QString &key)
{
    const Point p = coder.decodePoint(key);
    // Checked while reading, since a NaN or infinite coordinate would spread into the absolute
    // handles and distances computed from the point.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        throw qm::ArchiveError(QStringLiteral("The path point's %1 is not a finite point.").arg(key));
    return p;
}

} // namespace

void QMPathPoint::initWithCoder(qm::KeyedUnarchiver &coder)
{
    // Fields are written one after another, so a throw from finitePoint leaves the object partly
    // filled; it must then be dropped.
    m_identifier = coder.decodeInteger(QStringLiteral("identifier"));
    m_position = finitePoint(coder, QStringLiteral("position"));
    m_enteringControlPoint = finitePoint(coder, QStringLiteral("enteringControlPoint"));
    m_exitingControlPoint = finitePoint(coder, QStringLiteral("exitingControlPoint"));
}
