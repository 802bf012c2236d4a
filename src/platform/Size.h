/*
 * A plain width and height pair, zero by default, compared either exactly or within a tolerance
 * per dimension.
 */
#pragma once

#include "platform/Point.h"

namespace qm {

struct Size {
    double width = 0;
    double height = 0;

    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}

    friend constexpr bool operator==(const Size &, const Size &) = default;
    bool isClose(const Size &o, double tolerance = kGeometryTolerance) const;
};

} // namespace qm
