#pragma once

#include <QString>

#include "platform/Color.h"

class QMCodeSVG;

// The colour text of the SVG writers.
class QMCodeSVGColor {
public:
    // "rgb(r, g, b)" with each component times 255, rounded (halves away from zero) and kept
    // within 0…255; the alpha goes out through opacity when it is given.
    static QString codeForColor(const qm::Color &color, const QMCodeSVG &code, double *opacity);
};
