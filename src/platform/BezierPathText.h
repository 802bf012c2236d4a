#pragma once

#include <optional>

#include "platform/AttributedString.h"
#include "platform/BezierPath.h"
#include "platform/Rect.h"

namespace qm {

// Styled text as one path of glyph outlines, laid out in a container as wide as the
// rectangle and unlimited in height; the first line's top sits at the rectangle's top edge
// (max y, the model being y up) and lines go down, past the bottom if need be; left-aligned
// text starts exactly at its left edge. None for an empty string. There is one typesetter
// here, so the behaviour argument is accepted and ignored.
std::optional<BezierPath> bezierPathWithAttributedString(const AttributedString &text, const Rect &rect,
                                                         int typesetterBehavior = 0);

} // namespace qm
