/*
 * Fits an ellipse to a closed contour and answers questions about points relative to it.
 * createFromPolybezier picks five points for ellipseFromPoints, which solves for the conic through
 * them and turns its coefficients into centre, semi-axes and rotation; the whole contour is then
 * checked against the result. The point queries work in a frame with the centre as origin and the
 * axes along x and y, and convert back at the end.
 */
#include "import/shapes/PYEllipse.h"

#include <cmath>
#include <numbers>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYMatrix.h"
#include "import/shapes/PYPolybezier.h"

namespace {

constexpr double kFitTolerance = 0.02;

} // namespace

PYEllipse::PYEllipse(qm::Point center, qm::Size radius, double rotation)
    : m_center(center), m_radius(radius), m_rotation(rotation)
{
}

PYEllipse::Ptr PYEllipse::ellipseWithCenter(qm::Point center, qm::Size radius, double rotation)
{
    return std::make_shared<PYEllipse>(center, radius, rotation);
}

PYEllipse::Ptr PYEllipse::createFromPolybezier(const PYPolybezier *polybezier)
{
    if (!polybezier || polybezier->count() < 4)
        return nullptr;
    for (const PYVertex *vertex : polybezier->vertices())
        if (!vertex->isCurved() || vertex->isSharp())
            return nullptr;
    const PYPolybezier &p = *polybezier;
    std::vector<qm::Point> points = {p[0].position(), p[1].position(), p[2].position(), p[3].position()};
    // Five points fix the conic. A contour of exactly four vertices lends the middle of its first
    // segment as the fifth.
    points.push_back(p.count() >= 5 ? p[4].position() : midpointBetweenVertex(p[0], p[1]));
    Ptr ellipse = ellipseFromPoints(points);
    if (!ellipse)
        return nullptr;
    for (const PYVertex *vertex : p.vertices()) {
        // Written as a negated <= so that a NaN distance rejects the contour too. With the
        // tolerance of 0.02, ratios from 0.98 to 1.02 pass.
        if (!(std::fabs(ellipse->relativeDistanceToPoint(vertex->position()) - 1) <= kFitTolerance))
            return nullptr;
        const qm::Point middle = midpointBetweenVertex(*vertex, vertex->successor());
        if (!(std::fabs(ellipse->relativeDistanceToPoint(middle) - 1) <= kFitTolerance))
            return nullptr;
    }
    return ellipse;
}

