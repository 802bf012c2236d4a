/*
 * Checks how expression trees are verified and how types are inferred, mostly through tables that
 * pair an expression's text with the expected outcome as a string. checkingContext() supplies the
 * known variables and functions, and check() parses a text, verifies it and renders the first
 * error with its position. Other tests ask the nodes directly for call signatures, for suggested
 * function names and for the types that free variables may take. A null context stands for a world
 * with nothing but the built-ins.
 */
#include <gtest/gtest.h>

#include "FakeContext.h"

namespace {

// r a Rectangle, p a Point, s a String, n a Number, z a Size, f a library function of one
// Number argument, g one of unknown result type, accent a Color.
FakeContext checkingContext()
{
    // The variables carry a type but an empty value, and the functions have no body: checking
    // reads types and signatures and evaluates nothing.
    FakeContext c;
    c.variables["r"] = {PLValueTypeRectangle, PLValue()};
    c.variables["p"] = {PLValueTypePoint, PLValue()};
    c.variables["s"] = {PLValueTypeString, PLValue()};
    c.variables["n"] = {PLValueTypeNumber, PLValue()};
    c.variables["z"] = {PLValueTypeSize, PLValue()};
    c.variables["accent"] = {PLValueTypeColor, PLValue()};
    c.functions["f"] = {{PLValueTypeNumber}, PLValueTypeNumber, nullptr};
    // With a result type of 0 the function counts as unknown: the checker reports "Unknown
    // function 'g'" although the context has an entry for it.
    c.functions["g"] = {{}, 0, nullptr};
    return c;
}

// Gives PARSE when there is no tree, OK when both checks pass, and otherwise the message with the
// position of the blamed text. The context may be null.
QString check(const QString &text, PLContextProtocol *context)
{
    auto root = parseExpression(text);
    if (!root)
        return QStringLiteral("PARSE");
    // The order decides which error wins, since types are checked only when the structure is
    // sound. In "sin(zz) + foo(1)" the unknown foo is reported although the unknown zz stands
    // before it.
    auto error = root->checkStructureInContext(context);
    if (!error)
        error = root->checkTypesInContext(context);
    if (!error)
        return QStringLiteral("OK");
    // An error must point to the same source text as the tree, or its position would mean nothing.
    EXPECT_EQ(error->source(), root->source());
    return QStringLiteral("%1 @%2+%3").arg(error->message()).arg(error->position().location).arg(error->position().length);
}

} // namespace

