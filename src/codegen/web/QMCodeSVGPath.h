#pragma once

#include <QString>

#include "platform/Point.h"

namespace qm {
class BezierPath;
}
class QMCodeSVG;
class QMPathGraphic;

// Path elements of the SVG writers.
class QMCodeSVGPath {
public:
    // "<path …/>" of the graphic's drawing path; empty for a graphic without path elements.
    static QString declarationOfBezier(const QMPathGraphic &graphic, int type, const QMCodeSVG &code);
    // The quoted path data, every point moved to document coordinates by offset; empty for a
    // path without elements.
    static QString dataFromBezier(const qm::BezierPath &path, qm::Point offset, const QMCodeSVG &code);
};
