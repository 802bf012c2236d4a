#pragma once

#include "import/shapes/PYShape.h"

class PYPolybezier;

// A regular star of straight edges: centre, outer and inner radius, number of points and the
// turn from the reference position (a point straight above the centre), in [0, 2π / points).
class PYStar : public PYShape {
public:
    using Ptr = std::shared_ptr<const PYStar>;

    // An even number of straight vertices, equal edges, the alternating vertices each at one
    // distance from a common centre. The contour may start at a point or an inner vertex.
    static Ptr createFromPolybezier(const PYPolybezier *polybezier);

    double outerRadius() const { return m_outerRadius; }
    double innerRadius() const { return m_innerRadius; }
    double rotation() const { return m_rotation; }
    unsigned vertices() const { return m_vertices; }
    qm::Point center() const { return m_center; }

    PYShape::Ptr roundedTo(double step) const override;
    bool isEqual(const PYShape &other) const override;
    std::size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("PYStar"); }

    PYStar(qm::Point center, double outerRadius, double innerRadius, double rotation, unsigned vertices);

private:
    qm::Point m_center;
    double m_outerRadius;
    double m_innerRadius;
    double m_rotation;
    unsigned m_vertices;
};
