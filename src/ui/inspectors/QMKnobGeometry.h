#pragma once

#include <cmath>

#include "platform/Rect.h"

// Hit areas of the round knobs and rings of the editors' pads and bars.

// The rectangle grown by the amount on every side.
inline qm::Rect qmGrownRect(const qm::Rect &r, double by)
{
    return r.insetBy(-by, -by);
}

// The circle inscribed in the (square) rectangle contains the point.
inline bool qmInscribedCircleContains(const qm::Rect &r, qm::Point p)
{
    const qm::Point c = r.center();
    return std::hypot(p.x - c.x, p.y - c.y) <= r.size.width / 2;
}
