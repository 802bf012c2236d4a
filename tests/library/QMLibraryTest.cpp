/*
 * Tests QMLibrary as a whole: adding, removing, replacing, renaming and importing items, looking
 * them up for expressions, and ordering them for declarations. Most tests build items through
 * LibraryFixture, empty the observer's log with take, perform one operation and compare the exact
 * sequence of events. They then check that expressions using the changed item were rewritten. The
 * last test compares the library's ordering with referenceOrder, a slow but simple definition of
 * the same result.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "LibraryTestSupport.h"
#include "expressions/PLNode.h"
#include "library/QMNullItem.h"
#include "platform/Logger.h"

namespace {

// The events of one change to the variable list, shared by several tests. The usage structure pair
// encloses the variable structure pair.
const QStringList kVariableListChange = {"willChangeUsageStructure", "willChangeStructure QMVariable",
                                         "didChangeStructure QMVariable", "didChangeUsageStructure"};

TEST(QMLibraryTest, AddReportsInOrder)
{
    LibraryFixture f;
    f.library->addVariableWithName("n", QMVariableKindNumber);
    // The observer is asked about the name before the list changes.
    EXPECT_EQ(f.observer->take(), (QStringList{"name n"} + kVariableListChange));
    f.library->addVariableWithName("e", QMVariableKindExpression);
    // An expression reports a value change as well, after it has joined the list.
    EXPECT_EQ(f.observer->take(), (QStringList{"name e"} + kVariableListChange
                                   + QStringList{"willChangeValue e", "didChangeValue e"}));
    // A taken name gets a number without a space.
    auto second = f.library->addVariableWithName("n", QMVariableKindNumber);
    EXPECT_EQ(second->name(), "n2");
}

TEST(QMLibraryTest, RemoveReportsAndRewritesUsers)
{
    LibraryFixture f;
    auto a = f.number("a", 3);
    auto b = f.expression("b", "a * 2");
    f.observer->take();
    f.library->removeLibraryItem(a);
    // The user b is rewritten before a leaves the list, so its value events come ahead of the list
    // events.
    EXPECT_EQ(f.observer->take(),
              QStringList({"willReplace a nil", "willChangeUsageStructure", "didChangeUsageStructure",
                           "willChangeValue b", "didChangeValue b"})
                  + kVariableListChange);
    // The value of the removed variable takes the place of its name: a was 3, so "a * 2" becomes
    // "3 * 2".
    EXPECT_EQ(expressionText(*b), "3 * 2");
    EXPECT_EQ(f.library->variables().size(), 1u);
    EXPECT_EQ(a->library(), f.library.get()); // the removed item keeps its library
}

TEST(QMLibraryTest, RenameReportsAndRewrites)
{
    LibraryFixture f;
    auto a = f.number("a", 3);
    auto b = f.expression("b", "a * 2");
    f.observer->take();
    a->setName("width");
    // There is no value event for b: its text follows the new identifier, but its result stays the
    // same.
    EXPECT_EQ(f.observer->take(), QStringList({"beginChanges", "willChangeName a", "didChangeName width",
                                               "didChangeIdentifier a width", "endChanges"}));
    EXPECT_EQ(expressionText(*b), "width * 2");
}

TEST(QMLibraryTest, ReplaceReportsAndRefusesBrokenRules)
{
    LibraryFixture f;
    auto a = f.number("a", 3);
    auto c = f.number("c", 4);
    auto b = f.expression("b", "a * 2");
    auto text = f.library->addVariableWithName("t", QMVariableKindText);
    auto color = f.color("col");
    f.observer->take();
    f.library->replaceLibraryItem(a, c);
    EXPECT_EQ(f.observer->take(),
              QStringList({"willReplace a c", "willChangeUsageStructure", "didChangeUsageStructure",
                           "willChangeValue b", "didChangeValue b"})
                  + kVariableListChange);
    // Users now name the replacement, so b is 4 * 2 = 8.
    EXPECT_EQ(expressionText(*b), "c * 2");
    EXPECT_EQ(b->doubleValue(), 8);

    // Each broken rule is logged and changes nothing: the item stays and nothing is reported.
    const std::pair<QMLibraryItemPtr, QMLibraryItemPtr> refused[] = {
        {c, c}, {c, QMNullItem::nullItem()}, {c, color}, {c, text}};
    // The pairs break one rule each: an item replaced by itself, by the null item, by an item of
    // another class, and by a variable of another kind.
    for (const auto &[item, replacement] : refused) {
        qm::Logger::clear();
        f.library->replaceLibraryItem(item, replacement);
        EXPECT_TRUE(f.observer->take().isEmpty());
        EXPECT_EQ(qm::Logger::messages().size(), 1);
    }
    // c was the item in all four attempts, so its presence and the unchanged value of b show that
    // none took effect.
    EXPECT_EQ(f.library->itemWithIdentifier("c"), c);
    EXPECT_EQ(b->doubleValue(), 8);
}

TEST(QMLibraryTest, ImportReusesEquivalentsAndRenamesOthers)
{
    LibraryFixture f;
    auto n = f.number("n", 1);
    auto same = f.number("same", 5);

    LibraryFixture other;
    auto otherN = other.number("n", 2);
    auto otherSame = other.number("same", 5);
    auto m = other.expression("m", "n + 1");
    f.observer->take();

    // Each item meets the library differently. m is new and is added; otherN shares its name with
    // n but holds 2 instead of 1, so it is added under a new name; otherSame equals same in name
    // and value, so the existing one is used.
    const auto changes = f.library->importLibraryItems({m, otherN, otherSame});
    // The map holds only identifiers that changed, from old to new; m and same do not appear.
    EXPECT_EQ(changes, (std::map<QString, QString>{{"n", "n2"}}));
    // m is listed before otherN, yet its text follows the later rename.
    EXPECT_EQ(expressionText(*m), "n2 + 1");
    EXPECT_EQ(f.library->variables().size(), 4u); // n, same, m, n2
    EXPECT_EQ(f.library->itemWithIdentifier("same"), same);
    const QStringList log = f.observer->take();
    // Seven entries make up the first batch: beginChanges, the name question, four list events and
    // endChanges.
    EXPECT_EQ(log.mid(0, 7), (QStringList{"beginChanges", "name m"} + kVariableListChange + QStringList{"endChanges"}));
}

TEST(QMLibraryTest, KindChangeReportsInOrder)
{
    LibraryFixture f;
    auto n = f.number("n", 3);
    f.observer->take();
    n->setKind(QMVariableKindBoolean);
    // Value events come twice, once before the kind changes and once after the usage structure has
    // closed.
    EXPECT_EQ(f.observer->take(),
              QStringList({"willChangeValue n", "didChangeValue n", "willChangeUsageStructure", "willChangeKind n",
                           "didChangeKind n", "didChangeUsageStructure", "willChangeValue n", "didChangeValue n"}));
}

TEST(QMLibraryTest, UseCountsAndDerivedItems)
{
    LibraryFixture f;
    auto parent = f.color("parent");
    auto child = f.color("child");
    child->uses = {parent};
    f.library->invalidateDerivedItemsCache();
    // The observer can report uses outside the library, and repeated entries count separately: two
    // here plus the one by child make 3.
    f.observer->outsideUses = {parent, parent};
    EXPECT_EQ(parent->numberOfUses(), 3u);
    EXPECT_TRUE(parent->isBeingUsed());
    EXPECT_EQ(child->numberOfUses(), 0u);
    EXPECT_TRUE(parent->derivedItems().contains(child));
    EXPECT_TRUE(child->transitivelyUsedLibraryItems().contains(parent));
    EXPECT_TRUE(f.library->derivedItemsOfItem(*QMNullItem::nullItem()).empty());
    auto stranger = TestColor::make("stranger");
    // An item that was never added to the library has zero uses instead of causing a failure.
    EXPECT_EQ(f.library->numberOfUsesOfLibraryItem(*stranger), 0u);

    f.library->removeLibraryItem(parent);
    // Removal reaches the users: child loses its link, so no used item is left that the library no
    // longer lists.
    EXPECT_TRUE(child->uses.empty());
    EXPECT_FALSE(f.library->itemWithIdentifier("parent"));
}

TEST(QMLibraryTest, ExpressionContextAnswers)
{
    LibraryFixture f;
    auto accent = f.color("accent");
    auto n = f.number("n", 7);
    EXPECT_EQ(f.library->valueForVariable("accent").toItem(), accent);
    EXPECT_EQ(f.library->valueForVariable("n").toNumber(), 7);
    EXPECT_TRUE(f.library->valueForVariable("nothing").isNone());
    // As the next checks show, the type codes are 5 for a colour, 2 for a number and 0 for an
    // unknown identifier.
    EXPECT_EQ(f.library->typeForVariable("accent"), 5);
    EXPECT_EQ(f.library->typeForVariable("n"), 2);
    EXPECT_EQ(f.library->typeForVariable("nothing"), 0);
    // Constants and variables are separate look-ups: IS_RETINA has a value as a constant but is no
    // variable.
    EXPECT_FALSE(f.library->hasVariable("IS_RETINA"));
    EXPECT_EQ(f.library->valueForConstant("IS_RETINA").toNumber(), 0);
    // A beginning is completed to a known identifier, while an exact match, as with "n", comes
    // back unchanged.
    EXPECT_EQ(f.library->closestAvailableIdentifierForIdentifier("acc"), QString("accent"));
    EXPECT_EQ(f.library->closestAvailableIdentifierForIdentifier("n"), QString("n"));
    EXPECT_FALSE(f.library->hasFunction("n"));
    EXPECT_EQ(f.library->typeForFunction("n"), 0);
    qm::Logger::clear();
    // An unknown constant gives no value and logs an assertion, unlike the unknown variable above,
    // for which only the empty result is checked.
    EXPECT_TRUE(f.library->valueForConstant("NOPE").isNone());
    EXPECT_TRUE(qm::Logger::messages().contains("ASSERT FAILED: Unknown constant requested by PLNode"));
}

// Look-ups by identifier follow every change of the lists and of the names, and an identifier
// that two items share names the first in the lists' order (colours before variables).
TEST(QMLibraryTest, LookUpsFollowRenamesRemovalsAndTheListsOrder)
{
    LibraryFixture f;
    auto accent = f.color("accent");
    auto n = f.number("n", 7);
    // Looks the colour up once before the rename, so that a result remembered from this call would
    // show up as stale below.
    ASSERT_EQ(f.library->itemWithIdentifier("accent"), accent);
    accent->setName("brand");
    EXPECT_EQ(f.library->itemWithIdentifier("accent"), nullptr);
    EXPECT_EQ(f.library->itemWithIdentifier("brand"), accent);
    EXPECT_EQ(f.library->typeForVariable("brand"), 5);
    f.library->removeLibraryItem(n);
    EXPECT_EQ(f.library->itemWithIdentifier("n"), nullptr);
    EXPECT_FALSE(f.library->hasVariable("n"));
    EXPECT_TRUE(f.library->valueForVariable("n").isNone());
    // A variable that takes the colour's identifier: the colour stays the item, the variable
    // answers for the variables' look-ups.
    auto twin = f.number("other", 3);
    // setName keeps a name that is already taken, whereas addVariableWithName would number it.
    // That is how two items come to share an identifier.
    twin->setName("brand");
    EXPECT_EQ(f.library->itemWithIdentifier(twin->identifier()), accent);
    EXPECT_EQ(f.library->typeForVariable(twin->identifier()), twin->type());
    auto square = f.function("square", "x * x");
    EXPECT_EQ(f.library->functionWithIdentifier("square"), square);
    // A number of the function's identifier listed before it: the function is still found.
    twin->setName("square");
    EXPECT_EQ(f.library->functionWithIdentifier("square"), square);
    EXPECT_EQ(f.library->typeForVariable("square"), twin->type());
    // Replacing the variable list also drops the function, because functions are kept among the
    // variables. The colours are not touched.
    f.library->setVariables({});
    EXPECT_EQ(f.library->functionWithIdentifier("square"), nullptr);
    EXPECT_EQ(f.library->itemWithIdentifier("brand"), accent);
}

TEST(QMLibraryTest, NamesNeverMakeTheLanguagesConstants)
{
    LibraryFixture f;
    for (const char *name : {"true", "YES", "no", "PI"}) {
        auto variable = f.library->addVariableWithName(name, QMVariableKindNumber);
        // The identifier, not the name, is what the parser reads, so that is what must differ from
        // the constants.
        EXPECT_FALSE(PLNode::constant(variable->identifier())) << name;
        // The variable can be named in an expression.
        auto user = f.expression(QStringLiteral("use") + name, variable->identifier() + " + 1");
        // A new number variable holds 123 here, so adding 1 gives 124. Were the identifier read as
        // a constant, the result would differ.
        EXPECT_EQ(user->doubleValue(), 124);
    }
    // Without an observer too.
    auto bare = QMLibrary::library();
    // A name that would make a constant is prefixed with "var ".
    EXPECT_EQ(bare->addVariableWithName("false", QMVariableKindNumber)->name(), "var false");
}

// The declaration order as the walk with repetitions defines it, for small inputs.
QMLibraryItemList referenceOrder(const QMLibraryItemList &items)
{
    std::function<QMLibraryItemList(const QMLibraryItemPtr &)> prefix = [&](const QMLibraryItemPtr &item) {
        QMLibraryItemList list{item};
        const auto derived = item->derivedItems();
        // Iterates over the input and not over the derived items, so siblings keep the input's
        // order and items outside it are left out.
        for (const auto &candidate : items)
            if (derived.contains(candidate)) {
                auto sub = prefix(candidate);
                list.insert(list.end(), sub.begin(), sub.end());
            }
        return list;
    };
    QMLibraryItemList result;
    for (const auto &item : items) {
        // An item placed by an earlier walk is not walked again, so its position can change only
        // as part of another item's walk.
        if (std::find(result.begin(), result.end(), item) != result.end())
            continue;
        for (const auto &element : prefix(item)) {
            // Erasing before appending moves a repeated item to the end. In a diamond the walk x0,
            // v1, v3, v2, v3 becomes x0, v1, v2, v3.
            std::erase(result, element);
            result.push_back(element);
        }
    }
    return result;
}

TEST(QMLibraryTest, DeclarationOrderMatchesTheWalkAndStaysLinear)
{
    LibraryFixture f;
    auto parent = f.color("P");
    auto derived = f.color("D");
    derived->uses = {parent};
    f.library->invalidateDerivedItemsCache();
    EXPECT_EQ(QMLibrary::itemsOptimallyOrderedForDeclarations({derived, parent}), (QMLibraryItemList{parent, derived}));

    // Diamonds: level i+1 has two variables, each using both of level i.
    std::vector<std::shared_ptr<QMVariable>> previous{f.number("x0", 1)};
    // Collects the items in the order of creation, so each one stands after those it uses.
    QMLibraryItemList all{previous[0]};
    for (int level = 1; level <= 6; ++level) {
        std::vector<std::shared_ptr<QMVariable>> current;
        for (int k = 0; k < 2; ++k) {
            QStringList names;
            for (const auto &p : previous)
                names << p->identifier();
            current.push_back(f.expression(QStringLiteral("v%1_%2").arg(level).arg(k), names.join(" + ")));
        }
        previous = current;
        all.insert(all.end(), current.begin(), current.end());
    }
    // Reversed, each item precedes those it uses, which is the hardest input for the ordering.
    QMLibraryItemList shuffled(all.rbegin(), all.rend());
    EXPECT_EQ(QMLibrary::itemsOptimallyOrderedForDeclarations(shuffled), referenceOrder(shuffled));
    EXPECT_EQ(QMLibrary::itemsOptimallyOrderedForDeclarations(all), referenceOrder(all));
    // Everything derives from x0, so the walk from it covers all 13 items, each counted once: x0
    // plus six levels of two.
    EXPECT_EQ(QMLibrary::prefixItemsStartingInItem(all[0], all).size(), all.size());

    // Deep ladders finish at once (the walk with repetitions would take 2^60 steps).
    for (int level = 7; level <= 60; ++level) {
        std::vector<std::shared_ptr<QMVariable>> current;
        // previous has two entries by now, left by level 6 of the loop above, so index 1 is valid
        // from the first pass.
        for (int k = 0; k < 2; ++k)
            current.push_back(f.expression(QStringLiteral("v%1_%2").arg(level).arg(k),
                                           previous[0]->identifier() + " + " + previous[1]->identifier()));
        previous = current;
        all.insert(all.end(), current.begin(), current.end());
    }
    const auto ordered = QMLibrary::itemsOptimallyOrderedForDeclarations(QMLibraryItemList(all.rbegin(), all.rend()));
    // Stops here if an item is lost or repeated, before front is called on the result.
    ASSERT_EQ(ordered.size(), all.size());
    // x0 uses nothing and all others derive from it, so it has to come first although it was last
    // in the input.
    EXPECT_EQ(ordered.front(), all.front());
}

} // namespace
