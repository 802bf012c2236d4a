/*
 * Snaps a moving point onto a circle's circumference. Measuring and aligning both work from the
 * point's distance to the centre, and magnets other than points are handed to the base class. The
 * two intersection methods are separate from snapping: they return bare points, with an empty list
 * for no crossing, and fold a near tangency within 0.001 into a single point.
 */
#include "graphics/handles/QMStaticMagnetCircle.h"

#include <cmath>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/DrawingContext.h"
#include "platform/GeometryStrings.h"

QMStaticMagnetCircle::Ptr QMStaticMagnetCircle::staticMagnetCircleWithCenter(qm::Point center, double radius,
                                                                             QMRectangularGraphic *,
                                                                             const qm::Value &)
{
    Ptr circle(new QMStaticMagnetCircle());
    circle->m_center = center;
    circle->m_radius = radius;
    return circle;
}

double QMStaticMagnetCircle::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    // The distance is unsigned, so inside and outside count alike: with radius 5, points 3 and 7
    // away from the centre both measure 2.
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet))
        return std::fabs(point->position().distanceTo(m_center) - m_radius);
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

QMDynamicMagnet::Ptr QMStaticMagnetCircle::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet)) {
        const qm::Point p = point->position();
        const double distance = p.distanceTo(m_center);
        // At the centre there is no direction to move in and the division below would blow up, so
        // the magnet comes back unmoved.
        if (distance < 0.001)
            return magnet;
        // Scaling the centre-to-point vector keeps its direction: for centre (0, 0), radius 5 and
        // point (6, 8), the factor is 5 / 10 and the result (3, 4).
        return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(
            m_center + (p - m_center) * (m_radius / distance), point->graphic(), point->userInfo());
    }
    return QMStaticMagnet::alignedDynamicMagnet(magnet);
}

std::vector<qm::Point> QMStaticMagnetCircle::intersectionWithMagnetLine(const QMStaticMagnetLine &line) const
{
    const QMLine &l = line.line();
    const qm::Point foot = QMStaticMagnetLine::projectionOfPoint(m_center, l, true);
    if (!std::isfinite(foot.x) || !std::isfinite(foot.y))
        return {}; // a line whose points coincide has no direction
    const double e = foot.distanceTo(m_center);
    if (e > m_radius)
        return {};
    if (std::fabs(e - m_radius) < 0.001) {
        // The foot is projected again, this time limited to the segment; if that moves it, the
        // touching point lies beyond an end. The negated comparison also rejects NaN.
        if (!line.isInfinite() && !(foot.distanceTo(QMStaticMagnetLine::projectionOfPoint(foot, l, false)) < 0.001))
            return {};
        return {foot};
    }
    const qm::Point direction = l.end - l.start;
    // Half the chord as a fraction of the line's own length, because direction is not normalized:
    // radius 5 and e = 3 give a half chord of 4, which is k = 0.5 on a line of length 8.
    const double k = std::sqrt(m_radius * m_radius - e * e) / l.start.distanceTo(l.end);
    return {foot + direction * k, foot - direction * k};
}

std::vector<qm::Point> QMStaticMagnetCircle::intersectionWithMagnetCircle(const QMStaticMagnetCircle &other) const
{
    const double r1 = m_radius, r2 = other.m_radius;
    const double d = m_center.distanceTo(other.m_center);
    // Circles too far apart, one inside the other, or concentric. Ruling out d == 0 also protects
    // the divisions by d, and NaN needs its own test because it fails the comparisons.
    if (d > r1 + r2 || d < std::fabs(r1 - r2) || d == 0 || std::isnan(d))
        return {};
    const qm::Point u = (other.m_center - m_center) * (1 / d);
    // Distance from this centre to the common chord, measured along u. Two circles of radius 5
    // with centres 6 apart give a = 3 and, below, h = 4.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const qm::Point p = m_center + u * a;
    if (std::fabs(d - (r1 + r2)) < 0.001)
        return {p};
    const double h = std::sqrt(r1 * r1 - a * a);
    // (u.y, -u.x) is u turned by a right angle, so the two points mirror each other across the
    // line of centres.
    return {{p.x + h * u.y, p.y - h * u.x}, {p.x - h * u.y, p.y + h * u.x}};
}

QString QMStaticMagnetCircle::description() const
{
    return QStringLiteral("%1 (%2) c=%3 r=%4 p%5")
        .arg(className(), graphic() ? graphic()->description() : QStringLiteral("(null)"),
             qm::stringFromPoint(m_center), QString::number(m_radius, 'f', 6), QString::number(priority(), 'f', 6));
}

void QMStaticMagnetCircle::drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                                               bool usePixelGrid, bool useGuides)
{
    if (!passesGuideGate(usePixelGrid, useGuides, false))
        return;
    qm::BezierPath path = transformer.viewBezierPathForModelBezierPath(qm::bezierPathWithCircleAtCenter(m_center, m_radius));
    // Sharpening works on the view path, so it has to follow the transformation.
    qm::sharpen(path);
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(qm::Color::rgb(1, 0, 1, 0.8));
    context.strokePath(path);
    context.restoreGState();
}
