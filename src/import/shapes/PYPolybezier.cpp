/*
 * Turns path elements into one closed ring of vertices, each with a control on either side, and
 * offers geometry on that ring. parseSegmentCount drives the work: its block feeds the elements to
 * moveTo, lineTo, curveVia and close, then the first vertex is added and needless ones are
 * removed. Neighbours are found through each vertex's index, so a change to the ring has to
 * renumber it and reset the cached curve answer. The ring owns its vertices, and the pointers it
 * hands out do not outlive them.
 */
#include "import/shapes/PYPolybezier.h"

#include <cmath>
#include <limits>

#include "import/shapes/ImportNumerics.h"
#include "import/shapes/PYArithmetics.h"
#include "platform/BezierPath.h"

PYPolybezier::PYPolybezier(const qm::Rect &bounds) : m_bounds(bounds)
{
    m_validBounds = !bounds.isNull() && !QMRectEqual(bounds, qm::Rect::zero());
}

PYPolybezier::~PYPolybezier() = default;

std::unique_ptr<PYPolybezier> PYPolybezier::polybezierFromNSBezierPath(const qm::BezierPath &path)
{
    auto polybezier = std::make_unique<PYNSBezierPathPolybezier>(path);
    if (!polybezier->isValid())
        return nullptr;
    return polybezier;
}

bool PYPolybezier::parseSegmentCount(int count, const std::function<bool(int index)> &block)
{
    if (m_hasVertices)
        return false;
    m_isParsing = true;
    m_hasVertices = true;
    m_vertices.clear();
    m_curvedVertices = -1;
    m_vertices.reserve(std::size_t(std::max(count, 0)));
    m_positions.clear();
    bool ok = true;
    for (int i = 0; i < count && ok; ++i)
        ok = block(i);
    // The contour has to end where it began, through a close or its own last segment. Only then is
    // the first vertex complete, and redundancy can be judged only on the full ring, hence the
    // order.
    if (ok && QMPointEqual(m_lastPoint, m_initialPoint) && addInitialVertex()) {
        removeRedundantVertices();
    } else {
        ok = false;
        m_vertices.clear();
        m_curvedVertices = -1;
        m_hasVertices = false;
    }
    m_positions.clear();
    m_isParsing = false;
    return ok;
}

bool PYPolybezier::moveTo(qm::Point p)
{
    if (!m_isParsing)
        return false;
    if (m_didFinishSubpath)
        return true; // moves after the first closed contour are ignored
    m_didBeginSubpath = true;
    m_lastPoint = p;
    m_lastControl = qm::Point();
    return true;
}

bool PYPolybezier::lineTo(qm::Point p)
{
    // Controls placed on the end points become zero offsets, which is how a line is stored.
    return curveVia(m_lastPoint, p, p);
}

bool PYPolybezier::curveVia(qm::Point control1, qm::Point control2, qm::Point p)
{
    // Drawing after the close fails, so a path with a second contour is rejected as a whole, while
    // a trailing move alone does no harm.
    if (!m_isParsing || !m_didBeginSubpath || m_didFinishSubpath)
        return false;
    if (QMPointEqual(p, m_lastPoint))
        return true; // a degenerate segment
    // The vertex added is the segment's start, since only now are both of its controls known. The
    // end waits in m_lastPoint, with its incoming control kept relative to it.
    const bool added = addVertexAtCurrentPoint(PYPointSubtract(control1, m_lastPoint));
    m_lastPoint = p;
    m_lastControl = PYPointSubtract(control2, p);
    return added;
}

bool PYPolybezier::close()
{
    if (!m_isParsing || !m_didBeginSubpath)
        return false;
    if (!QMPointEqual(m_lastPoint, m_initialPoint))
        lineTo(m_initialPoint);
    // Set only after the closing line, because curveVia refuses to draw once it is true.
    m_didFinishSubpath = true;
    return true;
}

bool PYPolybezier::addVertexAtCurrentPoint(qm::Point succeedingControl)
{
    if (m_vertexIndex == 0) {
        // The first point's incoming control is known only when the contour closes.
        m_initialPoint = m_lastPoint;
        m_initialControl = succeedingControl;
        m_vertexIndex = 1;
        return true;
    }
    return appendVertex(m_lastPoint, m_lastControl, succeedingControl, false);
}

bool PYPolybezier::addInitialVertex()
{
    // By now m_lastControl belongs to the closing segment and supplies the missing incoming
    // control. For a square (0, 0), (4, 0), (4, 4), (0, 4) the last three are already stored and
    // (0, 0) goes in front of them.
    m_lastPoint = m_initialPoint;
    return appendVertex(m_initialPoint, m_lastControl, m_initialControl, true);
}

