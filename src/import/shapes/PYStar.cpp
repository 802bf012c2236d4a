/*
 * Recognises a regular star as two interleaved sets of vertices around one centre, the farther set
 * being the points. The recogniser splits the ring by index parity, measures both halves and then
 * decides which is the outer one. The radii are therefore stored by size, not by their order in
 * the contour.
 */
#include "import/shapes/PYStar.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYPolybezier.h"

PYStar::PYStar(qm::Point center, double outerRadius, double innerRadius, double rotation, unsigned vertices)
    : m_center(center), m_outerRadius(outerRadius), m_innerRadius(innerRadius), m_rotation(rotation),
      m_vertices(vertices)
{
}

PYStar::Ptr PYStar::createFromPolybezier(const PYPolybezier *polybezier)
{
    // Zero is even, so the empty ring needs its own test; front() below requires at least one
    // vertex in each half.
    if (!polybezier || polybezier->count() == 0 || polybezier->count() % 2 != 0
        || polybezier->containsCurvedVertices())
        return nullptr;
    if (std::isnan(polybezier->commonDistanceBetweenVertices()))
        return nullptr;
    const auto vertices = polybezier->vertices();
    PYPolybezier::VertexList even, odd;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        (i % 2 == 0 ? even : odd).push_back(vertices[i]);
    const qm::Point center = PYVertex::averagePointOfVertices(even);
    // Both radii are measured from the mean of the even half, so the odd half has to share that
    // centre.
    if (!QMPointEqual(PYVertex::averagePointOfVertices(odd), center))
        return nullptr;
    const double dA = PYVertex::commonDistanceOfVertices(even, center);
    const double dB = PYVertex::commonDistanceOfVertices(odd, center);
    if (std::isnan(dA) || std::isnan(dB))
        return nullptr;
    // A regular hexagon passes too, as three points with equal radii; on an exact tie the even
    // half counts as the outer one.
    const bool evenOuter = dA >= dB;
    const PYVertex *reference = evenOuter ? even.front() : odd.front();
    const double points = double(vertices.size() / 2);
    // Turning the star by one point leaves it unchanged, hence the period. Ten vertices make five
    // points and a period of 72°: an outer vertex at 30° gives 30° − 90° = −60°, normalised to
    // 12°.
    const double rotation = PYNormalizeAngle(
        PYVectorAngle(PYPointSubtract(reference->position(), center)) - std::numbers::pi / 2,
        2 * std::numbers::pi / points);
    return std::make_shared<PYStar>(center, evenOuter ? dA : dB, evenOuter ? dB : dA, rotation,
                                    unsigned(vertices.size() / 2));
}

PYShape::Ptr PYStar::roundedTo(double step) const
{
    // The number of points is passed on as it is, since the step applies to lengths and angles.
    return std::make_shared<PYStar>(PYRoundPointToStep(m_center, step), PYRoundToStep(m_outerRadius, step),
                                    PYRoundToStep(m_innerRadius, step), PYRoundAngleToStep(m_rotation, step),
                                    m_vertices);
}

bool PYStar::isEqual(const PYShape &other) const
{
    const auto *o = dynamic_cast<const PYStar *>(&other);
    return o && QMPointEqual(m_center, o->m_center) && QMFloatEqual(m_outerRadius, o->m_outerRadius)
        && QMFloatEqual(m_innerRadius, o->m_innerRadius) && QMFloatEqual(m_rotation, o->m_rotation)
        && m_vertices == o->m_vertices;
}

std::size_t PYStar::hash() const
{
    return hashOf(m_center) ^ hashOf(m_outerRadius) ^ hashOf(m_innerRadius) ^ hashOf(m_rotation)
           ^ hashOf(double(m_vertices));
}

QString PYStar::description() const
{
    return QStringLiteral("Star: %1 %2 %3/%4r ^%5")
        .arg(PYDescribePoint(m_center), PYDescribeAngle(m_rotation), PYDescribeNumber(m_outerRadius),
             PYDescribeNumber(m_innerRadius), PYDescribeNumber(m_vertices));
}
