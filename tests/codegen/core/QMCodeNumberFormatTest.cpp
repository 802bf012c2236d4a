/*
 * Checks the number-to-text functions of QMCodeProcedural in three ways: against a table of
 * literal results, against Python's % operator, and against the C-style conversion of
 * qm::NumberFormatter. The last two tests obtain plain fixed-place text from the reference, pass
 * it through the local trimming helper where the format trims, and compare that with the function
 * under test. The helper is thus a second statement of the trimming rules and has to change
 * together with them. Random inputs come from engines with fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CodeTestSupport.h"
#include "common/ExternalTool.h"
#include "platform/NumberFormatter.h"

namespace {

using Format = QString (*)(double);

// The trimming each pretty format applies to its C conversion.
QString trimmed(QString text, int places)
{
    // The suffixes are matched as text, so the input must already carry exactly the given number
    // of decimals.
    switch (places) {
    case 1:
        // With one decimal a final 0 is the decimal itself, so the point goes with it: "10.0"
        // becomes "10", while "2.5" stays.
        if (text.endsWith('0'))
            text.chop(2);
        break;
    case 2:
        // The longer suffix is tested first; the other way round "3.00" would stop at "3.0"
        // instead of "3".
        if (text.endsWith(".00"))
            text.chop(3);
        else if (text.endsWith('0'))
            text.chop(1);
        break;
    case 3:
        // Longest suffix first again: "2.000" gives "2", "1.500" gives "1.5" and "1.250" gives
        // "1.25".
        if (text.endsWith(".000"))
            text.chop(4);
        else if (text.endsWith("00"))
            text.chop(2);
        else if (text.endsWith('0'))
            text.chop(1);
        break;
    // Five places end up here, because float5 keeps its zeros: 0.5 stays "0.50000".
    default:
        break;
    }
    return text;
}

} // namespace

TEST(QMCodeNumberFormat, PrettyFormatsDropWhatTheReaderDoesNotNeed)
{
    // Signs near zero differ between the formats. A true -0.0 prints as "0", but prettyFloat1 and
    // prettyFloat2 keep the minus of a value that only rounds to zero, so -0.04 gives "-0";
    // fullPrettyFloat drops it there too, so -0.0004 gives "0".
    const struct {
        Format format;
        double value;
        const char *text;
    } cases[] = {
        {QMCodeProcedural::prettyFloat1, 2, "2"},
        {QMCodeProcedural::prettyFloat1, 2.5, "2.5"},
        {QMCodeProcedural::prettyFloat1, 10, "10"},
        {QMCodeProcedural::prettyFloat1, -0.0, "0"},
        {QMCodeProcedural::prettyFloat1, -0.04, "-0"},
        {QMCodeProcedural::prettyFloat2, 1.5, "1.5"},
        {QMCodeProcedural::prettyFloat2, 3, "3"},
        {QMCodeProcedural::prettyFloat2, 1.75, "1.75"},
        {QMCodeProcedural::prettyFloat2, -0.001, "-0"},
        {QMCodeProcedural::prettyFloat2, -0.0, "0"},
        {QMCodeProcedural::prettyFloat3, 1.5, "1.5"},
        {QMCodeProcedural::prettyFloat3, 1.25, "1.25"},
        {QMCodeProcedural::prettyFloat3, 2, "2"},
        {QMCodeProcedural::prettyFloat3, 0.0004, "0"},
        {QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot, 2, "2.0"},
        {QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot, 1.5, "1.50"},
        {QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot, 1.25, "1.25"},
        {QMCodeProcedural::alwaysFloat2, 1, "1.00f"},
        {QMCodeProcedural::alwaysFloat3, 0, "0.000f"},
        {QMCodeProcedural::alwaysFloat3, -0.0, "0.000f"},
        {QMCodeProcedural::float5, 0.5, "0.50000"},
        {QMCodeProcedural::fullPrettyFloat, 100, "100"},
        {QMCodeProcedural::fullPrettyFloat, 0.1, "0.1"},
        {QMCodeProcedural::fullPrettyFloat, 1234567.891, "1234567.891"},
        {QMCodeProcedural::fullPrettyFloat, 1.0 / 3, "0.333333333333"},
        {QMCodeProcedural::fullPrettyFloat, -2.0 / 3, "-0.666666666667"},
        {QMCodeProcedural::fullPrettyFloat, 999999999999.6, "1000000000000"},
        {QMCodeProcedural::fullPrettyFloat, 1e20, "100000000000000000000"},
        {QMCodeProcedural::fullPrettyFloat, 0.00123456789012345, "0.00123456789012"},
        {QMCodeProcedural::fullPrettyFloat, 0.0006, "0.001"},
        {QMCodeProcedural::fullPrettyFloat, 0.0004, "0"},
        {QMCodeProcedural::fullPrettyFloat, -0.0004, "0"},
        {QMCodeProcedural::fullPrettyFloat, -0.0, "0"},
        {QMCodeProcedural::fullFloat, 100, "100.0"},
        {QMCodeProcedural::fullFloat, 0.1, "0.1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.format(c.value), c.text) << c.value;
}

// The fixed formats round like Python's % operator (the C library's conversion of the exact
// binary value), on random doubles and on halfway cases; one Python run checks them all, and
// the suite's second run under a German locale must give the same text.
TEST(QMCodeNumberFormat, FixedFormatsAgreeWithPython)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is missing";
    // 1.005 and 2.675 have no exact binary form, so their rounding follows the stored value; 0.125
    // and 0.0625 are exact, hence true ties at two and three places.
    std::vector<double> values = {1.005, 2.675, -0.001, 0.125, 0.0625, -2.5, 1e-7, -1e-7, 123456.789, 0.045, 1.0005,
                                  0.95, 0.995, 9.9995, 999999999.995, 999999999.9999, 1e9, -1e9 - 0.5, 4503599627370497.0,
                                  5e-324};
    std::mt19937_64 random(20240611);
    // The exponent is drawn evenly, not the value, so small magnitudes turn up as often as large
    // ones.
    std::uniform_real_distribution<double> magnitude(-6, 10);
    std::uniform_int_distribution<int> sign(0, 1);
    for (int i = 0; i < 400; ++i)
        values.push_back((sign(random) ? -1 : 1) * std::pow(10.0, magnitude(random)));
    // Coordinates as drawings hold them, and the halfway cases of each place count.
    std::uniform_int_distribution<int> hundredths(-500000, 500000);
    for (int i = 0; i < 200; ++i) {
        // One n serves several place counts: 12345 gives 123.45, then 123.455, 12.3455 and
        // 1234.55, which lie at or next to a tie for two, three and one places.
        const int n = hundredths(random);
        values.push_back(n / 100.0);
        values.push_back(n / 100.0 + 0.005);
        values.push_back(n / 1000.0 + 0.0005);
        values.push_back(n / 10.0 + 0.05);
    }

    QByteArray input;
    // Seventeen significant digits bring a double back unchanged, so Python formats the same
    // binary value.
    for (double value : values)
        input += QByteArray::fromStdString(qm::NumberFormatter::format("%.17g", value)) + '\n';
    const QByteArray out = qmtest::runTool(
        "python3", {"-c", "import sys\n"
                          "for line in sys.stdin:\n"
                          "    x = float(line)\n"
                          "    print(' '.join(f % x for f in ('%1.1f', '%1.2f', '%1.3f', '%1.5f')))\n"},
        input);
    // The final newline has to go before the split, or an empty last item would make the count one
    // too high.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(values.size()));
    // These functions, the place counts and the columns printed by Python run in parallel; f picks
    // one of each.
    const Format formats[] = {QMCodeProcedural::prettyFloat1, QMCodeProcedural::prettyFloat2,
                              QMCodeProcedural::prettyFloat3, QMCodeProcedural::float5};
    const int places[] = {1, 2, 3, 5};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QList<QByteArray> expected = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(expected.size(), 4);
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(formats[f](values[i]), trimmed(QString::fromLatin1(expected[f]), places[f]))
                << values[i] << " with " << places[f] << " places";
    }
}

// The fixed formats write digits themselves where they can: on many values, halfway cases and
// their neighbours, they agree with the general formatter's C conversion.
TEST(QMCodeNumberFormat, FixedFormatsAgreeWithTheGeneralFormatter)
{
    // A negative zero equals 0 and is replaced by the positive one, since the formats print it
    // without a sign. Values that merely round to zero keep theirs.
    const auto reference = [](const char *format, double value) {
        return QString::fromStdString(qm::NumberFormatter::format(format, value == 0 ? 0.0 : value));
    };
    std::vector<double> values;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-8, 10);
    std::uniform_int_distribution<long long> units(-200000000, 200000000);
    for (int i = 0; i < 20000; ++i) {
        values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, magnitude(random)));
        // With i a multiple of 4, units 12 and scale 100 this yields 0.125, a tie at two places;
        // its neighbours must round to 0.12 and 0.13.
        const double half = (double(units(random)) + 0.5) / double(1 << (i % 4));
        for (double scale : {10.0, 100.0, 1000.0, 100000.0}) {
            values.push_back(half / scale);
            values.push_back(std::nextafter(half / scale, 0.0));
            values.push_back(std::nextafter(half / scale, 1e300));
        }
    }
    // Only the first ten mismatches are reported, so a systematic error over 260,000 values stays
    // readable; the total still decides.
    int mismatches = 0;
    for (double value : values) {
        const QString two = reference("%1.2f", value);
        const QString expected[] = {trimmed(reference("%1.1f", value), 1), trimmed(two, 2),
                                    trimmed(reference("%1.3f", value), 3), reference("%1.5f", value)};
        const QString actual[] = {QMCodeProcedural::prettyFloat1(value), QMCodeProcedural::prettyFloat2(value),
                                  QMCodeProcedural::prettyFloat3(value), QMCodeProcedural::float5(value)};
        for (int f = 0; f < 4; ++f)
            if (actual[f] != expected[f] && ++mismatches <= 10)
                ADD_FAILURE() << qm::NumberFormatter::format("%.17g", value) << ": " << actual[f].toStdString()
                              << " instead of " << expected[f].toStdString();
        // This format removes a single zero, and only from ".00": 2 gives "2.0" while 1.5 stays
        // "1.50".
        if (QMCodeProcedural::prettyFloatWithAtLeastOneZeroAfterDot(value)
                != (two.endsWith(QLatin1String(".00")) ? two.chopped(1) : two)
            && ++mismatches <= 10)
            ADD_FAILURE() << qm::NumberFormatter::format("%.17g", value);
    }
    EXPECT_EQ(mismatches, 0);
}