PYEllipse::Ptr PYEllipse::ellipseFromPoints(const std::vector<qm::Point> &points)
{
    if (points.size() != 5)
        return nullptr;
    // Each point gives one row of A·x² + B·xy + C·y² + D·x + E·y + F = 0, and the kernel of the
    // five rows holds the six coefficients up to a common factor, whose sign is arbitrary.
    PYMatrix matrix = PYMatrixCreate(6, 5);
    for (std::size_t row = 0; row < 5; ++row) {
        const double x = points[row].x, y = points[row].y;
        const double values[6] = {x * x, x * y, y * y, x, y, 1};
        for (std::size_t col = 0; col < 6; ++col)
            matrix.elements[col][row] = values[col];
    }
    std::vector<double> k;
    if (!PYMatrixCalculateKernel(matrix, k))
        return nullptr;
    const double A = k[0], B = k[1], C = k[2], D = k[3], E = k[4], F = k[5];
    // Positive only for an ellipse, which also guarantees that A and C are non-zero, as the
    // divisions below need. An all-zero kernel stops here too.
    const double disc = 4 * A * C - B * B;
    if (!(disc > 0))
        return nullptr;
    PYMatrix conic = PYMatrixCreate(3, 3);
    const double values[3][3] = {{A, B / 2, D / 2}, {B / 2, C, E / 2}, {D / 2, E / 2, F}};
    for (std::size_t col = 0; col < 3; ++col)
        for (std::size_t row = 0; row < 3; ++row)
            conic.elements[col][row] = values[row][col];
    if (PYMatrixDeterminant(conic) == 0)
        return nullptr;
    // The centre is the point where both partial derivatives of the conic vanish.
    const qm::Point center((B * E - 2 * C * D) / disc, (B * D - 2 * A * E) / disc);
    // The roots are the eigenvalues of the matrix with rows (A, B/2) and (B/2, C), and their
    // eigenvectors give the axis directions. With B = 0 the eigenvector formula would yield a zero
    // vector for the root equal to A, so the coordinate axes are used instead.
    const PYQuadraticRoots lambda = PYSolveQuadratic(1, -(A + C), disc / 4);
    qm::Point u1(0, 1), u2(1, 0);
    if (B != 0) {
        u1 = PYPointNormalize(qm::Point(B / 2, lambda.first - A));
        u2 = PYPointNormalize(qm::Point(B / 2, lambda.second - A));
    }
    // In a circle every direction is an axis, so the computed pair need not pass the perpendicular
    // test and the rotation is set to 0.
    const bool circle = QMFloatEqual(A / C, 1) && QMFloatEqual(B / A, 0);
    if (!circle && !PYAreVectorsPerpendicular(u1, u2))
        return nullptr;
    // Puts centre + t·u into the conic, which gives a quadratic in t with roots of opposite sign;
    // the positive one is the semi-axis. max is needed because the sign of alpha, and with it the
    // order of the roots, depends on the kernel.
    auto semiAxis = [&](qm::Point u) {
        const double alpha = A * u.x * u.x + B * u.x * u.y + C * u.y * u.y;
        const double beta = 2 * A * center.x * u.x + B * (center.x * u.y + center.y * u.x) + 2 * C * center.y * u.y
                            + D * u.x + E * u.y;
        const double gamma = A * center.x * center.x + B * center.x * center.y + C * center.y * center.y
                             + D * center.x + E * center.y + F;
        const PYQuadraticRoots roots = PYSolveQuadratic(alpha, beta, gamma);
        return std::max(roots.first, roots.second);
    };
    const double r1 = semiAxis(u1), r2 = semiAxis(u2);
    if (!std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return nullptr;
    double rotation = circle ? 0 : PYVectorAngle(u1);
    // For x²/9 + y²/4 = 1, where B is 0, u1 is the y axis: r1 = 2, r2 = 3 and rotation = π/2.
    // PYRotate exchanges the two, leaving radius 3 × 2 and rotation 0.
    const qm::Size radius = PYRotate(qm::Size(r1, r2), rotation);
    return ellipseWithCenter(center, radius, rotation);
}

PYEllipse::Ptr PYEllipse::ellipseBetweenVertex(const PYVertex &v, const PYVertex &w)
{
    const qm::Point cubic[4] = {v.position(), v.absoluteSucceedingControl(), w.absolutePrecedingControl(),
                                w.position()};
    std::vector<qm::Point> samples;
    for (double t : {0.0, 0.00005, 0.5, 0.99995, 1.0})
        samples.push_back(calculatePointAtTime(t, cubic));
    return ellipseFromPoints(samples);
}

qm::Point PYEllipse::midpointBetweenVertex(const PYVertex &v, const PYVertex &w)
{
    const qm::Point cubic[4] = {v.position(), v.absoluteSucceedingControl(), w.absolutePrecedingControl(),
                                w.position()};
    return calculatePointAtTime(0.5, cubic);
}

qm::Point PYEllipse::calculatePointAtTime(double t, const qm::Point cubic[4])
{
    if (t <= 0)
        return cubic[0];
    if (t >= 1)
        return cubic[3];
    // For the cubic (0, 0), (0, 4), (4, 4), (4, 0) at 0.5: a = (0, 2), b = (2, 4), c = (4, 2), d =
    // (1, 3), e = (3, 3) and the result is (2, 3).
    const qm::Point a = PYPointInterpolate(cubic[0], t, cubic[1]);
    const qm::Point b = PYPointInterpolate(cubic[1], t, cubic[2]);
    const qm::Point c = PYPointInterpolate(cubic[2], t, cubic[3]);
    const qm::Point d = PYPointInterpolate(a, t, b), e = PYPointInterpolate(b, t, c);
    return PYPointInterpolate(d, t, e);
}

qm::Point PYEllipse::convertPointInside(qm::Point p) const
{
    // Moves first, then turns; convertPointOutside undoes the two steps in reverse order, so the
    // pair has to change together.
    return PYRotateVector(PYPointSubtract(p, m_center), m_rotation);
}

qm::Point PYEllipse::convertPointOutside(qm::Point q) const
{
    return PYPointAdd(PYRotateVector(q, -m_rotation), m_center);
}

// The angle counts from the ellipse's own first axis. With semi-axes 3 and 2, 45° gives (1.66,
// 1.66) in the inner frame, whereas pointAtParametricAngle gives (2.12, 1.41), which is off the
// 45° ray.
qm::Point PYEllipse::pointAtTangentialAngle(double angle) const
{
    const double theta = PYNormalizeFullAngle(angle);
    const double a = m_radius.width, b = m_radius.height;
    const double s = std::sin(theta), c = std::cos(theta);
    const double d = std::sqrt(a * a * s * s + b * b * c * c);
    return convertPointOutside(qm::Point(a * b * c / d, a * b * s / d));
}

qm::Point PYEllipse::pointAtParametricAngle(double angle) const
{
    const double theta = PYNormalizeFullAngle(angle);
    return convertPointOutside(qm::Point(m_radius.width * std::cos(theta), m_radius.height * std::sin(theta)));
}

// Projects along the ray from the centre, so distanceToPoint measures along that ray as well.
qm::Point PYEllipse::closestPointToPoint(qm::Point p) const
{
    return pointAtTangentialAngle(PYVectorAngle(convertPointInside(p)));
}

double PYEllipse::distanceToPoint(qm::Point p) const
{
    return PYPointDistance(p, closestPointToPoint(p));
}

double PYEllipse::relativeDistanceToPoint(qm::Point p) const
{
    const qm::Point inside = convertPointInside(p);
    const qm::Point projection = convertPointInside(closestPointToPoint(p));
    return PYPointLength(inside) / PYPointLength(projection);
}

// Tests for the outline, not the interior: the centre gives 0 and is not included.
bool PYEllipse::includesPoint(qm::Point point) const
{
    const qm::Point q = convertPointInside(point);
    const double a = m_radius.width, b = m_radius.height;
    return QMFloatEqual(q.x * q.x / (a * a) + q.y * q.y / (b * b), 1);
}

PYEllipse::Ptr PYEllipse::circleWithTolerance(double tolerance) const
{
    if (!(std::fabs(m_radius.width / m_radius.height - 1) <= tolerance))
        return nullptr;
    // The tolerance serves both as the limit for the ratio and as the grid step, and the width
    // alone supplies the radius.
    const double r = PYRoundToStep(m_radius.width, tolerance);
    return ellipseWithCenter(PYRoundPointToStep(m_center, tolerance), qm::Size(r, r), 0);
}

PYShape::Ptr PYEllipse::roundedTo(double step) const
{
    // The step has two units here: 5 means 5 length units for the centre and semi-axes, but 5° for
    // the rotation.
    return ellipseWithCenter(PYRoundPointToStep(m_center, step), PYRoundSizeToStep(m_radius, step),
                             PYRoundAngleToStep(m_rotation, step));
}

bool PYEllipse::isEqual(const PYShape &other) const
{
    const auto *o = dynamic_cast<const PYEllipse *>(&other);
    return o && m_center == o->m_center && m_radius == o->m_radius && m_rotation == o->m_rotation;
}

// Combines the same three fields that isEqual compares; keep the two in step when a field is
// added.
std::size_t PYEllipse::hash() const
{
    return hashOf(m_center) ^ hashOf(qm::Point(m_radius.width, m_radius.height)) ^ hashOf(m_rotation);
}

QString PYEllipse::description() const
{
    return QStringLiteral("Ellipse: %1 %2 %3")
        .arg(PYDescribePoint(m_center), PYDescribeAngle(m_rotation), PYDescribeSize(m_radius));
}