bool PYPolybezier::appendVertex(qm::Point position, qm::Point precedingControl, qm::Point succeedingControl,
                                bool atFront)
{
    // A position already in the ring is not added again, and the caller is told by false.
    if (!m_positions.insert({position.x, position.y}).second)
        return false;
    auto vertex = std::make_unique<PYVertex>(this, position, precedingControl, succeedingControl);
    if (atFront) {
        m_vertices.insert(m_vertices.begin(), std::move(vertex));
        renumber();
    } else {
        vertex->m_index = m_vertices.size();
        m_vertices.push_back(std::move(vertex));
        m_curvedVertices = -1;
    }
    return true;
}

void PYPolybezier::renumber()
{
    m_curvedVertices = -1;
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        m_vertices[i]->m_index = i;
}

void PYPolybezier::removeRedundantVertices()
{
    // One walk from index 0, each vertex judged between the last one kept (or the ring's
    // last vertex, not yet judged) and the next one: the neighbours it has in the partly
    // reduced ring, so that long straight runs cost no more than short ones.
    const std::size_t n = m_vertices.size();
    std::vector<std::unique_ptr<PYVertex>> kept;
    kept.reserve(n);
    // Kept vertices are moved out and leave null behind, so only slots not yet moved may be read:
    // the last one while nothing is kept, and the next one. Dropped vertices stay alive in
    // m_vertices until it is replaced.
    for (std::size_t i = 0; i < n; ++i) {
        const PYVertex &vertex = *m_vertices[i];
        const PYVertex &predecessor = kept.empty() ? *m_vertices[n - 1] : *kept.back();
        const PYVertex &successor = i + 1 < n ? *m_vertices[i + 1] : kept.empty() ? vertex : *kept.front();
        // The neighbours are passed in because the stored indices still describe the unreduced
        // ring.
        const double angle =
            PYAngleBetweenVectors(vertex.precedingDirectionFrom(predecessor), vertex.succeedingDirectionTo(successor));
        // A vertex goes only if it lies straight between two line segments: of (0, 0), (2, 0), (4,
        // 0), (4, 4), (0, 4) just (2, 0) is dropped. One next to a curve stays, even where the
        // direction does not change.
        const bool redundant = PYIsStraightAngle(angle) && vertex.isPrecededByLineFrom(predecessor)
                               && vertex.isSucceededByLineTo(successor);
        if (!redundant)
            kept.push_back(std::move(m_vertices[i]));
    }
    m_vertices = std::move(kept);
    renumber();
}

PYPolybezier::VertexList PYPolybezier::vertices() const
{
    VertexList list;
    list.reserve(m_vertices.size());
    for (const auto &vertex : m_vertices)
        list.push_back(vertex.get());
    return list;
}

const PYVertex &PYPolybezier::vertexForIndex(long long index) const
{
    // Wraps in both directions: with four vertices, −1 % 4 is −1 and becomes 3, while 4 becomes 0.
    // The ring must not be empty, since a remainder by zero is undefined.
    const long long n = (long long)m_vertices.size();
    long long i = index % n;
    if (i < 0)
        i += n;
    return *m_vertices[std::size_t(i)];
}

const PYVertex &PYPolybezier::predecessorOfVertex(const PYVertex &vertex) const
{
    // The cast comes before the subtraction, because an unsigned 0 minus 1 would wrap to a huge
    // value.
    return vertexForIndex((long long)vertex.m_index - 1);
}

const PYVertex &PYPolybezier::successorOfVertex(const PYVertex &vertex) const
{
    return vertexForIndex((long long)vertex.m_index + 1);
}

bool PYPolybezier::containsCurvedVertices() const
{
    // A vertex is curved where a segment on either side of it is: each segment is judged once,
    // and the answer kept until the ring changes (every detector asks).
    if (m_curvedVertices < 0) {
        // −1 stands for not yet known, 0 for no curve and 1 for at least one.
        m_curvedVertices = 0;
        for (const auto &vertex : m_vertices)
            if (!vertex->isSucceededByLine()) {
                m_curvedVertices = 1;
                break;
            }
    }
    return m_curvedVertices > 0;
}

qm::Point PYPolybezier::averagePoint() const
{
    return PYVertex::averagePointOfVertices(vertices());
}

