/*
 * A function provider takes the free names in its text as arguments and gets a value only when it
 * is called with values for them. The tests check how arguments are ordered and typed, and how
 * library functions are told apart from argument names. They also check which edits are refused
 * once another expression calls the function. The rest covers the evaluation context that maps
 * argument names to types and values, and the limit on calls within one evaluation.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "library/QMFunctionArgument.h"
#include "library/QMFunctionEvaluationContext.h"
#include "library/QMValueProviderFunction.h"
#include "platform/Logger.h"

namespace {

// Returns null when the variable is not a function.
std::shared_ptr<QMValueProviderFunction> functionProviderOf(const std::shared_ptr<QMVariable> &variable)
{
    return std::dynamic_pointer_cast<QMValueProviderFunction>(variable->valueProvider());
}

TEST(QMValueProviderFunctionTest, DefaultFunctionInfersNumberArguments)
{
    LibraryFixture f;
    auto fn = f.library->addVariableWithName("f", QMVariableKindFunction);
    auto provider = functionProviderOf(fn);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->argumentNames(), QStringList({"arg1", "arg2"}));
    for (const auto &argument : provider->arguments())
        EXPECT_EQ(argument->type(), 2);
    EXPECT_EQ(fn->type(), 2);
    EXPECT_EQ(fn->displayName(), "f (arg1, arg2)");
    EXPECT_EQ(fn->additionalIdentifiers(), QStringList({"arg1", "arg2"}));
    // Without arguments there is nothing to evaluate, so the provider's own value is null although
    // its type is known.
    EXPECT_TRUE(provider->value().isNull());
    EXPECT_EQ(fn->valueForArguments({PLValue::number(2), PLValue::number(3)}).toNumber(), 5);
    // A call with the wrong count answers none instead of reading past the values.
    EXPECT_TRUE(fn->valueForArguments({PLValue::number(2)}).isNone());
}

TEST(QMValueProviderFunctionTest, PreferencesPlaceArguments)
{
    LibraryFixture f;
    auto fn = f.function("f", "y * x");
    auto provider = functionProviderOf(fn);
    // Without preferences, arguments follow the order in which they first appear in the text.
    EXPECT_EQ(provider->argumentNames(), QStringList({"y", "x"}));
    // The first number of each pair is the wanted position, so x moves ahead of y although the
    // text names y first.
    ASSERT_FALSE(provider->setExpression("y * x", {{"x", {0, 2}}, {"y", {1, 2}}}, nullptr));
    EXPECT_EQ(provider->argumentNames(), QStringList({"x", "y"}));
    // y takes position 0 and x position 2; z has no preference and fills the free place between
    // them.
    ASSERT_FALSE(provider->setExpression("x + y + z", {{"y", {0, 2}}, {"x", {2, 2}}}, nullptr));
    EXPECT_EQ(provider->argumentNames(), QStringList({"y", "z", "x"}));
    ASSERT_FALSE(provider->setExpression("7", {}, nullptr));
    EXPECT_TRUE(provider->arguments().empty());
    // A position far past the identifiers is not honoured (no empty slots are made for it).
    ASSERT_FALSE(provider->setExpression("a + b", {{"a", {1000000, 2}}}, nullptr));
    EXPECT_EQ(provider->argumentNames(), QStringList({"a", "b"}));
}

TEST(QMValueProviderFunctionTest, LibraryNamesAreArgumentsAndLibraryFunctionsCallable)
{
    LibraryFixture f;
    auto w = f.number("w", 10);
    auto g = f.function("g", "a * 2");
    // w is read as an argument, hiding the library variable of that name and its value 10, whereas
    // g is called and so refers to the library function. With 3 passed in, the result is 3 + 3 * 2
    // = 9.
    auto fn = f.function("f", "w + g(w)");
    EXPECT_EQ(functionProviderOf(fn)->argumentNames(), QStringList({"w"}));
    EXPECT_TRUE(fn->usedLibraryItems().contains(g));
    EXPECT_FALSE(fn->usedLibraryItems().contains(w));
    EXPECT_EQ(fn->valueForArguments({PLValue::number(3)}).toNumber(), 9);
    auto use = f.expression("use", "f(1)");
    EXPECT_EQ(use->doubleValue(), 3);
    // Changing the called function re-evaluates its callers.
    ASSERT_FALSE(functionProviderOf(g)->setExpression("a * 10", {}, nullptr));
    // With g now multiplying by ten, f(1) is 1 + 10 = 11.
    EXPECT_EQ(use->doubleValue(), 11);
}

TEST(QMValueProviderFunctionTest, UsedFunctionsKeepTheirSignature)
{
    LibraryFixture f;
    auto fn = f.function("f", "a + b");
    // This call fixes the signature: two Number arguments and a Number result. The three edits
    // below each break one part of it.
    auto use = f.expression("use", "f(1, 2)");
    ASSERT_TRUE(fn->isBeingUsed());
    auto provider = functionProviderOf(fn);
    auto error = provider->setExpression("a + b + c", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(),
              "This function now has 3 arguments, but it is already used in some expressions with 2 arguments.");
    // The count stays at two, but reading a length from b makes it a String.
    error = provider->setExpression("a + b.length", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().startsWith("This argument used to be a Number, but it is now a String."));
    // This text also drops both arguments, yet the return type is what gets reported.
    error = provider->setExpression("'x'", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "This function is already used by some expressions where it must return a Number. It now returns a String.");
    // Checked once at the end: none of the three refused edits may have touched the text.
    EXPECT_EQ(expressionText(*fn), "a + b");
}

TEST(QMValueProviderFunctionTest, SelfCallIsACycle)
{
    LibraryFixture f;
    auto fn = f.function("f", "x");
    auto error = functionProviderOf(fn)->setExpression("f(x) + 1", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "This function cannot use variable 'f', because it would lead to a cyclical "
                                "dependency between this function and the variable.");
    // The range marks only the name f, not the whole call.
    EXPECT_EQ(error->position(), (PLRange{0, 1}));
}

TEST(QMValueProviderFunctionTest, ArgumentsAndEvaluationContext)
{
    EXPECT_EQ(QMValueProviderFunction::stringNumberOfArguments(0), "no arguments");
    EXPECT_EQ(QMValueProviderFunction::stringNumberOfArguments(1), "1 argument");
    EXPECT_EQ(QMValueProviderFunction::stringNumberOfArguments(4), "4 arguments");
    auto argument = QMFunctionArgument::functionArgumentWithIdentifierAlternativeTypes("x", {2, 3});
    EXPECT_EQ(argument->description(), "(x :  Number String)");
    // With no types listed, an argument counts as a Number.
    EXPECT_EQ(QMFunctionArgument("y", {}).type(), 2);

    qm::Logger::clear();
    // Built without values, this context can answer only questions about types. For x, which
    // allows Number and String, it gives the first one listed; for an unknown name it gives 0.
    QMFunctionEvaluationContext typeOnly({argument}, nullptr);
    EXPECT_TRUE(typeOnly.hasVariable("x"));
    EXPECT_EQ(typeOnly.typeForVariable("x"), 2);
    EXPECT_EQ(typeOnly.typeForVariable("z"), 0);
    // Asking for a value here is answered with none and logged, even though the name is known.
    EXPECT_TRUE(typeOnly.valueForVariable("x").isNone());
    EXPECT_TRUE(qm::Logger::messages().contains("valueForVariable called on type evaluation context"));
    EXPECT_FALSE(typeOnly.closestAvailableIdentifierForIdentifier("x"));

    // With values given, names and values are matched by position.
    QMFunctionEvaluationContext evaluation({argument}, {PLValue::number(4)}, nullptr);
    EXPECT_EQ(evaluation.valueForVariable("x").toNumber(), 4);

    // One name against two types does not match up, so the result is empty, not a partial list.
    auto made = QMValueProviderFunction::argumentsWithIdentifiers({"a"}, {2, 3});
    EXPECT_TRUE(made.empty());
}

TEST(QMValueProviderFunctionTest, FailedCompileStillGivesAProvider)
{
    std::optional<PLError> error;
    auto provider = QMValueProviderFunction::providerWithFunctionArguments({}, "1 +", nullptr, error);
    // Unlike an expression provider, a function provider is returned even when its text does not
    // compile; the error is set and there is no tree.
    ASSERT_TRUE(provider);
    EXPECT_TRUE(error);
    EXPECT_FALSE(provider->expressionNode());
}

} // namespace

// Each function calls the one before twice: the calls double with every level although the
// depth stays small. One evaluation has a budget of calls; past it the value is none.
TEST(QMValueProviderFunctionTest, CallsThatDoublePerLevelStopAtTheBudget)
{
    LibraryFixture f;
    qm::Logger::clear();
    std::vector<std::shared_ptr<QMVariable>> chain = {f.function("f0", "a + 1")};
    // Built in rising order, because each text calls the function made just before it. The
    // placeholder occurs twice, and the single arg() fills both.
    for (int k = 1; k <= 16; ++k)
        chain.push_back(f.function(QStringLiteral("f%1").arg(k),
                                   QStringLiteral("f%1(a) + f%1(a)").arg(k - 1)));
    // f10 takes 2047 calls: within the budget, and twice in a row as well.
    EXPECT_EQ(chain[10]->valueForArguments({PLValue::number(0)}).toNumber(), 1024);
    // Level k returns (a + 1) times 2 to the power k, so the sum is 1024 + 2048 = 3072. It takes 2
    // × 2047 = 4094 calls, still under 10000.
    EXPECT_EQ(f.expression("ten", "f10(0) + f10(1)")->doubleValue(), 3072);
    EXPECT_FALSE(qm::Logger::messages().join("\n").contains("more than"));
    // One variable's evaluation shares one budget: three calls of f12 take 3 × 8191.
    EXPECT_NE(f.expression("three", "f12(0) + f12(0) + f12(0)")->doubleValue(), 3 * 4096);
    // f16 would take 131071.
    EXPECT_TRUE(chain[16]->valueForArguments({PLValue::number(0)}).isNone());
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("more than 10000 times"));
    auto use = f.expression("use", "f16(0)");
    // 65536 is what the full evaluation of f16(0) would give, so any other number shows that it
    // was cut short.
    EXPECT_NE(use->doubleValue(), 65536);
    // The budget is per evaluation: the next one starts afresh.
    EXPECT_EQ(chain[3]->valueForArguments({PLValue::number(1)}).toNumber(), 16);
}