// Several rows depend on the left operand of a plus deciding what the right one must be. "1 + s"
// demands a Number on the right, while "s + 1" joins text and so advises converting the 1.
// Comparisons chain from the left: in "1 < 2 < 3" the first five characters already form a
// Boolean, which the second < cannot take.
TEST(PLChecker, StructureAndTypeMessages)
{
    FakeContext context = checkingContext();
    struct {
        // Suggested variables come from the fake context, which accepts a name when one is the
        // beginning of the other: zz leads to z and acc to accent, while qq finds nothing.
        const char *text;
        // After the @ come the offset and length of the blamed text. A call is blamed whole, from
        // its name to the closing bracket: in "1 + max(1, sin(1, 2), 3)" max starts at 4 and
        // covers 20 characters, and it is reported before the faulty sin inside it. Brackets that
        // merely group are left out, so "(n + 1).height" blames five characters from offset 1.
        const char *expected;
    } cases[] = {
        {"sin(30, 1)", "Function sin should have 1 arguments, but has 2 @0+10"},
        {"f()", "Function f should have 1 arguments, but has 0 @0+3"},
        {"1 + max(1, sin(1, 2), 3)", "Function max should have 2 arguments, but has 3 @4+20"},
        {"Floor(1)", "Unknown function 'Floor', did you mean 'floor'? @0+8"},
        {"drawRectangle(1)", "Unknown function 'drawRectangle', did you mean 'makeRect'? @0+16"},
        {"rgba(1, 0, 0, 1)", "Unknown function 'rgba', did you mean 'makeColor'? @0+16"},
        {"foo(1)", "Unknown function 'foo' @0+6"},
        {"g()", "Unknown function 'g' @0+3"},
        {"PI()", "Unknown function 'PI' @0+4"},
        {"squareroot(4)", "Unknown function 'squareroot' @0+13"},
        {"sqrt(4) + SQRT(4)", "Unknown function 'SQRT', did you mean 'sqrt'? @10+7"},
        {"sin + 1", "'sin' is a function, you cannot use it as a variable @0+3"},
        {"f + 1", "'f' is a function, you cannot use it as a variable @0+1"},
        {"qq", "Unknown variable 'qq' @0+2"},
        {"zz", "Unknown variable 'zz', did you mean 'z'? @0+2"},
        {"acc * 2", "Unknown variable 'acc', did you mean 'accent'? @0+3"},
        {"sin('a')", "This function argument should be a Number, but it is a String @4+3"},
        {"f(accent)", "This function argument should be a Number, but it is a Color @2+6"},
        {"makeGradient(accent, 1)", "This function argument should be a Color, but it is a Number @21+1"},
        {"s + 1", "Use the stringFromNumber() function to convert this Number to a String @4+1"},
        {"1 + s", "This expression should be a Number, but it is a String @4+1"},
        {"s + true", "This expression should be a String or a Number, but it is a Boolean @4+4"},
        {"true + 1", "This expression should be a Number or String, but it is a Boolean @0+4"},
        {"s + stringFromNumber(n)", "OK"},
        {"s + s + 'x'", "OK"},
        {"1 == 'a'", "Left expression is a Number, right expression is a String. Cannot compare expressions of different types @0+8"},
        {"r == r", "OK"},
        {"s == s", "OK"},
        {"accent != MISSING_COLOR", "OK"},
        {"1 < 2 < 3", "This expression should be a Number, but it is a Boolean @0+5"},
        {"1 - s", "This expression should be a Number, but it is a String @4+1"},
        {"s * 1", "This expression should be a Number, but it is a String @0+1"},
        {"n / (s)", "This expression should be a Number, but it is a String @5+1"},
        {"n % p", "This expression should be a Number, but it is a Point @4+1"},
        {"n >= z", "This expression should be a Number, but it is a Size @5+1"},
        {"-s", "This expression should be a Number, but it is a String @1+1"},
        {"1 ? 2 : 3", "This expression should be a Boolean (logical value), but it is a Number @0+1"},
        {"true ? 1 : 'a'", "The true option is a Number, the false option is a String. Both options must be of the same type. @0+14"},
        {"n > 1 && s", "This expression should be a Boolean (logical value), but it is a String @9+1"},
        {"n || true", "This expression should be a Boolean (logical value), but it is a Number @0+1"},
        {"!n", "This expression should be a Boolean (logical value), but it is a Number @1+1"},
        {"p.origin", "To get the origin point, this expression should be a Rectangle, but it is a Point @0+1"},
        {"p.size", "To get the size, this expression should be a Rectangle, but it is a Point @0+1"},
        {"z.x", "To get x, this expression should be a Point or Rectangle, but it is a Size @0+1"},
        {"s.y", "To get y, this expression should be a Point or Rectangle, but it is a String @0+1"},
        {"p.width", "To get the width, this expression should be a Size or Rectangle, but it is a Point @0+1"},
        {"(n + 1).height", "To get the height, this expression should be a Size or Rectangle, but it is a Number @1+5"},
        {"MISSING_IMAGE.length", "This expression should be a String, but it is an Image @0+13"},
        {"r.origin.x + r.size.width + p.x + z.height + s.length + r.y", "OK"},
        {"makeShadow(accent, 1, 2, 3) == makeShadow(MISSING_COLOR, n, f(n), 0)", "OK"},
        {"sin(zz) + foo(1)", "Unknown function 'foo' @10+6"},   // structure first
        {"sin(qq) + zz", "Unknown variable 'qq' @4+2"},          // subnodes in order
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(check(c.text, &context).toStdString(), c.expected);
    }
}

// Without a context the library function f is unknown and the nearest built-in is offered instead,
// while constants such as PI still have their types.
TEST(PLChecker, WithoutContextOnlyBuiltInsExist)
{
    struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"x", "Unknown variable 'x' @0+1"},
        {"2 * (3 + 4)", "OK"},
        {"f(1)", "Unknown function 'f', did you mean 'floor'? @0+4"},
        {"nope(1)", "Unknown function 'nope' @0+7"},
        {"MISSING_COLOR", "OK"},
        {"stringFromNumber(PI) + 'a'", "OK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(check(c.text, nullptr).toStdString(), c.expected);
    }
}

TEST(PLChecker, CallSignatures)
{
    FakeContext context = checkingContext();
    // The starting values differ from all expected results, so the zeros for the unknown function
    // below prove that the call wrote them.
    int type = -1;
    quint64 arity = 99;
    std::vector<int> types;
    parseExpression("f(1)")->getReturnType(&type, &arity, &types, &context);
    // 2 is the number of PLValueTypeNumber, which checkingContext() gives f both as its argument
    // and as its result.
    EXPECT_EQ(type, 2);
    EXPECT_EQ(arity, 1u);
    EXPECT_EQ(types, std::vector<int>{2});
    parseExpression("makeRect(1)")->getReturnType(&type, &arity, &types, nullptr);
    EXPECT_EQ(type, 10);
    EXPECT_EQ(arity, 4u);
    parseExpression("nope(1)")->getReturnType(&type, &arity, &types, &context);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(arity, 0u);
    // The death test runs the statement in a child process, so the abort does not end this one.
    EXPECT_DEATH(parseExpression("1")->getReturnType(&type, &arity, &types, nullptr), "This node is not a function call.");
}

