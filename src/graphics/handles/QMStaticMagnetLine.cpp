/*
 * Snaps moving points onto a straight line and draws the guide that shows the snap. Distance and
 * alignment both go through projectionOfPoint, so the distance reported for a point is the
 * distance it will move. For drawing, drawWithTransformer asks the virtual
 * viewLineForDrawingWithTransformer for a stretch and passes it to drawLine. That stretch is
 * worked out in model coordinates and converted to view coordinates at the very end, with the zero
 * line standing for nothing to draw. The static geometry helpers are shared with the other line
 * kinds.
 */
#include "graphics/handles/QMStaticMagnetLine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "graphics/handles/QMDynamicMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "foundation/BezierPathGeometry.h"
#include "graphics/QMRectangularGraphic.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/DrawingContext.h"
#include "platform/GeometryStrings.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

double dot(qm::Point a, qm::Point b)
{
    return a.x * b.x + a.y * b.y;
}

double cross(qm::Point a, qm::Point b)
{
    return a.x * b.y - a.y * b.x;
}

// The crossing of the infinite lines p1 p2 and q1 q2 (not parallel).
qm::Point crossingOfInfiniteLines(qm::Point p1, qm::Point p2, qm::Point q1, qm::Point q2)
{
    // s is the position along p1 p2, 0 at p1 and 1 at p2. For (0,0)-(10,0) and (4,-1)-(4,1) it is
    // 8 / 20 = 0.4, which gives (4,0). Parallel lines make the divisor zero, so callers test for
    // them first.
    const double s = ((q2.x - q1.x) * (p1.y - q1.y) - (p1.x - q1.x) * (q2.y - q1.y))
                     / ((p2.x - p1.x) * (q2.y - q1.y) - (p2.y - p1.y) * (q2.x - q1.x));
    return p1 + (p2 - p1) * s;
}

// Compares exactly because the zero line is a marker returned as {} and not a computed result.
bool isZeroLine(const QMLine &line)
{
    return line.start.x == 0 && line.start.y == 0 && line.end.x == 0 && line.end.y == 0;
}

qm::Color magenta(double alpha)
{
    return qm::Color::rgb(1, 0, 1, alpha);
}

} // namespace

QMStaticMagnetLine::QMStaticMagnetLine() = default;

void QMStaticMagnetLine::initWithLine(const QMLine &line, bool infinite, QMRectangularGraphic *graphic,
                                      qm::Value userInfo)
{
    m_isInfinite = infinite;
    setIsUsed(false);
    setGraphic(graphic);
    m_line = line;
    setUserInfo(std::move(userInfo));
}

QMStaticMagnetLine::Ptr QMStaticMagnetLine::staticMagnetLineWithLine(const QMLine &line, bool infinite,
                                                                     QMRectangularGraphic *graphic, qm::Value userInfo)
{
    return makeLine<QMStaticMagnetLine>(line, infinite, graphic, std::move(userInfo));
}

// The names must equal what className() returns, since archiveClassName() writes that into the
// archive. The custom kind inherits the coding methods, so its name is what tells the two apart.
void QMStaticMagnetLine::registerArchiveClasses()
{
    qm::ArchiveClassRegistry::registerClass<QMStaticMagnetLine>(QStringLiteral("QMStaticMagnetLine"),
                                                                 QStringLiteral("QMStaticMagnet"));
    qm::ArchiveClassRegistry::registerClass<QMStaticMagnetLineCustom>(QStringLiteral("QMStaticMagnetLineCustom"),
                                                                       QStringLiteral("QMStaticMagnetLine"));
}

void QMStaticMagnetLine::encodeWithCoder(qm::KeyedArchiver &coder)
{
    coder.encodeBool(m_isInfinite, QStringLiteral("isInfinite"));
    coder.encodeObject(static_cast<qm::Archivable *>(graphic()), QStringLiteral("graphic"));
    // Only a string userInfo is archived; other types are written as an empty value, and decoding
    // then leaves userInfo untouched.
    coder.encodeObject(userInfo().type() == qm::Value::Type::String ? qm::ArchiveValue(userInfo().toString())
                                                                    : qm::ArchiveValue(),
                       QStringLiteral("userInfo"));
    coder.encodePoint(m_line.start, QStringLiteral("lineFrom"));
    coder.encodePoint(m_line.end, QStringLiteral("lineTo"));
}

