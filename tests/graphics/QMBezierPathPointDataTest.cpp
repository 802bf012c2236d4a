/*
 * Checks the per-point data of a bezier: its two alignment codes and the optional expression
 * providers that drive the x and y of the point and of its two handles. The fixture compiles short
 * expressions over the library items w and v, with w at 10, so results can be worked out by hand.
 * Builder calls return new data and leave the receiver as it was, while replacing, renaming,
 * updating and adjusting change the data or its providers in place. Plain copies share providers,
 * so an adjustment through one shows in the other.
 */
#include <gtest/gtest.h>

#include "BezierTestSupport.h"
#include "expressions/PLNode.h"
#include "platform/Logger.h"

using namespace qm;
using Data = QMBezierPathPointData;

namespace {

struct DataFixture : BezierFixture {
    DataFixture()
    {
        // Set before any expression is compiled, so that w + 5 starts out as 15.
        w->setDoubleValue(10);
        owner = bezier(pathmodel::makePath({pathmodel::polyline({{0, 0}, {10, 0}})}));
        settle();
    }
    Data::ProviderPtr provider(const QString &text)
    {
        std::optional<PLError> error;
        // A null provider is recorded as a failure and still returned, since EXPECT_TRUE does not
        // end the test.
        auto p = QMValueProviderExpression::providerWithExpression(text, owner.get(), error);
        EXPECT_TRUE(p) << qPrintable(text);
        return p;
    }
    std::shared_ptr<QMBezier> owner;
};

} // namespace

TEST(QMBezierPathPointData, DefaultnessFollowsCodesAndProviders)
{
    DataFixture f;
    auto d = Data::bezierPathPointData();
    EXPECT_EQ(d->xAlignment(), 1);
    EXPECT_EQ(d->yAlignment(), 0);
    EXPECT_TRUE(d->isDefault());
    EXPECT_FALSE(d->hasSomeProvider());
    EXPECT_FALSE(d->dataWithXAlignment(2)->isDefault());
    EXPECT_FALSE(d->dataWithYAlignment(1)->isDefault());
    // Null leaves the x slot unbound. A single bound coordinate is enough to make the data
    // non-default, even with both codes at their default values.
    auto bound = d->dataWithProviderExiting(nullptr, f.provider("w + 1"));
    EXPECT_FALSE(bound->isDefault());
    EXPECT_TRUE(bound->hasSomeProvider());
    EXPECT_TRUE(d->isDefault()); // builders never change the receiver
    EXPECT_TRUE(bound->usedLibraryItems().contains(f.w));
}

TEST(QMBezierPathPointData, GeometryFromProviders)
{
    DataFixture f;
    // The position is absolute, while both handles are offsets from it, on input as well as on
    // output.
    const Point p(1, 2), e(3, 4), x(-5, -6);
    struct Case {
        const char *name;
        Data::Ptr data;
        Point position, entering, exiting;
    };
    auto limited = f.provider("w + 0");
    // A limited provider is ignored here, so the last case returns the geometry it was given
    // although both central slots are filled.
    limited->setIsBeingLimited(true);
    auto base = Data::bezierPathPointData();
    const Case cases[] = {
        {"none", base, p, e, x},
        {"entering x only", base->dataWithProviderEntering(f.provider("w + 5"), nullptr), p, {14, 4}, x},
        // A bound handle stays at its absolute place when the point moves; an unbound one
        // keeps its offset.
        {"central and exiting y", base->dataWithProviderCentral(f.provider("w + 0"), f.provider("w - 1"))
                                      ->dataWithProviderExiting(nullptr, f.provider("w + 20")),
         {10, 9}, e, {-5, 21}},
        {"limited", base->dataWithProviderCentral(limited, limited), p, e, x},
    };
    for (const Case &c : cases) {
        Point np, ne, nx;
        c.data->getPosition(&np, &ne, &nx, p, e, x);
        EXPECT_EQ(np, c.position) << c.name;
        EXPECT_EQ(ne, c.entering) << c.name;
        EXPECT_EQ(nx, c.exiting) << c.name;
    }
}

TEST(QMBezierPathPointData, AdjustingRewritesTheConstantInTreeAndText)
{
    DataFixture f;
    auto p = f.provider("w + 5");
    f.settle();
    ASSERT_EQ(p->doubleValue(), 15);
    // With w at 10 the value 8 needs the constant -2. The sign goes into the operator, so the node
    // turns from an addition into a subtraction and the stored constant stays positive.
    Data::adjustProviderExpression(*p, 8);
    EXPECT_EQ(p->doubleValue(), 8);
    EXPECT_EQ(p->expressionNode()->nodeTag(), PLNodeSubtract);
    EXPECT_EQ(p->expressionNode()->subnodes()[1]->value().toNumber(), 2);
    // The text follows the tree, so a recompile keeps the offset; no undo step of its own.
    EXPECT_EQ(p->expression(), "w - 2");
    f.document.m_undo->closeEventGroup();
    EXPECT_FALSE(f.document.m_undo->canUndo());
    Data::adjustProviderExpression(*p, 12);
    EXPECT_EQ(p->expressionNode()->nodeTag(), PLNodeAdd);
    EXPECT_EQ(p->expression(), "w + 2");
    // The returned optional holds an error when the text does not compile. The value after the
    // recompile must equal the adjusted one, 10 + 2.
    ASSERT_FALSE(p->setExpression(p->expression(), {}).has_value());
    EXPECT_EQ(p->doubleValue(), 12);

    // Within the tolerance nothing changes.
    Data::adjustProviderExpression(*p, 12.0005);
    EXPECT_EQ(p->expression(), "w + 2");
    // An expression not of the built form is reported and left alone.
    Logger::clear();
    // This is a product, not an item plus or minus a constant, so there is no offset to rewrite
    // and the value stays at 20.
    auto other = f.provider("w * 2");
    Data::adjustProviderExpression(*other, 3);
    EXPECT_EQ(other->doubleValue(), 20);
    EXPECT_TRUE(Logger::messages().join("\n").contains("numberNode is not a PLTagReal!"));
}

