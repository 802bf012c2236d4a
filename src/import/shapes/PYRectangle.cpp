/*
 * Recognises rectangles at any rotation and tests points against their outline. A vertex ring and
 * a set of four segments both end in the corner test, which checks angles and edge lengths before
 * it derives centre, size and rotation. Unsuitable input gives null on the way, while the plain
 * factories take their values unchecked.
 */
#include "import/shapes/PYRectangle.h"

#include <cmath>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYPolybezier.h"
#include "platform/AffineTransform.h"

PYRectangle::PYRectangle(qm::Point center, qm::Size size, double rotation)
    : m_center(center), m_size(size), m_rotation(rotation)
{
}

PYRectangle::Ptr PYRectangle::rectangleWithCenter(qm::Point center, qm::Size size, double rotation)
{
    return std::make_shared<PYRectangle>(center, size, rotation);
}

PYRectangle::Ptr PYRectangle::rectangleWithRect(const qm::Rect &rect, double rotation)
{
    return rectangleWithCenter(rect.center(), rect.size, rotation);
}

PYRectangle::Ptr PYRectangle::createFromPolybezier(const PYPolybezier *polybezier)
{
    if (!polybezier || polybezier->count() != 4)
        return nullptr;
    std::vector<qm::Point> corners;
    for (const PYVertex *vertex : polybezier->vertices()) {
        if (vertex->isCurved())
            return nullptr;
        corners.push_back(vertex->position());
    }
    return rectangleFromCorners(corners);
}

PYRectangle::Ptr PYRectangle::rectangleFromCorners(const std::vector<qm::Point> &c)
{
    if (c.size() != 4)
        return nullptr;
    const qm::Point a = PYPointSubtract(c[1], c[0]), b = PYPointSubtract(c[2], c[1]);
    const qm::Point cc = PYPointSubtract(c[3], c[2]), d = PYPointSubtract(c[0], c[3]);
    if (!PYAreVectorsPerpendicular(a, b) || !PYAreVectorsPerpendicular(b, cc) || !PYAreVectorsPerpendicular(cc, d)
        || !PYAreVectorsPerpendicular(d, a))
        return nullptr;
    if (!QMFloatEqual(PYPointLength(a), PYPointLength(cc)) || !QMFloatEqual(PYPointLength(b), PYPointLength(d)))
        return nullptr;
    // The first edge sets the raw angle, so it depends on where the ring starts. Corners (0, 0),
    // (4, 0), (4, 2), (0, 2) give lengths 4 and 2 at angle 0; started at (4, 0) they give 2 and 4
    // at π/2, the same rectangle. The range promised in the header rests on the PYRotate step, so
    // keep it between the raw angle and the result.
    double rotation = PYVectorAngle(a);
    const qm::Size size = PYRotate(qm::Size(PYPointLength(a), PYPointLength(b)), rotation);
    return rectangleWithCenter(PYPointMidpoint(c[0], c[2]), size, rotation);
}

PYRectangle::Ptr PYRectangle::rectangleFromLineSegments(const std::vector<PYSegment> &s)
{
    if (s.size() != 4)
        return nullptr;
    qm::Point d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = PYSegmentVector(s[std::size_t(i)]);
    for (int i = 0; i < 4; ++i)
        if (!PYAreVectorsPerpendicular(d[i], d[(i + 1) % 4]))
            return nullptr;
    // Whole vectors are compared, so opposite segments must be equally long as well as run
    // opposite ways: (10, 0) needs (−10, 0) across from it.
    if (!QMPointEqual(d[0], PYPointMultiply(d[2], -1)) || !QMPointEqual(d[1], PYPointMultiply(d[3], -1)))
        return nullptr;
    // The lines of perpendicular neighbours meet even where the segments stop short of each other,
    // as they do beside a rounded corner.
    std::vector<qm::Point> corners;
    for (std::size_t i = 0; i < 4; ++i)
        corners.push_back(PYSegmentsIntersection(s[i], s[(i + 1) % 4]));
    return rectangleFromCorners(corners);
}

PYShape::Ptr PYRectangle::roundedTo(double step) const
{
    return rectangleWithCenter(PYRoundPointToStep(m_center, step), PYRoundSizeToStep(m_size, step),
                               PYRoundAngleToStep(m_rotation, step));
}

PYRectangle::Ptr PYRectangle::squareWithTolerance(double tolerance) const
{
    // Written as a negated <= so that a NaN difference also gives null.
    if (!(std::fabs(m_size.width - m_size.height) <= tolerance))
        return nullptr;
    return rectangleWithCenter(PYRoundPointToStep(m_center, tolerance), PYRoundSizeToStep(m_size, tolerance),
                               PYRoundToStep(m_rotation, tolerance));
}

bool PYRectangle::includesPoint(qm::Point point) const
{
    // Working relative to the centre lets the corners be rotated without a shift. With centre (10,
    // 10), size 4 × 2 and no rotation, (12, 10) becomes (2, 0), which lies on the edge from (2, 1)
    // to (2, −1).
    const qm::Point q = PYPointSubtract(point, m_center);
    const double w = m_size.width / 2, h = m_size.height / 2;
    const qm::AffineTransform r = qm::AffineTransform::rotation(m_rotation);
    const qm::Point corners[4] = {r.apply({-w, h}), r.apply({w, h}), r.apply({w, -h}), r.apply({-w, -h})};
    for (int i = 0; i < 4; ++i)
        if (PYIsPointBetween(corners[i], q, corners[(i + 1) % 4]))
            return true;
    return false;
}

bool PYRectangle::isEqual(const PYShape &other) const
{
    const auto *o = dynamic_cast<const PYRectangle *>(&other);
    return o && QMPointEqual(m_center, o->m_center) && QMSizeEqual(m_size, o->m_size)
        && QMFloatEqual(m_rotation, o->m_rotation);
}

std::size_t PYRectangle::hash() const
{
    // The size travels as a point because hashOf takes numbers and points.
    return hashOf(m_center) ^ hashOf(qm::Point(m_size.width, m_size.height)) ^ hashOf(m_rotation);
}

QString PYRectangle::description() const
{
    return QStringLiteral("Rectangle: %1 %2 %3")
        .arg(PYDescribePoint(m_center), PYDescribeAngle(m_rotation), PYDescribeSize(m_size));
}