void QMStaticMagnetLine::initWithCoder(qm::KeyedUnarchiver &coder)
{
    m_isInfinite = coder.decodeBool(QStringLiteral("isInfinite"));
    // A graphic named here is checked but not kept: nothing would own it past decoding, and
    // the canvas's guides have none.
    coder.decodeBackReferenceOfClass<QMRectangularGraphic>(QStringLiteral("graphic"));
    const qm::ArchiveValue info = coder.decodeObject(QStringLiteral("userInfo"));
    if (info.kind() == qm::ArchiveValue::Kind::String)
        setUserInfo(info.toString());
    m_line = {coder.decodePoint(QStringLiteral("lineFrom")), coder.decodePoint(QStringLiteral("lineTo"))};
}

qm::Point QMStaticMagnetLine::projectionOfPoint(qm::Point p, const QMLine &line, bool infinite)
{
    const qm::Point a = line.start, direction = line.end - line.start;
    // t is 0 at the start and 1 at the end. On (0,0)-(10,0), the point (3,4) gives 30 / 100 = 0.3
    // and the foot (3,0); (15,4) gives 1.5, which a finite line clamps to 1, so its foot is
    // (10,0).
    double t = dot(p - a, direction) / dot(direction, direction);
    if (!infinite) {
        // Coinciding ends make t 0 / 0. This has to be settled before the clamp, which would let
        // NaN through.
        if (std::isnan(t))
            t = 0;
        t = std::clamp(t, 0.0, 1.0);
    }
    return a + direction * t;
}

double QMStaticMagnetLine::distanceFromDynamicMagnet(const QMDynamicMagnet &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(&magnet))
        return point->position().distanceTo(projectionOfPoint(point->position(), m_line, m_isInfinite));
    return QMStaticMagnet::distanceFromDynamicMagnet(magnet);
}

// The new point keeps the graphic and userInfo of the moving one, so the moving graphic's outline
// can still be found from the aligned point when the guide is drawn.
QMDynamicMagnet::Ptr QMStaticMagnetLine::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet)
{
    if (auto point = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet))
        return QMDynamicMagnetPoint::dynamicMagnetPointWithPosition(
            projectionOfPoint(point->position(), m_line, m_isInfinite), point->graphic(), point->userInfo());
    return QMStaticMagnet::alignedDynamicMagnet(magnet);
}

bool QMStaticMagnetLine::intersectionWithMagnetLine(const QMStaticMagnetLine &other, qm::Point *intersection) const
{
    *intersection = qm::Point();
    const qm::Point p1 = m_line.start, p2 = m_line.end, q1 = other.m_line.start, q2 = other.m_line.end;
    // The cross product of the two directions, so it grows with the lengths of the segments as
    // well as with the angle between them. The negated test below also turns away NaN.
    const double d = (p1.x - p2.x) * (q1.y - q2.y) - (p1.y - p2.y) * (q1.x - q2.x);
    if (!(std::fabs(d) >= 0.001))
        return false;
    const qm::Point x = crossingOfInfiniteLines(p1, p2, q1, q2);
    // A finite line accepts the crossing only if clamping to the segment leaves it in place. On
    // (0,0)-(10,0) a crossing at (12,0) clamps to (10,0), 2 away, and is refused.
    if (!m_isInfinite && !(x.distanceTo(projectionOfPoint(x, m_line, false)) < 0.001))
        return false;
    if (!other.m_isInfinite && !(x.distanceTo(projectionOfPoint(x, other.m_line, false)) < 0.001))
        return false;
    *intersection = x;
    return true;
}