TEST(QMBezierPathPointData, AdjustingAllSkipsLimitedProviders)
{
    DataFixture f;
    auto cx = f.provider("w + 0");
    auto ey = f.provider("w + 0");
    ey->setIsBeingLimited(true);
    auto d = Data::bezierPathPointData()->dataWithProviderCentral(cx, nullptr)->dataWithProviderEntering(nullptr, ey);
    d->adjustProvidersWithPosition({30, 40}, {1, 2}, {0, 0});
    // Reaching 30 means the constant of cx became 20. The limited provider keeps its text, just as
    // it is left out when positions are computed.
    EXPECT_EQ(cx->doubleValue(), 30);
    EXPECT_EQ(ey->expression(), "w + 0");
}

TEST(QMBezierPathPointData, CopiesShareProviders)
{
    DataFixture f;
    auto p = f.provider("w + 1");
    auto d = Data::bezierPathPointData()->dataWithProviderCentral(p, nullptr);
    auto copy = d->copy();
    // Changes the provider object itself, so the original data sees the new value as well.
    Data::adjustProviderExpression(*copy->providerCentralX(), 40);
    EXPECT_EQ(d->providerCentralX()->doubleValue(), 40);
    // A copy for another owner has providers of its own.
    auto own = d->copyWithProvidersDelegate(f.owner.get());
    // The copies are separate objects with the same text, so adjusting one side would no longer
    // reach the other.
    EXPECT_NE(own->providerCentralX(), p);
    EXPECT_EQ(own->providerCentralX()->expression(), p->expression());
}

TEST(QMBezierPathPointData, ReplacingLibraryItems)
{
    DataFixture f;
    // Builds fresh data for each part of the test, because the calls below change their receiver.
    auto make = [&] {
        return Data::bezierPathPointData()
            ->dataWithProviderCentral(f.provider("w + 1"), f.provider("v + 1"))
            ->dataWithProviderExiting(f.provider("w - 3"), nullptr);
    };
    auto removed = make();
    // Replacing with null clears the slots whose expression uses w. The slot that uses only v
    // survives.
    removed->replaceLibraryItem(f.w, nullptr);
    EXPECT_FALSE(removed->providerCentralX());
    EXPECT_FALSE(removed->providerExitingX());
    ASSERT_TRUE(removed->providerCentralY());

    auto replaced = make();
    // Only the item is exchanged: the operators and constants stay, so w - 3 becomes v - 3, and
    // the expression that already used v is untouched.
    replaced->replaceLibraryItem(f.w, f.v);
    ASSERT_TRUE(replaced->providerCentralX() && replaced->providerExitingX());
    EXPECT_EQ(replaced->providerCentralX()->expression(), "v + 1");
    EXPECT_EQ(replaced->providerExitingX()->expression(), "v - 3");
    EXPECT_EQ(replaced->providerCentralY()->expression(), "v + 1");

    auto renamed = make();
    renamed->renameVariable("w", "width");
    EXPECT_EQ(renamed->providerExitingX()->expression(), "width - 3");
}

TEST(QMBezierPathPointData, UpdatingReEvaluatesOnlyProvidersOfChangedItems)
{
    DataFixture f;
    auto d = Data::bezierPathPointData()->dataWithProviderCentral(f.provider("w + 1"), nullptr);
    // Changing the item does not re-evaluate the provider by itself. It stays at 11 until an
    // update names w among the changed items. An update for v alone returns false and leaves the
    // old value.
    f.w->setDoubleValue(20);
    EXPECT_FALSE(d->updateValueProvidersForChangedLibraryItems({f.v}));
    EXPECT_EQ(d->providerCentralX()->doubleValue(), 11);
    EXPECT_TRUE(d->updateValueProvidersForChangedLibraryItems({f.w}));
    EXPECT_EQ(d->providerCentralX()->doubleValue(), 21);
}

TEST(QMBezierPathPointData, ArchiveKeepsCodesAndProvidersAndReadsMissingCodesAsZero)
{
    DataFixture f;
    // Only one slot is filled, to show that an empty one comes back empty and not as a provider
    // without text.
    auto d = Data::bezierPathPointData()->dataWithXAlignment(2, 1)->dataWithProviderEntering(nullptr, f.provider("w + 1"));
    auto back = KeyedUnarchiver::unarchiveObjectWithData(KeyedArchiver::archivedDataWithRootObject(ArchiveValue(d)))
                    .toObjectOfClass<Data>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->xAlignment(), 2);
    EXPECT_EQ(back->yAlignment(), 1);
    EXPECT_FALSE(back->providerEnteringX());
    ASSERT_TRUE(back->providerEnteringY());
    EXPECT_EQ(back->providerEnteringY()->expression(), "w + 1");

    // An archive with no keys gives x code 0, whereas freshly built data has 1. Such an object
    // therefore keeps its max edge in x, not its min edge.
    auto empty = KeyedUnarchiver::unarchiveObjectWithData(archiveOfClass("QMBezierPathPointData", [](KeyedArchiver &) {}))
                     .toObjectOfClass<Data>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->xAlignment(), 0);
    EXPECT_EQ(empty->yAlignment(), 0);
}
