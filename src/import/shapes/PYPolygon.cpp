/*
 * Recognises a regular polygon in a closed ring of straight edges and keeps it as centre, radius,
 * rotation and side count. The recogniser turns down unsuitable rings one test at a time, then
 * derives the values from the vertex positions. Rounding builds a new object, so a shape already
 * shared stays as it was.
 */
#include "import/shapes/PYPolygon.h"

#include <cmath>
#include <numbers>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYPolybezier.h"

PYPolygon::PYPolygon(qm::Point center, double radius, double rotation, unsigned sides)
    : m_center(center), m_radius(radius), m_rotation(rotation), m_sides(sides)
{
}

PYPolygon::Ptr PYPolygon::createFromPolybezier(const PYPolybezier *polybezier)
{
    if (!polybezier || polybezier->count() < 3 || polybezier->containsCurvedVertices())
        return nullptr;
    if (std::isnan(polybezier->commonDistanceBetweenVertices()))
        return nullptr;
    const auto vertices = polybezier->vertices();
    const qm::Point center = PYVertex::averagePointOfVertices(vertices);
    // Equal edges alone would let a rhombus through, and equal radii alone an oblong rectangle, so
    // both are required; NaN marks a failure in either.
    const double radius = PYVertex::commonDistanceOfVertices(vertices, center);
    if (std::isnan(radius))
        return nullptr;
    const double n = double(vertices.size());
    // Vertices lie 2π / n apart, so whichever comes first gives the same turn: a square with its
    // first vertex at π/4 gets π/4 − π/2 = −π/4, normalised by π/2 to π/4.
    const double rotation = PYNormalizeAngle(
        PYVectorAngle(PYPointSubtract(vertices.front()->position(), center)) - std::numbers::pi / 2,
        2 * std::numbers::pi / n);
    return std::make_shared<PYPolygon>(center, radius, rotation, unsigned(vertices.size()));
}

PYShape::Ptr PYPolygon::roundedTo(double step) const
{
    return std::make_shared<PYPolygon>(PYRoundPointToStep(m_center, step), PYRoundToStep(m_radius, step),
                                       PYRoundAngleToStep(m_rotation, step), m_sides);
}

bool PYPolygon::isEqual(const PYShape &other) const
{
    const auto *o = dynamic_cast<const PYPolygon *>(&other);
    return o && QMPointEqual(m_center, o->m_center) && QMFloatEqual(m_radius, o->m_radius)
        && QMFloatEqual(m_rotation, o->m_rotation) && m_sides == o->m_sides;
}

std::size_t PYPolygon::hash() const
{
    return hashOf(m_center) ^ hashOf(m_radius) ^ hashOf(m_rotation) ^ hashOf(double(m_sides));
}

QString PYPolygon::description() const
{
    return QStringLiteral("Polygon: %1 %2 %3r /%4")
        .arg(PYDescribePoint(m_center), PYDescribeAngle(m_rotation), PYDescribeNumber(m_radius),
             PYDescribeNumber(m_sides));
}
