#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "expressions/PLError.h"
#include "expressions/PLToken.h"

// Turns an expression text into tokens.
class PLScanner {
public:
    // The tokens of the text, the last one always the end token, or none when the text
    // cannot be scanned. With an error slot the scan is strict and a failure stores its
    // error there; without one it is lenient (for syntax colouring) and only an unknown
    // character fails.
    static std::optional<std::vector<PLToken>> scanCode(const QString &code, PLSource source,
                                                        bool includeComments, PLError *error);
    // The value of a number token's text: digits accumulated in double arithmetic, then
    // divided by ten once per fraction digit.
    static double floatFromString(const QString &text);
};
