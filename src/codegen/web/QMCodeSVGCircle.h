#pragma once

#include <QString>

class QMCodeSVG;
class QMOval;

// Oval elements of the SVG writers.
class QMCodeSVGCircle {
public:
    // The full-oval element when the oval is whole, else the arc's path element.
    static QString declarationOfCircle(const QMOval &graphic, int type, const QMCodeSVG &code);
    // A circle element when width and height agree within 0.001, else an ellipse element.
    static QString declarationOfFullOval(const QMOval &graphic, int type, const QMCodeSVG &code);
    static QString declarationOfArc(const QMOval &graphic, int type, const QMCodeSVG &code);
};
