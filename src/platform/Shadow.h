#pragma once

#include "platform/Color.h"
#include "platform/Size.h"

namespace qm {

// A shadow as the drawing context applies it: offset and blur radius in device space
// (y up: a positive height moves the shadow up on screen). A shadow without colour, or
// with a transparent one, casts nothing.
struct Shadow {
    Size offset;
    double blurRadius = 0;
    Color color = Color{0, 0, 0, 1.0 / 3.0, ColorSpace::CalibratedRGB};
    bool hasColor = true;

    friend bool operator==(const Shadow &, const Shadow &) = default;

    // The state set by clearing the shadow: zero offset, zero blur, no colour.
    static Shadow none() { return Shadow{{}, 0, {}, false}; }
    bool castsShadow() const { return hasColor && color.alpha > 0; }
};

} // namespace qm
