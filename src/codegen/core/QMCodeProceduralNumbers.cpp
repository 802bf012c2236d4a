// Numbers as the generated code writes them: locale-free, rounded as the C library rounds the
// exact binary value, without the zeros a reader does not need.
#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/core/QMCodeProcedural.h"
#include "foundation/StringAdditions.h"
#include "platform/NumberFormatter.h"

namespace {

// Zero (0 or -0) prints as 0; a negative value that merely rounds to zero keeps its sign.
QString fixed(const char *format, double value)
{
    return qm::NumberFormatter::qformat(format, value == 0 ? 0.0 : value);
}

struct Trim {
    const char *suffix;
    qsizetype drop;
};

// The first rule whose suffix the text ends with drops that many characters.
QString trimmed(QString text, std::initializer_list<Trim> rules)
{
    for (const Trim &rule : rules) {
        if (text.endsWith(QLatin1StringView(rule.suffix))) {
            text.chop(rule.drop);
            break;
        }
    }
    return text;
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000};

// Every coordinate of the code goes through here, so the common case skips the printf-style
// parsing and its string conversions: "%.<places>f" of a finite value below 1e9, rounded as
// the C library rounds the exact binary value (ties to even). Answers false for the rest.
bool writeFixed(double value, int places, char *out, std::size_t &size)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e9) || places < 0 || places > 5)
        return false;
    const double scale = kPowersOfTen[places];
    // magnitude * scale < 2^53: the product's rounding error is exact through fma, and the
    // integer and fraction parts of the rounded product are exact.
    const double product = magnitude * scale;
    const double error = std::fma(magnitude, scale, -product);
    const double whole = std::floor(product);
    const double fraction = product - whole;
    auto units = static_cast<std::uint64_t>(whole);
    // The fraction is a multiple of the product's spacing and the error at most half of it, so
    // only an exact half lets the error decide.
    if (fraction > 0.5 || (fraction == 0.5 && (error > 0 || (error == 0 && (units & 1)))))
        ++units;
    const auto unit = static_cast<std::uint64_t>(scale);
    char *p = out;
    if (std::signbit(value) && value != 0)
        *p++ = '-';
    p = std::to_chars(p, out + 24, units / unit).ptr;
    if (places > 0) {
        *p++ = '.';
        std::uint64_t digits = units % unit;
        for (int i = places - 1; i >= 0; --i, digits /= 10)
            p[i] = char('0' + digits % 10);
        p += places;
    }
    size = std::size_t(p - out);
    return true;
}

// writeFixed, then the first matching rule of trimmed(). The text needs 32 characters.
bool writeFixedTrimmed(int places, double value, std::initializer_list<Trim> rules, char *text, std::size_t &size)
{
    if (!writeFixed(value == 0 ? 0.0 : value, places, text, size))
        return false;
    for (const Trim &rule : rules) {
        const std::size_t length = std::strlen(rule.suffix);
        if (length <= size && std::memcmp(text + size - length, rule.suffix, length) == 0) {
            size -= std::size_t(rule.drop);
            break;
        }
    }
    return true;
}

// fixed() with that many places, then the first matching rule of trimmed().
QString fixedTrimmed(const char *format, int places, double value, std::initializer_list<Trim> rules)
{
    char text[32];
    std::size_t size = 0;
    if (!writeFixedTrimmed(places, value, rules, text, size))
        return trimmed(fixed(format, value), rules);
    return QString::fromLatin1(text, qsizetype(size));
}

constexpr std::initializer_list<Trim> kPrettyFloat2Trims = {{".00", 3}, {"0", 1}};

// Trailing fraction zeros and a bare decimal point go.
std::string trimmedFraction(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The value rounded to 12 significant digits, in positional notation.
std::string twelveSignificantDigits(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 11);
    const std::string text(buffer, result.ptr);
    const bool negative = text.front() == '-';
    const std::size_t exponentAt = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < exponentAt; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::atoi(text.c_str() + exponentAt + 1);
    std::string positional;
    if (exponent < 0) {
        positional = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
    } else if (std::size_t(exponent) + 1 >= digits.size()) {
        positional = digits + std::string(std::size_t(exponent) + 1 - digits.size(), '0');
    } else {
        positional = digits.substr(0, std::size_t(exponent) + 1) + "." + digits.substr(std::size_t(exponent) + 1);
    }
    return (negative ? "-" : "") + trimmedFraction(positional);
}

} // namespace

QString QMCodeProcedural::fullPrettyFloat(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (std::fabs(value) >= 0.001)
        return QString::fromStdString(twelveSignificantDigits(value));
    std::string text = trimmedFraction(qm::NumberFormatter::format("%.3f", value));
    // What rounds to zero is written as zero, without a sign.
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

QString QMCodeProcedural::fullFloat(double value)
{
    QString text = fullPrettyFloat(value);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString QMCodeProcedural::prettyFloat1(double value)
{
    return fixedTrimmed("%1.1f", 1, value, {{"0", 2}});
}

QString QMCodeProcedural::prettyFloat2(double value)
{
    return fixedTrimmed("%1.2f", 2, value, kPrettyFloat2Trims);
}

QString QMCodeProcedural::prettyFloat3(double value)
{
    return fixedTrimmed("%1.3f", 3, value, {{".000", 4}, {"00", 2}, {"0", 1}});
}

QString QMCodeProcedural::float5(double value)
{
    return fixedTrimmed("%1.5f", 5, value, {});
}

QString QMCodeProcedural::alwaysFloat2(double value)
{
    return fixed("%1.2ff", value);
}

QString QMCodeProcedural::alwaysFloat3(double value)
{
    return fixed("%1.3ff", value);
}

QString QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot(double value)
{
    return fixedTrimmed("%1.2f", 2, value, {{".00", 1}});
}

QString QMCodeProcedural::formattedFullPrettyFloat(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(fullPrettyFloat(value));
}

QString QMCodeProcedural::formattedFullFloat(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(fullFloat(value));
}

QString QMCodeProcedural::formattedPrettyFloat1(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(prettyFloat1(value));
}

QString QMCodeProcedural::formattedPrettyFloat2(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(prettyFloat2(value));
}

QString QMCodeProcedural::pointFromNumbers(double x, double y)
{
    const char *format = pointTemplate();
    char xText[32], yText[32];
    std::size_t xSize = 0, ySize = 0;
    if (!format || !writeFixedTrimmed(2, x, kPrettyFloat2Trims, xText, xSize)
        || !writeFixedTrimmed(2, y, kPrettyFloat2Trims, yText, ySize))
        return pointFromExpressionX(formattedPrettyFloat2(x), formattedPrettyFloat2(y));
    // The texts as QChars on the stack: the filling makes the only string.
    char16_t x16[32], y16[32];
    std::copy(xText, xText + xSize, x16);
    std::copy(yText, yText + ySize, y16);
    return qm::stringByFillingPlaces(QLatin1StringView(format),
                                     {QStringView(x16, qsizetype(xSize)), QStringView(y16, qsizetype(ySize))});
}

QString QMCodeProcedural::formattedPrettyFloat3(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(prettyFloat3(value));
}

QString QMCodeProcedural::formattedFloat5(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(float5(value));
}

QString QMCodeProcedural::formattedPrettyFloatWithAtLeastOneZeroAfterDot(double value) const
{
    return numberStringWithAppendedFloatSuffixIfNeeded(prettyFloatWithAtLeastOneZeroAfterDot(value));
}
