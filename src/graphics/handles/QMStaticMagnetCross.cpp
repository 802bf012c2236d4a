/*
 * Snaps a point by angle, turning it around a centre to the nearest 45° direction. Measuring and
 * aligning share turnedPoint, so the reported distance is exactly how far alignment moves the
 * point. The cross can also produce point magnets where its lines meet another line, ranked above
 * both. Drawing depends on state set elsewhere: the used flag and the aligned magnet kept for
 * drawing.
 */
#include "graphics/handles/QMStaticMagnetCross.h"

#include <algorithm>
#include <cmath>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMMagnetController.h"
#include "graphics/handles/QMStaticMagnetLine.h"
#include "graphics/QMRectangularGraphic.h"
#include "graphics/QMModelViewTransformer.h"
#include "platform/DrawingContext.h"

namespace {

constexpr double kQuarterPi = 0.7853981633974483;

// Unit vector at k eighths of a turn. The loops below need only k = 0 to 3, since k + 4 points the
// opposite way along the same line.
qm::Point direction(int k)
{
    return {std::cos(k * kQuarterPi), std::sin(k * kQuarterPi)};
}

// A line with both ends at p lets a lone point go through the same sharpening as a line.
qm::Point sharpenedPoint(qm::Point p)
{
    return QMStaticMagnetLine::sharpenedLine({p, p}).start;
}

} // namespace

QMStaticMagnetCross::Ptr QMStaticMagnetCross::staticMagnetCrossWithCenter(qm::Point center,
                                                                          QMRectangularGraphic *graphic,
                                                                          qm::Value userInfo)
{
    Ptr cross(new QMStaticMagnetCross());
    cross->setIsUsed(false);
    cross->setGraphic(graphic);
    cross->m_center = center;
    cross->setUserInfo(std::move(userInfo));
    cross->setPriority(10);
    return cross;
}

namespace {

// The point turned to the nearest multiple of 45° around the centre, at the same radius.
qm::Point turnedPoint(qm::Point p, qm::Point c)
{
    // A point on the centre has radius 0, so it stays there whatever the angle.
    const double theta = std::atan2(p.y - c.y, p.x - c.x);
    const double radius = p.distanceTo(c);
    // An angle of 30° is 0.67 steps and rounds to 45°, while 20° is 0.44 steps and rounds to 0°.
    const double snapped = std::round(theta / kQuarterPi) * kQuarterPi;
    return {c.x + radius * std::cos(snapped), c.y + radius * std::sin(snapped)};
}

} // namespace

double QMStaticMagnetCross::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    // This is the straight distance to the turned point, so it grows with the radius: 10° off a
    // direction is about 17.4 at radius 100 but 1.74 at radius 10.
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet))
        return point->position().distanceTo(turnedPoint(point->position(), m_center));
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

QMDynamicMagnet::Ptr QMStaticMagnetCross::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet))
        return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(turnedPoint(point->position(), m_center),
                                                                    point->graphic(), point->userInfo());
    return QMStaticMagnet::alignedDynamicMagnet(magnet);
}

std::vector<QMStaticMagnetPoint::Ptr> QMStaticMagnetCross::intersectionsWithMagnetLine(
    const std::shared_ptr<QMStaticMagnetLine> &line)
{
    std::vector<QMStaticMagnetPoint::Ptr> points;
    if (!line)
        return points;
    const qm::Point a = line->line().start, b = line->line().end;
    for (int k = 0; k < 4; ++k) {
        // The second point only fixes the direction. Its length of 50 cancels out of the crossing,
        // but it does scale the cross product tested below.
        const qm::Point far = m_center + direction(k) * 50;
        const qm::Point d1 = m_center - far, d2 = a - b;
        // The cross product nears zero for parallel lines, which have no single crossing. A line
        // whose ends coincide gives zero for all four directions, and the negated test skips NaN
        // too.
        if (!(std::fabs(d1.x * d2.y - d1.y * d2.x) >= 0.001))
            continue;
        const qm::Point p1 = m_center, p2 = far;
        // s is the crossing's position along p1 to p2. For centre (0, 0), far (50, 0) and a line
        // from (10, -5) to (10, 5) it is 100 / 500 = 0.2, which gives (10, 0). It is not limited
        // to 0..1, so a negative s reaches the opposite direction, and crossings beyond the line's
        // ends count as well.
        const double s = ((b.x - a.x) * (p1.y - a.y) - (p1.x - a.x) * (b.y - a.y))
                         / ((p2.x - p1.x) * (b.y - a.y) - (p2.y - p1.y) * (b.x - a.x));
        auto point = QMStaticMagnetPoint::staticMagnetPointWithPosition(p1 + (p2 - p1) * s, nullptr);
        // shared_from_this needs the cross to be owned by a shared_ptr already, as it is when it
        // comes from the factory.
        point->setParents({line, shared_from_this()});
        // Ranks the crossing above both parents: a line of priority 1 and a cross of 10 give 12.
        point->setPriority(std::max(line->priority(), priority()) + 2);
        points.push_back(std::move(point));
    }
    return points;
}

void QMStaticMagnetCross::drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                                              bool usePixelGrid, bool useGuides)
{
    const QMDynamicMagnet::Ptr &aligned = alignedDynamicMagnetForDrawing();
    // The cast has to succeed before aligned is dereferenced for the spoke below.
    if (!isUsed() || QMMagnetController::shouldSuppressMagnet(*this, usePixelGrid, useGuides)
        || !dynamicMagnetCast<QMDynamicMagnetPoint>(aligned.get()))
        return;
    context.saveGState();
    context.setLineWidth(1);
    qm::BezierPath spoke;
    spoke.moveTo(sharpenedPoint(transformer.viewPointForModelPoint(aligned->origin())));
    spoke.lineTo(sharpenedPoint(transformer.viewPointForModelPoint(m_center)));
    context.setStrokeColor(qm::Color::rgb(1, 0, 1, 0.8));
    context.strokePath(spoke);

    // The bounds' extent taken as a model length reaches past the view at any zoom of 1 or more.
    const qm::Rect bounds = transformer.viewBounds();
    const double reach = std::max(bounds.size.width, bounds.size.height);
    qm::BezierPath directions;
    for (int k = 0; k < 4; ++k) {
        // Going from -v to +v through the centre covers two opposite directions, so four passes
        // draw all eight.
        const qm::Point v = direction(k) * reach;
        directions.moveTo(sharpenedPoint(transformer.viewPointForModelPoint(m_center - v)));
        directions.lineTo(sharpenedPoint(transformer.viewPointForModelPoint(m_center + v)));
    }
    // The spoke and the direction lines are separate paths because each is stroked with its own
    // opacity.
    context.setStrokeColor(qm::Color::rgb(1, 0, 1, 0.2));
    context.strokePath(directions);
    context.restoreGState();
}

QString QMStaticMagnetCross::description() const
{
    return QStringLiteral("%1 (%2) p%3 %4")
        .arg(className(), graphic() ? graphic()->description() : QStringLiteral("(null)"),
             QString::number(priority(), 'f', 6),
             userInfo().isNull() ? QStringLiteral("(null)") : userInfo().toString());
}