TEST(PLChecker, FunctionSuggestions)
{
    // Names match regardless of case (Floor), as a fragment (point), with surplus letters (cosine)
    // or by a related term (RGB gives makeColor). "asine" contains both asin and sin, and asin has
    // to win.
    struct {
        const char *name;
        const char *suggestion; // "" for none
    } cases[] = {
        {"Floor", "floor"}, {"makepoint", "makePoint"}, {"point", "makePoint"}, {"cosine", "cos"},
        {"myrectangle", "makeRect"}, {"RGB", "makeColor"}, {"foo", ""}, {"asine", "asin"}, {"a", "abs"}, {"in", "sin"}, {"squareroot", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A null context limits the search to built-in functions.
        auto s = PLNode::bestAlternativeFunctionIdentifierForIdentifier(c.name, nullptr);
        EXPECT_EQ(s.value_or(QString()).toStdString(), c.suggestion);
    }
}

TEST(PLChecker, InferenceOfFreeVariables)
{
    FakeContext context = checkingContext();
    auto setText = [](const PLTypeSet &set) {
        QStringList parts;
        for (int t : set)
            parts << QString::number(t);
        return QStringLiteral("{%1}").arg(parts.join(','));
    };
    // The numbers in braces are type numbers, for instance 2 for Number, 3 for String and 10 for
    // Rectangle; the set from 2 to 11 means that nothing narrows the variable. In "a + b == b +
    // 'x'" the text makes the right sum a String, the comparison carries that to the left sum, and
    // so a becomes {3} as well. A name is listed once per occurrence, which is why b appears
    // twice. As g accepts no arguments, d is left with an empty set.
    struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"a + b", "a{2,3} b{2,3}"},
        {"a + 1", "a{2}"},
        {"1 + a", "a{2}"},
        {"a.x + b * 2", "a{9,10} b{2}"},
        {"c ? x : y", "c{4} x{2,3,4,5,6,7,8,9,10,11} y{2,3,4,5,6,7,8,9,10,11}"},
        {"c ? x : 1", "c{4} x{2}"},
        {"a + b + c * 1", "a{2,3} b{2,3} c{2}"},  // the outer sum does not narrow the inner one,
        {"a + b == b + 'x'", "a{3} b{3} b{3}"},          // narrowed over passes
        {"f(a) + makeGradient(b, c) + g(d)", "a{2} b{5} c{5} d{}"},
        {"r.origin.y + a.size.width + b.height + s.length + t.width", "r{10} a{10} b{10,11} s{3} t{10,11}"},
        {"!a && b || c < d", "a{4} b{4} c{2} d{2}"},
        {"-a % b", "a{2} b{2}"},
        {"a == 1 ? b : c", "a{2} b{2,3,4,5,6,7,8,9,10,11} c{2,3,4,5,6,7,8,9,10,11}"},
        {"a == b", "a{2,3,4,5,6,7,8,9,10,11} b{2,3,4,5,6,7,8,9,10,11}"},
        {"PI + 'x'", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList names;
        std::vector<PLTypeSet> sets;
        // Names known to the context, such as r and s, are inferred like the others; the context
        // contributes the signatures of f and g.
        parseExpression(c.text)->inferFreeVariableIdentifiers(&names, &sets, &context);
        // The two lists run in parallel, and the loop below indexes both with one counter.
        ASSERT_EQ(size_t(names.size()), sets.size());
        QStringList parts;
        for (qsizetype i = 0; i < names.size(); ++i)
            parts << names[i] + setText(sets[size_t(i)]);
        EXPECT_EQ(parts.join(' ').toStdString(), c.expected);
    }
}

TEST(PLChecker, OnlyAnUnknownVariableLooksForASuggestion)
{
    FakeContext context = checkingContext();
    EXPECT_EQ(check("n + n * 2 + r.width", &context), "OK");
    EXPECT_EQ(context.suggestionSearches, 0) << "a known variable needs no suggestion";
    EXPECT_EQ(check("zz", &context), "Unknown variable 'zz', did you mean 'z'? @0+2");
    // The counter is not reset between the checks, so 1 means one search for zz and still none for
    // n and r.
    EXPECT_EQ(context.suggestionSearches, 1);
}