// Tests the four edges in turn, skipping those parallel to the line, and keeps at most two points.
// The corner check frees a place for a later edge: in a 10 by 10 rectangle at the origin, the line
// (0,10)-(5,0) meets (0,10) on both the left and the top edge. Dropping the repeat leaves room for
// (5,0) on the bottom edge.
std::vector<qm::Point> QMStaticMagnetLine::intersectionsOfInfiniteLineWithRect(const QMLine &line,
                                                                               const qm::Rect &rect)
{
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const qm::Point edges[4][2] = {
        {{x, y}, {x, y + h}},         // left
        {{x + w, y + h}, {x + w, y}}, // right
        {{x, y + h}, {x + w, y + h}}, // top
        {{x + w, y}, {x, y}},         // bottom
    };
    std::vector<qm::Point> points;
    for (int k = 0; k < 4; ++k) {
        const qm::Point a = edges[k][0], b = edges[k][1];
        if (!(std::fabs(cross(line.start - line.end, a - b)) >= 0.001))
            continue;
        const qm::Point crossing = crossingOfInfiniteLines(line.start, line.end, a, b);
        if (crossing.distanceTo(projectionOfPoint(crossing, {a, b}, false)) < 0.001 && points.size() < 2)
            points.push_back(crossing);
        // A crossing at a corner is met on two edges; the check is not repeated after the last.
        if ((k == 1 || k == 2) && points.size() == 2 && points[0].isClose(points[1]))
            points.pop_back();
    }
    return points;
}

QMLine QMStaticMagnetLine::sharpenedLine(const QMLine &line)
{
    qm::BezierPath path;
    path.moveTo(line.start);
    path.lineTo(line.end);
    qm::sharpen(path);
    return {path.element(0).points[0], path.element(1).points[0]};
}

// The path is flattened first so that the fallback loop can work from element end points alone.
// The result holds at least one point, because the fallback returns exactly one.
std::vector<qm::Point> QMStaticMagnetLine::intersectionsOfLine(const QMLine &line, const qm::BezierPath &path)
{
    const qm::BezierPath flat = path.flattened();
    qm::BezierPath segment;
    segment.moveTo(line.start);
    segment.lineTo(line.end);
    std::vector<qm::Point> crossings = qm::allIntersectionsWithPath(flat, segment);
    if (!crossings.empty())
        return crossings;

    // The outline misses the stretch: the outline point nearest to the line stands in.
    const qm::Point direction = line.end - line.start;
    const double directionLength = std::hypot(direction.x, direction.y);
    qm::Point nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const qm::PathElement &element : flat.elements()) {
        if (element.type == qm::PathElementType::CurveTo) {
            qm::Logger::assertFailed(QStringLiteral("Unexpected bezier curve element."));
            continue;
        }
        if (element.type == qm::PathElementType::ClosePath)
            continue;
        const qm::Point p = element.points[0];
        // The cross product divided by the length is the perpendicular distance: for the line
        // (0,0)-(10,0) and the point (4,3) it is 30 / 10 = 3. The strict comparison keeps the
        // earliest of equally near points.
        const double distance = std::fabs(cross(direction, p - line.start)) / directionLength;
        if (distance < nearestDistance) {
            nearest = p;
            nearestDistance = distance;
        }
    }
    return {projectionOfPoint(nearest, line, true)};
}

QMLine QMStaticMagnetLine::viewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const
{
    return lineViewLineForDrawingWithTransformer(transformer);
}

namespace {

std::vector<qm::Point> outlineCrossings(QMRectangularGraphic *graphic, const QMLine &stretch)
{
    std::optional<qm::BezierPath> outline = graphic->drawingPathInShape();
    qm::BezierPath path = outline ? *outline : qm::BezierPath();
    // The outline comes in shape coordinates and must be brought into canvas coordinates before it
    // can be compared with the stretch.
    path.transform(graphic->canvasFromShapeTransform());
    return QMStaticMagnetLine::intersectionsOfLine(stretch, path);
}

} // namespace

