// Randomised checks: trees print and read back, printed values evaluate back, and the
// evaluator agrees with an evaluator written here from the language's definition.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "FakeContext.h"
#include "expressions/PLEvaluator.h"
#include "expressions/PLScanner.h"
#include "platform/ArchiveClassRegistry.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// The scanner's reading of a number text, done independently: digits accumulated, then
// one division by ten per fraction digit.
double readNumber(const std::string &text)
{
    // Takes digits and a point only; a minus sign would be counted as a digit, so callers strip it
    // first. "2.50" accumulates 250 with two fraction digits, then 250 / 10 / 10 gives 2.5. One
    // division by 100 could round differently in the last bit, and the tests compare for identity.
    double value = 0;
    // Stays at -1 until the point is met, so digits before it are not counted and a whole number
    // is not divided.
    int fraction = -1;
    for (char c : text) {
        if (c == '.') {
            fraction = 0;
            continue;
        }
        value = value * 10 + (c - '0');
        if (fraction >= 0)
            ++fraction;
    }
    for (int i = 0; i < fraction; ++i)
        value /= 10;
    return value;
}

std::string randomNumberText(std::mt19937 &rng)
{
    // The whole part is 0 or 1 to 999 without leading zeros, because a strict scan refuses "007".
    // With up to six fraction digits the text has at most ten characters, well inside the
    // scanner's limit of 14.
    std::uniform_int_distribution<int> digit(0, 9), length(1, 6), kind(0, 3);
    std::string text = std::to_string(kind(rng) == 0 ? 0 : std::uniform_int_distribution<int>(1, 999)(rng));
    // A fresh draw, independent of the one above. When a point is added, at least one digit
    // follows, since "1." is an error in a strict scan.
    if (kind(rng) != 0) {
        text += '.';
        for (int i = length(rng); i > 0; --i)
            text += char('0' + digit(rng));
    }
    return text;
}

// A number literal the scanner reads back as exactly this double.
QString literalFor(double value)
{
    // Tries the fewest fraction digits first and lets readNumber decide whether the text gives
    // back the same double, so 2.5 is settled by "2.5" at one digit. The value must not be
    // negative, as readNumber knows no sign; the trees express negative numbers with a negate
    // node.
    for (int digits = 0; digits <= 13; ++digits) {
        QString text = PLNode::stringFromFloat(value, digits);
        // The limit of 14 counts the point as well: the scanner refuses "1234567890123.4", which
        // has 14 digits but 15 characters.
        if (text.size() <= 14 && readNumber(text.toStdString()) == value)
            return text;
    }
    // Marks the test as failed without stopping it; the "0" returned afterwards keeps the printed
    // text parseable.
    ADD_FAILURE() << "no literal for " << value;
    return QStringLiteral("0");
}

// Fully parenthesised text of a tree.
QString printTree(const PLNode &node)
{
    // Prints one subnode by recursion. Operators, accessors and conditionals are bracketed, so the
    // text does not lean on precedence, and since the parser keeps no node for brackets the tree
    // read back can equal the printed one.
    auto sub = [&](size_t i) { return printTree(*node.subnodes()[i]); };
    switch (node.nodeTag()) {
    case PLNodeVariable:
    case PLNodeConstant:
    case PLNodeFunctionName: return node.value().toString();
    case PLNodeNumber: return literalFor(node.value().toNumber());
    case PLNodeString: return *PLNode::expressionForType(PLValueTypeString, node.value());
    case PLNodeCall: {
        QStringList arguments;
        // Subnode 0 of a call is the function name, so the arguments start at 1.
        for (size_t i = 1; i < node.subnodes().size(); ++i)
            arguments << sub(i);
        return QStringLiteral("%1(%2)").arg(sub(0), arguments.join(QStringLiteral(", ")));
    }
    // The arg() overload with several strings fills the markers in one pass, so a % operator
    // inside a printed subnode is not mistaken for a marker.
    case PLNodeConditional: return QStringLiteral("(%1 ? %2 : %3)").arg(sub(0), sub(1), sub(2));
    case PLNodeNegate: return QStringLiteral("(-%1)").arg(sub(0));
    case PLNodeNot: return QStringLiteral("(!%1)").arg(sub(0));
    default:
        // Relies on the numbering of the tags: the accessors start at PLNodeOrigin and lie above
        // the operators. Their label is appended directly to the subnode, so it has to bring its
        // own point. A new tag above PLNodeOrigin that is no accessor would need its own case.
        if (node.nodeTag() >= PLNodeOrigin)
            return QStringLiteral("(%1%2)").arg(sub(0), PLNode::labelOfTag(node.nodeTag()));
        return QStringLiteral("(%1 %2 %3)").arg(sub(0), PLNode::labelOfTag(node.nodeTag()), sub(1));
    }
}

