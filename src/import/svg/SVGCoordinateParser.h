#pragma once

#include <array>
#include <optional>

#include <QString>

#include "import/svg/SVGAttributes.h"
#include "platform/AffineTransform.h"

// Lengths of SVG attributes in user units (96 per inch), the four numbers of a viewBox and
// the transform that maps a viewBox into a viewport under preserveAspectRatio.
//
// Units are matched by prefix after lower-casing: pt, pc, mm, cm, in, %, px or none; any
// other unit makes the length 0; em and ex are rewritten by resolveFontRelativeUnits first. Percentages come in three flavours: a fraction
// close below 1 (parseString), a fraction with a flag (resultInPercent), or a share of a
// reference length (resultInPercentFor).
class SVGCoordinateParser {
public:
    // 0 for a null string or when no number can be read; 50% gives 0.5, but 99.999999% and
    // more give 0.99999999.
    static double parseString(const QString &string);
    // A percentage gives its fraction without that limit and sets *percent (cleared first).
    static double parseString(const QString &string, bool *percent);
    // A percentage gives that share of the reference.
    static double parseString(const QString &string, double reference);

    // The length of the number in the unit, for the three flavours above.
    static double parseUnits(const QString &lowerCaseUnit, double value);
    static double parseUnits(const QString &lowerCaseUnit, double value, bool *percent);
    static double parseUnits(const QString &lowerCaseUnit, double value, double reference);

    // min-x, min-y, width and height of the "viewbox" attribute, separated by white space
    // and/or one comma, with blanks allowed around the list; none unless there are exactly four.
    static std::optional<std::array<double, 4>> parseViewBoxNumbersForAttributes(const SVGAttributes &attributes);
    // The viewBox-to-viewport transform; none without a readable viewBox or when the
    // viewBox has no area. A viewport of 0 by 0 gives the translation by the negated origin.
    static std::optional<qm::AffineTransform> parseViewBoxForAttributes(const SVGAttributes &attributes,
                                                                        double viewportWidth, double viewportHeight);

    // The text with every length in em or ex rewritten in user units for the given font
    // size (an ex is half an em); lists keep their other items as written.
    static QString resolveFontRelativeUnits(const QString &string, double fontSize);

private:
    enum class Flavour { Fraction, Flagged, Reference };
    static double parse(const QString &string, Flavour flavour, bool *percent, double reference);
    static double convert(const QString &unit, double value, Flavour flavour, bool *percent, double reference);
};