// Clips the line, taken as infinite, to the visible model rectangle and gathers points for the
// target and the moving side. The guide runs between the outermost two. With a guide at x = 50, a
// target spanning y 0 to 20 and a moving graphic spanning 60 to 80, the crossings are at 0, 20, 60
// and 80, so the guide runs from (50,0) to (50,80).
QMLine QMStaticMagnetLine::lineViewLineForDrawingWithTransformer(const QMModelViewTransformer &transformer) const
{
    if (m_line.start.isClose(m_line.end))
        return {};
    const qm::Rect visible = transformer.modelRectForViewRect(transformer.viewBounds());
    const std::vector<qm::Point> ends = intersectionsOfInfiniteLineWithRect(m_line, visible);
    if (ends.size() != 2)
        return {};
    const QMLine stretch{ends[0], ends[1]};

    std::vector<qm::Point> points;
    if (graphic()) {
        points = outlineCrossings(graphic(), stretch);
    } else {
        points = {m_line.start, m_line.end};
    }
    if (const QMDynamicMagnet::Ptr &aligned = alignedDynamicMagnetForDrawing()) {
        if (aligned->graphic()) {
            std::vector<qm::Point> more = outlineCrossings(aligned->graphic(), stretch);
            points.insert(points.end(), more.begin(), more.end());
        } else {
            points.push_back(aligned->origin());
        }
    }
    if (points.size() < 2)
        return {};

    // The two points farthest apart (ties keep the earlier pair).
    qm::Point a = points.back();
    points.pop_back();
    qm::Point b = points.back();
    points.pop_back();
    // Each step keeps the longest of the pairs a-b, a-x and b-x, which is enough for points along
    // one line. For positions 0, 10, 4, 6 it starts with 6 and 4, moves to 6 and 0 at x = 0, then
    // to 0 and 10 at x = 10.
    for (const qm::Point &x : points) {
        qm::Point c = a.distanceTo(x) > a.distanceTo(b) ? x : b;
        if (b.distanceTo(x) > a.distanceTo(c)) {
            a = b;
            c = x;
        }
        b = c;
    }
    return transformer.viewLineForModelLine({a, b});
}

void QMStaticMagnetLine::drawLine(qm::DrawingContext &context, const QMLine &line, bool infinite,
                                  const qm::Rect &bounds)
{
    if (isZeroLine(line))
        return;
    context.saveGState();
    context.setLineWidth(1);
    context.setStrokeColor(magenta(0.8));
    context.setFillColor(magenta(0.8));
    if (line.start.isClose(line.end)) {
        context.strokePath(qm::BezierPath::oval(qm::Rect(line.start.x - 8, line.start.y - 8, 16, 16)));
    } else {
        const QMLine sharp = sharpenedLine(line);
        qm::BezierPath path;
        path.moveTo(sharp.start);
        path.lineTo(sharp.end);
        // Each dot starts its own subpath, so the second is not joined to the first. The fill that
        // follows the stroke makes the dots solid.
        for (qm::Point end : {sharp.start, sharp.end}) {
            path.moveTo(end);
            path.appendBezierPathWithArcWithCenter(end, 2, 0, 360);
        }
        context.strokePath(path);
        context.fillPath(path);
        // Sharpening can bring two near ends together, and a line without direction cannot be
        // extended. Extending the sharpened line keeps the faint part level with the strong one.
        if (infinite && !sharp.start.isClose(sharp.end)) {
            const std::vector<qm::Point> ends = intersectionsOfInfiniteLineWithRect(sharp, bounds);
            if (ends.size() == 2) {
                qm::BezierPath faint;
                faint.moveTo(ends[0]);
                faint.lineTo(ends[1]);
                context.setStrokeColor(magenta(0.2));
                context.strokePath(faint);
            }
        }
    }
    context.restoreGState();
}

void QMStaticMagnetLine::drawWithTransformer(qm::DrawingContext &context, const QMModelViewTransformer &transformer,
                                             bool usePixelGrid, bool useGuides)
{
    if (!passesGuideGate(usePixelGrid, useGuides, true))
        return;
    // Passes true rather than m_isInfinite, so finite lines get the faint extension as well.
    drawLine(context, viewLineForDrawingWithTransformer(transformer), true, transformer.viewBounds());
}

QString QMStaticMagnetLine::description() const
{
    // userInfo goes in with the last group of arguments, so a percent sign in its text is not
    // taken for a placeholder.
    return QStringLiteral("%1 (%2) isInfinite: %3 p%4 %5, (%6 %7)")
        .arg(className(), graphic() ? graphic()->description() : QStringLiteral("(null)"))
        .arg(m_isInfinite ? 1 : 0)
        .arg(QString::number(priority(), 'f', 6),
             userInfo().isNull() ? QStringLiteral("(null)") : userInfo().toString(),
             qm::stringFromPoint(m_line.start), qm::stringFromPoint(m_line.end));
}
