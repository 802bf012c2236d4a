#pragma once

#include <QPainterPath>

#include "platform/BezierPath.h"

namespace qm {

// Paths between the platform and Qt's painter paths, for the interface and the tests. Qt has
// no close element: a close becomes a line back to the start where needed, and a subpath
// ending on its start point reads back as closed.
QPainterPath toQPainterPath(const BezierPath &path);
BezierPath bezierPathFromQPainterPath(const QPainterPath &path);

} // namespace qm
