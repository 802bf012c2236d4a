/*
 * Checks the theme's colours, gradients, shadows and metrics against values computed in this file.
 * The small colour type and its blend helpers stand in for the platform's operations, so an error
 * there cannot hide by appearing on both sides. Most tests walk a table of named cases and hand
 * each colour to expectColor, which compares components and colour space. The last two tests are
 * about identity instead: which requests share an object, and what a replaced colour changes.
 * Replacement alters state shared by the whole process, so it is confined to a child process.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "theme/QMStyle.h"

using qm::Color;
using qm::ColorSpace;

namespace {

// Expected values worked out here, independently of the platform's colour operations:
// highlighting and shadowing move every component (alpha too) toward opaque white or black.
struct C {
    double r, g, b, a;
    // Helpers that list only four components get calibrated RGB from this default; the blends
    // below rely on it to drop the base's space.
    ColorSpace space = ColorSpace::CalibratedRGB;
};
C rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
// Takes 0 to 255 components and gives an opaque colour: 14 becomes about 0.055.
C rgb255(double r, double g, double b) { return {r / 255, g / 255, b / 255, 1}; }
// Grey is stored in all three components, so expectColor can compare it like any other colour;
// only the space tells it from rgb with equal values.
C white(double w, double a = 1) { return {w, w, w, a, ColorSpace::CalibratedWhite}; }
C device(double w, double a = 1) { return {w, w, w, a, ColorSpace::DeviceWhite}; }
// Blends come out in calibrated RGB whatever the base's space.
C hl(C c, double l) { return {c.r + (1 - c.r) * l, c.g + (1 - c.g) * l, c.b + (1 - c.b) * l, c.a + (1 - c.a) * l}; }
// Alpha rises here just as in hl, since black is opaque too. For example, device(0.5, 0.1)
// shadowed by 0.1 becomes 0.45 grey with alpha 0.1 + 0.9 * 0.1 = 0.19, in calibrated RGB.
C sh(C c, double l) { return {c.r * (1 - l), c.g * (1 - l), c.b * (1 - l), c.a + (1 - c.a) * l}; }
// Replaces alpha outright and keeps the space, unlike the two blends above, which move alpha
// toward 1 and reset the space.
C alpha(C c, double a) { return {c.r, c.g, c.b, a, c.space}; }

const C kOutline = rgb255(14, 174, 240);
const C kBlue = rgb(0, 0, 1);
// Half transparent, so blends of it show the alpha rule: highlighted by 0.1, its alpha goes from
// 0.5 to 0.55.
const C kFocus = rgb(0.231, 0.6, 0.988, 0.5);

void expectColor(const Color &actual, const C &expected, const char *name)
{
    SCOPED_TRACE(name);
    // The tolerance absorbs rounding, because the expected value may be reached through a
    // different order of operations than the theme's.
    EXPECT_NEAR(actual.red, expected.r, 1e-9);
    EXPECT_NEAR(actual.green, expected.g, 1e-9);
    EXPECT_NEAR(actual.blue, expected.b, 1e-9);
    EXPECT_NEAR(actual.alpha, expected.a, 1e-9);
    // A wrong space fails even when the components agree: white(1) and rgb(1, 1, 1) are different
    // expectations. The casts make a failure print plain numbers.
    EXPECT_EQ(int(actual.space), int(expected.space));
}

struct ColorCase {
    const char *name;
    // Holds the accessor, not its colour, so the request is made only when the loop calls it.
    QMStyle::ColorEntry entry;
    C expected;
};

// Yields two initialisers from one word, so the name in a failure message cannot drift from the
// accessor being called: E(offUp) becomes "offUp", &QMStyle::offUp. It has to stand inside braces,
// followed by the expected colour.
#define E(name) #name, &QMStyle::name

} // namespace

TEST(QMStyle, ColoursHaveTheThemeValues)
{
    // Base of the button colours, whose expectations chain the blends. The top is hl(base, 0.2),
    // or 0.784, 0.784, 0.8; its highlighted form shadows that result by 0.65, giving 0.2744,
    // 0.2744, 0.28.
    const C base = rgb(0.73, 0.73, 0.75);
    // The off colours build on each other: 0.17 highlighted by 0.5 is 0.585, and that highlighted
    // by 0.8 is 0.917, the expected pointOffColor.
    const C strokeOn = rgb(0.17, 0.17, 0.17);
    const C offUp = rgb(0.3, 0.3, 0.3);
    // Row A is expected to equal this colour, while row B is shadowed by 0.06, which gives 0.3666,
    // 0.3948, 0.4418.
    const C underlay = rgb(0.39, 0.42, 0.47);
    const C png = rgb(0.292, 0.48, 0.682);
    const std::vector<ColorCase> cases = {
        {E(selectedGraphicOutlineColor), kOutline},
        {E(controlPointFillColor), white(1)},
        {E(controlPointStrokeColor), white(0.5)},
        {E(selectedControlPointStrokeColor), kOutline},
        {E(ghostControlPointStrokeColor), rgb(1, 0, 1)},
        {E(originFillColor), white(1)},
        {E(originStrokeColor), kOutline},
        {E(rotationStrokeColor), rgb255(35, 205, 45)},
        {E(selectionRectangleFillColor), alpha(kBlue, 0.2)},
        {E(selectionRectangleStrokeColor), alpha(kBlue, 0.8)},
        {E(inspectorControlBaseColor), base},
        {E(buttonTopColor), hl(base, 0.2)},
        {E(buttonBottomColor), sh(base, 0.2)},
        {E(buttonTopColorHighlited), sh(hl(base, 0.2), 0.65)},
        {E(buttonBottomColorHighlited), sh(sh(base, 0.2), 0.7)},
        {E(headerButtonTop), rgb(0.85, 0.85, 0.85)},
        {E(headerButtonBottom), rgb(0.63, 0.63, 0.63)},
        {E(headerText), rgb(0.28, 0.28, 0.28)},
        {E(innerShadowColorLight), rgb(1, 1, 1)},
        {E(controlTextShadowColor), rgb(0.26, 0.27, 0.31)},
        {E(textFieldInnerShadowColor), rgb(0.1, 0.1, 0.1, 0.5)},
        {E(textFieldBkgColor), rgb(0.62, 0.63, 0.63, 0.46)},
        {E(controlBorder), rgb(0.15, 0.15, 0.15, 0.75)},
        {E(symbolColor), rgb(0, 0, 0, 0.7)},
        {E(popUpTextColor), rgb(0, 0, 0, 0.8)},
        {E(controlWhiteColor), device(220 / 255.0)},
        {E(controlHighliteOutlineColor), device(68 / 255.0)},
        {E(separatorColor), rgb(1, 1, 1, 0.15)},
        {E(verticalSeparator), rgb(0, 0, 0, 0.3)},
        {E(underlayColor), underlay},
        {E(tableViewRowA), underlay},
        {E(tableViewRowB), sh(underlay, 0.06)},
        {E(tableViewSelectionColor1), hl(kFocus, 0.1)},
        {E(disclosureColor1), rgb(0.87, 0.87, 0.87)},
        {E(disclosureColor2), rgb(0.84, 0.84, 0.84)},
        {E(colorGradientButton), rgb(0.814, 0.814, 0.814)},
        {E(tickersColor), device(180 / 255.0)},
        {E(gradientFrameColor), device(141 / 255.0)},
        {E(crossColor), device(0.5, 0.1)},
        {E(shadowRingColor), rgb(0.496, 0.107, 0.341)},
        {E(strokeOnColor), strokeOn},
        {E(strokeOffColor), hl(strokeOn, 0.5)},
        {E(pointOffColor), hl(hl(strokeOn, 0.5), 0.8)},
        {E(offUp), offUp},
        {E(offDown), sh(offUp, 0.4)},
        {E(segmentedShadowColorBasic), rgb(0, 0, 0, 0.2)},
        {E(segmentedIconShadowInnerOffColor), rgb(0.25, 0.25, 0.25)},
        {E(pickerRingColor), rgb(0.4, 0.4, 0.4)},
        {E(numberViewBackgroundColor), rgb(0.643, 0.804, 1)},
        {E(numberViewStrokeColor), rgb(0.638, 0.638, 0.638)},
        {E(numberViewShadowColor), rgb(0.716, 0.716, 0.716)},
        {E(thumbnailFrame), rgb(0, 0, 0, 0.525)},
        {E(dropBaseColor), rgb(0.5, 0.5, 0.5)},
        {E(symbolHighlightColor), rgb(0.26, 0.52, 0.92)},
        {E(blueCursorColor), rgb(0.13, 0.25, 0.49)},
        {E(penCursorColor), rgb(0.104, 0.104, 0.104)},
        {E(penCursorHandleGradientMid), rgb(0.333, 0.333, 0.333)},
        {E(penCursorTipGradientTop), rgb(0.849, 0.834, 0.834)},
        {E(chipShadowBackgroundColor), rgb(0.4, 0.4, 0.4)},
        {E(chipInnerColor), rgb(0.85, 0.85, 0.85)},
        {E(chipInnerColor2), rgb255(230, 230, 230)},
        {E(textIconColor), rgb(0, 0, 0, 0.7)},
        {E(innerShadowColor), rgb(1, 1, 1, 0.429)},
        {E(iconShadowColor), rgb(0, 0, 0, 0.5)},
        {E(pageTColor), rgb(0.62, 0.62, 0.62)},
        {E(pageBColor), rgb(1, 1, 1)},
        {E(srcTColor), rgb(0.89, 0.89, 0.89)},
        {E(srcBColor), rgb(0.547, 0.547, 0.547)},
        {E(srcStrokeColor), rgb(0.368, 0.368, 0.368)},
        {E(svgTColor), rgb(1, 0.624, 0)},
        {E(svgBColor), hl(rgb(1, 0.624, 0), 0.3)},
        {E(pngTColor), png},
        {E(pngBColor), hl(png, 0.3)},
        {E(pdfTColor), rgb(0.954, 0.172, 0.172)},
        {E(pdfBColor), hl(rgb(0.954, 0.172, 0.172), 0.3)},
        {E(tiffTColor), rgb(0.392, 0.65, 0.006)},
        {E(tiffBColor), hl(rgb(0.392, 0.65, 0.006), 0.3)},
    };
    // The checks inside are non-fatal, so one wrong colour does not keep the rest of the table
    // from being checked.
    for (const ColorCase &c : cases)
        expectColor(c.entry(), c.expected, c.name);
}

TEST(QMStyle, PngStrokeTakesHueAndSaturationOfTheLighterColour)
{
    // Hue and saturation fixed, every component scales with the brightness (the largest one).
    const C b = hl(rgb(0.292, 0.48, 0.682), 0.3);
    // The largest component of b is its blue, 0.7774, so the scale is 0.6 / 0.7774, about 0.772.
    // The expected stroke is then roughly 0.389, 0.491, 0.6: brightness 0.6 with the proportions
    // of b unchanged.
    const double scale = 0.6 / std::max({b.r, b.g, b.b});
    expectColor(QMStyle::pngStrokeColor(), {b.r * scale, b.g * scale, b.b * scale, 1}, "pngStrokeColor");
    // Tells the two possible sources apart. Taking saturation as the spread of the components over
    // the largest, the lighter colour has about 0.35 and pngTColor about 0.57, so a stroke derived
    // from the latter would fail.
    EXPECT_LT(QMStyle::pngStrokeColor().saturation(), QMStyle::pngTColor().saturation());
}

// Stops are compared index by index, without sorting. The pin gradient depends on this, as its
// locations run 0, 0.4, 0.5, 0.4, 1.
TEST(QMStyle, GradientsHaveTheirStopsInTheListedOrder)
{
    struct GradientCase {
        const char *name;
        // A reference, not a copy, which relies on the accessors returning objects that outlive
        // the table.
        const qm::Gradient &gradient;
        std::vector<C> colors;
        std::vector<double> locations;
    };
    const C base = rgb(0.73, 0.73, 0.75);
    const C cross = device(0.5, 0.1);
    // Black with zero alpha in calibrated white. The space counts as well, so a transparent stop
    // in another space would not match.
    const C clear = white(0, 0);
    const C tip = rgb(0.849, 0.834, 0.834), pin = rgb(0.925, 0.917, 0.917);
    const std::vector<GradientCase> cases = {
        {"buttonGradient", QMStyle::buttonGradient(), {hl(base, 0.2), sh(base, 0.2)}, {0, 1}},
        {"buttonGradientHighlighted", QMStyle::buttonGradientHighlighted(),
         {sh(hl(base, 0.2), 0.65), sh(sh(base, 0.2), 0.7)}, {0, 1}},
        {"headerGradient", QMStyle::headerGradient(), {rgb(0.85, 0.85, 0.85), rgb(0.63, 0.63, 0.63)}, {0, 1}},
        {"tableViewSelectionGradient", QMStyle::tableViewSelectionGradient(), {hl(kFocus, 0.1), sh(kFocus, 0.1)},
         {0, 1}},
        {"outlineIconGradient", QMStyle::outlineIconGradient(), {rgb(0.87, 0.87, 0.87), rgb(0.84, 0.84, 0.84)},
         {0, 1}},
        {"toolbarIconGradient", QMStyle::toolbarIconGradient(), {rgb(0.95, 0.95, 0.95), rgb(0.74, 0.74, 0.74)},
         {0, 1}},
        {"crossGradient", QMStyle::crossGradient(), {cross, clear}, {0, 1}},
        {"crossGradientDarker", QMStyle::crossGradientDarker(), {sh(cross, 0.1), clear}, {0, 1}},
        {"crossGradientMoreDarker", QMStyle::crossGradientMoreDarker(), {sh(cross, 0.4), clear}, {0, 1}},
        {"segmentIconOffGradient", QMStyle::segmentIconOffGradient(), {rgb(0.3, 0.3, 0.3), sh(rgb(0.3, 0.3, 0.3), 0.4)},
         {0, 0.99}},
        {"penCursorHandleGradient", QMStyle::penCursorHandleGradient(),
         {rgb(0.104, 0.104, 0.104), rgb(0.333, 0.333, 0.333), rgb(0.104, 0.104, 0.104)}, {0, 0.5, 1}},
        {"penCursorPinGradient", QMStyle::penCursorPinGradient(), {tip, pin, white(1), pin, tip}, {0, 0.4, 0.5, 0.4, 1}},
        {"chipVerticalInnerGradient", QMStyle::chipVerticalInnerGradient(),
         {rgb(0.85, 0.85, 0.85), rgb255(230, 230, 230), white(1)}, {0, 0.38, 1}},
        {"pageGradient", QMStyle::pageGradient(), {rgb(0.62, 0.62, 0.62), rgb(1, 1, 1)}, {0, 1}},
        {"srcGradient", QMStyle::srcGradient(), {rgb(0.89, 0.89, 0.89), rgb(0.547, 0.547, 0.547)}, {0, 1}},
        {"svgGradient", QMStyle::svgGradient(), {rgb(1, 0.624, 0), hl(rgb(1, 0.624, 0), 0.3)}, {0, 1}},
        {"pngGradient", QMStyle::pngGradient(), {rgb(0.292, 0.48, 0.682), hl(rgb(0.292, 0.48, 0.682), 0.3)}, {0, 1}},
        {"pdfGradient", QMStyle::pdfGradient(), {rgb(0.954, 0.172, 0.172), hl(rgb(0.954, 0.172, 0.172), 0.3)},
         {0, 1}},
        {"tiffGradient", QMStyle::tiffGradient(), {rgb(0.392, 0.65, 0.006), hl(rgb(0.392, 0.65, 0.006), 0.3)},
         {0, 1}},
    };
    for (const GradientCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal, because the loop below indexes the theme's colours by the expected count and
        // would read past the end if there were fewer. A mismatch therefore ends the test before
        // the remaining gradients.
        ASSERT_EQ(c.gradient.colors.size(), c.colors.size());
        // Compared exactly, with no tolerance, unlike the colour components.
        EXPECT_EQ(c.gradient.locations, c.locations);
        for (size_t i = 0; i < c.colors.size(); ++i)
            expectColor(c.gradient.colors[i], c.colors[i], c.name);
    }
}

TEST(QMStyle, ShadowsHaveTheirColourOffsetAndBlur)
{
    struct ShadowCase {
        const char *name;
        // Bound to the theme's own object, as in the gradient table, so the same lifetime rule
        // applies.
        const qm::Shadow &shadow;
        C color;
        double dx, dy, blur;
    };
    // Shared by three of the shadows below, and equal to the value expected of
    // controlTextShadowColor. Most derived is the dropInnerShadow colour: 0.5 grey highlighted by
    // 0.3 gives 0.65 grey, whose alpha is then set to 0.65.
    const C controlText = rgb(0.26, 0.27, 0.31);
    const std::vector<ShadowCase> cases = {
        {"highlightInnerShadow", QMStyle::highlightInnerShadow(), rgb(1, 1, 1), 0, -1, 2},
        {"controlButtonShadow", QMStyle::controlButtonShadow(), controlText, 0, -1, 1},
        {"sliderKnobShadow", QMStyle::sliderKnobShadow(), controlText, 0, -1, 0},
        {"buttonInnerShadow", QMStyle::buttonInnerShadow(), rgb(0.1, 0.1, 0.1, 0.5), 0, 0, 4},
        {"verticalSeparatorShadow", QMStyle::verticalSeparatorShadow(), white(1), 0, -1, 0},
        {"iconInnerShadow", QMStyle::iconInnerShadow(), white(1), 0, -1, 1},
        {"segmentedIconShadow", QMStyle::segmentedIconShadow(), rgb(0, 0, 0, 0.2), 0, -1, 0},
        {"segmentedIconShadowInnerOff", QMStyle::segmentedIconShadowInnerOff(), rgb(0.25, 0.25, 0.25), 0, -1, 1},
        {"pickerRingShadow", QMStyle::pickerRingShadow(), rgb(0.4, 0.4, 0.4), 0, 0, 2},
        {"numberViewInnerShadow", QMStyle::numberViewInnerShadow(), rgb(0.716, 0.716, 0.716), 0, -1, 3},
        {"dropInnerShadow", QMStyle::dropInnerShadow(), alpha(hl(rgb(0.5, 0.5, 0.5), 0.3), 0.65), 0.1, -2.1, 4.7},
        {"symbolEdgeShadow", QMStyle::symbolEdgeShadow(), white(1), 0.1, -1.1, 0},
        {"cursorButtonShadow", QMStyle::cursorButtonShadow(), controlText, 0, -1, 2},
        {"chipShadow", QMStyle::chipShadow(), rgb(0.4, 0.4, 0.4), 0, 0, 4},
        {"chipFrameShadow", QMStyle::chipFrameShadow(), rgb(0.4, 0.4, 0.4), 0, 0, 2},
        {"iconTextShadow", QMStyle::iconTextShadow(), rgb(1, 1, 1, 0.429), 0, -1, 1},
        {"iconShadow", QMStyle::iconShadow(), rgb(0, 0, 0, 0.5), 0, 0, 2},
    };
    for (const ShadowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Checked on its own because the components alone would not show whether the shadow counts
        // its colour as set.
        EXPECT_TRUE(c.shadow.hasColor);
        expectColor(c.shadow.color, c.color, c.name);
        // Allows a few units in the last place, enough for offsets such as -2.1 that have no exact
        // binary form.
        EXPECT_DOUBLE_EQ(c.shadow.offset.width, c.dx);
        EXPECT_DOUBLE_EQ(c.shadow.offset.height, c.dy);
        EXPECT_DOUBLE_EQ(c.shadow.blurRadius, c.blur);
    }
}

TEST(QMStyle, Metrics)
{
    EXPECT_EQ(QMStyle::controlPointRadius(), 3);
    // The extra parentheses are needed: the preprocessor does not group by braces, so the comma in
    // {20, 20} would otherwise split the macro's arguments.
    EXPECT_EQ(QMStyle::colorButtonSize(), (qm::Size{20, 20}));
    EXPECT_EQ(QMStyle::linearityButtonSize(), (qm::Size{14, 14}));
}

TEST(QMStyle, EveryRequestReturnsTheSharedObject)
{
    // Addresses are compared, not values, so an accessor that built an equal object on each call
    // would fail.
    EXPECT_EQ(&QMStyle::pointOffColor(), &QMStyle::pointOffColor());
    EXPECT_EQ(&QMStyle::buttonGradient(), &QMStyle::buttonGradient());
    EXPECT_EQ(&QMStyle::chipShadow(), &QMStyle::chipShadow());
    // Row A is the underlay object itself, not an equal copy.
    EXPECT_EQ(&QMStyle::tableViewRowA(), &QMStyle::underlayColor());
    // Equal components, three slots.
    EXPECT_EQ(QMStyle::selectedGraphicOutlineColor(), QMStyle::originStrokeColor());
    EXPECT_NE(&QMStyle::selectedGraphicOutlineColor(), &QMStyle::selectedControlPointStrokeColor());
    EXPECT_NE(&QMStyle::selectedGraphicOutlineColor(), &QMStyle::originStrokeColor());
    EXPECT_NE(&QMStyle::selectedControlPointStrokeColor(), &QMStyle::originStrokeColor());
}

// A replaced colour reaches later requests and entries first built afterwards; entries
// already built keep what they were built from. The slots are process-wide, so this runs in
// a fresh child process where nothing has been requested yet.
TEST(QMStyleDeathTest, SetterReplacesTheSlotOnly)
{
    // This style runs the test program again for the child instead of only forking, so slots
    // filled by earlier tests are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 when every condition held. Order is essential:
    // underlayColor and tableViewRowB are requested before the replacement and must keep their old
    // values, while offDown is first requested after offUp is replaced and must derive from the
    // new colour, giving red 0.5 * 0.6 = 0.3. The old underlay is held by reference, so the check
    // also requires that the setter leave the first object alive and unchanged.
    EXPECT_EXIT(
        {
            const Color &oldUnderlay = QMStyle::underlayColor();
            const Color rowB = QMStyle::tableViewRowB(); // builds tableViewRowA on the way
            const Color replacement = Color::rgb(0.5, 0, 0);
            QMStyle::setColor(&QMStyle::underlayColor, replacement);
            QMStyle::setColor(&QMStyle::offUp, replacement);
            const bool ok = QMStyle::underlayColor() == replacement
                && &QMStyle::tableViewRowA() == &oldUnderlay // still the first object
                && oldUnderlay == Color::rgb(0.39, 0.42, 0.47) && QMStyle::tableViewRowB() == rowB
                && QMStyle::offDown() == replacement.shadowWithLevel(0.4); // built after the change
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
