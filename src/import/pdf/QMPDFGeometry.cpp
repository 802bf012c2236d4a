/*
 * Compares two paths within a tolerance, recognises axis-parallel rectangles and maps a rectangle
 * through a transform. The equality test rejects on whole-path properties before it walks the
 * elements, and takes from the point count helper how many points to compare in each. The
 * rectangle test collects vertexes along the path, then holds them against the corners of the
 * path's bounds.
 */
#include "import/pdf/QMPDFGeometry.h"

#include <cmath>

#include "import/pdf/QMPDFBridge.h"
#include "import/shapes/ImportNumerics.h"

namespace {
constexpr double kPathEqualityTolerance = 1e-4;
}

bool QMBezierPathIsEqual(const qm::BezierPath &p, const qm::BezierPath &q, unsigned options)
{
    if (&p == &q)
        return true;
    // The options are tested before emptiness, so two empty paths can still differ in a requested
    // attribute.
    if ((options & QMBezierPathCompareWindingRule) && p.windingRule() != q.windingRule())
        return false;
    if (options & QMBezierPathCompareLineAttributes) {
        if (p.lineCap() != q.lineCap() || p.lineJoin() != q.lineJoin() || p.lineWidth() != q.lineWidth() ||
            p.miterLimit() != q.miterLimit() || p.flatness() != q.flatness() || p.dashPhase() != q.dashPhase() ||
            p.dashPattern() != q.dashPattern())
            return false;
    }
    if (p.isEmpty() != q.isEmpty())
        return false;
    if (p.isEmpty())
        return true;
    if (!QMRectEqualWithTolerance(p.bounds(), q.bounds(), kPathEqualityTolerance) ||
        !QMRectEqualWithTolerance(p.controlPointBounds(), q.controlPointBounds(), kPathEqualityTolerance))
        return false;
    // Equal counts keep q.element(i) in range in the loop below.
    if (p.elementCount() != q.elementCount())
        return false;
    if (!QMPointEqualWithTolerance(p.currentPoint(), q.currentPoint(), kPathEqualityTolerance))
        return false;
    for (int i = 0; i < p.elementCount(); ++i) {
        const qm::PathElement &a = p.element(i), &b = q.element(i);
        if (a.type != b.type)
            return false;
        for (int k = 0; k < QMBezierPathPointCountForElement(int(a.type)); ++k) {
            if (!QMPointEqualWithTolerance(a.points[k], b.points[k], kPathEqualityTolerance))
                return false;
        }
    }
    return true;
}

int QMBezierPathPointCountForElement(int kind)
{
    switch (kind) {
    case int(qm::PathElementType::MoveTo):
    case int(qm::PathElementType::LineTo):
        return 1;
    case int(qm::PathElementType::CurveTo):
        return 3;
    default:
        return 0;
    }
}

std::optional<std::set<std::pair<double, double>>> QMBezierPathRectangleVertexes(const qm::BezierPath &path)
{
    std::set<std::pair<double, double>> vertexes;
    // NaN marks that there is no current point yet, so a line before the first move gives nothing.
    const double undefined = std::nan("");
    qm::Point start(undefined, undefined), previous(undefined, undefined);
    int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const qm::PathElement &e = path.element(i);
        switch (e.type) {
        case qm::PathElementType::MoveTo:
            if (i != 0 && i != n - 1)
                return std::nullopt;
            start = previous = e.points[0];
            break;
        case qm::PathElementType::LineTo: {
            qm::Point p = e.points[0];
            if (std::isnan(previous.x) || std::isnan(previous.y))
                return std::nullopt;
            // True for a slanted step, where both coordinates change, and for a step of no length,
            // where neither does; exactly one may change.
            if ((p.x == previous.x) == (p.y == previous.y))
                return std::nullopt;
            vertexes.insert({p.x, p.y});
            previous = p;
            break;
        }
        case qm::PathElementType::CurveTo:
            return std::nullopt;
        case qm::PathElementType::ClosePath:
            // Closing adds the start unless the last line already returned to it. A move to (0,0)
            // and lines to (4,0), (4,2) and (0,2) give three vertexes, and the close adds (0,0) as
            // the fourth; left open, the path stays at three and gives nothing.
            if (previous.x != start.x || previous.y != start.y)
                vertexes.insert({start.x, start.y});
            break;
        }
    }
    if (vertexes.size() != 4)
        return std::nullopt;
    return vertexes;
}

bool QMBezierPathIsRectangle(const qm::BezierPath &path)
{
    auto vertexes = QMBezierPathRectangleVertexes(path);
    if (!vertexes)
        return false;
    qm::Rect b = path.bounds();
    // Four vertexes alone do not prove a rectangle, since a stepped path can have four too. Bounds
    // without width or height have fewer than four distinct corners and so cannot match.
    std::set<std::pair<double, double>> corners{
        {b.minX(), b.minY()}, {b.minX(), b.maxY()}, {b.maxX(), b.maxY()}, {b.maxX(), b.minY()}};
    return *vertexes == corners;
}

qm::Rect QMTransformRect(const qm::AffineTransform &transform, const qm::Rect &rect)
{
    // Only logged: the enclosing rectangle is returned either way.
    if (QMTransformRotation(transform) != 0)
        QMPDFLogImportError(QStringLiteral("Rotating a rectangle may have unexpected result."));
    return QMTransformEnclosingRect(transform, rect);
}
