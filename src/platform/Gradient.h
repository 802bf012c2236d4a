#pragma once

#include <vector>

#include "platform/Color.h"

namespace qm {

// A colour ramp: colours at locations in 0…1, in stop order. An empty locations list
// spaces the stops evenly, as the original platform does.
struct Gradient {
    std::vector<Color> colors;
    std::vector<double> locations;

    friend bool operator==(const Gradient &, const Gradient &) = default;
};

// Options of gradient drawing: without a flag nothing is drawn beyond that end.
enum GradientDrawingOptions : unsigned {
    GradientDrawsBeforeStartLocation = 1u,
    GradientDrawsAfterEndLocation = 2u,
    GradientDrawsBeyondBothEnds = 3u,
};

} // namespace qm
