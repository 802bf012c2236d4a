/*
 * A constant provider passes each number it is given through its limit, stores the result, tells
 * its delegate before and after, and records undo steps with the delegate's undo manager. The
 * tests follow that path with a recording delegate, then cover access by the wrong type, copying
 * to another delegate and equivalence. Providers made with a null delegate still hold and compare
 * values.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "library/QMLimitInterval.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderDelegate.h"
#include "library/QMValueProviderExpression.h"
#include "platform/Logger.h"

namespace {

// A delegate that logs what the provider tells it and lends it an undo manager.
class RecordingDelegate : public QMValueProviderDelegate {
public:
    RecordingDelegate() = default;
    // Keeps the messages in the order they arrive, so a test can compare the whole sequence.
    QStringList log;
    qm::UndoManager undo;

    // The method is const but must hand out a mutable manager, so the constness of the member is
    // cast away.
    qm::UndoManager *undoManager() const override { return const_cast<qm::UndoManager *>(&undo); }
    PLContextProtocol *context() override { return nullptr; }
    QMLibraryItemPtr variableWithIdentifier(const QString &) override { return nullptr; }
    // The value is read at the moment of the call, so this entry shows the old value and the "did"
    // entry the new one.
    void willChangeValueOfProvider(QMValueProvider &p) override { log << "will " + p.value().toString(); }
    void didChangeValueOfProvider(QMValueProvider &p) override { log << "did " + p.value().toString(); }
    void willChangeUsedItemsOfProvider(QMValueProvider &) override { log << "willUsed"; }
    void didChangeUsedItemsOfProvider(QMValueProvider &) override { log << "didUsed"; }
    bool canProviderUseVariables(QMValueProvider &, const QMLibraryItemSet &, QMLibraryItemPtr *) override { return true; }
    bool shouldMaintainTypeOfProvider(QMValueProvider &) override { return false; }
};

TEST(QMValueProviderConstantTest, LimitsValuesAndUndoesThroughTheLimit)
{
    // Declared before the provider, which is given its address, so it is destroyed after the
    // provider.
    RecordingDelegate delegate;
    auto provider = QMValueProviderConstant::providerWithNumber(20, &delegate);
    provider->setLimit(QMLimit::limitWithMinMax(0, 100));
    // Drops whatever the set-up logged, because the list below is compared exactly.
    delegate.log.clear();
    delegate.undo.closeEventGroup();

    delegate.undo.beginUndoGrouping();
    provider->setDoubleValue(150);
    delegate.undo.endUndoGrouping();
    EXPECT_EQ(provider->doubleValue(), 100);
    EXPECT_TRUE(provider->isBeingLimited());
    // The second entry says 100, not 150: the limit is applied before the delegate hears of the
    // change.
    EXPECT_EQ(delegate.log, QStringList({"will 20", "did 100"}));
    EXPECT_EQ(delegate.undo.undoActionName(), "Change Value");

    delegate.undo.beginUndoGrouping();
    provider->setDoubleValue(50);
    delegate.undo.endUndoGrouping();
    EXPECT_EQ(provider->doubleValue(), 50);
    EXPECT_FALSE(provider->isBeingLimited());

    // The values went 20, 100, 50 in two groups. Undo returns to the limited 100, not to the
    // requested 150, and a second undo reaches 20.
    delegate.undo.undo();
    EXPECT_EQ(provider->doubleValue(), 100);
    delegate.undo.undo();
    EXPECT_EQ(provider->doubleValue(), 20);
    delegate.undo.redo();
    EXPECT_EQ(provider->doubleValue(), 100);
}

TEST(QMValueProviderConstantTest, WrongTypedAccessLogsAndAnswersNeutrally)
{
    auto number = QMValueProviderConstant::providerWithNumber(3, nullptr);
    qm::Logger::clear();
    EXPECT_EQ(number->stringValue(), "Not a String");
    EXPECT_TRUE(qm::Logger::messages().contains("Cannot get stringValue from this value provider"));

    auto size = QMValueProviderConstant::providerWithSize({3, 4}, nullptr);
    // A size and a point are both pairs of numbers, yet they do not stand in for each other: the
    // call is logged and the size stays 3 by 4.
    size->setPointValue({9, 9});
    EXPECT_TRUE(qm::Logger::messages().contains("Cannot set pointValue of this value provider"));
    EXPECT_EQ(size->sizeValue(), qm::Size(3, 4));
    // A wrong-typed colour request answers an object whose isNull() is true, so the result can be
    // dereferenced.
    EXPECT_TRUE(size->colorValue()->isNull());

    auto rect = QMValueProviderConstant::providerWithType(10, qm::Value(), nullptr);
    EXPECT_EQ(rect->rectValue(), qm::Rect());
}

TEST(QMValueProviderConstantTest, CopiesKeepEverythingButTheDelegate)
{
    registerLibraryTestClasses();
    RecordingDelegate first, second;
    auto provider = QMValueProviderConstant::providerWithNumber(7, &first);
    provider->setLimit(QMLimit::limitWithMinMax(10, 20));
    ASSERT_EQ(provider->doubleValue(), 7); // setLimit does not re-store a constant
    // Storing 7 again sends it through the limit of 10 to 20, so the provider now holds 10 and
    // reports being limited.
    provider->setDoubleValue(7);
    ASSERT_TRUE(provider->isBeingLimited());

    auto copy = std::dynamic_pointer_cast<QMValueProviderConstant>(provider->copyWithDelegate(&second));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->delegate(), &second);
    EXPECT_EQ(copy->type(), 2);
    EXPECT_EQ(copy->doubleValue(), 10);
    EXPECT_TRUE(copy->isBeingLimited());
    // The limit is held by a more general type; the cast checks that the copy still has an
    // interval.
    ASSERT_TRUE(std::dynamic_pointer_cast<QMLimitInterval>(copy->limit()));
    EXPECT_TRUE(copy->isEquivalentTo(*provider));

    auto point = QMValueProviderConstant::providerWithPoint({1, 2}, nullptr);
    auto pointCopy = point->copyWithDelegate(nullptr);
    EXPECT_EQ(pointCopy->pointValue(), qm::Point(1, 2));
}

TEST(QMValueProviderConstantTest, Equivalence)
{
    auto a = QMValueProviderConstant::providerWithNumber(1, nullptr);
    auto b = QMValueProviderConstant::providerWithNumber(1, nullptr);
    auto c = QMValueProviderConstant::providerWithNumber(2, nullptr);
    // True is not equivalent to the number 1, because the types differ.
    auto d = QMValueProviderConstant::providerWithBool(true, nullptr);
    std::optional<PLError> error;
    auto e = QMValueProviderExpression::providerWithExpression("1", nullptr, error);
    ASSERT_TRUE(e);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    EXPECT_FALSE(a->isEquivalentTo(*c));
    EXPECT_FALSE(a->isEquivalentTo(*d));
    // The kind of provider counts as well as its content, so a constant and an expression differ
    // in both directions.
    EXPECT_FALSE(a->isEquivalentTo(*e));
    EXPECT_FALSE(e->isEquivalentTo(*a));
}

} // namespace
