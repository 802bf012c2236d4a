/*
 * Checks colour compositing, tolerant comparison, replacement of single components, and the text
 * and dictionary forms of a colour. Numeric results mostly go through expectColor, which takes the
 * four components, so the colour space is checked separately where it matters. The text tests pin
 * exact strings, including rounding and the answers for input that cannot be parsed.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "common/ColorTestSupport.h"
#include "foundation/ColorAdditions.h"

using namespace qm;
using qmtest::expectColor;

// The result is top x a + other x (1 - a), with a the alpha of the first colour. For half red over
// blue that gives red 0.5 and blue 0.5, and an alpha of 0.5 + 0.2 x 0.5 = 0.6.
TEST(ColorAdditions, Compositing)
{
    const Color opaque = Color::rgb(0.2, 0.4, 0.6, 1);
    const Color other = Color::rgb(0.9, 0.1, 0.5, 0.3);
    expectColor(colorOverColor(opaque, other), 0.2, 0.4, 0.6, 1);
    expectColor(colorOverColor(Color::rgb(1, 1, 1, 0), other), 0.9, 0.1, 0.5, 0.3);
    // Half over: the other's alpha does not weight its components.
    expectColor(colorOverColor(Color::rgb(1, 0, 0, 0.5), Color::rgb(0, 0, 1, 0.2)), 0.5, 0, 0.5, 0.6);
    EXPECT_EQ(colorOverColor(opaque, other).space, ColorSpace::CalibratedRGB);
}

TEST(ColorAdditions, Comparisons)
{
    EXPECT_FALSE(isEqualRGBColor(Color::rgb(1, 1, 0), Color::rgb(1, 1, 1)));
    // Differences of 0.0005 pass as equal. The alpha takes part as well: the next pair differs
    // only there, by 0.01, and is unequal.
    EXPECT_TRUE(isEqualRGBColor(Color::rgb(0.2, 0.3, 0.4), Color::rgb(0.2, 0.3, 0.4005)));
    EXPECT_FALSE(isEqualRGBColor(Color::rgb(0.2, 0.3, 0.4, 1), Color::rgb(0.2, 0.3, 0.4, 0.99)));
    // A white-based colour is compared by its RGB equivalent, so 0.5 white matches three
    // components of 0.5.
    EXPECT_TRUE(isEqualRGBColor(Color::white(0.5), Color::rgb(0.5, 0.5, 0.5)));
    // The components may differ slightly: a spread of 0.001 is still grey, while 0.002 in the next
    // check is not.
    EXPECT_TRUE(isGrayScale(Color::rgb(0.5, 0.5005, 0.4995)));
    EXPECT_FALSE(isGrayScale(Color::rgb(0.5, 0.502, 0.5)));
    EXPECT_TRUE(isGrayScale(Color::white(0.3)));
    EXPECT_EQ(key(Color::rgb(0.1, 0.2, 0.3, 1, ColorSpace::DeviceRGB)).space, ColorSpace::GenericRGB);
}

TEST(ColorAdditions, ComponentReplacement)
{
    const Color red = Color::rgb(1, 0, 0, 0.5);
    // Hue runs from 0 to 1 around the colour circle, so 1/3 is 120 degrees, pure green.
    const Color green = colorWithHueComponent(red, 1.0 / 3);
    expectColor(green.convertedTo(ColorSpace::CalibratedRGB), 0, 1, 0, 0.5);
    // Removing the saturation keeps the brightness, which is 1 for pure red, so the result is
    // white and not a mid grey.
    const Color grey = colorWithSaturationComponent(red, 0);
    expectColor(grey, 1, 1, 1, 0.5);
    const Color dark = colorWithBrightnessComponent(red, 0.5);
    expectColor(dark, 0.5, 0, 0, 0.5);
    // Only the space changes and the numbers stay as they are; a real conversion could alter them.
    const Color retagged = retaggedToDeviceColorSpace(Color::rgb(0.1, 0.2, 0.3, 0.4, ColorSpace::GenericRGB));
    EXPECT_EQ(retagged.space, ColorSpace::DeviceRGB);
    expectColor(retagged, 0.1, 0.2, 0.3, 0.4);
}

TEST(ColorAdditions, CodeLiterals)
{
    // Rounded to three decimals, then trailing zeros and a bare point are dropped: 0.1004 becomes
    // 0.100 and then 0.1, and 0.9999 becomes 1.000 and then 1.
    const std::pair<double, const char *> components[] = {
        {1, "1"}, {0.5, "0.5"}, {0.25, "0.25"}, {0, "0"}, {0.123, "0.123"}, {0.1004, "0.1"}, {0.9999, "1"}};
    for (const auto &[value, text] : components)
        EXPECT_EQ(QMColorComponentString(value), QString::fromLatin1(text)) << value;

    const Color red = Color::rgb(1, 0, 0, 1);
    // Byte values are rounded, so 0.5 x 255 = 127.5 is written as 128. The rgb( forms leave out
    // the alpha even when it is 0.3, and the unlisted target 999 gives the same text as target 1.
    const struct {
        Color color;
        int target;
        const char *literal;
    } cases[] = {
        {red, 1, "[NSColor colorWithCalibratedRed: 1 green: 0 blue: 0 alpha: 1]"},
        {Color::rgb(0.5, 0.25, 0.125, 1), 2, "[UIColor colorWithRed: 0.5 green: 0.25 blue: 0.125 alpha: 1]"},
        {red, 4, "UIColor.FromRGBA(1.000f, 0.000f, 0.000f, 1.000f)"},
        {Color::rgb(0.5, 0.5, 0.5, 0.3), 32, "rgb(128, 128, 128)"},
        {Color::rgb(0.5, 0.25, 0, 0.3), 64, "NSColor(red: 0.500, green: 0.250, blue: 0.000, alpha: 0.300)"},
        {Color::rgb(0.5, 0.25, 0, 0.3), 128, "UIColor(red: 0.500, green: 0.250, blue: 0.000, alpha: 0.300)"},
        {Color::rgb(1, 0.5, 0, 1), 16, "rgb(255, 128, 0)"},
        {Color::rgb(1, 0.5, 0, 0.25), 8, "rgba(255, 128, 0, 0.25)"},
        {red, 999, "[NSColor colorWithCalibratedRed: 1 green: 0 blue: 0 alpha: 1]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeExpressionForTarget(c.color, c.target), QString::fromLatin1(c.literal)) << c.target;
}

TEST(ColorAdditions, HexadecimalText)
{
    expectColor(colorWithHexRGBAColor(u"#FF8000"_qs), 1, 128 / 255.0, 0, 1);
    // Eight digits carry the alpha last, here 0x80 = 128, and the leading # is optional.
    expectColor(colorWithHexRGBAColor(u"FF800080"_qs), 1, 128 / 255.0, 0, 128 / 255.0);
    // The three-digit short form is not expanded; like a null string, it gives a clear colour with
    // all components zero.
    expectColor(colorWithHexRGBAColor(u"#FFF"_qs), 0, 0, 0, 0);
    expectColor(colorWithHexRGBAColor(QString()), 0, 0, 0, 0);
    expectColor(colorWithHexRGBAColor(u"zzzzzz"_qs), 0, 0, 0, 1); // six characters that are not hex
    expectColor(colorWithHexRGBAColor(u"x00ff00#"_qs), 0, 1, 0, 1);
    EXPECT_EQ(colorWithHexRGBAColor(u"#123456"_qs).space, ColorSpace::CalibratedRGB);
}

TEST(ColorAdditions, HtmlNames)
{
    // Lookup ignores case, while the keys of the table below are in mixed case.
    EXPECT_EQ(rgbHexForHTMLColorName(u"indianred"_qs), u"#CD5C5C"_qs);
    EXPECT_EQ(rgbHexForHTMLColorName(u"INDIGO"_qs), u"#4B0082"_qs);
    EXPECT_TRUE(rgbHexForHTMLColorName(u"grey"_qs).isNull());
    EXPECT_TRUE(rgbHexForHTMLColorName(u""_qs).isNull());

    const auto table = htmlNameAndHexDictionary();
    EXPECT_EQ(table.size(), 140);
    const std::pair<const char *, const char *> rows[] = {{"AliceBlue", "#F0F8FF"}, {"Gray", "#808080"},
                                                          {"Green", "#008000"},     {"IndianRed", "#CD5C5C"},
                                                          {"Indigo", "#4B0082"},    {"YellowGreen", "#9ACD32"},
                                                          {"Black", "#000000"},     {"White", "#FFFFFF"}};
    for (const auto &[name, hex] : rows)
        EXPECT_EQ(table.value(QString::fromLatin1(name)), QString::fromLatin1(hex)) << name;
    // The table covers every CSS keyword Qt knows except the "grey" spellings and "transparent".
    int known = 0;
    // Goes through Qt's own list of names, so a missing entry is found without copying the table
    // here.
    for (const QString &name : QColor::colorNames())
        if (!name.contains(u"grey"_qs) && name != u"transparent"_qs) {
            ++known;
            EXPECT_FALSE(rgbHexForHTMLColorName(name).isNull()) << name.toStdString();
        }
    // The count ties the two lists together; without it, an empty list from Qt would pass
    // unnoticed.
    EXPECT_EQ(known, 140);
}

TEST(ColorAdditions, DictionaryForm)
{
    const QVariantMap d = dictionaryRepresentation(Color::rgb(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(d.value(u"type"_qs).toString(), u"color"_qs);
    EXPECT_EQ(d.value(u"red"_qs).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.value(u"red"_qs).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(d.value(u"green"_qs).toDouble(), 0.2);
    EXPECT_DOUBLE_EQ(d.value(u"blue"_qs).toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(d.value(u"alpha"_qs).toDouble(), 0.4);
    // The type and the four components, and nothing else such as the colour space.
    EXPECT_EQ(d.size(), 5);
}
