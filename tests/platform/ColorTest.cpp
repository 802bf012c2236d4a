/*
 * Checks colours by converting them to hue, saturation and brightness and back, by feeding in
 * out-of-range numbers, and by changing spaces and blending. Components and alpha are plain
 * numbers, and the space travels with them as a tag. Hue is a fraction of a turn, so the primary
 * and secondary colours sit at multiples of 1/6.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/Color.h"

using qm::Color;
using qm::ColorSpace;

TEST(Color, HSBOfKnownColours)
{
    struct Case { double r, g, b, h, s, v; };
    // Greys and black have no hue of their own and report 0. In the last row blue pulls the hue to
    // -0.2 / 6, which wraps to 1 - 0.2 / 6.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},
        {1, 1, 0, 1.0 / 6, 1, 1},
        {0, 1, 0, 2.0 / 6, 1, 1},
        {0, 0.5, 0.5, 3.0 / 6, 1, 0.5},
        {0, 0, 1, 4.0 / 6, 1, 1},
        {1, 0, 1, 5.0 / 6, 1, 1},
        {1, 0.5, 0.5, 0, 0.5, 1},
        {0.25, 0.25, 0.25, 0, 0, 0.25},
        {0, 0, 0, 0, 0, 0},
        {1, 0, 0.2, 1 - 0.2 / 6, 1, 1},
    };
    for (const Case &c : cases) {
        double h, s, v;
        Color::rgb(c.r, c.g, c.b).getHSB(&h, &s, &v);
        EXPECT_NEAR(h, c.h, 1e-12) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(s, c.s, 1e-12);
        EXPECT_NEAR(v, c.v, 1e-12);
        const Color back = Color::hsb(h, s, v);
        EXPECT_NEAR(back.red, c.r, 1e-12);
        EXPECT_NEAR(back.green, c.g, 1e-12);
        EXPECT_NEAR(back.blue, c.b, 1e-12);
    }
}

TEST(Color, HSBRoundTripsAcrossTheCube)
{
    // Covers 125 colours in steps of a quarter, including the grey diagonal and ties between
    // components, where a hue formula has to choose a branch.
    for (int r = 0; r <= 4; ++r)
        for (int g = 0; g <= 4; ++g)
            for (int b = 0; b <= 4; ++b) {
                const Color c = Color::rgb(r / 4.0, g / 4.0, b / 4.0, 0.5);
                const Color back = Color::hsb(c.hue(), c.saturation(), c.brightness(), c.alpha);
                EXPECT_NEAR(back.red, c.red, 1e-12);
                EXPECT_NEAR(back.green, c.green, 1e-12);
                EXPECT_NEAR(back.blue, c.blue, 1e-12);
                EXPECT_EQ(back.alpha, 0.5);
                EXPECT_GE(c.hue(), 0);
                // Hue stays below 1, so red has the single value 0.
                EXPECT_LT(c.hue(), 1);
            }
}

TEST(Color, HueWrapsAndBadNumbersStayFinite)
{
    const Color red = Color::hsb(1, 1, 1);
    EXPECT_EQ(red.red, 1);
    EXPECT_EQ(red.green, 0);
    const Color alsoRed = Color::hsb(-1, 1, 1);
    EXPECT_EQ(alsoRed.red, 1);
    // Saturation 2 and brightness 1.5 are limited to 1, while hue wraps instead.
    const Color bright = Color::hsb(0, 2, 1.5);
    EXPECT_EQ(bright.red, 1);
    EXPECT_EQ(bright.green, 0);
    // A NaN hue acts as hue 0, which gives red.
    const Color nanHue = Color::hsb(NAN, 1, 1);
    EXPECT_EQ(nanHue.red, 1);
    EXPECT_EQ(nanHue.green, 0);
}

TEST(Color, SpacesAreTags)
{
    const Color grey = Color::white(0.4, 0.8);
    EXPECT_TRUE(grey.isGrayscaleSpace());
    EXPECT_EQ(grey.red, 0.4);
    EXPECT_EQ(grey.blue, 0.4);
    EXPECT_EQ(grey.saturation(), 0);
    EXPECT_EQ(grey.brightness(), 0.4);

    const Color c = Color::rgb(0.1, 0.2, 0.3, 1, ColorSpace::DeviceRGB);
    // Going from one RGB space to another changes the tag and leaves the numbers exactly as they
    // were.
    const Color s = c.convertedTo(ColorSpace::SRGB);
    EXPECT_EQ(s.space, ColorSpace::SRGB);
    EXPECT_EQ(s.red, 0.1);
    EXPECT_EQ(s.blue, 0.3);

    const Color g = Color::rgb(1, 1, 1).convertedTo(ColorSpace::GenericGray);
    EXPECT_NEAR(g.red, 1, 1e-12);
    // A grey keeps its level in each of the three components, so code reading red, green or blue
    // needs no special case.
    EXPECT_EQ(g.red, g.blue);
    EXPECT_EQ(grey.convertedTo(ColorSpace::CalibratedRGB).green, 0.4);
    EXPECT_EQ(grey.withAlpha(0.1).alpha, 0.1);
}

TEST(Color, HighlightAndShadowBlendTowardOpaqueWhiteAndBlack)
{
    const Color c = Color::rgb(0.2, 0.4, 0.6, 0.5);
    struct Case { Color actual, expected; };
    // At level 0.5, red goes from 0.2 to 0.2 + 0.8 * 0.5 = 0.6 and alpha from 0.5 to 0.75, since
    // the target is opaque. Levels are limited to 0..1, so 2 gives full white and -1 changes
    // nothing. A fraction is the share of the other colour: 0.75 * 0.2 + 0.25 * 1 = 0.4.
    const Case cases[] = {
        {c.highlightWithLevel(0.5), Color::rgb(0.6, 0.7, 0.8, 0.75)},
        {c.shadowWithLevel(0.5), Color::rgb(0.1, 0.2, 0.3, 0.75)},
        {c.highlightWithLevel(0), c},
        {c.highlightWithLevel(2), Color::rgb(1, 1, 1, 1)},
        {c.shadowWithLevel(-1), c},
        {c.blendedColorWithFraction(0.25, Color::rgb(1, 0, 0, 1)), Color::rgb(0.4, 0.3, 0.45, 0.625)},
    };
    for (const Case &k : cases) {
        EXPECT_NEAR(k.actual.red, k.expected.red, 1e-12);
        EXPECT_NEAR(k.actual.green, k.expected.green, 1e-12);
        EXPECT_NEAR(k.actual.blue, k.expected.blue, 1e-12);
        EXPECT_NEAR(k.actual.alpha, k.expected.alpha, 1e-12);
        EXPECT_EQ(k.actual.space, ColorSpace::CalibratedRGB);
    }
}
