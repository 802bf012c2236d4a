#pragma once

#include <QString>

class QMCodeSVG;
class QMRoundedRectangle;

// Rectangle elements of the SVG writers (rectangles and rounded rectangles).
class QMCodeSVGRect {
public:
    // A rect element; a path element when only some corners are rounded; empty without fill
    // and stroke.
    static QString declarationOfRect(const QMRoundedRectangle &graphic, int type, const QMCodeSVG &code);
};
