#pragma once

#include "import/shapes/PYShape.h"
#include "platform/Size.h"

class PYPolybezier;

// A rectangle with four equal circular corners, also with two opposite sides shrunk to
// nothing (a pill): centre, outer size, rotation in [−π/4, π/4) and corner radius.
class PYRoundrect : public PYShape {
public:
    using Ptr = std::shared_ptr<const PYRoundrect>;

    // Eight vertices (four sides, four arcs) or six (a pill), smooth joints, circular arcs
    // of one radius, sides on a rectangle.
    static Ptr createFromPolybezier(const PYPolybezier *polybezier);

    double rotation() const { return m_rotation; }
    double cornerRadius() const { return m_cornerRadius; }
    qm::Point center() const { return m_center; }
    qm::Size size() const { return m_size; }

    PYShape::Ptr roundedTo(double step) const override;
    bool isEqual(const PYShape &other) const override;
    std::size_t hash() const override;
    QString description() const override;
    QString className() const override { return QStringLiteral("PYRoundrect"); }

    PYRoundrect(qm::Point center, qm::Size size, double rotation, double cornerRadius);

private:
    qm::Point m_center;
    qm::Size m_size;
    double m_rotation;
    double m_cornerRadius;
};
