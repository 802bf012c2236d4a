/*
 * Formats one double by a printf-style pattern without consulting the locale, building on
 * std::to_chars. The format string is scanned once: literal text is copied, and the first
 * conversion is parsed into a Spec, turned into digits by the float or integer routine, and then
 * given its sign and padding in a common last step. Integer conversions take the same double,
 * truncated and saturated. A separate routine writes the shortest text that reads back equal.
 */
#include "platform/NumberFormatter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qm {

namespace {

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // Negative means no precision was given, which differs from an explicit 0.
    int precision = -1;
    char conversion = 0;
};

// Integer conversions of a double: NaN is 0, everything else saturates.
long long toInteger(double v)
{
    if (std::isnan(v))
        return 0;
    // The literal rounds up to 2^63 as a double, one more than long long can hold, so equality
    // must saturate too; casting it would be undefined.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(v);
}

std::string formatFloat(double v, const Spec &spec)
{
    // Large enough for the longest fixed output: below 1e100 there are at most 100 digits before
    // the point, and with a sign, the point and 300 decimals that makes 402 characters.
    char buf[512];
    int precision = spec.precision < 0 ? 6 : spec.precision;
    if (precision > 300)
        precision = 300;
    std::chars_format fmt = std::chars_format::fixed;
    switch (spec.conversion) {
    case 'e': case 'E': fmt = std::chars_format::scientific; break;
    case 'g': case 'G':
        fmt = std::chars_format::general;
        // As in printf, a precision of 0 counts as one significant digit for the general form.
        if (precision == 0)
            precision = 1;
        break;
    default: break;
    }
    std::to_chars_result r;
    if (std::isfinite(v) && fmt == std::chars_format::fixed && std::fabs(v) >= 1e100) {
        // Fixed notation of huge numbers needs more room than the buffer; none of our
        // callers write such numbers, so fall back to the general form.
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
    }
    std::string s(buf, r.ptr);
    // Replaces whatever to_chars wrote, so NaN has one spelling per sign.
    if (std::isnan(v))
        s = std::signbit(v) ? "-nan" : "nan";
    // The # flag keeps the point when no decimals follow: "%#.0f" of 3 gives "3.".
    if (spec.alt && fmt == std::chars_format::fixed && precision == 0 && std::isfinite(v))
        s += '.';
    if (spec.conversion == 'E' || spec.conversion == 'G' || spec.conversion == 'F')
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string formatInteger(double v, const Spec &spec)
{
    char buf[72];
    long long n = toInteger(v);
    std::to_chars_result r;
    switch (spec.conversion) {
    case 'x': case 'X':
        // Negative values wrap to 64 bits, so "%x" of -1 gives sixteen f digits.
        r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(n), 16);
        break;
    case 'u':
        r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(n), 10);
        break;
    case 'c':
        buf[0] = char(n);
        r.ptr = buf + 1;
        break;
    default:
        r = std::to_chars(buf, buf + sizeof buf, n, 10);
        break;
    }
    std::string s(buf, r.ptr);
    if (spec.conversion == 'X')
        for (char &c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    // For integers the precision is a minimum number of digits, not counting the sign: "%.3d" of
    // -5 gives "-005".
    if (spec.precision >= 0) {
        bool negative = !s.empty() && s[0] == '-';
        std::string digits = negative ? s.substr(1) : s;
        if (int(digits.size()) < spec.precision)
            digits.insert(0, size_t(spec.precision) - digits.size(), '0');
        // As in printf, zero with an explicit precision of 0 has no digits at all.
        if (spec.precision == 0 && n == 0)
            digits.clear();
        s = negative ? "-" + digits : digits;
    }
    return s;
}

std::string pad(std::string body, const Spec &spec, bool numeric, bool allowZero)
{
    bool negative = !body.empty() && body[0] == '-';
    bool signedConversion = numeric && spec.conversion != 'u' && spec.conversion != 'x' && spec.conversion != 'X';
    // The sign goes in before the width is measured, because it takes up one of the columns; plus
    // wins over space.
    if (!negative && signedConversion) {
        if (spec.plus)
            body.insert(0, 1, '+');
        else if (spec.space)
            body.insert(0, 1, ' ');
    }
    if (int(body.size()) >= spec.width)
        return body;
    size_t fill = size_t(spec.width) - body.size();
    // Tested before the zero flag, so left alignment overrides zero padding.
    if (spec.left)
        return body + std::string(fill, ' ');
    if (spec.zero && allowZero) {
        // Zeros go after a sign: "%06.1f" of -2.5 has the body "-2.5" and a fill of 2, giving
        // "-002.5".
        size_t at = (!body.empty() && (body[0] == '-' || body[0] == '+' || body[0] == ' ')) ? 1 : 0;
        body.insert(at, fill, '0');
        return body;
    }
    return std::string(fill, ' ') + body;
}

} // namespace

std::string NumberFormatter::format(const char *printfFormat, double value)
{
    std::string out;
    const char *p = printfFormat;
    bool converted = false;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Spec spec;
        for (;; ++p) {
            if (*p == '-') spec.left = true;
            else if (*p == '+') spec.plus = true;
            else if (*p == ' ') spec.space = true;
            else if (*p == '0') spec.zero = true;
            else if (*p == '#') spec.alt = true;
            else break;
        }
        // The limit stops the number growing before it could overflow an int; the last digit
        // accepted can take it to 9999 at most.
        while (*p >= '0' && *p <= '9' && spec.width < 1000)
            spec.width = spec.width * 10 + (*p++ - '0');
        if (*p == '.') {
            ++p;
            spec.precision = 0;
            while (*p >= '0' && *p <= '9' && spec.precision < 1000)
                spec.precision = spec.precision * 10 + (*p++ - '0');
        }
        // Length modifiers are skipped because the argument is a double whatever they say, so
        // "%ld" and "%d" print the same.
        while (*p == 'l' || *p == 'h' || *p == 'q' || *p == 'z' || *p == 'j' || *p == 't')
            ++p;
        spec.conversion = *p;
        // A format ending inside a conversion leaves p on the terminator, so the outer loop ends
        // instead of running past it.
        if (*p)
            ++p;
        // The later conversion is still parsed, so its letters do not leak into the output: "%d of
        // %d" with 3 gives "3 of ".
        if (converted) // one number per format; later conversions print nothing
            continue;
        converted = true;
        switch (spec.conversion) {
        case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
            std::string body = formatFloat(value, spec);
            // Infinity and NaN are padded with spaces even under the zero flag.
            out += pad(body, spec, true, std::isfinite(value));
            break;
        }
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'c':
            // An explicit precision switches off zero padding, as in printf: "%05.3d" of 7 gives
            // two spaces and "007".
            out += pad(formatInteger(value, spec), spec, spec.conversion != 'c', spec.precision < 0);
            break;
        default:
            break;
        }
    }
    return out;
}

QString NumberFormatter::qformat(const char *printfFormat, double value)
{
    return QString::fromStdString(format(printfFormat, value));
}

std::string NumberFormatter::shortest(double value)
{
    // The sign of a NaN is dropped here, whereas format() keeps it.
    if (std::isnan(value))
        return "nan";
    char buf[64];
    // Without a format or precision, to_chars picks the fewest digits that read back to the same
    // value, so 0.1 stays "0.1"; no double needs more than 24 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace qm
