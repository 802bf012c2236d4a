#pragma once

#include <optional>

#include <QString>

#include "platform/Color.h"

// SVG colour values: "#rgb", "#rrggbb", rgb() in bytes or percentages, and the 147 colour
// keywords of SVG 1.1 with their standard values, plus "none" (transparent). A fourth rgb()
// value (rgba) is not read, and four- or eight-digit hexadecimal forms are refused.
class SVGColorParser {
public:
    // Trimmed and lower-cased first; none for a null string or unreadable text.
    static std::optional<qm::Color> parseString(const QString &string);
    // The keyword lookup alone, after trimming and lower-casing.
    static std::optional<qm::Color> parseSystemColorString(const QString &string);
    // The keyword table's colour for the text exactly as given (lower case).
    static std::optional<qm::Color> parseNameColor(const QString &string);
    // Lower-cased text with its "#".
    static std::optional<qm::Color> parseHexColor(const QString &string);
    static std::optional<qm::Color> parseRGBColor(const QString &string);
    static std::optional<qm::Color> parseByteRGBColor(const QString &string);
    static std::optional<qm::Color> parsePercentRGBColor(const QString &string);

private:
    static std::optional<qm::Color> parseRGBNumbers(const QString &string, bool percent);
};

// Calibrated RGB from components 0…255 (divided by 255, not limited), alpha 1.
qm::Color colorWithByteRed(double red, double green, double blue);
// The text trimmed of blanks and tabs and lower-cased.
QString stringForComparision(const QString &string);