// Random well-typed trees of every tag, over the variables of a small context.
class TreeMaker {
public:
    explicit TreeMaker(unsigned seed) : rng(seed) {}

    // Returns a tree whose result has the wanted type. The bare numbers used below are type codes:
    // 2 number, 3 string, 4 boolean, 5 colour, 9 point, 10 rectangle, 11 size. Each recursive call
    // passes a smaller depth, and at depth 0 only leaves are made, so the recursion ends.
    PLNode::Ptr make(int type, int depth)
    {
        // Draws from 0 to n - 1, so the argument has to match the length of the array or the
        // number of cases it selects from.
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        auto node = [](int tag, std::vector<PLNode::Ptr> subnodes, PLValue value = PLValue()) {
            return PLNode::nodeWithTag(tag, std::move(value), std::move(subnodes));
        };
        // Puts the function name in front of the arguments, the layout that printTree expects of a
        // call.
        auto call = [&](const char *name, std::vector<PLNode::Ptr> arguments) {
            arguments.insert(arguments.begin(), node(PLNodeFunctionName, {}, PLValue::string(name)));
            return node(PLNodeCall, std::move(arguments));
        };
        // Above depth 0 a quarter of the draws still choose a leaf, which gives the trees branches
        // of uneven length.
        const bool leaf = depth <= 0 || pick(4) == 0;
        // Tried for each type before its own cases, and it wins even when a leaf was drawn. Both
        // branches get the wanted type, so the conditional as a whole has it too.
        if (depth > 0 && pick(8) == 0)
            return node(PLNodeConditional, {make(PLValueTypeBoolean, depth - 1), make(type, depth - 1), make(type, depth - 1)});
        switch (type) {
        case PLValueTypeNumber: {
            if (leaf) {
                switch (pick(3)) {
                case 0: return node(PLNodeVariable, {}, PLValue::string("n"));
                case 1: return node(PLNodeConstant, {}, PLValue::string("PI"));
                default: return node(PLNodeNumber, {}, PLValue::number(readNumber(randomNumberText(rng))));
                }
            }
            const int d = depth - 1;
            switch (pick(12)) {
            // Adding a draw to a tag relies on neighbouring numbers: 30 to 34 are the five
            // arithmetic operators. The same trick serves x and y, width and height, the
            // comparisons, and the logical pair.
            case 0: return node(PLNodeAdd + pick(5), {make(2, d), make(2, d)});
            case 1: return node(PLNodeNegate, {make(2, d)});
            // x and y can be read from a point (9) or a rectangle (10), and width and height from
            // a size (11) or a rectangle, so the operand's type is drawn as well.
            case 2: return node(PLNodeX + pick(2), {make(pick(2) ? 9 : 10, d)});
            case 3: return node(PLNodeWidth + pick(2), {make(pick(2) ? 11 : 10, d)});
            case 4: return node(PLNodeLength, {make(3, d)});
            case 5: return call("atan2", {make(2, d), make(2, d)});
            case 6: return call(pick(2) ? "min" : "max", {make(2, d), make(2, d)});
            case 7: return call("twice", {make(2, d)});
            // Takes the four remaining draws, 8 to 11, so a third of these inner nodes are calls
            // of a function with one argument.
            default: {
                static const char *unary[] = {"floor", "ceil", "round", "frac", "sin", "cos", "tan", "sqrt", "abs", "asin", "acos"};
                return call(unary[pick(11)], {make(2, d)});
            }
            }
        }
        case PLValueTypeString:
            if (leaf) {
                // None of these texts holds both kinds of quotes. The scanner knows no escapes, so
                // such a text could not be written as a single literal, and the tree read back
                // would differ from this one.
                static const char16_t *texts[] = {u"", u"a", u"it's", u"say \"hi\"", u"h\u00e9\U0001F600"};
                return pick(3) == 0 ? node(PLNodeVariable, {}, PLValue::string("s"))
                                    : node(PLNodeString, {}, PLValue::string(QString::fromUtf16(texts[pick(5)])));
            }
            return pick(2) ? node(PLNodeAdd, {make(3, depth - 1), make(3, depth - 1)})
                           : call("stringFromNumber", {make(2, depth - 1)});
        case PLValueTypeBoolean: {
            if (leaf) {
                // Spellings that the parser reads as constants; a mixed form such as "Yes" would
                // come back as a variable.
                static const char *names[] = {"yes", "YES", "true", "no", "NO", "false"};
                return pick(3) == 0 ? node(PLNodeVariable, {}, PLValue::string("b"))
                                    : node(PLNodeConstant, {}, PLValue::string(names[pick(6)]));
            }
            const int d = depth - 1;
            switch (pick(5)) {
            case 0: return node(PLNodeLess + pick(4), {make(2, d), make(2, d)});
            case 1: {
                // Both sides are made with the same type, drawn from the seven that this class can
                // make.
                static const int comparable[] = {2, 3, 4, 5, 9, 10, 11};
                const int t = comparable[pick(7)];
                return node(PLNodeEqual + pick(2), {make(t, d), make(t, d)});
            }
            case 2: return node(PLNodeAnd + pick(2), {make(4, d), make(4, d)});
            case 3: return node(PLNodeNot, {make(4, d)});
            default: return call("positive", {make(2, d)});
            }
        }
        case PLValueTypeColor:
            if (leaf)
                return pick(2) ? node(PLNodeVariable, {}, PLValue::string("c")) : node(PLNodeConstant, {}, PLValue::string("MISSING_COLOR"));
            return call("makeColor", {make(2, depth - 1), make(2, depth - 1), make(2, depth - 1), make(2, depth - 1)});
        case PLValueTypePoint:
            if (leaf)
                return node(PLNodeVariable, {}, PLValue::string("p"));
            return pick(2) ? call("makePoint", {make(2, depth - 1), make(2, depth - 1)}) : node(PLNodeOrigin, {make(10, depth - 1)});
        case PLValueTypeSize:
            if (leaf)
                return node(PLNodeVariable, {}, PLValue::string("z"));
            return pick(2) ? call("makeSize", {make(2, depth - 1), make(2, depth - 1)}) : node(PLNodeSize, {make(10, depth - 1)});
        case PLValueTypeRectangle:
        default:
            if (leaf)
                return node(PLNodeVariable, {}, PLValue::string("r"));
            return call("makeRect", {make(2, depth - 1), make(2, depth - 1), make(2, depth - 1), make(2, depth - 1)});
        }
    }

