#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "import/shapes/PYVertex.h"
#include "platform/Rect.h"

namespace qm {
class BezierPath;
}

// One closed contour of cubic segments seen as a ring of vertices, the form shape recognition
// reads a path in. Degenerate segments (shorter than the tolerance) are dropped while it is
// read, and vertices in the middle of a straight edge are removed afterwards. A path that is
// not a single closed contour gives none.
class PYPolybezier {
public:
    using VertexList = std::vector<const PYVertex *>;

    virtual ~PYPolybezier();
    PYPolybezier(const PYPolybezier &) = delete;
    PYPolybezier &operator=(const PYPolybezier &) = delete;

    // Null unless the path is one closed contour of at least two distinct points.
    static std::unique_ptr<PYPolybezier> polybezierFromNSBezierPath(const qm::BezierPath &path);

    // Reading, once: the block is called for each segment index and stops at the first NO.
    bool parseSegmentCount(int count, const std::function<bool(int index)> &block);
    bool moveTo(qm::Point p);
    bool lineTo(qm::Point p);
    bool curveVia(qm::Point control1, qm::Point control2, qm::Point p);
    bool close();

    VertexList vertices() const;
    std::size_t count() const { return m_vertices.size(); }
    // Signed and taken modulo the count: −1 is the last vertex. The ring must not be empty.
    const PYVertex &vertexForIndex(long long index) const;
    const PYVertex &operator[](long long index) const { return vertexForIndex(index); }
    std::size_t indexOfVertex(const PYVertex &vertex) const { return vertex.m_index; }
    const PYVertex &predecessorOfVertex(const PYVertex &vertex) const;
    const PYVertex &successorOfVertex(const PYVertex &vertex) const;
    bool containsCurvedVertices() const;
    qm::Point averagePoint() const;
    // The length of the first edge when every edge (the closing one too) has it within the
    // relative tolerance; NaN otherwise.
    double commonDistanceBetweenVertices() const;
    const qm::Rect &bounds() const { return m_bounds; }
    // The ring as curves, back to the first vertex, without a close element.
    qm::BezierPath bezierPath() const;
    // The vertex nearest to the origin (ties: the smaller x); null for none.
    const PYVertex *findOriginInVertices(const VertexList &vertices) const;

    bool isEqual(const PYPolybezier &other) const;
    std::size_t hash() const;
    QString description() const;
    QString debugDescription() const;

protected:
    // Null or (within the tolerance) zero bounds refuse: the caller drops the polybezier.
    explicit PYPolybezier(const qm::Rect &bounds);
    bool hasValidBounds() const { return m_validBounds; }

private:
    bool addVertexAtCurrentPoint(qm::Point succeedingControl);
    bool addInitialVertex();
    bool appendVertex(qm::Point position, qm::Point precedingControl, qm::Point succeedingControl, bool atFront);
    void removeRedundantVertices();
    void renumber();

    bool m_validBounds = false;
    bool m_isParsing = false;
    bool m_didBeginSubpath = false;
    bool m_didFinishSubpath = false;
    bool m_hasVertices = false;
    std::vector<std::unique_ptr<PYVertex>> m_vertices;
    mutable signed char m_curvedVertices = -1; // unknown, no, yes
    std::set<std::pair<double, double>> m_positions; // while reading: exact positions met
    unsigned m_vertexIndex = 0;
    qm::Point m_initialPoint;
    qm::Point m_initialControl;
    qm::Point m_lastPoint;
    qm::Point m_lastControl;
    qm::Rect m_bounds;
};

// The polybezier of a platform path: moves, lines, curves and closes in element order.
class PYNSBezierPathPolybezier : public PYPolybezier {
public:
    explicit PYNSBezierPathPolybezier(const qm::BezierPath &path);
    // Whether the path was read into a ring.
    bool isValid() const { return m_valid; }
    qm::BezierPath debugQuickLookObject() const;

private:
    bool parseNSBezierPath(const qm::BezierPath &path);
    bool m_valid = false;
};
