#pragma once

#include <optional>
#include <vector>

#include "foundation/QMClipPolygon.h"

namespace qm {

class FlatPolygonBuilder;

// The points each curve of a path flattens into (BezierPath::flattenCubic), kept per element,
// so that the path's polygon and the polygons of paths cut from it share the work.
class FlattenedCurves {
public:
    FlattenedCurves(const BezierPath &path, double flatness);

    // Adds a line to each point of the element's curve; nothing for other elements.
    void lineToEach(int element, FlatPolygonBuilder &polygon) const;
    // The polygon gpcPolygonWithFlatness makes of the path: these curves are of that path.
    // None when the curves alone pass the polygon's limit of elements; they are then not all
    // flattened.
    std::optional<QMClipPolygon> polygonOf(const BezierPath &path) const;

private:
    bool tooMany() const;

    std::vector<Point> m_points;
    std::vector<size_t> m_begin; // per element, and the end
};

} // namespace qm
