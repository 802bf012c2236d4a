/*
 * Answers geometric questions about one vertex of a polybezier: its direction on each side, the
 * angle between them, whether the adjoining segments are straight and whether it is a corner. The
 * queries without arguments fetch the neighbour from the polybezier and hand it to the variant
 * that takes it as a parameter, so both agree for the same neighbour. Two static helpers take a
 * set of vertices and return a mean position or a shared distance, with NaN standing for no
 * answer.
 */
#include "import/shapes/PYVertex.h"

#include <cmath>
#include <functional>
#include <numbers>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYPolybezier.h"

namespace {

// y is scaled and offset before the XOR so that the two coordinates play different roles; with
// plain hashes a point with x equal to y would cancel to zero.
std::size_t hashOfPoint(qm::Point p)
{
    const std::size_t h = std::hash<double>()(p.x);
    return h ^ (std::hash<double>()(p.y) * 31 + 0x9e3779b9);
}

} // namespace

PYVertex::PYVertex(const PYPolybezier *polybezier, qm::Point position, qm::Point precedingControl,
                   qm::Point succeedingControl)
    : m_polybezier(polybezier), m_position(position), m_precedingControl(precedingControl),
      m_succeedingControl(succeedingControl)
{
}

qm::Point PYVertex::absolutePrecedingControl() const
{
    return PYPointAdd(m_position, m_precedingControl);
}

qm::Point PYVertex::absoluteSucceedingControl() const
{
    return PYPointAdd(m_position, m_succeedingControl);
}

const PYVertex &PYVertex::predecessor() const
{
    return m_polybezier->predecessorOfVertex(*this);
}

const PYVertex &PYVertex::successor() const
{
    return m_polybezier->successorOfVertex(*this);
}

qm::Point PYVertex::precedingDirectionFrom(const PYVertex &predecessor) const
{
    // A zero control gives no direction, so the chord to the neighbour stands in: at (10, 0) with
    // the predecessor at (0, 0) the result is (-10, 0).
    if (!QMPointEqual(m_precedingControl, qm::Point()))
        return m_precedingControl;
    return PYPointSubtract(predecessor.position(), m_position);
}

qm::Point PYVertex::succeedingDirectionTo(const PYVertex &successor) const
{
    if (!QMPointEqual(m_succeedingControl, qm::Point()))
        return m_succeedingControl;
    return PYPointSubtract(successor.position(), m_position);
}

qm::Point PYVertex::precedingDirection() const
{
    return precedingDirectionFrom(predecessor());
}

qm::Point PYVertex::succeedingDirection() const
{
    return succeedingDirectionTo(successor());
}

double PYVertex::angle() const
{
    return PYAngleBetweenVectors(precedingDirection(), succeedingDirection());
}

bool PYVertex::isPrecededByLineFrom(const PYVertex &p) const
{
    // The cubic's four points go in order of travel, in absolute coordinates: the other vertex's
    // outgoing control comes before this one's incoming control.
    return PYIsCubicStraight(p.position(), p.absoluteSucceedingControl(), absolutePrecedingControl(), m_position);
}

bool PYVertex::isSucceededByLineTo(const PYVertex &s) const
{
    return PYIsCubicStraight(m_position, absoluteSucceedingControl(), s.absolutePrecedingControl(), s.position());
}

bool PYVertex::isPrecededByLine() const
{
    return isPrecededByLineFrom(predecessor());
}

bool PYVertex::isSucceededByLine() const
{
    return isSucceededByLineTo(successor());
}

bool PYVertex::isCurved() const
{
    // One curved side is enough.
    return !(isPrecededByLine() && isSucceededByLine());
}

bool PYVertex::isSharp() const
{
    return !PYAreVectorsOpposite(precedingDirection(), succeedingDirection());
}

qm::Point PYVertex::averagePointOfVertices(const std::vector<const PYVertex *> &vertices)
{
    if (vertices.empty())
        return {NAN, NAN};
    qm::Point sum;
    for (const PYVertex *vertex : vertices)
        sum = PYPointAdd(sum, vertex->position());
    return PYPointMultiply(sum, 1.0 / double(vertices.size()));
}

double PYVertex::commonDistanceOfVertices(const std::vector<const PYVertex *> &vertices, qm::Point point)
{
    if (vertices.empty())
        return NAN;
    const double first = PYPointDistance(point, vertices.front()->position());
    for (const PYVertex *vertex : vertices) {
        const double d = PYPointDistance(point, vertex->position());
        // first / d is NaN when both are zero and infinite when only d is. The negated comparison
        // rejects both, so a point lying on a vertex yields NaN rather than 0.
        if (!(std::fabs(first / d - 1) <= kImportTolerance))
            return NAN;
    }
    return first;
}

bool PYVertex::isEqual(const PYVertex &other) const
{
    return QMPointEqual(m_position, other.m_position) && QMPointEqual(m_precedingControl, other.m_precedingControl)
        && QMPointEqual(m_succeedingControl, other.m_succeedingControl);
}

std::size_t PYVertex::hash() const
{
    return hashOfPoint(m_position) ^ hashOfPoint(m_precedingControl) ^ hashOfPoint(m_succeedingControl);
}

QString PYVertex::description() const
{
    return QStringLiteral("%1 %2").arg(PYDescribePoint(m_position), PYDescribeAngle(angle()));
}

QString PYVertex::debugDescription() const
{
    return QStringLiteral("<PYVertex %1: %2-%3-%4>")
        .arg(QString::asprintf("%p", static_cast<const void *>(this)), PYDescribePoint(m_precedingControl),
             PYDescribePoint(m_position), PYDescribePoint(m_succeedingControl));
}
