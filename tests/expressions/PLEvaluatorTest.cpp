/*
 * Checks the expression language from text to result, using tables of input and expected output.
 * The fixture tests parse a text, check its structure and types against a fake context, then
 * evaluate it there. The remaining tests work without a context: one evaluates text in a single
 * call, the others turn numbers and typed values into text. Items such as colours are made by a
 * shared factory, which the fixture installs before a test and removes after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FakeContext.h"
#include "expressions/PLEvaluator.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// GoogleTest constructs a new fixture object per test, so changes to the context do not carry
// over. The shared factory is static state and has to be set and cleared by hand.
class PLEvaluation : public testing::Test {
protected:
    void SetUp() override
    {
        PLItemFactory::setShared(factory);
        context.variables["x"] = {PLValueTypeNumber, PLValue::number(10)};
        context.variables["y"] = {PLValueTypeNumber, PLValue::number(20)};
        context.variables["s"] = {PLValueTypeString, PLValue::string("ab")};
        // Declared as a string but holding no value, so it passes the type check and reaches
        // evaluation empty. That is how nothing + 'c' yields no value while 'c' + nothing yields
        // c.
        context.variables["nothing"] = {PLValueTypeString, PLValue()};
        context.variables["nothingRect"] = {PLValueTypeRectangle, PLValue()};
        context.variables["p"] = {PLValueTypePoint, PLValue::point({3, 4})};
        context.variables["z"] = {PLValueTypeSize, PLValue::size({5, 6})};
        context.variables["accent"] = {PLValueTypeColor, PLValue::item(accent)};
        // The sign of the argument decides the result: f(1) is true and f(-1) is false. The
        // short-circuit test steers its branches with this.
        context.functions["f"] = {{PLValueTypeNumber}, PLValueTypeBoolean,
                                  [](const std::vector<PLValue> &a) { return PLValue::boolean(a[0].toNumber() > 0); }};
        context.functions["twice"] = {{PLValueTypeNumber}, PLValueTypeNumber,
                                      [](const std::vector<PLValue> &a) { return PLValue::number(2 * a[0].toNumber()); }};
        context.functions["tan"] = {{PLValueTypeNumber}, PLValueTypeNumber,
                                    [](const std::vector<PLValue> &) { return PLValue::number(-7); }};
        // Gives a built-in constant name a value. MISSING_GRADIENT gets none here and evaluates to
        // an empty value.
        context.constants["MISSING_COLOR"] = PLValue::item(alert);
    }
    void TearDown() override { PLItemFactory::setShared(nullptr); }

    // Runs the stages in order: parse, structure check, type check, evaluation. A text that does
    // not parse is reported and yields an empty value; a failed check is reported, but evaluation
    // still goes ahead. EXPECT is used because GoogleTest's ASSERT macros can only return from
    // void functions.
    PLValue evaluate(const QString &text)
    {
        std::optional<PLError> error;
        auto root = parseExpression(text, &error);
        EXPECT_TRUE(root) << (error ? error->message().toStdString() : "");
        if (!root)
            return PLValue();
        auto problem = root->checkStructureInContext(&context);
        if (!problem)
            problem = root->checkTypesInContext(&context);
        // The streamed text is evaluated only when the expectation fails, so problem is
        // dereferenced only when it holds an error.
        EXPECT_FALSE(problem) << problem->message().toStdString();
        return root->evaluateInContext(&context);
    }

    std::shared_ptr<FakeItemFactory> factory = std::make_shared<FakeItemFactory>();
    std::shared_ptr<qm::Object> accent = std::make_shared<FakeItem>(), alert = std::make_shared<FakeItem>();
    FakeContext context;
};

} // namespace

// Halves round away from zero (-2.5 gives -3), % keeps the sign of the left operand (-7 % 3 is
// -1), and angles are in degrees. stringFromNumber rounds to a whole number and clamps to the
// signed 64-bit range, with NaN as 0. Points, rectangles and sizes compare by content but items by
// identity, so two makeColor calls with equal arguments are unequal.
TEST_F(PLEvaluation, ValuesOfExpressions)
{
    struct {
        // Length counts UTF-16 units, so U+1F600, which needs a surrogate pair, has length 2.
        const char16_t *text;
        // Compared with isIdentical, not with the language's own ==: NaN matches NaN and an empty
        // value matches an empty one, although nothing == nothing is false.
        PLValue expected;
    } cases[] = {
        {u"7 % 3", PLValue::number(1)},
        {u"-7 % 3", PLValue::number(-1)},
        {u"7.5 % 2", PLValue::number(1.5)},
        {u"1 / 0", PLValue::number(kInf)},
        {u"-1 / 0", PLValue::number(-kInf)},
        {u"0 / 0", PLValue::number(kNaN)},
        {u"5 % 0", PLValue::number(kNaN)},
        {u"round(2.5)", PLValue::number(3)},
        {u"round(-2.5)", PLValue::number(-3)},
        {u"floor(-1.5) + ceil(1.2)", PLValue::number(0)},
        {u"stringFromNumber(2.5)", PLValue::string("3")},
        {u"stringFromNumber(-0.4)", PLValue::string("0")},
        {u"stringFromNumber(3.99)", PLValue::string("4")},
        {u"stringFromNumber(-2.5)", PLValue::string("-3")},
        {u"stringFromNumber(0 / 0)", PLValue::string("0")},
        {u"stringFromNumber(1 / 0)", PLValue::string("9223372036854775807")},
        {u"stringFromNumber(-1 / 0)", PLValue::string("-9223372036854775808")},
        {u"stringFromNumber(99999999999999 * 99999999)", PLValue::string("9223372036854775807")},
        {u"frac(2)", PLValue::number(0)},
        {u"frac(-1.25)", PLValue::number(-0.25)},
        {u"cos(180)", PLValue::number(-1)},
        {u"asin(1)", PLValue::number(90)},
        {u"acos(0)", PLValue::number(90)},
        {u"atan2(1, 1)", PLValue::number(45)},
        {u"sin(30)", PLValue::number(0.49999999999999994)},
        {u"sin(90)", PLValue::number(1)},
        {u"sqrt(16)", PLValue::number(4)},
        {u"sqrt(-1)", PLValue::number(kNaN)},
        {u"abs(-3) + abs(2)", PLValue::number(5)},
        {u"min(1, 2) * 10 + max(1, 2)", PLValue::number(12)},
        {u"'a' + 'b'", PLValue::string("ab")},
        {u"s + 'c' + s", PLValue::string("abcab")},
        {u"nothing + 'c'", PLValue()},
        {u"'c' + nothing", PLValue::string("c")},
        {u"1 == 1.0", PLValue::boolean(true)},
        {u"'a' == 'a'", PLValue::boolean(true)},
        {u"'a' == 'A'", PLValue::boolean(false)},
        {u"'a' != 'A'", PLValue::boolean(true)},
        {u"nothing == nothing", PLValue::boolean(false)},
        {u"nothing != nothing", PLValue::boolean(true)},
        {u"makeColor(1, 0, 0, 1) == makeColor(1, 0, 0, 1)", PLValue::boolean(false)},
        {u"accent == accent", PLValue::boolean(true)},
        {u"accent == MISSING_COLOR", PLValue::boolean(false)},
        {u"makePoint(1, 2) == makePoint(1, 2)", PLValue::boolean(true)},
        {u"makePoint(1, 2) != makePoint(1, 3)", PLValue::boolean(true)},
        {u"makeRect(1, 2, 3, 4) == makeRect(1, 2, 3, 4)", PLValue::boolean(true)},
        {u"makeSize(1, 2) == z", PLValue::boolean(false)},
        {u"true == YES", PLValue::boolean(true)},
        {u"makeRect(1, 2, 3, 4).size.width", PLValue::number(3)},
        {u"makeRect(1, 2, 3, 4).origin.y", PLValue::number(2)},
        {u"makeRect(1, 2, 3, 4).x + makeRect(1, 2, 3, 4).height", PLValue::number(5)},
        {u"makeRect(1, 2, 3, 4).origin", PLValue::point({1, 2})},
        {u"makeRect(1, 2, 3, 4).size", PLValue::size({3, 4})},
        {u"p.x * 10 + p.y", PLValue::number(34)},
        {u"z.width * 10 + z.height", PLValue::number(56)},
        {u"nothingRect.width + nothingRect.origin.x", PLValue::number(0)},
        {u"nothingRect.size", PLValue::size({0, 0})},
        {u"'h\u00e9llo'.length", PLValue::number(5)},
        {u"'\U0001F600'.length", PLValue::number(2)},
        {u"nothing.length", PLValue::number(0)},
        {u"0 < 0/0", PLValue::boolean(false)},
        {u"0 >= 0/0", PLValue::boolean(false)},
        {u"1 <= 1 && 2 > 1 && !(1 > 2)", PLValue::boolean(true)},
        {u"PI", PLValue::number(3.141592653589793)},
        {u"-x + y", PLValue::number(10)},
        {u"x > 5 ? 'big' : 'small'", PLValue::string("big")},
        {u"twice(x) + twice(twice(1))", PLValue::number(24)},
        {u"tan(90)", PLValue::number(-7)}, // the context's function takes the built-in's place
        {u"MISSING_GRADIENT", PLValue()},
        {u"makeSize(x, y)", PLValue::size({10, 20})},
        {u"makeRect(1, 2, 3, 4)", PLValue::rect({1, 2, 3, 4})},
        {u"1 - 2 - 3", PLValue::number(-4)},
        {u"2 * 3 % 4", PLValue::number(2)},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        PLValue value = evaluate(text);
        EXPECT_TRUE(value.isIdentical(c.expected)) << value.description().toStdString();
    }
    EXPECT_TRUE(evaluate("MISSING_COLOR").toItem() == alert);
    EXPECT_TRUE(evaluate("accent").toItem() == accent);
}

// The expected call list shows which operands ran. In f(1) ? f(2) : f(-3) the condition and one
// option run, giving two calls, and the result true tells f(2) from f(-3). Rows without calls also
// require the structure and type checks to leave f uncalled.
TEST_F(PLEvaluation, ShortCircuitsAndChosenOptionsOnly)
{
    struct {
        const char *text;
        bool value;
        const char *calls;
    } cases[] = {
        {"false && f(1)", false, ""},
        {"true || f(1)", true, ""},
        {"true && f(-1)", false, "f"},
        {"false || f(1)", true, "f"},
        {"f(1) ? f(2) : f(-3)", true, "f f"},
        {"f(-1) ? f(2) : f(-3)", false, "f f"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        context.calls.clear();
        EXPECT_EQ(evaluate(c.text).toBool(), c.value);
        EXPECT_EQ(context.calls.join(' ').toStdString(), c.calls);
    }
}

TEST_F(PLEvaluation, BuiltInsMakeItemsThroughTheFactory)
{
    // The cast gives null for an empty value or another item class, and the ASSERT stops before a
    // null pointer is used.
    auto color = std::dynamic_pointer_cast<FakeItem>(evaluate("makeColor(0.25, 0.5, 1, 0.75)").toItem());
    ASSERT_TRUE(color);
    EXPECT_EQ(color->name.toStdString(), "fakeColor");
    EXPECT_EQ(color->color, qm::Color({0.25, 0.5, 1, 0.75, qm::ColorSpace::CalibratedRGB}));

    auto gradient = std::dynamic_pointer_cast<FakeItem>(evaluate("makeGradient(accent, MISSING_COLOR)").toItem());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->name.toStdString(), "fakeGradient");
    // MISSING_COLOR counts as a real colour here, because the fixture's context maps it to alert.
    EXPECT_EQ(gradient->colors, (std::vector<std::shared_ptr<qm::Object>>{accent, alert}));
    EXPECT_EQ(gradient->numbers, (std::vector<double>{0, 1}));

    auto shadow = std::dynamic_pointer_cast<FakeItem>(evaluate("makeShadow(accent, 1, -2, 3)").toItem());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->name.toStdString(), "fakeShadow");
    EXPECT_EQ(shadow->colors, std::vector<std::shared_ptr<qm::Object>>{accent});
    // The factory receives the three numbers of the call, followed by a 1 that the expression does
    // not contain.
    EXPECT_EQ(shadow->numbers, (std::vector<double>{1, -2, 3, 1}));

    // A missing colour makes no gradient or shadow; without a factory nothing is made.
    context.constants.clear();
    // With the constants cleared, MISSING_COLOR still passes the type check as a colour but has no
    // value.
    EXPECT_TRUE(evaluate("makeGradient(accent, MISSING_COLOR)").isNone());
    EXPECT_TRUE(evaluate("makeShadow(MISSING_COLOR, 1, 2, 3)").isNone());
    PLItemFactory::setShared(nullptr);
    EXPECT_TRUE(evaluate("makeColor(1, 0, 0, 1)").isNone());
}

// There is no context, so x cannot be resolved. Syntax errors and a wrong number of arguments end
// in an empty value, as does the valid text MISSING_COLOR; the result alone does not tell these
// apart.
TEST(PLEvaluator, OneShotEvaluation)
{
    EXPECT_TRUE(PLEvaluator::evaluateExpression("2 * (3 + 4)").isIdentical(PLValue::number(14)));
    EXPECT_TRUE(PLEvaluator::evaluateExpression("1 +").isNone());
    EXPECT_TRUE(PLEvaluator::evaluateExpression("x + 1").isNone());
    EXPECT_TRUE(PLEvaluator::evaluateExpression("1 # 2").isNone());
    EXPECT_TRUE(PLEvaluator::evaluateExpression("sin(1, 2)").isNone());
    EXPECT_TRUE(PLEvaluator::evaluateExpression("'abc'").isIdentical(PLValue::string("abc")));
    EXPECT_TRUE(PLEvaluator::evaluateExpression("MISSING_COLOR").isNone());
    EXPECT_TRUE(PLEvaluator::evaluateExpression("makePoint(1, 2)").isIdentical(PLValue::point({1, 2})));
    EXPECT_TRUE(PLEvaluator::evaluateExpression("3 > 2").isIdentical(PLValue::boolean(true)));
}

// The digits are an upper limit on decimals, and trailing zeros are dropped: 0.999996 with 5
// digits rounds to 1.00000 and prints 1. Exact halves go to the even digit, so 2.5 with 0 digits
// prints 2, while stringFromNumber gives 3. A limit of 20 adds nothing beyond the shortest text
// that reads back as the same double.
TEST(PLEvaluator, NumbersAsText)
{
    struct {
        double value;
        int digits;
        const char16_t *text;
    } cases[] = {
        {1.0, 5, u"1"},
        {0.123456, 5, u"0.12346"},
        {1234567.5, 5, u"1234567.5"},
        {-0.5, 5, u"-0.5"},
        {0.125, 2, u"0.12"},      // ties to even
        {0.375, 2, u"0.38"},
        {2.5, 0, u"2"},
        {3.5, 0, u"4"},
        {0.999996, 5, u"1"},
        {99.999999, 5, u"100"},
        {1e-7, 5, u"0"},
        {1e-7, 8, u"0.0000001"},
        {1e21, 5, u"1000000000000000000000"},
        {123456789012.345678, 3, u"123456789012.346"},
        {0.1 + 0.2, 5, u"0.3"},
        {0.1 + 0.2, 20, u"0.30000000000000004"},
        {7, -3, u"7"},
        {kNaN, 5, u"NaN"},
        {kInf, 5, u"\u221e"},
        {-kInf, 5, u"-\u221e"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PLNode::stringFromFloat(c.value, c.digits).toStdString(), QString::fromUtf16(c.text).toStdString());
    }
}

// Values without a plain literal become arithmetic. For 1e15, 454 * 67108864 + 50153869 is
// 30517578125, and 32768 times that is 1000000000000000. A string with both kinds of quote is
// split into pieces, each quoted with the kind it does not contain, and joined with +.
TEST(PLEvaluator, ValuesAsExpressionText)
{
    struct {
        // An empty value takes a default that suits its type code: 0, false, a MISSING constant or
        // a rectangle of zeros.
        int type;
        PLValue value;
        const char16_t *text;
    } cases[] = {
        {2, PLValue::number(1.0), u"1"},
        {2, PLValue::number(0.123456), u"0.12346"},
        {2, PLValue::number(1234567.5), u"1234567.5"},
        {2, PLValue::number(-3), u"-3"},
        {2, PLValue(), u"0"},
        {2, PLValue::number(kInf), u"(1 / 0)"},
        {2, PLValue::number(-kInf), u"(-1 / 0)"},
        {2, PLValue::number(kNaN), u"(0 / 0)"},
        {2, PLValue::number(1e15), u"((454 * 67108864 + 50153869) * 32768)"},
        {2, PLValue::number(-1e20), u"(-(1421085 * 67108864 + 31643185) * 1048576)"},
        {3, PLValue::string("it"), u"'it'"},
        {3, PLValue::string("it's"), u"\"it's\""},
        {3, PLValue::string("'a\" b'"), u"(\"'\" + 'a\" b' + \"'\")"},
        {3, PLValue::string(""), u"''"},
        {4, PLValue::boolean(true), u"true"},
        {4, PLValue(), u"false"},
        {5, PLValue(), u"MISSING_COLOR"},
        {6, PLValue(), u"MISSING_GRADIENT"},
        {7, PLValue(), u"MISSING_SHADOW"},
        {8, PLValue(), u"MISSING_IMAGE"},
        {9, PLValue::point({1.5, -2}), u"makePoint(1.5, -2)"},
        {10, PLValue::rect({1, 2, 3, 4.000001}), u"makeRect(1, 2, 3, 4)"},
        {10, PLValue(), u"makeRect(0, 0, 0, 0)"},
        {11, PLValue::size({kInf, 0.5}), u"makeSize((1 / 0), 0.5)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.description().toStdString());
        auto text = PLNode::expressionForType(c.type, c.value);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toStdString(), QString::fromUtf16(c.text).toStdString());
    }
    // 0 and 1 are the unknown and error types, and 12 and -1 lie outside the type table, so no
    // text comes back.
    for (int type : {0, 1, 12, -1})
        EXPECT_FALSE(PLNode::expressionForType(type, PLValue::number(1)));
}
