#pragma once

#include <optional>

#include "foundation/QMClipPolygon.h"

namespace qm {

// Builds the polygon gpcPolygon makes of a flattened path straight from the moves, lines and
// closes that flattened path would hold, without making the path: a contour per subpath,
// all its points when it is closed, all but its last when it is open. A line or close after
// a close first moves to the closed subpath's start, as the path does.
class FlatPolygonBuilder {
public:
    // More flattened elements than this stand for a memory failure.
    static constexpr int kMaxElements = 2'000'000;

    explicit FlatPolygonBuilder(WindingRule windingRule);

    void moveTo(Point p);
    void lineTo(Point p);
    void closePath();

    // The polygon; none when the path would have held more than kMaxElements elements.
    std::optional<QMClipPolygon> polygon();

private:
    QMClipPolygon m_polygon;
    std::vector<bool> m_closed;
    Point m_current;
    long long m_elements = 0;
    bool m_afterClose = false;
};

} // namespace qm
