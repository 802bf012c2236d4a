/*
 * Checks expression trees without evaluating them: source ranges, static types, walks,
 * equivalence, the tables of built-ins and constants, and printed forms. Trees are parsed from
 * short texts, or built node by node where a case needs no position or an unusual one. Types
 * appear as plain numbers, whose names TypeNamesAndPhrases lists.
 */
#include <gtest/gtest.h>

#include "FakeContext.h"

namespace {

// The functions carry types but no implementation, so this context suits static checks and must
// not be used to evaluate a call. Here sin has string types, to compete with the numeric built-in.
FakeContext typedContext()
{
    FakeContext c;
    c.variables["a"] = {PLValueTypeString, PLValue::string("x")};
    c.variables["r"] = {PLValueTypeRectangle, PLValue::rect({1, 2, 3, 4})};
    c.variables["n"] = {PLValueTypeNumber, PLValue::number(1)};
    c.functions["f"] = {{PLValueTypeNumber}, PLValueTypeColor, nullptr};
    c.functions["sin"] = {{PLValueTypeString}, PLValueTypeString, nullptr};
    return c;
}

} // namespace

// The range runs from the lowest start to the highest end among a node and its subnodes. In
// (a+b)*c, a starts at 1 and c ends at 7, giving {1, 6}; grouping brackets belong to no node. The
// brackets of a call do count, so max(1, 2) gives {0, 9}.
TEST(PLNode, PositionWithSubnodesSpansTheSubtree)
{
    EXPECT_EQ(parseExpression("(a+b)*c")->positionWithSubnodes(), (PLRange{1, 6}));
    EXPECT_EQ(parseExpression("max(1, 2)")->positionWithSubnodes(), (PLRange{0, 9}));
    EXPECT_EQ(parseExpression("x ? y : zz")->positionWithSubnodes(), (PLRange{0, 10}));
    EXPECT_EQ(parseExpression("-(a)")->positionWithSubnodes(), (PLRange{0, 3}));
    auto empty = PLNode::nodeWithTag(PLNodeNumber, PLValue::number(1), {});
    EXPECT_EQ(empty->positionWithSubnodes(), (PLRange{0, 0}));
    // Ranges read from a document cannot overflow the computation.
    auto huge = PLNode::nodeWithTag(PLNodeNegate, PLValue(), {PLNode::nodeWithTag(PLNodeNumber, PLValue::number(1), {})});
    huge->setPosition({~quint64(0), ~quint64(0)});
    EXPECT_EQ(huge->positionWithSubnodes().location, 0u);
}

// Types are derived without checking operands. The left side decides for +, so a + 1 is a string
// and 1 + a a number, and a conditional takes the type of its first option. Without a context,
// variables and external functions have the unknown type 0, while sin falls back to the built-in's
// number type.
TEST(PLNode, StaticTypes)
{
    FakeContext context = typedContext();
    struct {
        const char *text;
        int type;
        int typeWithoutContext;
    } cases[] = {
        {"c ? 1 : 'x'", 2, 2},
        {"a + 1", 3, 0},
        {"1 + a", 2, 2},
        {"a", 3, 0},
        {"zz", 0, 0},
        {"f(1)", 5, 0},
        {"sin(1)", 3, 2},          // a context function takes a built-in's place
        {"makeRect(1, 2, 3, 4)", 10, 10},
        {"nope(1)", 0, 0},
        {"YES", 4, 4},
        {"PI", 2, 2},
        {"MISSING_IMAGE", 8, 8},
        {"'s'", 3, 3},
        {"1 - a", 2, 2},
        {"a == a", 4, 4},
        {"!a", 4, 4},
        {"a && a", 4, 4},
        {"r.origin", 9, 9},
        {"r.size", 11, 11},
        {"r.x", 2, 2},
        {"a.length", 2, 2},
        {"-a", 2, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto root = parseExpression(c.text);
        ASSERT_TRUE(root);
        EXPECT_EQ(root->typeInContext(&context), c.type);
        EXPECT_EQ(root->typeInContext(nullptr), c.typeWithoutContext);
    }
    EXPECT_EQ(parseExpression("f(1)")->subnodes()[0]->typeInContext(&context), 0);
}

TEST(PLNode, TreeWalks)
{
    FakeContext context = typedContext();
    auto root = parseExpression("sin(a) + f(b) + a * g(PI, YES) + PI");
    // Names are listed once, in order of first appearance, so the second a adds nothing. The
    // built-in sin is left out.
    EXPECT_EQ(root->allVariablesAndExternalFunctions(), (QStringList{"a", "f", "b", "g"}));
    EXPECT_EQ(root->allConstants(), (QStringList{"PI", "YES"}));

    QStringList order;
    root->applyToEach([&](PLNode &n) { order << QString::number(n.nodeTag()); });
    // A node comes before its subnodes. The three leading 30s are the + nodes, nested to the left,
    // and the last 5 is the final PI.
    EXPECT_EQ(order.join(' ').toStdString(), "30 30 30 2 4 0 2 4 0 32 0 2 4 5 5 5");

    auto hit = root->depthFirstNodeWithPredicate([](const PLNode &n) { return n.nodeTag() == PLNodeVariable; });
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->position(), (PLRange{4, 1}));
    EXPECT_EQ(root->depthFirstNodeWithPredicate([](const PLNode &n) { return n.nodeTag() == PLNodeLength; }), nullptr);
    EXPECT_EQ(root->depthFirstNodeWithPredicate([](const PLNode &) { return true; }), root);
}

