/*
 * Reads characters and decimal numbers from attribute text through one moving position that the
 * instance methods share. Each read and each look ahead first calls skip, so even atEnd and peek
 * can move the position. scanDouble passes the position to the static readNumber, which finds how
 * far the literal reaches and then converts it: short plain literals by one division, the others
 * through std::from_chars. The position goes past a number only when one was read, so a caller can
 * try for an optional number and carry on from the same place.
 */
#include "import/svg/SVGScanner.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

SVGScanner::SVGScanner(const QString &text, bool skipCommas) : m_text(text), m_skipCommas(skipCommas) {}

bool SVGScanner::isSpace(QChar c)
{
    return c.isSpace();
}

void SVGScanner::skip()
{
    while (m_position < m_text.size()) {
        const QChar c = m_text.at(m_position);
        if (isSpace(c) || (m_skipCommas && c == QLatin1Char(',')))
            ++m_position;
        else
            break;
    }
}

bool SVGScanner::atEnd()
{
    skip();
    return m_position >= m_text.size();
}

QChar SVGScanner::peek()
{
    skip();
    return m_position < m_text.size() ? m_text.at(m_position) : QChar();
}

bool SVGScanner::scanCharacter(QChar c)
{
    // When commas are skipped, peek has already passed them, so asking for a comma fails. At the
    // end of the text peek gives a null character; without the second test a request for a null
    // character would match there and push the position past the text.
    if (peek() != c || c.isNull())
        return false;
    ++m_position;
    return true;
}

std::optional<double> SVGScanner::scanDouble()
{
    skip();
    qsizetype end = m_position;
    const std::optional<double> value = readNumber(m_text, m_position, &end);
    if (value)
        m_position = end;
    return value;
}

// A number ends where its syntax does, so no separator is needed: "1.5.5-2" reads as 1.5, .5 and
// -2 in three calls.
std::optional<double> SVGScanner::readNumber(const QString &text, qsizetype from, qsizetype *end)
{
    const qsizetype n = text.size();
    // Takes ASCII digits only, unlike QChar::isDigit, because the subtraction of '0' and the
    // narrowing to char further down rely on it.
    auto isDigit = [&](qsizetype i) { return i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    // The literal's pieces are found first and copied once: a path holds hundreds of numbers.
    qsizetype i = from;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const qsizetype mantissaStart = i;
    qsizetype integerDigits = 0, fractionDigits = 0;
    while (isDigit(i)) {
        ++integerDigits;
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        qsizetype j = i + 1;
        while (isDigit(j)) {
            ++fractionDigits;
            ++j;
        }
        // The point belongs to the number when a digit stands on either side of it. A lone "."
        // leaves i in place and is refused just below.
        if (integerDigits > 0 || fractionDigits > 0)
            i = j;
    }
    if (integerDigits == 0 && fractionDigits == 0)
        return std::nullopt;
    const qsizetype mantissaEnd = i;
    // The exponent's sign and digits, after its letter.
    qsizetype exponentStart = i, exponentEnd = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        // j runs ahead and i follows only once a digit is found, so "2em" reads 2 and leaves "em"
        // for a caller that looks for a unit.
        if (isDigit(j)) {
            while (isDigit(j))
                ++j;
            exponentStart = i + 1;
            exponentEnd = j;
            i = j;
        }
    }
    const bool hasExponent = exponentEnd > exponentStart;
    // Most numbers of a drawing have few digits and no exponent: their digits make an exact
    // integer and the places an exact power of ten, so the one division rounds as the full
    // conversion does.
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Fifteen digits stay below 2^53, so the conversion to double is exact, and fractionDigits
    // stays within the table, whose last index is 15. For "-12.50" the digits make 1250 with two
    // places: 1250 / 100 = 12.5, then the sign.
    if (!hasExponent && integerDigits + fractionDigits <= 15) {
        std::uint64_t digits = 0;
        for (qsizetype k = mantissaStart; k < mantissaEnd; ++k)
            if (const char16_t c = text.at(k).unicode(); c != u'.')
                digits = digits * 10 + (c - u'0');
        *end = i;
        const double magnitude = double(digits) / kPowersOfTen[fractionDigits];
        // The sign is put on the double, not the integer, so that "-0" keeps its negative zero.
        return negative ? -magnitude : magnitude;
    }
    std::string literal;
    literal.resize(size_t((negative ? 1 : 0) + (mantissaEnd - mantissaStart) + (hasExponent ? 1 : 0)
                          + (exponentEnd - exponentStart)));
    char *out = literal.data();
    // A leading plus is left out because from_chars refuses it; a plus in the exponent is accepted
    // there and is copied with the digits.
    if (negative)
        *out++ = '-';
    for (qsizetype k = mantissaStart; k < mantissaEnd; ++k)
        *out++ = char(text.at(k).unicode());
    if (hasExponent) {
        *out++ = 'e';
        for (qsizetype k = exponentStart; k < exponentEnd; ++k)
            *out++ = char(text.at(k).unicode());
    }
    *end = i;

    double value = 0;
    const auto [ptr, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    (void)ptr;
    // from_chars leaves value untouched in this case, so the result has to be chosen here.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one is told by the mantissa's digits
        // before the point together with the exponent.
        long long scale = 0;
        const size_t e = literal.find('e');
        if (e != std::string::npos) {
            // Saturates: only the sign of the sum matters here.
            const std::string digits = literal.substr(e + 1);
            long long exponent = 0;
            const bool negative = !digits.empty() && digits[0] == '-';
            // The exponent stops growing once it reaches a thousand million, so it stays below
            // 10^10 and cannot overflow a long long however many digits are written.
            for (char c : digits)
                if (c >= '0' && c <= '9' && exponent < 1'000'000'000)
                    exponent = exponent * 10 + (c - '0');
            scale = negative ? -exponent : exponent;
        }
        const bool negative = literal[0] == '-';
        // Leading zeros of the integer part do not count.
        qsizetype significant = 0;
        bool seen = false;
        for (char c : literal) {
            if (c == '.' || c == 'e')
                break;
            if (c >= '1' && c <= '9')
                seen = true;
            if (seen && c >= '0' && c <= '9')
                ++significant;
        }
        // "1e400" gives 1 + 400, above zero, and so infinity; "1e-400" gives 1 - 400 = -399 and so
        // zero. Both keep the sign of the literal.
        if (significant + scale > 0)
            value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        else
            value = negative ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    return value;
}
