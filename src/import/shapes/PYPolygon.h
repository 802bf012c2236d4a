#pragma once

#include "import/shapes/PYShape.h"

class PYPolybezier;

// A regular polygon: centre, distance to every vertex, number of sides and the turn from
// the reference position (a vertex straight above the centre), in [0, 2π / sides).
class PYPolygon : public PYShape {
public:
    using Ptr = std::shared_ptr<const PYPolygon>;

    // At least three straight vertices, equal edges, all at one distance from their mean.
    static Ptr createFromPolybezier(const PYPolybezier *polybezier);

    double radius() const { return m_radius; }
    double rotation() const { return m_rotation; }
    unsigned sides() const { return m_sides; }
    qm::Point center() const { return m_center; }

    PYShape::Ptr roundedTo(double step) const override;
    bool isEqual(const PYShape &other) const override;
    std::size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("PYPolygon"); }

    PYPolygon(qm::Point center, double radius, double rotation, unsigned sides);

private:
    qm::Point m_center;
    double m_radius;
    double m_rotation;
    unsigned m_sides;
};