TEST(PLNode, EquivalenceIgnoresPositionsAndSources)
{
    static FakeSource other;
    auto a = parseExpression("1+2"), b = parseExpression("1 + 2");
    b->setSource(&other);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    EXPECT_FALSE(a->isEquivalentTo(*parseExpression("1 + 3")));
    EXPECT_FALSE(a->isEquivalentTo(*parseExpression("1 - 2")));
    EXPECT_FALSE(parseExpression("f(1)")->isEquivalentTo(*parseExpression("f(1, 2)")));
    EXPECT_FALSE(parseExpression("'1'")->isEquivalentTo(*parseExpression("1")));
    // Two empty values count as equal here, unlike nothing == nothing in an expression.
    EXPECT_TRUE(PLNode::nodeWithTag(2, PLValue(), {})->isEquivalentTo(*PLNode::nodeWithTag(2, PLValue(), {})));
}

TEST(PLNode, Tables)
{
    EXPECT_EQ(PLNode::nativeFunctions().join(' ').toStdString(),
              "floor ceil round frac sin cos tan sqrt abs min max asin acos atan2 makePoint makeSize "
              "makeGradient makeRect makeColor makeShadow stringFromNumber");
    EXPECT_EQ(PLNode::arityOfNativeFunction("makeShadow"), 4u);
    EXPECT_EQ(PLNode::argumentTypesOfNativeFunction("makeShadow"), (std::vector<int>{5, 2, 2, 2}));
    EXPECT_EQ(PLNode::returnTypeOfNativeFunction("stringFromNumber"), 3);
    // Names are case-sensitive, and an unknown one gives 0 or an empty list rather than an error.
    EXPECT_EQ(PLNode::arityOfNativeFunction("Sin"), 0u);
    EXPECT_EQ(PLNode::returnTypeOfNativeFunction("nope"), 0);
    EXPECT_TRUE(PLNode::argumentTypesOfNativeFunction("nope").empty());
    QStringList constants;
    for (const auto &c : PLNode::constantInfo())
        constants << QStringLiteral("%1:%2").arg(c.name).arg(c.type);
    EXPECT_EQ(constants.join(' ').toStdString(),
              "yes:4 YES:4 true:4 no:4 NO:4 false:4 PI:2 MISSING_COLOR:5 MISSING_GRADIENT:6 MISSING_SHADOW:7 MISSING_IMAGE:8");
}

TEST(PLNode, TypeNamesAndPhrases)
{
    const char *names[] = {"Unknown", "!ErrorType!", "Number", "String", "Boolean", "Color", "Gradient",
                           "Shadow", "Image", "Point", "Rectangle", "Size", "!ErrorType!"};
    for (int t = 0; t <= 12; ++t)
        EXPECT_EQ(PLValueTypeName(t).toStdString(), names[t]);
    EXPECT_EQ(PLValueTypePhrase(8).toStdString(), "an Image");
    EXPECT_EQ(PLValueTypePhrase(0).toStdString(), "a Unknown");
    EXPECT_EQ(PLValueTypePhrase(-1).toStdString(), "a !ErrorType!");
}

// A node whose subnodes are all leaves prints on one line. Once a subnode has subnodes of its own,
// they are all put on separate lines, four spaces deeper per level, so (+ 1 x) stays whole but
// sits eight spaces in.
TEST(PLNode, DescriptionIndentsNestedSubnodes)
{
    EXPECT_EQ(parseExpression("1 + 2")->description().toStdString(), "(+ 1 2)");
    EXPECT_EQ(parseExpression("f('a')")->description().toStdString(), "( f 'a')");
    EXPECT_EQ(parseExpression("-(1 + x) * 2.5")->description().toStdString(),
              "(*\n    (unary-\n        (+ 1 x))\n    2.5)");
    EXPECT_EQ(parseExpression("c ? r.x : 0")->description().toStdString(), "(if\n    c\n    (.x r)\n    0)");
}
