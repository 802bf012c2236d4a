/*
 * Exercises a library's variables: the tables between types and kinds, default values, kind
 * changes with undo, and the recalculation of expressions that name other variables. Most tests
 * build a LibraryFixture, add variables through it and read values back through typed getters, so
 * provider and evaluation are covered together. The fixture's observer logs change notifications,
 * and tests call take() just before the change they measure so that set-up entries stay out of the
 * result.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "library/QMValueProviderConstant.h"
#include "library/QMValueProviderExpression.h"
#include "platform/KVObserver.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

#include <cmath>

namespace {

TEST(QMVariableTest, KindTables)
{
    // Types and kinds are numbered separately: type 5 is kind 0 and type 10 is kind 8, so one
    // number can't stand in for the other.
    EXPECT_EQ(QMVariable::kindFromType(5), 0);
    EXPECT_EQ(QMVariable::kindFromType(10), 8);
    EXPECT_EQ(QMVariable::typeFromKind(7), 11);
    EXPECT_EQ(QMVariable::defaultNameFromKind(9), "errorVariable");
    EXPECT_EQ(QMVariable::defaultNameFromKind(14), "func");
    // Kind 9 has a default name but no default provider, which is why setKind(9) is refused in
    // KindChanges.
    EXPECT_FALSE(QMVariable::defaultValueProviderOfKind(9, nullptr));
}

TEST(QMVariableTest, NewVariables)
{
    LibraryFixture f;
    auto n = f.library->addVariableWithName("n", QMVariableKindNumber);
    EXPECT_EQ(n->doubleValue(), 123);
    // A new number starts with usage 1 and a new expression with 0. The undo test further down
    // relies on this pair.
    EXPECT_EQ(n->usage(), 1);
    auto e = f.library->addVariableWithName("e", QMVariableKindExpression);
    EXPECT_EQ(expressionText(*e), "1 + 2");
    EXPECT_EQ(e->usage(), 0);
    EXPECT_EQ(e->type(), 2);
    EXPECT_EQ(e->doubleValue(), 3);
    auto r = f.library->addVariableWithName("r", QMVariableKindRectangle);
    EXPECT_EQ(r->rectValue(), qm::Rect(10, 20, 30, 40));
}

// Code generation skips looking for variables while none exists, so every way of making one counts.
TEST(QMVariableTest, EveryVariableCountsWhileItLives)
{
    LibraryFixture f;
    // The count is shared by the whole class, so the test compares with a starting value instead
    // of with zero.
    const std::size_t before = QMVariable::liveCount();
    {
        const auto made = QMVariable::variableWithName("n", QMVariableKindNumber, f.library.get());
        const auto decoded = std::make_shared<QMVariable>(); // as the unarchiver makes one
        EXPECT_EQ(QMVariable::liveCount(), before + 2);
    }
    // Both pointers ended with the block. The count can fall back only if the library passed to
    // variableWithName holds no reference of its own.
    EXPECT_EQ(QMVariable::liveCount(), before);
}

TEST(QMVariableTest, KindChanges)
{
    LibraryFixture f;
    auto e = f.expression("e", "400");
    // The value is limited, not wrapped: 400 becomes 360, where wrapping would give 40.
    e->setKind(QMVariableKindAngle);
    EXPECT_EQ(e->doubleValue(), 360);
    EXPECT_TRUE(std::dynamic_pointer_cast<QMValueProviderConstant>(e->valueProvider()));

    auto e2 = f.expression("e2", "-0.5");
    e2->setKind(QMVariableKindFraction);
    EXPECT_EQ(e2->doubleValue(), 0);

    auto e3 = f.expression("e3", "400");
    // The number isn't carried over as the text "400"; the variable gets a stock text instead.
    e3->setKind(QMVariableKindText);
    EXPECT_EQ(e3->stringValue(), "Hello, World!");

    auto p = f.library->addVariableWithName("p", QMVariableKindPoint);
    p->setKind(QMVariableKindExpression);
    // The expression yields a point, so the type is 9 here and not the 2 of a numeric expression
    // such as "1 + 2".
    EXPECT_EQ(p->type(), 9);
    EXPECT_EQ(p->pointValue(), qm::Point(10, 20));

    auto n = f.number("n", 5);
    n->setKind(QMVariableKindBoolean);
    EXPECT_TRUE(n->boolValue());

    // A text with a single quote still ends as a working expression.
    auto t = f.library->addVariableWithName("t", QMVariableKindText);
    t->setStringValue("it's");
    t->setKind(QMVariableKindExpression);
    EXPECT_EQ(t->kind(), QMVariableKindExpression);
    EXPECT_EQ(t->stringValue(), "it's");

    // Kinds without a provider are refused: the variable keeps a working provider.
    qm::Logger::clear();
    n->setKind(9);
    EXPECT_EQ(n->kind(), QMVariableKindBoolean);
    ASSERT_TRUE(n->valueProvider());
    // A null provider is ignored as well, so code that reads the variable can count on having one.
    n->setValueProvider(nullptr);
    ASSERT_TRUE(n->valueProvider());
}

TEST(QMVariableTest, KindChangeUndoRestoresProviderAndAnnounces)
{
    LibraryFixture f;
    auto n = f.number("n", 5);
    // Undo must bring back this very object, not a new provider with an equal value.
    auto before = n->valueProvider();

    struct KindObserver : qm::KVObserver {
        int changes = 0;
        void observeValueForKeyPath(const QString &, qm::KVObject *, const qm::KVChange &, void *) override { ++changes; }
    } observer;
    n->addObserver(&observer, "kind");

    // Set-up may have left an event group open. Closing it and grouping the kind change by itself
    // makes undo() revert just that change.
    f.observer->undoManager.closeEventGroup();
    f.observer->undoManager.beginUndoGrouping();
    n->setKind(QMVariableKindExpression);
    f.observer->undoManager.endUndoGrouping();
    EXPECT_EQ(f.observer->undoManager.undoActionName(), "Change Variable Kind");
    EXPECT_EQ(n->usage(), 0);
    f.observer->undoManager.undo();
    EXPECT_EQ(n->kind(), QMVariableKindNumber);
    EXPECT_EQ(n->valueProvider(), before);
    EXPECT_EQ(n->usage(), 1);
    // One notification comes from setKind and one from its undo.
    EXPECT_EQ(observer.changes, 2);
    // The observer is destroyed before n, so it has to be unregistered while it still exists.
    n->removeObserver(&observer, "kind");
}

TEST(QMVariableTest, ChangesPropagateThroughDependents)
{
    LibraryFixture f;
    auto b = f.number("b", 1);
    auto a = f.expression("a", "b * 2");
    // c depends on b directly and through a, so it must be computed from the new a: 20 + 10 = 30.
    auto c = f.expression("c", "a + b");
    f.observer->take();
    b->setDoubleValue(10);
    EXPECT_EQ(a->doubleValue(), 20);
    EXPECT_EQ(c->doubleValue(), 30);
    const QStringList log = f.observer->take();
    // The dependents' notifications are nested between b's own pair.
    EXPECT_EQ(log.first(), "willChangeValue b");
    EXPECT_EQ(log.last(), "didChangeValue b");
    EXPECT_TRUE(log.contains("didChangeValue a"));
    EXPECT_TRUE(log.contains("didChangeValue c"));
}

TEST(QMVariableTest, EquivalenceAndConstantsUsed)
{
    LibraryFixture f;
    auto a = f.number("Accent", 3);
    auto b = f.number("Accent 2", 3);
    auto c = f.number("Accent3", 4);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    EXPECT_FALSE(a->isEquivalentTo(*c));
    auto g = f.expression("g", "PI * 2");
    EXPECT_EQ(g->usedConstants(), QStringList({"PI"}));
    EXPECT_TRUE(a->usedConstants().isEmpty());
}

} // namespace

namespace {

TEST(QMVariableTest, DiamondsUpdateEachDependentOnce)
{
    LibraryFixture f;
    auto x = f.number("x", 1);
    std::vector<std::shared_ptr<QMVariable>> previous{x, x};
    // Both variables of a level add the two of the level before, so values double: x = 2 gives
    // 2^40 * 2 = 2^41 at level 40. Roughly 2^40 routes lead there from x, so updating once per
    // route would not finish in practical time.
    for (int level = 1; level <= 40; ++level) {
        std::vector<std::shared_ptr<QMVariable>> current;
        for (int k = 0; k < 2; ++k)
            current.push_back(f.expression(QStringLiteral("v%1_%2").arg(level).arg(k),
                                           previous[0]->identifier() + " + " + previous[1]->identifier()));
        previous = current;
    }
    f.observer->take();
    x->setDoubleValue(2);
    EXPECT_EQ(previous[0]->doubleValue(), std::pow(2.0, 41));
    const QStringList log = f.observer->take();
    EXPECT_EQ(log.count("didChangeValue v40_1"), 1);
    EXPECT_EQ(log.count("didChangeValue v1_0"), 1);
}

} // namespace

namespace {

TEST(QMVariableTest, DefaultThumbnailShowsText)
{
    const QImage image = qm::toQImage(QMVariable::defaultThumbnail());
    ASSERT_EQ(image.size(), QSize(32, 32));
    // "a+" on the left, "b" on the right, nothing in the bottom rows below the box.
    int left = 0, right = 0, bottom = 0;
    // Faint edge pixels are left out by the alpha limit. Rows 22 to 31 count as bottom whatever
    // their column; above them, column 20 divides left from right.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128)
                (y >= 32 - 10 ? bottom : x < 20 ? left : right) += 1;
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 5);
    EXPECT_EQ(bottom, 0);
}

} // namespace
