#pragma once

#include <string>

#include <QString>

namespace qm {

// The one locale-free number formatter for everything written into code, expressions,
// SVG, CSS and archives. Formats follow printf for a single number:
// "%g", "%.3f", "%1.3f", "%.2g", "%d", "%i", "%ld", "%x", "%02X" and the like.
class NumberFormatter {
public:
    static std::string format(const char *printfFormat, double value);
    static QString qformat(const char *printfFormat, double value);
    // Shortest text that reads back to the same double.
    static std::string shortest(double value);
    // Like "%g".
    static std::string g(double value) { return format("%g", value); }
};

} // namespace qm
