/*
 * An expression provider compiles its text against the library and evaluates it there, and its
 * variable exposes the result. The tests set new texts and check that refused ones leave the old
 * text in place. Others rename, remove or replace library items and check that the text is
 * rewritten at the right places while the result stays correct. The last ones cover limits,
 * providers without a delegate, and library constants that notify their users.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderExpression.h"
#include "platform/Logger.h"

namespace {

// Returns null when the variable has another kind of provider. Callers dereference the result
// unchecked, so they must pass a variable made from an expression.
std::shared_ptr<QMValueProviderExpression> expressionProviderOf(const std::shared_ptr<QMVariable> &variable)
{
    return std::dynamic_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
}

TEST(QMValueProviderExpressionTest, CompileErrorsChangeNothing)
{
    LibraryFixture f;
    auto b = f.number("b", 4);
    auto a = f.expression("a", "b + 1");
    ASSERT_EQ(a->doubleValue(), 5);
    auto provider = expressionProviderOf(a);
    // Kept so that the test can prove the very same tree survives a failed compile, not a rebuilt
    // one.
    auto tree = provider->expressionNode();

    // The returned optional holds an error on failure and is empty on success.
    auto error = provider->setExpression("b +", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(provider->expression(), "b + 1");
    EXPECT_EQ(provider->expressionNode(), tree);
    EXPECT_EQ(a->doubleValue(), 5);
    EXPECT_EQ(a->type(), 2);
}

TEST(QMValueProviderExpressionTest, UsedVariableKeepsItsType)
{
    LibraryFixture f;
    auto w = f.expression("w", "3");
    // This reference is what makes w used and so fixes its type as Number.
    auto user = f.expression("user", "w * 2");
    ASSERT_TRUE(w->isBeingUsed());
    auto error = expressionProviderOf(w)->setExpression("'text'", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "This variable is already used somewhere as a Number, but it is now a String");
    // The range covers the whole text, quotes included: four letters and two quotes make 6.
    EXPECT_EQ(error->position(), (PLRange{0, 6}));

    // Unused, it may change type.
    auto free = f.expression("free", "3");
    EXPECT_FALSE(expressionProviderOf(free)->setExpression("'text'", {}, nullptr));
    EXPECT_EQ(free->type(), 3);
    EXPECT_EQ(free->stringValue(), "text");
}

TEST(QMValueProviderExpressionTest, RefusesCycles)
{
    LibraryFixture f;
    auto b = f.expression("b", "1");
    auto a = f.expression("a", "b + 1");
    // Since a already reads b, letting b read a would close a loop. The error range {4, 1} marks
    // the a in "2 * a".
    auto error = expressionProviderOf(b)->setExpression("2 * a", {}, nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(),
              "You cannot use variable 'a', because it would lead to a cyclical dependency between variables");
    EXPECT_EQ(error->position(), (PLRange{4, 1}));
    EXPECT_EQ(expressionText(*b), "1");

    auto self = expressionProviderOf(a)->setExpression("a", {}, nullptr);
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->message().contains("'a'"));
}

TEST(QMValueProviderExpressionTest, RenameRewritesIdentifiersAndKeepsRangesRight)
{
    LibraryFixture f;
    auto w = f.number("w", 10);
    auto e = f.expression("e", "w * 2 + w");
    // The second w starts at offset 8. Each replaced name grows by four characters, so after the
    // first replacement it starts at 12, and the stored ranges must move along.
    w->setName("width");
    EXPECT_EQ(expressionText(*e), "width * 2 + width");
    EXPECT_EQ(e->doubleValue(), 30);
    // The ranges follow the text: a second rename and a removal still find their places.
    w->setName("x");
    EXPECT_EQ(expressionText(*e), "x * 2 + x");
    // A removed variable leaves its value behind as a literal, so the result stays 30 although
    // nothing is referenced any more.
    f.library->removeLibraryItem(w);
    EXPECT_EQ(expressionText(*e), "10 * 2 + 10");
    EXPECT_EQ(e->doubleValue(), 30);
    EXPECT_TRUE(e->usedLibraryItems().empty());
}

TEST(QMValueProviderExpressionTest, RemovingAFunctionReplacesWholeCalls)
{
    LibraryFixture f;
    auto w = f.number("w", 5);
    auto fn = f.function("f", "x * y");
    // The calls give 2, w is 5, and the nested call is f(4, 1), which is 4, so the sum is 11.
    auto e = f.expression("e", "f(1, 2) + w + f(f(2, 2), 1)");
    ASSERT_EQ(e->doubleValue(), 11);
    f.library->removeLibraryItem(fn);
    EXPECT_EQ(expressionText(*e), "2 + w + 4");
    EXPECT_EQ(e->doubleValue(), 11);
    // The first call shrank from seven characters to one, so w moved from offset 10 to 4. The
    // rename proves that its range followed.
    w->setName("width");
    EXPECT_EQ(expressionText(*e), "2 + width + 4");
}

TEST(QMValueProviderExpressionTest, ReplaceRewritesOrRemoves)
{
    LibraryFixture f;
    auto a = f.number("a", 1);
    auto b = f.number("b", 2);
    auto e = f.expression("e", "a + a");
    f.library->replaceLibraryItem(a, b);
    EXPECT_EQ(expressionText(*e), "b + b");
    EXPECT_EQ(e->doubleValue(), 4);
    // A null replacement works like a removal: the value 2 of b is written in place of each use.
    f.library->replaceLibraryItem(b, nullptr);
    EXPECT_EQ(expressionText(*e), "2 + 2");
}

TEST(QMValueProviderExpressionTest, RemovedTextsKeepTheirQuotes)
{
    LibraryFixture f;
    auto t = f.library->addVariableWithName("t", QMVariableKindText);
    // The apostrophe would end a single-quoted literal early, so the inserted text must be in
    // double quotes.
    t->setStringValue("it's");
    auto e = f.expression("e", "t");
    f.library->removeLibraryItem(t);
    EXPECT_EQ(expressionText(*e), "\"it's\"");
    EXPECT_EQ(e->stringValue(), "it's");
}

TEST(QMValueProviderExpressionTest, MissingValueWithoutLimitIsNotLimited)
{
    auto provider = std::make_shared<QMValueProviderExpression>();
    provider->setValue(qm::Value());
    EXPECT_FALSE(provider->isBeingLimited());
    provider->setLimit(QMLimit::positiveLimit());
    provider->setValue(qm::Value(-1.0));
    EXPECT_TRUE(provider->isBeingLimited());
    EXPECT_EQ(provider->value().toDouble(), 0);
}

TEST(QMValueProviderExpressionTest, DetachedProvidersDoNotEvaluate)
{
    std::optional<PLError> error;
    auto provider = QMValueProviderExpression::providerWithExpression("1 + 2", nullptr, error);
    ASSERT_TRUE(provider);
    // Without a delegate the text is compiled but not evaluated, so the type stays 0 and the value
    // null.
    EXPECT_EQ(provider->type(), 0);
    EXPECT_TRUE(provider->value().isNull());
    // A text that does not compile gives no provider at all, only the error.
    EXPECT_FALSE(QMValueProviderExpression::providerWithExpression("1 +", nullptr, error));
    EXPECT_TRUE(error);
}

TEST(QMValueProviderExpressionTest, ConstantsUpdateExactlyTheirUsers)
{
    LibraryFixture f;
    // This name is not a variable but a library constant, which gets its value only below.
    auto missing = f.expression("r", "MISSING_COLOR");
    auto plain = f.expression("p", "7");
    auto alert = TestColor::make("alert");
    // Empties the observer's log, so that the next take() holds only what the constant caused.
    f.observer->take();
    f.library->setValueForConstant(qm::Value(alert), "MISSING_COLOR");
    EXPECT_EQ(missing->colorValue(), alert);
    const QStringList log = f.observer->take();
    EXPECT_TRUE(log.contains("didChangeValue r"));
    EXPECT_FALSE(log.contains("didChangeValue p"));
    // Setting the same value again is not a change and notifies nobody.
    f.library->setValueForConstant(qm::Value(alert), "MISSING_COLOR");
    EXPECT_TRUE(f.observer->take().isEmpty());
    // Dropping a name counts as a change.
    auto constants = f.library->constants();
    constants.erase("MISSING_COLOR");
    f.library->setConstants(constants);
    EXPECT_TRUE(f.observer->take().contains("didChangeValue r"));
}

} // namespace