    std::mt19937 rng;
};

FakeContext roundTripContext(std::shared_ptr<qm::Object> color)
{
    // Supplies each name that TreeMaker uses outside the built-in ones, with its declared type.
    // The variable s may hold both kinds of quotes because only its name is printed, never its
    // value. A function entry lists the argument types, the result type and the body.
    FakeContext c;
    c.variables["n"] = {PLValueTypeNumber, PLValue::number(-2.5)};
    c.variables["s"] = {PLValueTypeString, PLValue::string("s'\"")};
    c.variables["b"] = {PLValueTypeBoolean, PLValue::boolean(true)};
    c.variables["c"] = {PLValueTypeColor, PLValue::item(color)};
    c.variables["p"] = {PLValueTypePoint, PLValue::point({1, -2})};
    c.variables["z"] = {PLValueTypeSize, PLValue::size({3, 4})};
    c.variables["r"] = {PLValueTypeRectangle, PLValue::rect({5, 6, 7, 8})};
    c.functions["twice"] = {{2}, 2, [](const std::vector<PLValue> &a) { return PLValue::number(2 * a[0].toNumber()); }};
    c.functions["positive"] = {{2}, 4, [](const std::vector<PLValue> &a) { return PLValue::boolean(a[0].toNumber() > 0); }};
    c.constants["MISSING_COLOR"] = PLValue::item(color);
    return c;
}

// Equal values; colours made by makeColor are new objects each time, so items only need
// to agree on being there.
bool sameValue(const PLValue &a, const PLValue &b)
{
    if (a.kind() == PLValue::Kind::Item && b.kind() == PLValue::Kind::Item)
        return true;
    return a.isIdentical(b);
}

} // namespace

