#pragma once

#include <optional>

#include <QString>

#include "platform/AffineTransform.h"

class SVGScanner;

// SVG transform lists ("translate(10 20) rotate(45)") as one affine transform that maps an
// element's coordinates into its parent's: for the list A B C a point passes C first.
//
// Function names are matched without regard to case and may be followed by white space
// before their parenthesis; numbers and functions are separated by white space and/or
// commas. The first function that cannot be read ends the list: the functions before it
// stand, the rest is ignored. Numbers are taken as they are, infinities included, so that
// callers can refuse what they make.
class SVGTransformParser {
public:
    // The identity for a null or empty string or an unreadable first function.
    static qm::AffineTransform parseString(const QString &string);
    // One function by its name, with the scanner after the name; none when unreadable.
    static std::optional<qm::AffineTransform> parseTransform(const QString &name, SVGScanner &scanner);

    static std::optional<qm::AffineTransform> loadMatrixTransformFrom(SVGScanner &scanner);
    static std::optional<qm::AffineTransform> loadTranslateTransformFrom(SVGScanner &scanner);
    static std::optional<qm::AffineTransform> loadScaleTransformFrom(SVGScanner &scanner);
    // Degrees; with a centre the rotation turns about it.
    static std::optional<qm::AffineTransform> loadRotateTransformFrom(SVGScanner &scanner);
    // None for an angle whose tangent is infinite (an odd multiple of 90 degrees).
    static std::optional<qm::AffineTransform> loadSkewXTransformFrom(SVGScanner &scanner);
    static std::optional<qm::AffineTransform> loadSkewYTransformFrom(SVGScanner &scanner);
};
