// The palette of the interface artwork, worked out here from its rules.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "ArtworkTestSupport.h"
#include "artwork/QMStylebook.h"

using qm::Color;

namespace {

// Recomputes the interface palette with plain arithmetic and compares it with what QMStylebook
// hands out. The small helpers derive lighter, darker and more saturated colours from a few base
// values, and a table sets each result beside its getter. Further tests look at object identity,
// gradient stops and shadow values, and the last one draws a gradient to check its pixels. The
// helpers do not call QMStylebook, so a mistake in its colour rules cannot hide in the expected
// values.
struct Rgba {
    // Components run from 0 to 1. The default alpha lets the table write opaque colours with three
    // values.
    double r, g, b, a = 1;
};
Rgba paletteGrey(double w, double a = 1) { return {w, w, w, a}; }
// Moves each component the fraction l of its way to 1 and keeps alpha: 0.252 with l = 0.5 gives
// 0.252 + 0.748 × 0.5 = 0.626.
Rgba lighter(Rgba c, double l) { return {c.r + (1 - c.r) * l, c.g + (1 - c.g) * l, c.b + (1 - c.b) * l, c.a}; }
// Scales each component towards 0 and keeps alpha: 0.469 with l = 0.2 gives 0.3752.
Rgba darker(Rgba c, double l) { return {c.r * (1 - l), c.g * (1 - l), c.b * (1 - l), c.a}; }
// Saturation S with hue and brightness kept: the largest component stays, the smallest
// becomes max × (1 − S), and the middle one keeps its place between them.
Rgba saturated(Rgba c, double s)
{
    const double hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // For the selection blue, hi is 0.976 and s is 0.935, so the smallest component drops from
    // 0.344 to 0.976 × 0.065 = 0.0634.
    const double newLo = hi * (1 - s);
    // A grey has hi equal to lo and would divide by zero, so it is returned unchanged whatever s
    // is. Otherwise the middle component keeps its relative place: green 0.622 lies 0.44 of the
    // way from 0.344 to 0.976, and lands at about 0.465 between 0.0634 and 0.976.
    const auto move = [&](double v) { return hi == lo ? v : newLo + (v - lo) / (hi - lo) * (hi - newLo); };
    return {move(c.r), move(c.g), move(c.b), c.a};
}

struct PaletteRow {
    const char *name;
    // Returns a reference, which lets the test compare addresses as well as values.
    const Color &(*getter)();
    Rgba expected;
};

TEST(StylebookPaletteTest, EveryColourFollowsItsRule)
{
    // Base colours that several rows derive from, so changing one here moves the expected value of
    // each row built on it.
    const Rgba stat = paletteGrey(0.252), stripe{0.18, 0.179, 0.179}, selTop{0.344, 0.622, 0.976};
    const Rgba tbAcc{0.469, 0.471, 0.469};
    const std::vector<PaletteRow> rows = {
        {"borderColor", QMStylebook::borderColor, paletteGrey(0.67)},
        {"separatorColor", QMStylebook::separatorColor, paletteGrey(0.613)},
        {"backgroundGradientBottom", QMStylebook::backgroundGradientBottom, paletteGrey(0.119)},
        {"backgroundGradientTop", QMStylebook::backgroundGradientTop, paletteGrey(0.205)},
        {"staticTextColor", QMStylebook::staticTextColor, stat},
        {"lighterStaticTextColor", QMStylebook::lighterStaticTextColor, lighter(stat, 0.5)},
        {"buttonSymbolColor", QMStylebook::buttonSymbolColor, paletteGrey(0.348)},
        {"tableTextColor", QMStylebook::tableTextColor, stat},
        {"inspectorButtonGradientColor1", QMStylebook::inspectorButtonGradientColor1, paletteGrey(1)},
        {"inspectorButtonGradientColor2", QMStylebook::inspectorButtonGradientColor2, paletteGrey(0.918)},
        {"darkerSeparatorColor", QMStylebook::darkerSeparatorColor, paletteGrey(0.082)},
        {"stripeBaseColor", QMStylebook::stripeBaseColor, stripe},
        {"toolbarGradientColor", QMStylebook::toolbarGradientColor, stripe},
        {"toolbarGradientColor2", QMStylebook::toolbarGradientColor2, stripe},
        {"centerHeaderToolbarGradientColor1", QMStylebook::centerHeaderToolbarGradientColor1, lighter(stripe, 0.1)},
        {"centerHeaderToolbarGradientColor", QMStylebook::centerHeaderToolbarGradientColor, lighter(stripe, 0.1)},
        {"connectionColor", QMStylebook::connectionColor, {0.42, 0.048, 0.704}},
        {"darkHighlightOverlay", QMStylebook::darkHighlightOverlay, paletteGrey(0, 0.158)},
        {"tableSelectionColorTop", QMStylebook::tableSelectionColorTop, selTop},
        {"tableSelectionColorBottom", QMStylebook::tableSelectionColorBottom, saturated(selTop, 0.935)},
        {"textFieldBackgroundColor", QMStylebook::textFieldBackgroundColor, paletteGrey(1)},
        {"invalidColor", QMStylebook::invalidColor, {0.8, 0.32, 0.32}},
        {"inspectorBoxBottomColor", QMStylebook::inspectorBoxBottomColor, paletteGrey(0.913)},
        {"lightSeparatorColor", QMStylebook::lightSeparatorColor, paletteGrey(0.705)},
        {"tabTitleColor", QMStylebook::tabTitleColor, paletteGrey(1, 0.83)},
        {"tbAccNormalColor", QMStylebook::tbAccNormalColor, tbAcc},
        {"tbAccOver", QMStylebook::tbAccOver, darker(tbAcc, 0.2)},
        {"tbAccHighlight", QMStylebook::tbAccHighlight, darker(tbAcc, 0.3)},
        {"tableTextColorSelected", QMStylebook::tableTextColorSelected, paletteGrey(1)},
        {"thumbnailFrame", QMStylebook::thumbnailFrame, paletteGrey(0.5)},
        {"displayColorOff", QMStylebook::displayColorOff, {0.122, 0.121, 0.121}},
        {"disconnectedColor", QMStylebook::disconnectedColor, paletteGrey(0.701)},
        {"connectedColor", QMStylebook::connectedColor, {0.052, 0.848, 0.164}},
        {"highlightBlueColor", QMStylebook::highlightBlueColor, {0.128, 0.549, 1}},
    };
    // Guards against a row lost from the table, which the loop could not notice.
    EXPECT_EQ(rows.size(), 34u);
    for (const PaletteRow &row : rows) {
        SCOPED_TRACE(row.name);
        const Color &c = row.getter();
        // So tight a tolerance needs components held as real numbers; rounding 0.252 to 8 bits
        // would give 64/255, about 0.001 off.
        EXPECT_NEAR(c.red, row.expected.r, 1e-9);
        EXPECT_NEAR(c.green, row.expected.g, 1e-9);
        EXPECT_NEAR(c.blue, row.expected.b, 1e-9);
        EXPECT_NEAR(c.alpha, row.expected.a, 1e-9);
        EXPECT_EQ(&row.getter(), &c); // built once
    }
    // The reference values the rules give, rounded.
    EXPECT_NEAR(QMStylebook::lighterStaticTextColor().red, 0.626, 1e-9);
    EXPECT_NEAR(QMStylebook::centerHeaderToolbarGradientColor1().red, 0.262, 1e-9);
    EXPECT_NEAR(QMStylebook::tbAccOver().red, 0.3752, 1e-9);
    const Color &bottom = QMStylebook::tableSelectionColorBottom();
    // Looser than the other checks because 0.063 and 0.465 are rounded from 0.06344 and 0.46485.
    EXPECT_NEAR(bottom.red, 0.063, 0.001);
    EXPECT_NEAR(bottom.green, 0.465, 0.001);
    EXPECT_NEAR(bottom.blue, 0.976, 1e-9);
    EXPECT_EQ(QMStylebook::buttonSymbolColor().red, QMStylebook::buttonSymbolColor().blue); // neutral
}

// Comparing addresses tells one shared object from two equal ones: the table text colour is the
// static text colour itself, while the two toolbar colours match the stripe base in value but are
// distinct objects from each other.
TEST(StylebookPaletteTest, SharedAndSeparateObjects)
{
    EXPECT_EQ(&QMStylebook::tableTextColor(), &QMStylebook::staticTextColor());
    EXPECT_EQ(QMStylebook::toolbarGradientColor(), QMStylebook::stripeBaseColor());
    EXPECT_EQ(QMStylebook::toolbarGradientColor2(), QMStylebook::stripeBaseColor());
    EXPECT_NE(&QMStylebook::toolbarGradientColor(), &QMStylebook::toolbarGradientColor2());
    EXPECT_NE(&QMStylebook::centerHeaderToolbarGradientColor(), &QMStylebook::centerHeaderToolbarGradientColor1());
    EXPECT_EQ(&QMStylebook::inspectorButtonGradient(), &QMStylebook::inspectorButtonGradient());
    EXPECT_EQ(&QMStylebook::toolbarTextShadow(), &QMStylebook::toolbarTextShadow());
}

TEST(StylebookPaletteTest, GradientsAndShadows)
{
    // Compares only the red component, which is enough to tell apart the greys listed here. The
    // size check comes first so that the loop cannot index past the stops; when it fails it leaves
    // this lambda only, and the test goes on.
    const auto expectStops = [](const qm::Gradient &g, std::vector<double> greys, std::vector<double> at) {
        ASSERT_EQ(g.colors.size(), greys.size());
        EXPECT_EQ(g.locations, at);
        for (size_t i = 0; i < greys.size(); ++i)
            EXPECT_NEAR(g.colors[i].red, greys[i], 1e-9) << i;
    };
    // The middle stop is the mean of the ends: (0.205 + 0.119) / 2 = 0.162.
    expectStops(QMStylebook::backgroundGradient(), {0.205, 0.162, 0.119}, {0, 0.5, 1});
    // Again the mean of the ends, (1 + 0.918) / 2 = 0.959, but placed at 0.43 instead of halfway.
    expectStops(QMStylebook::inspectorButtonGradient(), {1, 0.959, 0.918}, {0, 0.43, 1});
    expectStops(QMStylebook::centerStripeGradient(), {0.262, 0.262}, {0, 1});
    EXPECT_EQ(QMStylebook::tableSelectionGradient().colors,
              (std::vector<Color>{QMStylebook::tableSelectionColorTop(), QMStylebook::tableSelectionColorBottom()}));

    struct ShadowRow {
        const qm::Shadow &shadow;
        // As grey is compared with red alone, a tint in green or blue would pass unnoticed.
        double grey, alpha, dx, dy, blur;
    };
    for (const ShadowRow &row : {ShadowRow{QMStylebook::windowHighlight(), 1, 0.2, 0.1, -1.1, 0},
                                 ShadowRow{QMStylebook::toolbarTextShadow(), 0, 0.36, 0.1, 1.1, 0},
                                 ShadowRow{QMStylebook::headerTextShadow(), 1, 1, 0.1, -1.1, 0},
                                 ShadowRow{QMStylebook::exportIconShadow(), 0, 0.51, 0.1, -1.1, 1.5}}) {
        // Exact comparison works for values stored as written; a shadow colour that came out of a
        // calculation would need a tolerance.
        EXPECT_EQ(row.shadow.color.red, row.grey);
        EXPECT_EQ(row.shadow.color.alpha, row.alpha);
        EXPECT_EQ(row.shadow.offset, qm::Size(row.dx, row.dy));
        EXPECT_EQ(row.shadow.blurRadius, row.blur);
    }
}

// Both stops of this gradient are the same grey, so drawing it must leave no banding or step
// anywhere in the bitmap.
TEST(StylebookPaletteTest, CenterStripeFillsEvenly)
{
    auto context = qmtest::artworkBitmap(40, 40);
    context->saveGState();
    context->clipToRect(qm::Rect(0, 0, 40, 40));
    // Runs from the top edge to the bottom, with y pointing up. The option extends the end colours
    // past both points, and the clip bounds the fill.
    context->drawLinearGradient(QMStylebook::centerStripeGradient(), qm::Point(0, 40), qm::Point(0, 0),
                                qm::GradientDrawsBeyondBothEnds);
    context->restoreGState();
    // The packed value holds all channels, so the loop below compares alpha along with colour.
    const uint32_t first = context->pixelAt(0, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(context->pixelAt(x, y), first) << x << ", " << y;
    // Needed because a blank bitmap would also be even: 0.262 × 255 is 66.8, and the tolerance of
    // 1 leaves room for rounding to 8 bits.
    EXPECT_NEAR(qmtest::artworkPixel(*context, 5, 5).r, 0.262 * 255, 1);
}

} // namespace
