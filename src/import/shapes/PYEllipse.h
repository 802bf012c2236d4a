#pragma once

#include <vector>

#include "import/shapes/PYShape.h"
#include "platform/Size.h"

class PYPolybezier;
class PYVertex;

// An ellipse found by fitting the general conic exactly through five points of a contour:
// centre, semi-axes (radius: width along the rotated x axis) and the turn of the first axis,
// in [−π/4, π/4) once recognised, 0 for a circle.
class PYEllipse : public PYShape {
public:
    using Ptr = std::shared_ptr<const PYEllipse>;

    static Ptr ellipseWithCenter(qm::Point center, qm::Size radius, double rotation);
    // Smooth, curved vertices (at least four), each vertex and segment middle within 2 % of
    // the ellipse fitted through five of them.
    static Ptr createFromPolybezier(const PYPolybezier *polybezier);
    // Exactly five points; null unless they lie on a real, non-degenerate ellipse.
    static Ptr ellipseFromPoints(const std::vector<qm::Point> &points);
    // The fit through five samples of the cubic from one vertex to the next, two of them next
    // to the ends so that the end tangents count.
    static Ptr ellipseBetweenVertex(const PYVertex &v, const PYVertex &w);
    static qm::Point midpointBetweenVertex(const PYVertex &v, const PYVertex &w);
    // By repeated interpolation of the control polygon; the ends outside [0, 1].
    static qm::Point calculatePointAtTime(double t, const qm::Point cubic[4]);

    double rotation() const { return m_rotation; }
    qm::Point center() const { return m_center; }
    qm::Size radius() const { return m_radius; }

    qm::Point convertPointInside(qm::Point p) const;
    qm::Point convertPointOutside(qm::Point q) const;
    // Where the ray from the centre at the polar angle meets the ellipse.
    qm::Point pointAtTangentialAngle(double angle) const;
    qm::Point pointAtParametricAngle(double angle) const;
    qm::Point closestPointToPoint(qm::Point p) const;
    double distanceToPoint(qm::Point p) const;
    // 1 on the ellipse: distance from the centre over that of the radial projection.
    double relativeDistanceToPoint(qm::Point p) const;
    bool includesPoint(qm::Point point) const override;
    // A circle on the tolerance's grid when the semi-axes' ratio is within it of 1, else null.
    Ptr circleWithTolerance(double tolerance) const;

    PYShape::Ptr roundedTo(double step) const override;
    // Exact equality: no tolerance.
    bool isEqual(const PYShape &other) const override;
    std::size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("PYEllipse"); }

    PYEllipse(qm::Point center, qm::Size radius, double rotation);

private:
    qm::Point m_center;
    qm::Size m_radius;
    double m_rotation;
};
