/*
 * Checks the text the test language writes for expressions in two ways: against fixed expected
 * texts, and by compiling random expressions as C and comparing their results with PLEvaluator.
 * The fixture supplies the variables a, b and c, one generator and its variable class. Texts over
 * the library go through translated(), which wraps them in a new library variable; texts that end
 * up inside larger expressions go through a value provider bound to a box and the box's own class.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "codegen/core/RandomExpressionTestSupport.h"
#include "CEvaluationTestSupport.h"
#include "CodeTestSupport.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "document/QMDesk.h"
#include "expressions/PLEvaluator.h"
#include "foundation/StringAdditions.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

using qm::Rect;

namespace {

class QMCodeExpressionTranslationTest : public CodeTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since the variables and the generator below need its canvas,
        // its library and the registered test language.
        CodeTest::SetUp();
        for (const char *name : {"a", "b", "c"})
            numberVariable(QString::fromLatin1(name), 2);
        code = generator({});
        // A null class fails the set-up fatally and GoogleTest then skips the test body, so the
        // tests use the pointer without checking it. The fixture does not own it.
        variables = QMCodeProcedural_Variable::variableClassInCode(*code);
        ASSERT_TRUE(variables);
    }

    // The translation of an expression text over the library.
    QString translated(const QString &text)
    {
        // The counter gives each text a variable of its own, e1, e2 and so on, so repeated calls
        // in one test do not reuse a name. Tests should keep such names free.
        auto variable = expressionVariable(QStringLiteral("e%1").arg(++count), text);
        return variables->nodeExpressionOfVariable(*variable, *code);
    }

    std::shared_ptr<QMCodeTestLanguage> code;
    const QMCodeProcedural_Variable *variables = nullptr;
    int count = 0;
};

TEST_F(QMCodeExpressionTranslationTest, OperandsArePutInParenthesesOnlyWherePrioritiesNeedThem)
{
    // Each row is the source and its C text. Parentheses go only where grouping is the same
    // without them: with a, b and c all 2, a - (b - c) is 2 but a - b - c is -2, while (a - b) - c
    // loses nothing. 1 / 2 gains decimals because C would divide the integers to 0; 1 + 2 needs
    // none. The remainder becomes fmod because C's % takes only integers.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"(a + b) * c", "(a + b) * c"},
        {"a * b + c", "a * b + c"},
        {"-(a + b)", "-(a + b)"},
        {"!(a > 1 && b > 1)", "!(a > 1 && b > 1)"},
        {"a - (b - c)", "a - (b - c)"},
        {"(a - b) - c", "a - b - c"},
        {"a / (b * c)", "a / (b * c)"},
        {"a > 0 ? (b > 0 ? 1 : 2) : 3", "a > 0 ? (b > 0 ? 1 : 2) : 3"},
        // "?:" groups to the right: a conditional condition keeps its parentheses.
        {"(a > 0 ? b > 0 : c > 0) ? 1 : 2", "(a > 0 ? b > 0 : c > 0) ? 1 : 2"},
        {"1 / 2", "1.0 / 2.0"},
        {"a / 0.333", "a / 0.333"},
        {"1 + 2", "1 + 2"},
        {"a % b", "fmod(a, b)"},
        {"a == b || a != c", "a == b || a != c"},
        {"max(a, b + 1)", "max(a, b + 1)"},
        {"PI * 2", "PI * 2"},
        {"'w' + stringFromNumber(a + 1)", "concatNumber(\"w\", a + 1)"},
        {"'w' + 'x'", "concat(\"w\", \"x\")"},
        // Two minus signs in a row would be a decrement in the C family.
        {"-(-a)", "-(-a)"},
        {"-(-(-a))", "-(-(-a))"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(translated(QString::fromLatin1(text)), QString::fromLatin1(expected)) << text;
}

TEST_F(QMCodeExpressionTranslationTest, MembersOfPointsRectanglesAndSizesUseTheirAccessors)
{
    auto point = library()->addVariableWithName(QStringLiteral("p"), 6);
    auto rect = library()->addVariableWithName(QStringLiteral("r"), 8);
    auto size = library()->addVariableWithName(QStringLiteral("s"), 7);
    // Usage 0 keeps the three local to the drawing code, so they are referred to by their bare
    // names.
    for (auto *variable : {point.get(), rect.get(), size.get()})
        variable->setUsage(0);
    EXPECT_EQ(translated("p.x + p.y"), "p.x + p.y");
    EXPECT_EQ(translated("r.origin.x"), "r.origin.x");
    // The short form r.x is written out through the origin, giving the same text as r.origin.x.
    EXPECT_EQ(translated("r.x"), "r.origin.x");
    EXPECT_EQ(translated("r.size.width + s.height"), "r.size.width + s.height");
    EXPECT_EQ(translated("r.origin"), "r.origin");
    // Member access binds tighter than "?:", so without the parentheses .origin.x would apply only
    // to the last r.
    EXPECT_EQ(translated("(a > 1 ? r : r).origin.x"), "(a > 1 ? r : r).origin.x");
}

TEST_F(QMCodeExpressionTranslationTest, FunctionsConstantsAndUsageLevelsDecideTheReference)
{
    // The source calls the function by its identifier, while the generated call capitalizes the
    // first letter.
    auto function = functionVariable(QStringLiteral("Twice"), QStringLiteral("2 * 3"));
    EXPECT_EQ(translated(QStringLiteral("%1() + 1").arg(function->identifier())),
              qm::stringWithCapitalizedFirstChar(function->identifier()) + "() + 1");

    // With usage 4 the reference gets the "Stylebook." prefix, both when asked for directly and
    // inside a larger expression.
    auto global = numberVariable(QStringLiteral("g"), 4);
    global->setUsage(4);
    EXPECT_EQ(variables->usageExpressionOfVariable(*global, *code), "Stylebook.g");
    EXPECT_EQ(translated("g * 2"), "Stylebook.g * 2");

    // With usage 1 the variable has an empty declaration but is still referred to by its bare
    // name; the local one below gets a full declaration line.
    auto parameter = numberVariable(QStringLiteral("q"), 4);
    parameter->setUsage(1);
    EXPECT_EQ(variables->declarationOfVariable(*parameter, *code), "");
    EXPECT_EQ(variables->usageExpressionOfVariable(*parameter, *code), "q");
    auto local = numberVariable(QStringLiteral("l"), 2.5);
    EXPECT_EQ(variables->declarationOfVariable(*local, *code), "double l = 2.5;\n");
}

// A bound value is inserted into larger expressions (a flipped rotation, the angle in radians,
// an oval's negated angle) in parentheses unless it is a single term.
TEST_F(QMCodeExpressionTranslationTest, BoundValuesInsertedIntoLargerExpressionsKeepTheirMeaning)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    const auto &shapes = QMCodeProcedural_RectangularGraphic::classOfGraphic(*box, *code);
    // A lambda that returns a value cannot use ASSERT_TRUE, so a text that does not compile is
    // recorded as a failure and answers an empty string instead of dereferencing a null provider.
    const auto bound = [&](const QString &text) {
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression(text, box.get(), error);
        EXPECT_TRUE(provider) << text.toStdString();
        return provider ? shapes.usageExpressionForValueProvider(*provider, *box, *code) : QString();
    };
    EXPECT_EQ(bound("a"), "a");
    // The added zero is dropped, which leaves a single term without parentheses. a + 5 needs them:
    // followed by * M_PI / 180, only the 5 would be scaled.
    EXPECT_EQ(bound("a + 0"), "a");
    EXPECT_EQ(bound("a + 5"), "(a + 5)");
    EXPECT_EQ(bound("-a"), "(-a)");
    EXPECT_EQ(bound("a > 1 ? 45 : 0"), "(a > 1 ? 45 : 0)");
    EXPECT_EQ(bound("max(a, 1)"), "max(a, 1)");
    // Without a variable the language's variable class translates all the same.
    EXPECT_EQ(bound("2 * 3"), "(2 * 3)");
    // negated() adds its own pair around the one already there. The doubling is harmless and keeps
    // the two minus signs apart.
    EXPECT_EQ(QMCodeProcedural_Variable::negated(bound("-a")), "-((-a))");
}

// Random trees of numbers, arithmetic, comparisons, logic and conditionals: the text the test
// language writes, compiled as C, has the values the project's evaluator gives, also inside the
// negation and angle templates.
TEST_F(QMCodeExpressionTranslationTest, RandomExpressionsCompiledAsCGiveTheEvaluatorsValues)
{
    if (!qmtest::hasTool(QStringLiteral("cc")))
        GTEST_SKIP() << "no C compiler";
    // In the templates # takes a number and $ a condition; the first list builds numbers, the
    // second conditions.
    qmtest::RandomExpressions random({4, 0, {},
                                      {QStringLiteral("(# + #)"), QStringLiteral("(# - #)"), QStringLiteral("(# * #)"),
                                       QStringLiteral("(# / #)"), QStringLiteral("(# % #)"), QStringLiteral("(-#)"),
                                       QStringLiteral("($ ? # : #)"), QStringLiteral("($ ? # : #)")},
                                      {QStringLiteral("(# ~ #)"), QStringLiteral("(# ~ #)"), QStringLiteral("($ && $)"),
                                       QStringLiteral("($ || $)"), QStringLiteral("($ ? $ : $)"), QStringLiteral("(!$)")}});

    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    const auto &shapes = QMCodeProcedural_RectangularGraphic::classOfGraphic(*box, *code);
    QStringList sources;
    QStringList expressions;
    std::vector<double> expected;
    // The 150 texts give four expressions each, 600 in all, gathered first so that one call
    // compiles them together. The three lists must grow in step, because the checks below match
    // them by index.
    for (int i = 0; i < 150; ++i) {
        const QString text = random.next();
        const PLValue value = PLEvaluator::evaluateExpression(text);
        ASSERT_TRUE(value.isNumber()) << text.toStdString();
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression(text, box.get(), error);
        ASSERT_TRUE(provider) << text.toStdString();
        const QString plain = variables->nodeExpressionOfNode(*provider->expressionNode(), nullptr, nullptr, *code);
        const QString inserted = shapes.usageExpressionForValueProvider(*provider, *box, *code);
        const double v = value.toNumber();
        // The bound text is tried in the places where lost parentheses would change the value: 1 +
        // 2 negated must give -3, but -1 + 2 gives 1. For v = 30 the four expected values are 30,
        // -30, about 0.5236 and about -0.5236.
        for (const auto &[c, e] : std::vector<std::pair<QString, double>>{
                 {plain, v},
                 {QMCodeProcedural_Variable::negated(inserted), -v},
                 {QStringLiteral("%1 * M_PI / 180").arg(inserted), v * M_PI / 180},
                 {QStringLiteral("%1 * M_PI / 180").arg(QMCodeProcedural_Variable::negated(inserted)), -v * M_PI / 180}}) {
            sources.append(text);
            expressions.append(c);
            expected.push_back(e);
        }
    }
    QString errors;
    const std::vector<double> values = qmtest::valuesOfCExpressions({}, expressions, &errors);
    // This must be fatal: the loop indexes the expected values by the position of the computed
    // ones. The message carries the error text of the call above.
    ASSERT_EQ(values.size(), expected.size()) << errors.toStdString();
    for (std::size_t i = 0; i < values.size(); ++i) {
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(values[i])) << sources[int(i)].toStdString() << " -> " << expressions[int(i)].toStdString();
            continue;
        }
        // The tolerance is relative above 1 and absolute below: 5e-6 for 5000, 1e-9 for 0.5. For
        // an infinite value it must be 0, as a scaled one would be infinite too and accept any
        // finite result; only the exact comparison can then pass.
        const double tolerance = std::isinf(expected[i]) ? 0 : 1e-9 * std::max(1.0, std::abs(expected[i]));
        EXPECT_TRUE(values[i] == expected[i] || std::abs(values[i] - expected[i]) <= tolerance)
            << sources[int(i)].toStdString() << " -> " << expressions[int(i)].toStdString() << ": " << values[i]
            << " instead of " << expected[i];
    }
}

} // namespace
