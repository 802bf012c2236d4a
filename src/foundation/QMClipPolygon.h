#pragma once

#include <optional>
#include <vector>

#include "platform/BezierPath.h"

namespace qm {

// The clipper's operation codes as the path operations pass them.
enum class QMClipperOperation { Difference = 0, Intersection = 1, ExclusiveOr = 2, Union = 3 };

// A polygon exchanged with the clipper: implicitly closed contours of points. The winding rule
// is the fill rule the clipper applies to this operand; hole flags are set on results only.
struct QMClipPolygon {
    std::vector<std::vector<Point>> contours;
    std::vector<bool> holes;
    WindingRule windingRule = WindingRule::NonZero;

    int contourCount() const { return int(contours.size()); }

    // Combines subject and clip (subject minus clip for a difference). Empty when a coordinate
    // is not finite or too large for the clipper's integer grid.
    static std::optional<QMClipPolygon> clip(QMClipperOperation operation, const QMClipPolygon &subject,
                                             const QMClipPolygon &clip);
    // Whether the intersection of the two has a contour (false when the clipper refuses the
    // coordinates). A point found clearly inside both answers without clipping.
    static bool overlap(const QMClipPolygon &subject, const QMClipPolygon &clip);
};

} // namespace qm
