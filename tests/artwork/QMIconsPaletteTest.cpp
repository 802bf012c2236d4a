// The palette of the older icon class: its colours and shadows, replacing a colour, and the
// control colour sets with their inner-gradient lookup.
#include <gtest/gtest.h>

#include "artwork/QMIcons.h"
#include "theme/QMStyle.h"

using qm::Color;

namespace {

void expectRgba(const Color &c, double r, double g, double b, double a)
{
    EXPECT_NEAR(c.red, r, 1e-3);
    EXPECT_NEAR(c.green, g, 1e-3);
    EXPECT_NEAR(c.blue, b, 1e-3);
    EXPECT_NEAR(c.alpha, a, 1e-9);
}

TEST(IconsPaletteTest, ColoursAndTheirSharedObjects)
{
    struct Row {
        const char *name;
        QMIcons::ColorEntry getter;
        double r, g, b, a;
    };
    // baseGrayColor: (0.38, 0.42, 0.51) at saturation 0.3 keeps its largest component and hue:
    // the smallest becomes 0.51 × 0.7 and the middle one keeps its place between them.
    const double lo = 0.51 * 0.7, mid = lo + (0.42 - 0.38) / (0.51 - 0.38) * (0.51 - lo);
    const Row rows[] = {
        {"baseGrayColor", QMIcons::baseGrayColor, lo, mid, 0.51, 1},
        {"baseGray50Color", QMIcons::baseGray50Color, 0.5, 0.5, 0.5, 1},
        {"baseBlueColor", QMIcons::baseBlueColor, 0.3, 0.58, 0.8, 1},
        {"baseBlueCursorColor", QMIcons::baseBlueCursorColor, 0, 0.32, 0.86, 1},
        {"baseGreenGroupColor", QMIcons::baseGreenGroupColor, 0.43, 0.66, 0.28, 1},
        {"baseBlueGroupColor", QMIcons::baseBlueGroupColor, 0.35, 0.58, 0.8, 1},
        {"baseOrangeGroupColor", QMIcons::baseOrangeGroupColor, 0.88, 0.62, 0.14, 1},
        {"baseWhiteGroupColor", QMIcons::baseWhiteGroupColor, 1, 1, 1, 1},
        {"triangleColor", QMIcons::triangleColor, 1, 1, 0, 1},
        {"controlShadowWhite", QMIcons::controlShadowWhite, 1, 1, 1, 0.41},
        {"iconShadowColor", QMIcons::iconShadowColor, 0.42, 0.42, 0.42, 0.75},
        {"iconShadowDarkerColor", QMIcons::iconShadowDarkerColor, 0.5, 0.5, 0.5, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectRgba(row.getter(), row.r, row.g, row.b, row.a);
        EXPECT_EQ(&row.getter(), &row.getter());
    }
    // The theme's colour and shadow of the same name are other objects with other values.
    EXPECT_NE(QMIcons::iconShadowColor(), QMStyle::iconShadowColor());
    EXPECT_NE(QMIcons::iconShadow(), QMStyle::iconShadow());
}

TEST(IconsPaletteTest, ShadowsTakeTheirColourEntries)
{
    struct Row {
        const char *name;
        const qm::Shadow &(*getter)();
        const Color &color;
        qm::Size offset;
        double blur;
    };
    // innerShadow is left to the replacement test, which needs it unmade.
    const Row rows[] = {
        {"iconShadow", QMIcons::iconShadow, QMIcons::iconShadowColor(), {0, 1}, 2},
        {"cursorShadow", QMIcons::cursorShadow, QMIcons::iconShadowDarkerColor(), {1, 1}, 1},
        {"cursorPenShadow", QMIcons::cursorPenShadow, QMIcons::iconShadowDarkerColor(), {0.1, 0.1}, 1.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.getter().color, row.color);
        EXPECT_EQ(row.getter().offset, row.offset);
        EXPECT_EQ(row.getter().blurRadius, row.blur);
        EXPECT_EQ(&row.getter(), &row.getter());
    }
}

TEST(IconsPaletteTest, AReplacedColourServesLaterRequestsAndLaterShadowsOnly)
{
    const Color &oldShadowColor = QMIcons::iconShadowColor();
    const Color oldShadowValue = oldShadowColor, oldWhite = QMIcons::controlShadowWhite();
    const qm::Shadow &made = QMIcons::iconShadow();
    const Color red = Color::rgb(1, 0, 0), green = Color::rgb(0, 1, 0, 0.5);

    QMIcons::setColor(&QMIcons::iconShadowColor, red);
    EXPECT_EQ(QMIcons::iconShadowColor(), red);
    EXPECT_EQ(oldShadowColor, oldShadowValue); // the reference handed out before stays valid
    EXPECT_EQ(made.color, oldShadowValue);
    QMIcons::setColor(&QMIcons::iconShadowColor, QMIcons::iconShadowColor()); // its own colour again
    EXPECT_EQ(QMIcons::iconShadowColor(), red);

    QMIcons::setColor(&QMIcons::controlShadowWhite, green);
    EXPECT_EQ(QMIcons::innerShadow().color, green);
    EXPECT_EQ(QMIcons::innerShadow().offset, qm::Size(0, 0));
    EXPECT_EQ(QMIcons::innerShadow().blurRadius, 4);

    QMIcons::setColor(&QMIcons::iconShadowColor, oldShadowValue);
    QMIcons::setColor(&QMIcons::controlShadowWhite, oldWhite);
    QMIcons::setColor(nullptr, red); // nothing to replace
}

TEST(IconsPaletteTest, ControlColourSetsFollowTheirLevels)
{
    const Color base = Color::rgb(0.4, 0.5, 0.6), on = Color::rgb(0.2, 0.7, 0.3);
    const QMIcons::ControlColors set = QMIcons::controlColorsForBaseColor(base, on);
    const auto dark = [](const Color &c, double l) { return Color::rgb(c.red * (1 - l), c.green * (1 - l), c.blue * (1 - l)); };
    const auto light = [](const Color &c, double l) {
        return Color::rgb(c.red + (1 - c.red) * l, c.green + (1 - c.green) * l, c.blue + (1 - c.blue) * l);
    };
    struct ColorRow {
        const char *key;
        const Color &value;
        Color expected;
    };
    const ColorRow colors[] = {
        {"frameColor", set.frameColor, dark(base, 0.1)},
        {"frameColorHi", set.frameColorHi, dark(base, 0.3)},
        {"frameColorLighter", set.frameColorLighter, light(base, 0.1)},
        {"frameColorOn", set.frameColorOn, dark(on, 0.3)},
        {"frameColorOnHi", set.frameColorOnHi, dark(on, 0.4)},
        {"frameColorOnLighter", set.frameColorOnLighter, light(on, 0.4)},
        {"lineColor", set.lineColor, Color::rgb(1, 1, 1)},
    };
    for (const ColorRow &row : colors) {
        SCOPED_TRACE(row.key);
        expectRgba(row.value, row.expected.red, row.expected.green, row.expected.blue, 1);
    }
    struct GradientRow {
        const char *key;
        const qm::Gradient &value;
        Color start, end;
    };
    const GradientRow gradients[] = {
        {"innerGradient", set.innerGradient, dark(base, 0.1), light(base, 0.3)},
        {"innerGradientHi", set.innerGradientHi, dark(base, 0.3), light(base, 0.1)},
        {"innerLighterGradient", set.innerLighterGradient, light(base, 0.4), light(base, 0.7)},
        {"innerGradientOn", set.innerGradientOn, dark(on, 0.1), light(on, 0.3)},
        {"innerGradientOnHi", set.innerGradientOnHi, dark(on, 0.3), light(on, 0.1)},
        {"innerLighterGradientOn", set.innerLighterGradientOn, light(on, 0.4), light(on, 0.7)},
    };
    for (const GradientRow &row : gradients) {
        SCOPED_TRACE(row.key);
        ASSERT_EQ(row.value.colors.size(), 2u);
        EXPECT_EQ(row.value.locations, (std::vector<double>{0, 1}));
        expectRgba(row.value.colors[0], row.start.red, row.start.green, row.start.blue, 1);
        expectRgba(row.value.colors[1], row.end.red, row.end.green, row.end.blue, 1);
    }
    // A new set per request, of equal values.
    const QMIcons::ControlColors again = QMIcons::controlColorsForBaseColor(base, on);
    EXPECT_EQ(again, set);
}

TEST(IconsPaletteTest, InnerGradientLookupByStateAndHighlight)
{
    const QMIcons::ControlColors set = QMIcons::controlColorsForBaseColor(Color::rgb(0.4, 0.5, 0.6), Color::rgb(0.2, 0.7, 0.3));
    struct Row {
        int state;
        bool highlight;
        const qm::Gradient *expected;
    };
    const Row rows[] = {
        {0, false, &set.innerGradient}, {0, true, &set.innerGradientHi},    {1, false, &set.innerGradientOn},
        {1, true, &set.innerGradientOnHi}, {-1, false, &set.innerGradientOn}, {-1, true, &set.innerGradientOnHi},
    };
    for (const Row &row : rows)
        EXPECT_EQ(&QMIcons::innerGradientForState(row.state, row.highlight, set), row.expected)
            << row.state << " " << row.highlight;
}

} // namespace
