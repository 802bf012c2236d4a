#pragma once

#include <vector>

#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYShape.h"
#include "platform/Rect.h"

class PYPolybezier;

// A rectangle at any rotation: its centre, its size along the rotated axes and the turn of
// its width axis from the x axis, in [−π/4, π/4) once recognised.
class PYRectangle : public PYShape {
public:
    using Ptr = std::shared_ptr<const PYRectangle>;

    static Ptr rectangleWithCenter(qm::Point center, qm::Size size, double rotation);
    static Ptr rectangleWithRect(const qm::Rect &rect, double rotation);
    // Four straight vertices with right angles and equal opposite sides.
    static Ptr createFromPolybezier(const PYPolybezier *polybezier);
    // Exactly four corners in ring order.
    static Ptr rectangleFromCorners(const std::vector<qm::Point> &corners);
    // Exactly four segments in ring order; the corners are where their lines meet.
    static Ptr rectangleFromLineSegments(const std::vector<PYSegment> &segments);

    double rotation() const { return m_rotation; }
    qm::Point center() const { return m_center; }
    qm::Size size() const { return m_size; }

    PYShape::Ptr roundedTo(double step) const override;
    // A square rounded to the tolerance when width and height agree within it, else null.
    Ptr squareWithTolerance(double tolerance) const;
    bool includesPoint(qm::Point point) const override;
    bool isEqual(const PYShape &other) const override;
    std::size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("PYRectangle"); }

    PYRectangle(qm::Point center, qm::Size size, double rotation);

private:
    qm::Point m_center;
    qm::Size m_size;
    double m_rotation;
};