double PYPolybezier::commonDistanceBetweenVertices() const
{
    if (m_vertices.empty())
        return NAN;
    const double first = PYPointDistance(m_vertices[0]->position(), m_vertices[0]->successor().position());
    for (const auto &vertex : m_vertices) {
        const double d = PYPointDistance(vertex->position(), vertex->successor().position());
        // Compares by ratio, so the allowed difference grows with the distance. The negated test
        // also rejects NaN, as from a single vertex whose distance to itself is 0.
        if (!(std::fabs(first / d - 1) <= kImportTolerance))
            return NAN;
    }
    return first;
}

qm::BezierPath PYPolybezier::bezierPath() const
{
    qm::BezierPath path;
    if (m_vertices.empty())
        return path;
    path.moveTo(m_vertices.front()->position());
    // Runs one step past the last index so that the final curve returns to the first vertex. Lines
    // are written as curves too.
    for (std::size_t i = 1; i <= m_vertices.size(); ++i) {
        const PYVertex &previous = *m_vertices[i - 1];
        const PYVertex &vertex = *m_vertices[i % m_vertices.size()];
        path.curveTo(vertex.position(), previous.absoluteSucceedingControl(), vertex.absolutePrecedingControl());
    }
    return path;
}

// Picks the vertex nearest to (0, 0) and settles equal distances by the smaller x, so (−3, 4) wins
// over (3, 4). If x is equal too, the earlier one stays.
const PYVertex *PYPolybezier::findOriginInVertices(const VertexList &vertices) const
{
    if (vertices.empty())
        return nullptr;
    const PYVertex *best = vertices.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const PYVertex *vertex : vertices) {
        const double d = PYPointLength(vertex->position());
        if (d < bestDistance || (d == bestDistance && vertex->position().x < best->position().x)) {
            best = vertex;
            bestDistance = d;
        }
    }
    return best;
}

bool PYPolybezier::isEqual(const PYPolybezier &other) const
{
    if (&other == this)
        return true;
    if (!QMRectEqual(m_bounds, other.m_bounds) || m_vertices.size() != other.m_vertices.size())
        return false;
    // Goes index by index, so the same outline started at another vertex is not equal.
    for (std::size_t i = 0; i < m_vertices.size(); ++i)
        if (!m_vertices[i]->isEqual(*other.m_vertices[i]))
            return false;
    return true;
}

std::size_t PYPolybezier::hash() const
{
    std::size_t h = std::hash<double>()(m_bounds.origin.x) ^ std::hash<double>()(m_bounds.origin.y) * 3
                    ^ std::hash<double>()(m_bounds.size.width) * 5 ^ std::hash<double>()(m_bounds.size.height) * 7;
    for (const auto &vertex : m_vertices)
        h = h * 31 + vertex->hash();
    return h;
}

QString PYPolybezier::description() const
{
    return QStringLiteral("%1 vertices, %2").arg(m_vertices.size()).arg(PYDescribeRect(m_bounds));
}

QString PYPolybezier::debugDescription() const
{
    QString text = QStringLiteral("<PYPolybezier %1: %2\n")
                       .arg(QString::asprintf("%p", static_cast<const void *>(this)), PYDescribeRect(m_bounds));
    for (const auto &vertex : m_vertices)
        text += QStringLiteral("  %1\n").arg(vertex->debugDescription());
    return text + QStringLiteral(">");
}

// ---- Platform paths ---------------------------------------------------------------------

PYNSBezierPathPolybezier::PYNSBezierPathPolybezier(const qm::BezierPath &path)
    : PYPolybezier(path.isEmpty() ? qm::Rect::null() : path.bounds())
{
    // An empty path is given null bounds, which fail the first test, so its parse never starts.
    m_valid = hasValidBounds() && parseNSBezierPath(path);
}

bool PYNSBezierPathPolybezier::parseNSBezierPath(const qm::BezierPath &path)
{
    return parseSegmentCount(path.elementCount(), [&](int i) {
        const qm::PathElement &element = path.element(i);
        switch (element.type) {
        case qm::PathElementType::MoveTo:
            return moveTo(element.points[0]);
        case qm::PathElementType::LineTo:
            return lineTo(element.points[0]);
        case qm::PathElementType::CurveTo:
            return curveVia(element.points[0], element.points[1], element.points[2]);
        case qm::PathElementType::ClosePath:
            return close();
        }
        // Reached only for a type without a case above; false stops the parse.
        return false;
    });
}

qm::BezierPath PYNSBezierPathPolybezier::debugQuickLookObject() const
{
    return bezierPath();
}
