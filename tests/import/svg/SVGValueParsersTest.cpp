/*
 * Feeds literal strings to the SVG value parsers and compares what comes back with values worked
 * out by hand, from single numbers through lengths, transforms, colours and styles to whole paths.
 * Most tests are a table of input and expected result run through one loop, with the input text
 * streamed into the failure message to identify the row. The helpers in the unnamed namespace turn
 * paths and colours into short text, where "none" stands for a refused parse, so one column can
 * hold success and failure alike. The path parser is an object and the other parsers are called
 * through static functions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "import/svg/SVGCSSStyleParser.h"
#include "import/svg/SVGColorParser.h"
#include "import/svg/SVGCoordinateParser.h"
#include "import/svg/SVGFontNameParser.h"
#include "import/svg/SVGPathParser.h"
#include "import/svg/SVGPointParser.h"
#include "import/svg/SVGRecord.h"
#include "import/svg/SVGScanner.h"
#include "import/svg/SVGTransformParser.h"
#include "import/svg/SVGTestSupport.h"
#include "platform/FontList.h"

using qm::AffineTransform;
using qm::Point;

namespace {

// The path as text such as "M0 0 L10 0", with coordinates to at most four decimals (33.3333), or
// "none" when the parser refuses the data. A new parser for each call keeps table rows independent
// of one another.
QString path(const QString &data)
{
    SVGPathParser parser;
    const std::optional<qm::BezierPath> p = parser.parseString(data);
    return p ? SVGBezierPathDescription(*p) : QStringLiteral("none");
}

// Tests compare a mapped point where the order of functions matters, since a wrong order shows up
// in the point without working out matrix entries.
Point map(const QString &transform, Point p)
{
    return SVGTransformParser::parseString(transform).apply(p);
}

// The tolerance of 1e-9 takes up the rounding of sines, cosines and scale factors, and the label
// names the case that failed.
void expectPoint(Point actual, Point expected, const QString &what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << qPrintable(what);
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << qPrintable(what);
}

// Red, green and blue are scaled from 0..1 to rounded bytes, while alpha stays a fraction with six
// significant digits: 0x80 / 255 prints as 0.501961. An absent colour gives "none", which is not
// the same as "0 0 0 0", the clear colour that the keyword none produces.
QString colorText(const std::optional<qm::Color> &c)
{
    if (!c)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(std::round(c->red * 255))
        .arg(std::round(c->green * 255))
        .arg(std::round(c->blue * 255))
        .arg(c->alpha);
}

} // namespace

// A number's extent and value: signs, a lone point, an exponent without digits and values
// beyond a double's range.
TEST(SVGScanner, NumbersAndWhereTheyEnd)
{
    // Reading begins at index from, and end is the index just past the number. In "M-6.5.5" the
    // first read starts at 1 and stops at 5, because a second point cannot belong to the same
    // number; the next read starts at 5 and takes ".5" up to 7. In "5e" the e has no digits after
    // it, so the number ends at 1.
    const struct {
        const char *text;
        qsizetype from;
        double value; // NAN: no number
        qsizetype end;
    } rows[] = {
        {"+5", 0, 5, 2},          {"-5.", 0, -5, 3},         {".5e-2x", 0, 0.005, 5},   {"5e", 0, 5, 1},
        {"5e+", 0, 5, 1},         {"1E3", 0, 1000, 3},       {"007.50e+1,", 0, 75, 9},  {"5.e2", 0, 500, 4},
        {"M-6.5.5", 1, -6.5, 5},  {"M-6.5.5", 5, 0.5, 7},    {".", 0, NAN, 0},          {"-", 0, NAN, 0},
        {"e5", 0, NAN, 0},        {"1e400", 0, INFINITY, 5}, {"-1e400", 0, -INFINITY, 6},
    };
    for (const auto &row : rows) {
        qsizetype end = -1;
        const std::optional<double> value = SVGScanner::readNumber(QString::fromLatin1(row.text), row.from, &end);
        // NAN is unequal even to itself, so the marker has to be found with isnan. The end index
        // is not checked for these rows.
        if (std::isnan(row.value)) {
            EXPECT_FALSE(value) << row.text;
            continue;
        }
        ASSERT_TRUE(value) << row.text;
        EXPECT_EQ(*value, row.value) << row.text;
        EXPECT_EQ(end, row.end) << row.text;
    }
    qsizetype end = -1;
    const std::optional<double> tiny = SVGScanner::readNumber(QStringLiteral("-1e-400"), 0, &end);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(*tiny, 0);
    // The value underflows to negative zero, which compares equal to 0, so the sign needs a check
    // of its own.
    EXPECT_TRUE(std::signbit(*tiny));
}

// Numbers read without the library's conversion round as it does: many random literals of one
// to eighteen digits, with and without places, and negative zeros.
TEST(SVGScanner, NumbersReadAsTheStandardConversionReadsThem)
{
    // The fixed seed gives the same literals on every run, so a failure can be repeated.
    std::mt19937_64 random(11);
    // Hand-picked cases come first: negative zeros, and 9007199254740993, which is 2^53 + 1 and
    // lies halfway between two doubles, so it tests the rounding of ties.
    std::vector<std::string> literals = {"-0", "-0.000", "0.1", "9007199254740993", "123456789012345.6"};
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 18);
        std::string text = (random() % 2) ? "-" : "";
        // The point may fall before any digit from the second on. The values 0 and digits give a
        // literal without a point, so none begins or ends with one: three digits with point 1 read
        // "d.dd".
        const int point = int(random() % (digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += '.';
            text += char('0' + random() % 10);
        }
        literals.push_back(text);
    }
    for (const std::string &literal : literals) {
        double expected = 0;
        // from_chars ignores the locale and rounds to the nearest double. It accepts a leading
        // minus but no plus, which is why the literals never carry a plus.
        std::from_chars(literal.data(), literal.data() + literal.size(), expected);
        qsizetype end = -1;
        const std::optional<double> value = SVGScanner::readNumber(QString::fromStdString(literal), 0, &end);
        ASSERT_TRUE(value) << literal;
        // Comparing bits allows no difference in the last place and tells -0 from 0, which a
        // comparison of doubles would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*value), std::bit_cast<std::uint64_t>(expected)) << literal;
        EXPECT_EQ(end, qsizetype(literal.size())) << literal;
    }
}

TEST(SVGCoordinateParser, LengthsAndUnits)
{
    // Units are converted at 96 to the inch, so 10 pt is 10 * 96 / 72 = 13.333. A blank before the
    // unit and capital letters are accepted, while em and unreadable text give 0. A percentage
    // becomes a fraction, and 100% gives 0.99999999 in this form; the tolerance of 1e-9 is finer
    // than the gap of 1e-8, so a plain 1 would fail.
    const struct {
        const char *text;
        double value;
    } table[] = {
        {"12.5", 12.5}, {"abc", 0},     {"50%", 0.5},     {"100%", 0.99999999}, {"1in", 96},
        {"96px", 96},   {"72pt", 96},   {"25.4mm", 96},   {"2.54cm", 96},       {"6pc", 96},
        {"10 pt", 13.333333333333333}, {"2IN", 192},     {"1e2mm", 377.95275590551185}, {"3em", 0},
        {"  7", 7},     {"-.5", -0.5},  {"+4.", 4},
    };
    for (const auto &row : table)
        EXPECT_NEAR(SVGCoordinateParser::parseString(QString::fromLatin1(row.text)), row.value, 1e-9) << row.text;
    EXPECT_EQ(SVGCoordinateParser::parseString(QString()), 0);

    bool percent = true;
    EXPECT_EQ(SVGCoordinateParser::parseString(QStringLiteral("50%"), &percent), 0.5);
    EXPECT_TRUE(percent);
    // With the flag passed, the caller can tell a percentage from a number, and 100% is exactly 1
    // here, unlike in the table above.
    EXPECT_EQ(SVGCoordinateParser::parseString(QStringLiteral("100%"), &percent), 1);
    EXPECT_EQ(SVGCoordinateParser::parseString(QStringLiteral("5"), &percent), 5);
    EXPECT_FALSE(percent);
    // The flag is set again so that the call on a null string has to write false itself.
    percent = true;
    SVGCoordinateParser::parseString(QString(), &percent);
    EXPECT_FALSE(percent);
    // A number as second argument is the length that percentages refer to: 50% of 200 is 100.
    EXPECT_EQ(SVGCoordinateParser::parseString(QStringLiteral("50%"), 200.0), 100);
    // Too large for a double: an infinity that callers refuse.
    EXPECT_TRUE(std::isinf(SVGCoordinateParser::parseString(QStringLiteral("1e400"))));
    // The word is treated as unreadable text, so it does not bring a NaN into later arithmetic,
    // where comparisons would quietly fail.
    EXPECT_EQ(SVGCoordinateParser::parseString(QStringLiteral("nan")), 0);
}

TEST(SVGCoordinateParser, ViewBoxNumbersAcceptSVGSeparators)
{
    // Four numbers are required, separated by white space or by one comma with optional blanks
    // around it. A doubled comma, a comma at the end, or three or five numbers refuse the whole
    // value.
    const struct {
        const char *text;
        bool readable;
    } table[] = {
        {"0 0 100 50", true},    {"0,0,100,50", true},    {"0, 0, 100, 50", true}, {" 0 0 100 50 ", true},
        {"0\n0\t100 50", true},  {"0 0 100", false},      {"0 0 100 50 7", false}, {"0,,0,100,50", false},
        {"0 0 100 50,", false},  {"", false},
    };
    for (const auto &row : table) {
        // The attribute is looked up under its lower-case name, although SVG writes it viewBox.
        const SVGAttributes attributes{{QStringLiteral("viewbox"), QString::fromLatin1(row.text)}};
        const auto numbers = SVGCoordinateParser::parseViewBoxNumbersForAttributes(attributes);
        EXPECT_EQ(numbers.has_value(), row.readable) << row.text;
        if (numbers && row.readable) {
            // The readable rows all spell the same four numbers, so one expected array serves
            // them. The parentheses keep the comma inside the template arguments from splitting
            // the macro's arguments.
            EXPECT_EQ(*numbers, (std::array<double, 4>{0, 0, 100, 50})) << row.text;
        }
    }
}

TEST(SVGCoordinateParser, ViewBoxTransforms)
{
    // A null aspect leaves the attribute out altogether, which is how the default alignment is
    // reached.
    auto transform = [](const char *viewBox, const char *aspect, double w, double h) {
        SVGAttributes attributes{{QStringLiteral("viewbox"), QString::fromLatin1(viewBox)}};
        if (aspect)
            attributes.insert(QStringLiteral("preserveaspectratio"), QString::fromLatin1(aspect));
        return SVGCoordinateParser::parseViewBoxForAttributes(attributes, w, h);
    };
    // The viewport is 200 by 200. For a viewBox of 100 by 50, meet takes the smaller scale, 2, and
    // leaves 100 spare in height, so centring moves the content down by 50. Slice takes the larger
    // scale, 4, which makes it 400 wide; centring moves it left by 100, so x = 100 lands on 300.
    // With none the axes scale separately, by 2 and 4.
    const struct {
        const char *viewBox;
        const char *aspect;
        Point from, to;
    } table[] = {
        {"0 0 100 50", "xMidYMid meet", {0, 0}, {0, 50}},
        {"0 0 100 50", "xMidYMid meet", {100, 50}, {200, 150}},
        {"0 0 100 50", "xMidYMid slice", {100, 50}, {300, 200}},
        {"0 0 100 50", "xMinYMin slice", {100, 50}, {400, 200}},
        {"0 0 100 50", "xMaxYMax meet", {0, 0}, {0, 100}},
        {"0 0 100 50", "none", {100, 50}, {200, 200}},
        // Without the attribute SVG centres and meets.
        {"0 0 100 50", nullptr, {0, 0}, {0, 50}},
        {"0 0 100 50", nullptr, {100, 50}, {200, 150}},
        {"10 10 100 100", "xMinYMin", {10, 10}, {0, 0}},
        {"10 10 100 100", "xMinYMin", {110, 110}, {200, 200}},
    };
    for (const auto &row : table) {
        const auto t = transform(row.viewBox, row.aspect, 200, 200);
        ASSERT_TRUE(t) << row.viewBox;
        expectPoint(t->apply(row.from), row.to, QStringLiteral("%1 %2").arg(row.viewBox, row.aspect));
    }
    // A viewport of 0 by 0 (symbols) moves the viewBox's origin to 0.
    EXPECT_EQ(transform("10 20 100 50", nullptr, 0, 0), AffineTransform::translation(-10, -20));
    // A viewBox without area cannot be mapped.
    EXPECT_FALSE(transform("0 0 0 50", nullptr, 200, 200));
    EXPECT_FALSE(transform("0 0 100 -5", nullptr, 200, 200));
}

TEST(SVGTransformParser, Functions)
{
    // The rightmost function acts on the point first: (1, 1) scales to (2, 2) and then moves to
    // (12, 22). The opposite order would give (22, 42).
    expectPoint(map(QStringLiteral("translate(10,20) scale(2)"), {1, 1}), {12, 22}, QStringLiteral("list"));
    // The point is 50 to the right of the centre; a quarter turn takes it 50 below, since y grows
    // downwards.
    expectPoint(map(QStringLiteral("rotate(90 50 50)"), {100, 50}), {50, 100}, QStringLiteral("rotate centre"));
    EXPECT_EQ(SVGTransformParser::parseString(QStringLiteral("matrix(1 0 0 1 5 5)")), AffineTransform::translation(5, 5));
    // Five numbers instead of six give the same transform as a null string does.
    EXPECT_EQ(SVGTransformParser::parseString(QStringLiteral("matrix(1 0 0 1 5)")), AffineTransform());
    // The skew's entry is the tangent of the angle, 1 at 45 degrees up to rounding.
    EXPECT_NEAR(SVGTransformParser::parseString(QStringLiteral("skewX(45)")).c, 1, 1e-12);
    EXPECT_NEAR(SVGTransformParser::parseString(QStringLiteral("skewY(45)")).b, 1, 1e-12);
    // A missing y counts as 0, and function names are read without regard to case.
    EXPECT_EQ(SVGTransformParser::parseString(QStringLiteral("TRANSLATE(5)")), AffineTransform::translation(5, 0));
    EXPECT_EQ(SVGTransformParser::parseString(QStringLiteral("Translate(5)")), AffineTransform::translation(5, 0));
    // Functions before the unknown one stay in force: (1, 0) turns to (0.707, 0.707) and doubles
    // to (1.414, 1.414). Had translate(3) been read as well, both coordinates would be 5.657.
    expectPoint(map(QStringLiteral("scale(2) rotate(45) foo(1) translate(3)"), {1, 0}),
                {std::sqrt(2.0), std::sqrt(2.0)}, QStringLiteral("stops at foo"));
    // Rotate takes an angle alone or an angle with both coordinates of a centre; one coordinate is
    // refused.
    EXPECT_EQ(SVGTransformParser::parseString(QStringLiteral("rotate(45 10)")), AffineTransform());
    EXPECT_EQ(SVGTransformParser::parseString(QString()), AffineTransform());
}

TEST(SVGTransformParser, AcceptsSVGSeparatorsAndFiniteSkews)
{
    const AffineTransform shift = AffineTransform::translation(5, 0);
    // Each of these is followed by translate(5), which must still apply.
    const char *const readable[] = {"translate (5)", "skewX(0)", "skewX(0.5)", "skewY(180)", "skewX(-45)",
                                    "translate(10,20),", "scale(1)\n", "matrix(1,0,0,1,0,0)\t"};
    for (const char *first : readable) {
        const AffineTransform t =
            SVGTransformParser::parseString(QString::fromLatin1(first) + QStringLiteral(" translate(5)"));
        const AffineTransform alone = SVGTransformParser::parseString(QString::fromLatin1(first));
        // The shift stands last in the list and so acts on a point first, which is what prepending
        // it to the first function's transform does. If the first function had ended the list, the
        // shift of 5 would be missing and the two would differ.
        EXPECT_TRUE(t.isClose(alone.prepended(shift), 1e-12)) << first;
    }
    EXPECT_NEAR(SVGTransformParser::parseString(QStringLiteral("skewX(0.5)")).c, std::tan(0.5 * M_PI / 180), 1e-15);
    // Only skews with an infinite tangent end the list.
    for (const char *refused : {"skewX(90)", "skewX(-90)", "skewY(270)", "skewX(450)"})
        EXPECT_EQ(SVGTransformParser::parseString(QString::fromLatin1(refused) + QStringLiteral(" translate(5)")),
                  AffineTransform())
            << refused;
}

TEST(SVGColorParser, Forms)
{
    // Short hex forms double each digit, so #f0a8 is ff 00 aa 88 and its alpha is 136 / 255 =
    // 0.533333. Five digits fit no form and are refused. An alpha of 2 is held to 1, but a channel
    // too large for a double refuses the colour.
    const struct {
        const char *text;
        const char *color;
    } table[] = {
        {"#F0A", "255 0 170 1"},         {"#ff00aa", "255 0 170 1"},     {"#ff00aa80", "255 0 170 0.501961"},
        {"#f0a8", "255 0 170 0.533333"}, {"#ff00a", "none"},             {"#gg0000", "none"},
        {"rgb(255, 0, 0)", "255 0 0 1"}, {"rgb(100%, 0%, 0%)", "255 0 0 1"}, {"rgba(0, 0, 255, 0.5)", "0 0 255 0.5"},
        {"rgba(0, 0, 255, 25%)", "0 0 255 0.25"}, {"rgb(0 0 255 / 0.5)", "0 0 255 0.5"},
        {"rgba(100%, 0%, 0%, 0.5)", "255 0 0 0.5"}, {"rgba(0, 0, 255, 2)", "0 0 255 1"}, {"RGB(0,128,0)", "0 128 0 1"},
        {" Red ", "255 0 0 1"},          {"none", "0 0 0 0"},            {"currentColor", "none"},
        {"transparent", "none"},         {"url(#g)", "none"},            {"rgb(1e400, 0, 0)", "none"},
        // SVG 1.1's values, also for the keywords the platform names differently.
        {"green", "0 128 0 1"},          {"gray", "128 128 128 1"},      {"grey", "128 128 128 1"},
        {"darkgray", "169 169 169 1"},   {"darkgrey", "169 169 169 1"},  {"lightgray", "211 211 211 1"},
        {"orange", "255 165 0 1"},       {"purple", "128 0 128 1"},      {"brown", "165 42 42 1"},
        {"black", "0 0 0 1"},            {"white", "255 255 255 1"},     {"cornflowerblue", "100 149 237 1"},
    };
    // currentColor needs the element's colour: the presentation step resolves it.
    for (const auto &row : table)
        EXPECT_EQ(colorText(SVGColorParser::parseString(QString::fromLatin1(row.text))), QString::fromLatin1(row.color))
            << row.text;
    // Keywords are trimmed and matched in any case here, while hex notation is left to
    // parseString.
    EXPECT_EQ(colorText(SVGColorParser::parseSystemColorString(QStringLiteral("\tBlue "))), QStringLiteral("0 0 255 1"));
    EXPECT_EQ(colorText(SVGColorParser::parseSystemColorString(QStringLiteral("#0000ff"))), QStringLiteral("none"));
    // This step refuses the capitalised name that parseString accepts, so case is not folded here.
    EXPECT_EQ(colorText(SVGColorParser::parseNameColor(QStringLiteral("Red"))), QStringLiteral("none"));
}

TEST(SVGCSSStyleParser, Declarations)
{
    // Property names are lowered but values keep their case. The split is at the first colon, so
    // the one inside 'A:B' survives. Declarations without a value or without a colon are dropped
    // while their neighbours stay, and a repeated property keeps its last value.
    const struct {
        const char *style;
        SVGAttributes entries;
    } table[] = {
        {"fill:red; stroke:blue", {{"fill", "red"}, {"stroke", "blue"}}},
        {"fill : red", {{"fill", "red"}}},
        {"fill:;stroke:blue", {{"stroke", "blue"}}},
        {"FILL:Red", {{"fill", "Red"}}},
        {"fill:red;;", {{"fill", "red"}}},
        {"fill:red;stroke", {{"fill", "red"}}},
        {"fill:red;fill:blue", {{"fill", "blue"}}},
        {"\n font-family : 'A:B' ;\n", {{"font-family", "'A:B'"}}},
        {"", {}},
    };
    for (const auto &row : table)
        EXPECT_EQ(SVGCSSStyleParser::parseString(QString::fromLatin1(row.style)), row.entries) << row.style;
    // A null string gives no result at all, while the empty string in the table gives an empty set
    // of entries.
    EXPECT_FALSE(SVGCSSStyleParser::parseString(QString()));
}

TEST(SVGFontNameParser, Families)
{
    // Installed fonts differ between machines, so the expected name follows the same order of
    // preference as the list under test: the first family that is available, with Helvetica in the
    // end for sans-serif.
    const qm::FontList &fonts = qm::FontList::shared();
    const QString neue = fonts.family(QStringLiteral("Helvetica Neue")) ? QStringLiteral("Helvetica Neue")
                         : fonts.family(QStringLiteral("Arial"))       ? QStringLiteral("Arial")
                                                                        : QStringLiteral("Helvetica");
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("'Helvetica Neue', Arial, sans-serif")), neue);
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("serif")), QStringLiteral("Times"));
    // An unknown family is passed over, and generic names match in any case.
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("NoSuchFont, Monospace")), QStringLiteral("Courier"));
    // With no usable family left, the answer is Helvetica; a null string and a list of blank names
    // end there too.
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("\"NoSuchFont\"")), QStringLiteral("Helvetica"));
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QString()), QStringLiteral("Helvetica"));
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral(" , ")), QStringLiteral("Helvetica"));
    // DejaVu Sans has to be available for this to pass, since a missing family would come out as
    // Helvetica.
    EXPECT_EQ(SVGFontNameParser::parseFontFromFamily(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));
}

TEST(SVGPathParser, Commands)
{
    // Spare arguments repeat the command, so "H5 6" draws to x = 5 and then 6, and after a move
    // they become lines. For T, the control point (50, 100) is mirrored in (100, 0) to (150,
    // -100), and two thirds of the way there gives 133.3333 and -66.6667. An arc back to its own
    // start is dropped, and one with a zero radius becomes a line. A stray number after a close
    // ends the reading without refusing the path.
    const struct {
        const char *data;
        const char *path;
    } table[] = {
        {"M10 20 30 40", "M10 20 L30 40"},
        {"m10 20 30 40", "M10 20 L40 60"},
        {"M0 0 h10 V10 h-10 z", "M0 0 L10 0 L10 10 L0 10 Z"},
        // After a close the current point is the subpath's start.
        {"M0 0 h10 V10 z l5 5", "M0 0 L10 0 L10 10 Z M0 0 L5 5"},
        {"M0,0L10,0L10,10Z 5", "M0 0 L10 0 L10 10 Z"},
        {"M-5-6.5.5.5", "M-5 -6.5 L0.5 0.5"},
        {"M0 0 H5 6 v2 3", "M0 0 L5 0 L6 0 L6 2 L6 5"},
        {"M0 0 C1 2 3 4 5 6 c1 1 2 2 3 3", "M0 0 C1 2 3 4 5 6 C6 7 7 8 8 9"},
        // Q becomes the cubic with control points two thirds of the way to its own.
        {"M0 0 Q50 100 100 0", "M0 0 C33.3333 66.6667 66.6667 66.6667 100 0"},
        // T reflects the last quadratic control point, S the last cubic one…
        {"M0 0 Q50 100 100 0 T200 0", "M0 0 C33.3333 66.6667 66.6667 66.6667 100 0 C133.3333 -66.6667 166.6667 -66.6667 200 0"},
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", "M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0"},
        // …and after anything else they start from the current point.
        {"M0 0 L10 0 T20 0", "M0 0 L10 0 C10 0 13.3333 0 20 0"},
        {"M0 0 Q10 10 20 0 S30 10 40 0", "M0 0 C6.6667 6.6667 13.3333 6.6667 20 0 C20 0 30 10 40 0"},
        {"M0 0 C0 10 10 10 10 0 T20 0", "M0 0 C0 10 10 10 10 0 C10 0 13.3333 0 20 0"},
        {"M0 0 A5 5 0 0 1 0 0", "M0 0"},
        {"M0 0 A0 5 0 0 1 10 0", "M0 0 L10 0"},
        // Line breaks separate numbers like blanks.
        {"M0 0\n10 10\r\n20 20", "M0 0 L10 10 L20 20"},
        // Errors.
        {"L10 10", "none"},
        {"10 10", "none"},
        {"M0 0 L10 Z", "none"},
        {"M0 0 X5 5", "none"},
        {"M0 0 L L 5 5", "none"},
        {"M0 0 L1e400 0", "none"},
        {"", "none"},
    };
    // An error refuses the whole path instead of returning what was read before it: "M0 0 L10 Z"
    // gives "none", not "M0 0".
    for (const auto &row : table)
        EXPECT_EQ(path(QString::fromLatin1(row.data)), QString::fromLatin1(row.path)) << row.data;
    SVGPathParser parser;
    EXPECT_FALSE(parser.parseString(QString()));
}

TEST(SVGPathParser, ArcsEndOnTheirEndPoint)
{
    // One parser reads all the arcs in turn, so each call has to start afresh, with no elements or
    // current point left from the previous path.
    SVGPathParser parser;
    // A half circle of radius 50 around (50, 0), through (50, -50).
    const auto half = parser.parseString(QStringLiteral("M0 0 A50 50 0 0 1 100 0"));
    ASSERT_TRUE(half);
    // The sweep flag decides the side: with 0 instead of 1 the half circle would reach down to y =
    // 50.
    EXPECT_TRUE(half->bounds().isClose(qm::Rect(0, -50, 100, 50), 1e-9));
    EXPECT_EQ(half->currentPoint(), Point(100, 0));

    // Packed flags: "0110 10" is the flags 0 and 1 and the point (10, 10).
    const auto packed = parser.parseString(QStringLiteral("M0 0 a10 10 0 0110 10"));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->currentPoint(), Point(10, 10));
    EXPECT_GT(packed->elementCount(), 1);
    const auto spaced = parser.parseString(QStringLiteral("M0 0 a10 10 0 0 1 10 10"));
    EXPECT_EQ(SVGBezierPathDescription(*packed), SVGBezierPathDescription(*spaced));
    // The relative line starts from the arc's end at (10, 10), so the current point has to be
    // updated after an arc too.
    EXPECT_EQ(path(QStringLiteral("M0 0 a10 10 0 1,1,10,10 l1 1")).endsWith(QStringLiteral("L11 11")), true);

    // Large arcs stay on their circle and end where they should (no rounding to degrees).
    const auto large = parser.parseString(QStringLiteral("M0 0 A100 100 0 1 1 0.5 0"));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->currentPoint(), Point(0.5, 0));
    // The chord runs from (0, 0) to (0.5, 0), so the centre lies at x = 0.25, and this far above
    // or below it.
    const double cy = std::sqrt(100.0 * 100.0 - 0.25 * 0.25);
    for (const qm::PathElement &e : large->elements()) {
        const Point p = e.endPoint();
        const double distance = std::hypot(p.x - 0.25, p.y - cy);
        const double distanceOther = std::hypot(p.x - 0.25, p.y + cy);
        // Either centre is accepted, the nearer to 100 or less being taken. End points of the
        // pieces are measured, not the curves between them.
        EXPECT_NEAR(std::min(distance, distanceOther), 100, 1e-9);
    }
    // The arc covers nearly a full turn: a move and at least four curves of a quarter turn or
    // less.
    EXPECT_GE(large->elementCount(), 5);

    // A rotated ellipse: the end is exact and the extent follows the rotation.
    const auto rotated = parser.parseString(QStringLiteral("M0 0 A20 10 90 0 1 0 40"));
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->currentPoint(), Point(0, 40));
    // Turned by 90 degrees, the radius of 20 runs along y and spans the chord of 40, so the arc is
    // half an ellipse reaching 10 sideways. With the rotation ignored, the radii would have to
    // grow to 40 and 20 and the width would be 40.
    EXPECT_NEAR(rotated->bounds().width(), 10, 1e-6);
}

TEST(SVGPointParser, Lists)
{
    auto points = [](const char *text) {
        const auto p = SVGPointParser::parseString(QString::fromLatin1(text));
        return p ? SVGBezierPathDescription(*p) : QStringLiteral("none");
    };
    // A last number without a partner is dropped and the points before it stay, unlike in path
    // data, where a missing coordinate is an error.
    EXPECT_EQ(points("10,20 30,40 50"), QStringLiteral("M10 20 L30 40"));
    EXPECT_EQ(points(" 0,0\n10 -5,7e1 1"), QStringLiteral("M0 0 L10 -5 L70 1"));
    EXPECT_EQ(points("10"), QStringLiteral("none"));
    // An infinite coordinate refuses the whole list, including the good point before it.
    EXPECT_EQ(points("0 0 1e400 1"), QStringLiteral("none"));
    EXPECT_FALSE(SVGPointParser::parseString(QString()));
}