TEST(PLRoundTrip, RandomTreesPrintParseArchiveAndEvaluateAlike)
{
    // The registrations come first because the loop archives trees and reads them back by class.
    // The shared factory and the context are likewise set up before the first evaluation.
    PLNode::registerArchiveClasses();
    qm::ArchiveClassRegistry::registerClass<FakeSource>("FakeSource", "NSObject");
    PLItemFactory::setShared(std::make_shared<FakeItemFactory>());
    FakeContext context = roundTripContext(std::make_shared<FakeItem>());
    TreeMaker maker(20261212);
    std::set<int> tagsSeen;
    const int types[] = {2, 3, 4, 5, 9, 10, 11};
    // 7 and 5 have no common factor, so 35 rounds in a row cover each pairing of a root type with
    // a depth from 1 to 5.
    for (int i = 0; i < 3000; ++i) {
        auto tree = maker.make(types[i % 7], 1 + i % 5);
        tree->applyToEach([&](PLNode &n) { tagsSeen.insert(n.nodeTag()); });
        const QString text = printTree(*tree);
        SCOPED_TRACE(text.toStdString());
        std::optional<PLError> error;
        auto parsed = parseExpression(text, &error);
        ASSERT_TRUE(parsed) << error->message().toStdString();
        // The made tree never had a text, so equivalence has to hold without regard to positions.
        EXPECT_TRUE(parsed->isEquivalentTo(*tree)) << treeForm(*parsed).toStdString();
        // The structure is checked first and the types only if it holds. Evaluation follows only
        // when neither check reports a problem.
        auto problem = parsed->checkStructureInContext(&context);
        if (!problem)
            problem = parsed->checkTypesInContext(&context);
        ASSERT_FALSE(problem) << problem->message().toStdString();
        EXPECT_EQ(parsed->typeInContext(&context), tree->typeInContext(&context));
        // Both trees are evaluated in the same context, so a difference can only come from
        // printing and parsing.
        const PLValue expected = tree->evaluateInContext(&context);
        const PLValue actual = parsed->evaluateInContext(&context);
        EXPECT_TRUE(sameValue(actual, expected)) << actual.description().toStdString() << " vs " << expected.description().toStdString();
        // Archives 300 of the trees; the root types take turns here too, since 10 and 7 have no
        // common factor.
        if (i % 10 == 0) {
            const QByteArray data = qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(parsed));
            auto back = qm::KeyedUnarchiver::unarchiveObjectWithData(data).toObjectOfClass<PLNode>();
            ASSERT_TRUE(back);
            EXPECT_TRUE(back->isEquivalentTo(*tree));
            // Compared with the parsed tree and not with the made one, because only the parsed
            // tree has positions in the text.
            EXPECT_EQ(back->positionWithSubnodes(), parsed->positionWithSubnodes());
        }
    }
    // The factory is shared by the whole process, so it is taken back to keep later tests from
    // seeing it.
    PLItemFactory::setShared(nullptr);
    // The tags that must have turned up at least once. A new tag belongs both here and in
    // TreeMaker; if a change there stops producing one, the comparison fails instead of quietly
    // testing less.
    const std::set<int> allTags{0, 2, 3, 4, 5, 10, 11, 30, 31, 32, 33, 34, 35, 50, 51, 52, 53, 54, 55,
                                60, 61, 62, 70, 71, 72, 73, 74, 75, 76};
    EXPECT_EQ(tagsSeen, allTags);
}

