#pragma once

#include <optional>

#include <QString>

#include "import/svg/SVGAttributes.h"

// A style attribute ("fill: red; stroke:blue") as property names (lower-cased) to values.
// Names and values are trimmed; declarations without a colon, a name or a value are
// skipped; a later declaration replaces an earlier one.
class SVGCSSStyleParser {
public:
    // None for a null string.
    static std::optional<SVGAttributes> parseString(const QString &string);
};
