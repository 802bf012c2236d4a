/*
 * Checks the conversion between RGB and hue, saturation and brightness in both directions, with
 * components and hue running from 0 to 1. Fixed cases cover the primaries, greys and hues outside
 * the range; a second test sends pseudo-random colours to Python's colorsys and compares the
 * results, then converts back to the starting colour. That second test is skipped where python3 is
 * not installed.
 */
#include <gtest/gtest.h>

#include <random>

#include "bytecode/INKColor.h"
#include "common/ExternalTool.h"

namespace {

// The alpha is passed along as the fourth component, so callers can check that the conversion
// leaves it alone.
std::array<double, 4> hsba(double r, double g, double b, double a = 1)
{
    std::array<double, 4> out{};
    QMColorGetHSBA(INKColor(qm::Color{r, g, b, a}), out.data());
    return out;
}

qm::Color fromHSBA(double h, double s, double b, double a = 1)
{
    const double v[4] = {h, s, b, a};
    return QMColorCreateWithHSBA(qm::ColorSpace::SRGB, v)->color();
}

} // namespace

TEST(INKColor, HueSaturationBrightness)
{
    struct Case {
        double r, g, b;
        double h, s, v;
    };
    // Hue is a fraction of the full circle, so green is 1/3 and magenta 5/6. Greys and black have
    // no hue of their own and report 0 for hue and saturation.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},         {0, 1, 0, 1.0 / 3, 1, 1}, {0, 0, 1, 2.0 / 3, 1, 1},
        {1, 0, 1, 5.0 / 6, 1, 1},   {0.5, 0.5, 0.5, 0, 0, 0.5}, {0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const auto v = hsba(c.r, c.g, c.b, 0.25);
        EXPECT_NEAR(v[0], c.h, 1e-12) << c.r << c.g << c.b;
        EXPECT_NEAR(v[1], c.s, 1e-12);
        EXPECT_NEAR(v[2], c.v, 1e-12);
        EXPECT_EQ(v[3], 0.25);
    }
    // Hue 1 is the same point of the circle as hue 0, but a negative hue is not wrapped: it yields
    // black and keeps the alpha.
    EXPECT_EQ(fromHSBA(1, 1, 1), fromHSBA(0, 1, 1));
    EXPECT_EQ(fromHSBA(0, 1, 1), (qm::Color{1, 0, 0, 1, qm::ColorSpace::SRGB}));
    EXPECT_EQ(fromHSBA(-0.2, 1, 1, 0.5), (qm::Color{0, 0, 0, 0.5, qm::ColorSpace::SRGB}));
    // Hues that are not finite count as 0; huge ones stay defined.
    EXPECT_EQ(fromHSBA(std::nan(""), 1, 1), fromHSBA(0, 1, 1));
    EXPECT_EQ(fromHSBA(std::numeric_limits<double>::infinity(), 1, 1), fromHSBA(0, 1, 1));
    EXPECT_EQ(fromHSBA(1e300, 1, 1), fromHSBA(0, 1, 1));

    // The starting values are ones the conversion would not produce for this grey, so a write
    // shows. With the flag true, a grey leaves the hue at 0.7 while the saturation is still set to
    // 0. Red likewise keeps a hue of 1 instead of jumping to the equivalent 0; with the flag false
    // it becomes 0.
    double h = 0.7, s = 9, v = 9;
    QMGetHSBFromRGB(&h, &s, &v, true, 0.5, 0.5, 0.5);
    EXPECT_EQ(h, 0.7);
    EXPECT_EQ(s, 0);
    h = 1;
    QMGetHSBFromRGB(&h, &s, &v, true, 1, 0, 0);
    EXPECT_EQ(h, 1);
    QMGetHSBFromRGB(&h, &s, &v, false, 1, 0, 0);
    EXPECT_EQ(h, 0);
}

TEST(INKColor, ConversionsAgreeWithPythonsColorsys)
{
    if (!qmtest::hasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(25);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::array<double, 3>> colors;
    for (int i = 0; i < 300; ++i)
        colors.push_back({unit(random), unit(random), unit(random)});
    // Two equal channels and a pure grey are cases that random doubles practically do not produce.
    colors.push_back({0.2, 0.2, 0.9});
    colors.push_back({0.3, 0.3, 0.3});
    QByteArray input;
    // Seventeen significant digits carry a double through text unchanged, so Python computes on
    // the same values.
    for (const auto &c : colors)
        input += QByteArray::number(c[0], 'g', 17) + ' ' + QByteArray::number(c[1], 'g', 17) + ' '
               + QByteArray::number(c[2], 'g', 17) + '\n';
    const QByteArray out = qmtest::runTool(
        "python3",
        {"-c", "import colorsys, sys\n"
               "for line in sys.stdin:\n"
               "    r, g, b = map(float, line.split())\n"
               "    h, s, v = colorsys.rgb_to_hsv(r, g, b)\n"
               "    print(repr(h), repr(s), repr(v), *map(repr, colorsys.hsv_to_rgb(r, g, b)))\n"},
        input);
    // Without trimming, the final newline would add an empty line and break the count below.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        // The first three fields are the HSV of the colour; the last three are the RGB obtained by
        // treating the same input as HSV.
        const QList<QByteArray> f = lines[qsizetype(i)].split(' ');
        ASSERT_EQ(f.size(), 6);
        const auto [r, g, b] = colors[i];
        const auto v = hsba(r, g, b);
        EXPECT_NEAR(v[0], f[0].toDouble(), 1e-9) << r << " " << g << " " << b;
        EXPECT_NEAR(v[1], f[1].toDouble(), 1e-9);
        EXPECT_NEAR(v[2], f[2].toDouble(), 1e-9);
        // The same three numbers read as hue, saturation and brightness.
        const qm::Color back = fromHSBA(r, g, b);
        EXPECT_NEAR(back.red, f[3].toDouble(), 1e-9);
        EXPECT_NEAR(back.green, f[4].toDouble(), 1e-9);
        EXPECT_NEAR(back.blue, f[5].toDouble(), 1e-9);
        // And the round trip reproduces the colour.
        const qm::Color round = fromHSBA(v[0], v[1], v[2]);
        EXPECT_NEAR(round.red, r, 1e-9);
        EXPECT_NEAR(round.green, g, 1e-9);
        EXPECT_NEAR(round.blue, b, 1e-9);
    }
}
