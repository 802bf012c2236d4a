#pragma once

#include <cstddef>
#include <vector>

#include <QString>

#include "platform/Point.h"

class PYPolybezier;

// One on-curve point of a polybezier's ring with its two control points, relative to the
// position (the zero vector where a control point coincides with it). Immutable; its
// neighbours are asked of the polybezier, wrapping around.
class PYVertex {
public:
    PYVertex(const PYPolybezier *polybezier, qm::Point position, qm::Point precedingControl,
             qm::Point succeedingControl);

    const PYPolybezier *polybezier() const { return m_polybezier; }
    qm::Point position() const { return m_position; }
    qm::Point precedingControl() const { return m_precedingControl; }
    qm::Point succeedingControl() const { return m_succeedingControl; }
    qm::Point absolutePrecedingControl() const;
    qm::Point absoluteSucceedingControl() const;

    const PYVertex &predecessor() const;
    const PYVertex &successor() const;
    // The same questions with the neighbours given.
    qm::Point precedingDirectionFrom(const PYVertex &predecessor) const;
    qm::Point succeedingDirectionTo(const PYVertex &successor) const;
    bool isPrecededByLineFrom(const PYVertex &predecessor) const;
    bool isSucceededByLineTo(const PYVertex &successor) const;
    // Away from the vertex: the control vector, or towards the neighbour where it is zero.
    qm::Point precedingDirection() const;
    qm::Point succeedingDirection() const;
    // Counter-clockwise from the preceding to the succeeding direction, in [0, 2π); π for a
    // smooth point.
    double angle() const;
    bool isPrecededByLine() const;
    bool isSucceededByLine() const;
    bool isCurved() const;
    bool isSharp() const;

    // The mean of the positions (NaN for none).
    static qm::Point averagePointOfVertices(const std::vector<const PYVertex *> &vertices);
    // The distance of the first vertex from the point when every vertex lies at that
    // distance within the relative tolerance; NaN otherwise or for none.
    static double commonDistanceOfVertices(const std::vector<const PYVertex *> &vertices, qm::Point point);

    // Position and both controls equal within the tolerance.
    bool isEqual(const PYVertex &other) const;
    std::size_t hash() const;
    QString description() const;
    QString debugDescription() const;

private:
    friend class PYPolybezier;
    const PYPolybezier *m_polybezier;
    qm::Point m_position;
    qm::Point m_precedingControl;
    qm::Point m_succeedingControl;
    std::size_t m_index = 0; // kept by the polybezier
};
