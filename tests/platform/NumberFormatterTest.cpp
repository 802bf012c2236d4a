/*
 * Compares the number formatter with snprintf under the C locale for a table of formats, then
 * states by hand the results for values where C leaves the conversion undefined. A separate test
 * fixes the decimal point whatever locale the process runs in. The shortest form is checked by
 * reading it back with std::from_chars, which ignores the locale too.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/NumberFormatter.h"

using qm::NumberFormatter;

namespace {

struct Case {
    const char *format;
    // A double even for integer formats; the test casts it to long for snprintf, so 42.9 under
    // "%ld" is expected as "42".
    double value;
};

// snprintf in the C locale is the oracle for every format the code writes.
const Case kCases[] = {
    {"%g", 0.5}, {"%g", 100000}, {"%g", 1e6}, {"%g", 1e-5}, {"%g", -0.0}, {"%g", 123.456789},
    {"%.3f", 0.5}, {"%1.3f", -2.0005}, {"%1.2f", 0.125}, {"%1.1f", 0.05}, {"%1.5f", 1.0 / 3},
    {"%3.3f", 7}, {"%.0f", 2.5}, {"%.0f", 3.5}, {"%f", 1e20}, {"%.2f", -0.001}, {"% f", 1},
    {"% g", 2}, {"%+g", 2}, {"%e", 12345.678}, {"%E", 0.000123}, {"%G", 1e-10},
    {"%ld", 42.9}, {"%ld", -42.9}, {"%d", 0}, {"%i", 7}, {"% d", 5}, {"%lu", 17},
    {"%02X", 10}, {"%02lx", 255}, {"%lX", 48879}, {"%02lu", 3}, {"%.4ld", -12}, {"%8.3f", 3.14159},
    {"%-8.2f|", 3.14159}, {"%08.2f", -3.14159}, {"x = %g;", 1.5}, {"%g%%", 50},
};

} // namespace

TEST(NumberFormatter, MatchesCLocalePrintf)
{
    // Copied into a string because the next setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    for (const Case &c : kCases) {
        char expected[128];
        const std::string f = c.format;
        // The second search is needed because the literal text may hold an integer letter: "x =
        // %g;" contains an x, yet its g makes it a floating-point format.
        bool integer = f.find_first_of("diuxXc") != std::string::npos && f.find_first_of("fFeEgG") == std::string::npos;
        if (integer)
            std::snprintf(expected, sizeof expected, c.format, static_cast<long>(c.value));
        else
            std::snprintf(expected, sizeof expected, c.format, c.value);
        EXPECT_EQ(NumberFormatter::format(c.format, c.value), expected) << c.format << " " << c.value;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberFormatter, IgnoresTheProcessLocale)
{
    // The suite also runs under LC_ALL=de_DE.UTF-8, where printf would write "0,5".
    EXPECT_EQ(NumberFormatter::format("%g", 0.5), "0.5");
    EXPECT_EQ(NumberFormatter::format("%1.3f", 1234.5), "1234.500");
    EXPECT_EQ(NumberFormatter::qformat("%.2f", -0.25), QStringLiteral("-0.25"));
}

TEST(NumberFormatter, NonFiniteAndHugeValuesAreDefined)
{
    // C++ does not define the conversion of NaN or an out-of-range double to an integer, so the
    // formatter has its own rule: NaN gives 0 and larger magnitudes stop at the 64-bit limits.
    EXPECT_EQ(NumberFormatter::format("%ld", std::nan("")), "0");
    EXPECT_EQ(NumberFormatter::format("%ld", 1e300), "9223372036854775807");
    EXPECT_EQ(NumberFormatter::format("%ld", -INFINITY), "-9223372036854775808");
    EXPECT_EQ(NumberFormatter::format("%g", INFINITY), "inf");
    // Zero padding does not apply to infinities: the four characters of "-inf" are filled up to
    // eight with spaces.
    EXPECT_EQ(NumberFormatter::format("%08.2f", -INFINITY), "    -inf");
    EXPECT_EQ(NumberFormatter::format("%g", std::nan("")), "nan");
}

TEST(NumberFormatter, ShortestReadsBackExactly)
{
    // The list reaches from the smallest subnormal, 5e-324, to the largest finite double.
    for (double v : {0.1, 1.0 / 3, 1e-300, 123456789.125, -0.0, 5e-324, 1.7976931348623157e308}) {
        const std::string s = NumberFormatter::shortest(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        EXPECT_EQ(back, v) << s;
    }
    EXPECT_EQ(NumberFormatter::shortest(0.5), "0.5");
    EXPECT_EQ(NumberFormatter::shortest(20), "20");
}