TEST(PLRoundTrip, PrintedValuesEvaluateBack)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> scale(-12, 30);
    auto randomDouble = [&] {
        // One draw in eight spreads over binary exponents from -1000 to 999, one gives whole
        // numbers from -2147483648 to 2147483647, and the rest have magnitudes up to 10^30.
        switch (rng() % 8) {
        case 0: return std::ldexp(unit(rng), int(rng() % 2000) - 1000);
        case 1: return double(std::int64_t(rng()) - (1ll << 31));
        default: return unit(rng) * std::pow(10.0, scale(rng));
        }
    };
    // The value printing promises: rounded to 5 fraction digits, then read as decimal.
    auto printedNumber = [](double v) {
        // Infinities and NaN have no digits to round and are expected back unchanged.
        if (!std::isfinite(v))
            return v;
        const QString text = PLNode::stringFromFloat(v, 5);
        return (text.size() - text.startsWith('-')) <= 14 ? readNumber(text.mid(text.startsWith('-')).toStdString()) * (text.startsWith('-') ? -1 : 1)
                                                          : text.toDouble();
    };
    // Edge values of the format: 99999999999999 just fits into 14 characters and 1e14 needs one
    // more, while 5e-324 vanishes when rounded to five fraction digits. NaN is why the check uses
    // isIdentical: a comparison with == would be false even for a correct result.
    for (double special : {0.0, -0.0, 1e300, -1e300, 5e-324, 1e14, 99999999999999.0, 123456789.123456,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        for (int i = 0; i < 1; ++i) {
            const double v = special;
            auto text = PLNode::expressionForType(PLValueTypeNumber, PLValue::number(v));
            SCOPED_TRACE(text->toStdString());
            EXPECT_TRUE(PLEvaluator::evaluateExpression(*text).isIdentical(PLValue::number(printedNumber(v))));
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const double a = randomDouble(), b = randomDouble(), c = randomDouble(), d = randomDouble();
        // Components are rounded one by one, so the expected point, size or rectangle is built
        // from separately printed numbers. Booleans pass through unchanged.
        struct {
            int type;
            PLValue value, expected;
        } cases[] = {
            {2, PLValue::number(a), PLValue::number(printedNumber(a))},
            {9, PLValue::point({a, b}), PLValue::point({printedNumber(a), printedNumber(b)})},
            {11, PLValue::size({c, d}), PLValue::size({printedNumber(c), printedNumber(d)})},
            {10, PLValue::rect({a, b, c, d}), PLValue::rect({printedNumber(a), printedNumber(b), printedNumber(c), printedNumber(d)})},
            {4, PLValue::boolean(a < 0), PLValue::boolean(a < 0)},
        };
        for (const auto &k : cases) {
            auto text = PLNode::expressionForType(k.type, k.value);
            // Stops here if the type could not be printed, before the text is dereferenced below.
            ASSERT_TRUE(text);
            SCOPED_TRACE(text->toStdString());
            const PLValue back = PLEvaluator::evaluateExpression(*text);
            EXPECT_TRUE(back.isIdentical(k.expected)) << back.description().toStdString() << " vs " << k.expected.description().toStdString();
        }
    }
    // Strings of quotes, line breaks, backslashes and the NUL code unit.
    const QChar pieces[] = {u'\'', u'"', u'a', u'\\', u'\n', u' ', QChar(0), u'\u00e9'};
    // Lengths run from 0 to 6, so the empty string occurs. Many of these strings mix both quotes
    // and so cannot be one literal; the check is therefore on the evaluated value and not on the
    // form of the text.
    for (int i = 0; i < 2000; ++i) {
        QString s;
        for (int n = int(rng() % 7); n > 0; --n)
            s += pieces[rng() % 8];
        auto text = PLNode::expressionForType(PLValueTypeString, PLValue::string(s));
        SCOPED_TRACE(text->toStdString());
        EXPECT_TRUE(PLEvaluator::evaluateExpression(*text).isIdentical(PLValue::string(s)));
    }
}

namespace {

// An evaluator of the language's arithmetic written from its definition: angles in
// degrees, remainders as fmod, rounding half away from zero.
struct Arithmetic {
    // The expression as the evaluator will read it. It is built together with its value, so the
    // expected result never passes through the parser.
    QString text;
    double value = 0;
};

// Half away from zero, keeping the sign of zero.
double roundHalfAway(double x)
{
    // 2.5 truncates to 2, the rest of 0.5 adds 1 and gives 3; -2.5 gives -3 in the same way. -0.3
    // truncates to -0 and stays there. Using floor(x + 0.5) instead would turn the largest double
    // below 0.5 into 1, because the sum itself rounds up.
    double r = std::trunc(x);
    if (std::fabs(x - r) >= 0.5)
        r += std::copysign(1.0, x);
    return r;
}

// Builds text and value bottom up. Results are later compared for identity, so the order of the
// floating point operations matters: x / 180 * pi and x * (pi / 180) can differ in the last bit.
Arithmetic randomArithmetic(std::mt19937 &rng, int depth)
{
    const double pi = 3.141592653589793;
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    if (depth <= 0 || pick(5) == 0) {
        std::string t = randomNumberText(rng);
        return {QString::fromStdString(t), readNumber(t)};
    }
    // Both operands are made even when the chosen case uses only the first. Removing the unused
    // one would shift the random sequence and change the later expressions.
    Arithmetic a = randomArithmetic(rng, depth - 1), b = randomArithmetic(rng, depth - 1);
    const double x = a.value, y = b.value;
    auto unary = [&](const char *name, double v) { return Arithmetic{QStringLiteral("%1(%2)").arg(name, a.text), v}; };
    auto binary = [&](const char *op, double v) { return Arithmetic{QStringLiteral("(%1 %2 %3)").arg(a.text, op, b.text), v}; };
    switch (pick(22)) {
    case 0: return binary("+", x + y);
    case 1: return binary("-", x - y);
    case 2: return binary("*", x * y);
    case 3: return binary("/", x / y);
    case 4: return binary("%", std::fmod(x, y));
    // Needs no brackets, as a sign covers the whole operand after it, accessors included. A second
    // minus in front gives "--1", which parses as two negations.
    case 5: return {QStringLiteral("-%1").arg(a.text), -x};
    case 6: return unary("floor", std::floor(x));
    case 7: return unary("ceil", std::ceil(x));
    case 8: return unary("round", roundHalfAway(x));
    // fmod keeps the sign of the number, so the fraction of -2.5 is -0.5 and not 0.5.
    case 9: return unary("frac", std::fmod(x, 1.0));
    case 10: return unary("sin", std::sin(x / 180 * pi));
    case 11: return unary("cos", std::cos(x / 180 * pi));
    case 12: return unary("tan", std::tan(x / 180 * pi));
    case 13: return unary("sqrt", std::sqrt(x));
    // Zero is passed through as it is, so a negative zero keeps its sign, which fabs would drop.
    case 14: return unary("abs", std::fabs(x) == 0 ? x : std::fabs(x));
    case 15: return unary("asin", std::asin(x) * 180 / pi);
    case 16: return unary("acos", std::acos(x) * 180 / pi);
    case 17: return {QStringLiteral("atan2(%1, %2)").arg(a.text, b.text), std::atan2(x, y) * 180 / pi};
    // The form of the comparison decides what happens with NaN: it is false then, so min gives the
    // second operand and max below gives the first. Swapping the sides would change those results.
    case 18: return {QStringLiteral("min(%1, %2)").arg(a.text, b.text), x < y ? x : y};
    case 19: return {QStringLiteral("max(%1, %2)").arg(a.text, b.text), y > x ? y : x};
    case 20: return {QStringLiteral("(%1 < %2 ? %1 : %2)").arg(a.text, b.text), x < y ? x : y};
    default: {
        // stringFromNumber and length: the digits of the rounded number, counted.
        double r = std::isnan(x) ? 0 : roundHalfAway(x);
        // Converting a double outside the range of long long is undefined, so very large values
        // are replaced by the text of the range's ends before the cast. For -12.5 the rounded
        // value is -13, its text "-13", and the expected length 3.
        std::string digits = std::isnan(x) ? "0" : r >= 9.2e18 ? "9223372036854775807" : r <= -9.2e18 ? "-9223372036854775808"
                                                                 : std::to_string(static_cast<long long>(r));
        return {QStringLiteral("stringFromNumber(%1).length").arg(a.text), double(digits.size())};
    }
    }
}

} // namespace

TEST(PLRoundTrip, ArithmeticAgreesWithAnIndependentEvaluator)
{
    std::mt19937 rng(42);
    int finite = 0;
    for (int i = 0; i < 5000; ++i) {
        Arithmetic a = randomArithmetic(rng, 1 + i % 5);
        finite += std::isfinite(a.value);
        SCOPED_TRACE(a.text.toStdString());
        const PLValue value = PLEvaluator::evaluateExpression(a.text);
        ASSERT_TRUE(value.isNumber());
        // Demands the identical number, not a close one. That works because randomArithmetic
        // performs the operations in the order the language defines.
        EXPECT_TRUE(value.isIdentical(PLValue::number(a.value))) << value.toNumber() << " vs " << a.value;
    }
    EXPECT_GT(finite, 3500); // mostly ordinary numbers, not a sea of NaN
}
