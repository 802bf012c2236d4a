/*
 * Recognises a rounded rectangle, or a pill, in a ring of smooth vertices. One walk round the ring
 * sorts it into circular corner arcs and sides, with a joint between two arcs standing in for a
 * side of no length. The sides become lines whose crossings give the outer rectangle, and the arcs
 * supply the corner radius. A failing step ends the attempt with null.
 */
#include "import/shapes/PYRoundrect.h"

#include <vector>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYEllipse.h"
#include "import/shapes/PYPolybezier.h"
#include "import/shapes/PYRectangle.h"

PYRoundrect::PYRoundrect(qm::Point center, qm::Size size, double rotation, double cornerRadius)
    : m_center(center), m_size(size), m_rotation(rotation), m_cornerRadius(cornerRadius)
{
}

PYRoundrect::Ptr PYRoundrect::createFromPolybezier(const PYPolybezier *polybezier)
{
    if (!polybezier || (polybezier->count() != 8 && polybezier->count() != 6))
        return nullptr;
    bool previousWasArc = false, firstStartsArc = false;
    std::vector<PYEllipse::Ptr> arcs;
    std::vector<const PYVertex *> sides;
    const auto vertices = polybezier->vertices();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const PYVertex &v = *vertices[i];
        if (v.isSharp())
            return nullptr;
        if (v.isSucceededByLine()) {
            sides.push_back(&v);
            previousWasArc = false;
        } else {
            const PYEllipse::Ptr fitted = PYEllipse::ellipseBetweenVertex(v, v.successor());
            const PYEllipse::Ptr circle = fitted ? fitted->circleWithTolerance(0.2) : nullptr;
            if (!circle)
                return nullptr;
            if (previousWasArc)
                sides.push_back(&v); // a side of length zero between two arcs
            // The joint between the last arc and the first is vertex 0, which was passed before
            // the loop could know that an arc leads into it. Adding it last keeps ring order: arc,
            // line, arc, arc, line, arc gives the sides at vertices 1, 3, 4, 0.
            if (i + 1 == vertices.size() && firstStartsArc)
                sides.push_back(&v.successor());
            arcs.push_back(circle);
            previousWasArc = true;
        }
        // Noted once vertex 0 is handled, while previousWasArc describes the segment leaving it.
        if (i == 0)
            firstStartsArc = previousWasArc;
    }
    // Eight vertices pass as four lines and four arcs taking turns, six as two lines and four arcs
    // with two arc-to-arc joints.
    if (arcs.size() != 4 || sides.size() != 4)
        return nullptr;
    std::vector<PYSegment> lines;
    for (const PYVertex *side : sides) {
        // Along the side, or, between two arcs, along the tangent. The tangent runs through
        // both control points of the smooth joint; taking the line through both halves the
        // error of imprecise input, which the corner construction carries a radius further.
        qm::Point direction = side->succeedingDirection();
        if (!side->isSucceededByLine())
            direction = PYPointSubtract(side->absoluteSucceedingControl(), side->absolutePrecedingControl());
        // For a tangent the vector is as long as the distance between the two controls.
        // rectangleFromLineSegments compares opposite vectors with their lengths, so the two ends
        // of a pill must agree in it.
        lines.push_back({side->position(), PYPointAdd(side->position(), direction)});
    }
    const PYRectangle::Ptr rectangle = PYRectangle::rectangleFromLineSegments(lines);
    if (!rectangle)
        return nullptr;
    // Neighbours are compared round the ring, the last with the first. The width can stand for the
    // radius because the fits were required to be circles.
    for (std::size_t i = 0; i < 4; ++i)
        if (!QMFloatEqual(arcs[i]->radius().width, arcs[(i + 1) % 4]->radius().width))
            return nullptr;
    return std::make_shared<PYRoundrect>(rectangle->center(), rectangle->size(), rectangle->rotation(),
                                         arcs[0]->radius().width);
}

PYShape::Ptr PYRoundrect::roundedTo(double step) const
{
    return std::make_shared<PYRoundrect>(PYRoundPointToStep(m_center, step), PYRoundSizeToStep(m_size, step),
                                         PYRoundAngleToStep(m_rotation, step), PYRoundToStep(m_cornerRadius, step));
}

bool PYRoundrect::isEqual(const PYShape &other) const
{
    const auto *o = dynamic_cast<const PYRoundrect *>(&other);
    return o && QMPointEqual(m_center, o->m_center) && QMSizeEqual(m_size, o->m_size)
        && QMFloatEqual(m_rotation, o->m_rotation) && QMFloatEqual(m_cornerRadius, o->m_cornerRadius);
}

std::size_t PYRoundrect::hash() const
{
    return hashOf(m_center) ^ hashOf(qm::Point(m_size.width, m_size.height)) ^ hashOf(m_rotation)
           ^ hashOf(m_cornerRadius);
}

QString PYRoundrect::description() const
{
    return QStringLiteral("Roundrect: %1 %2 %3 ^%4")
        .arg(PYDescribePoint(m_center), PYDescribeAngle(m_rotation), PYDescribeSize(m_size),
             PYDescribeNumber(m_cornerRadius));
}
