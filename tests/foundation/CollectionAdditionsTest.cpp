/*
 * Checks the helpers for sets, arrays, dictionaries and strings, and the boxing of geometry values
 * in QVariant. The same helpers are run on standard and Qt containers, with Shape and Oval
 * standing in for objects held by shared pointers. Most checks compare a returned copy with a
 * literal, and the edge cases are duplicates, null objects, empty input and indexes out of range.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include <QList>
#include <QMap>
#include <QSet>

#include "foundation/CollectionAdditions.h"
#include "foundation/ValueAdditions.h"

using namespace qm;

namespace {

// name is virtual and isRound is not, so the selector tests can call both kinds of member through
// a pointer to the base.
struct Shape {
    virtual ~Shape() = default;
    virtual QString name() const { return u"shape"_qs; }
    bool isRound() const { return false; }
};
struct Oval : Shape {
    QString name() const override { return u"oval"_qs; }
};

} // namespace

TEST(CollectionAdditions, SetAlgebra)
{
    const std::set<int> ab = {1, 2};
    EXPECT_EQ(setByAddingObjectIfNotAlreadyThere(ab, 2), ab);
    EXPECT_EQ(setByAddingObjectIfNotAlreadyThere(ab, 3), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(setByRemovingObject(ab, 5), ab);
    EXPECT_EQ(setByRemovingObjectsFromSet(ab, std::set<int>{2, 9}), std::set<int>{1});
    EXPECT_EQ(setByIntersectionWithSet(ab, std::set<int>{2, 9}), std::set<int>{2});
    // The array repeats 1, but the result is a set and holds it once.
    EXPECT_EQ(setByIntersectionWithArray(ab, std::vector<int>{9, 1, 1}), std::set<int>{1});
    // Adds the object when it is absent and removes it when present, so applying it twice gives
    // back the original set.
    EXPECT_EQ(setBySymmetricDifferenceWithObject(setBySymmetricDifferenceWithObject(ab, 7), 7), ab);
    EXPECT_EQ(setBySymmetricDifferenceWithObject(ab, 1), std::set<int>{2});

    QSet<QString> q = {u"a"_qs, u"b"_qs};
    // Changes q itself, unlike the setBy functions above, which return a new set.
    symmetricDifferenceWithSet(q, QSet<QString>{u"b"_qs, u"c"_qs});
    EXPECT_EQ(q, (QSet<QString>{u"a"_qs, u"c"_qs}));

    // Null objects leave the set as it is.
    auto a = std::make_shared<Shape>();
    // Shared pointers are compared by address, so the second Shape made below is a different
    // member even though it has the same contents.
    const std::set<std::shared_ptr<Shape>> shapes = {a};
    EXPECT_EQ(setByAddingNonNilObject(shapes, std::shared_ptr<Shape>()), shapes);
    EXPECT_EQ(setBySymmetricDifferenceWithObject(shapes, std::shared_ptr<Shape>()), shapes);
    EXPECT_EQ(setByAddingNonNilObject(shapes, std::make_shared<Shape>()).size(), 2u);
}

TEST(CollectionAdditions, Arrays)
{
    const std::vector<int> aba = {1, 2, 1};
    // Removes every equal element, not just the first; the two calls after it likewise keep the
    // order and the duplicates of what stays.
    EXPECT_EQ(arrayByRemovingObject(aba, 1), std::vector<int>{2});
    EXPECT_EQ(arrayByRemovingObjectsFromSet(aba, std::set<int>{2}), (std::vector<int>{1, 1}));
    EXPECT_EQ(arrayWithObjectsInSet(aba, std::set<int>{1}), (std::vector<int>{1, 1}));
    EXPECT_EQ(arrayWithoutFirstObject(aba), (std::vector<int>{2, 1}));
    EXPECT_EQ(reversedArray(QList<int>{1, 2, 3}), (QList<int>{3, 2, 1}));
    EXPECT_EQ(secondObject(aba), 2);
    EXPECT_EQ(secondLastObject(std::vector<int>{7, 8, 9}), 8);

    const auto isEven = [](int n) { return n % 2 == 0; };
    // Both groups keep their own order: the matches 2, 4 come first, then 1, 3, 5.
    EXPECT_EQ(arrayWithObjectsMovedToBeginning(std::vector<int>{1, 2, 3, 4, 5}, isEven),
              (std::vector<int>{2, 4, 1, 3, 5}));
    EXPECT_TRUE(arrayWithObjectsMovedToBeginning(std::vector<int>{}, isEven).empty());
    int calls = 0;
    // The predicate runs twice for each element, 3 x 2 = 6 calls, even when everything matches. A
    // predicate with side effects has to allow for that.
    arrayWithObjectsMovedToBeginning(std::vector<int>{1, 2, 3}, [&](int) { return ++calls, true; });
    EXPECT_EQ(calls, 6);

    calls = 0;
    // Stops at the first match: 1 fails, 2 passes, and 4 and 6 are not looked at.
    EXPECT_TRUE(any(std::vector<int>{1, 2, 4, 6}, [&](int n) { return ++calls, isEven(n); }));
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(any(std::vector<int>{}, isEven));
    EXPECT_EQ(filter(std::vector<int>{1, 2, 3, 4}, isEven), (std::vector<int>{2, 4}));
    // The result is a vector even when the input is a QList.
    EXPECT_EQ(map(QList<int>{1, 2}, [](int n) { return n * 10; }), (std::vector<int>{10, 20}));
}

TEST(CollectionAdditions, SelectorsAndClasses)
{
    const std::vector<std::shared_ptr<Shape>> shapes = {std::make_shared<Shape>(), std::make_shared<Oval>()};
    // The call goes through the virtual function, so the second element answers as an Oval
    // although the list holds base pointers.
    EXPECT_EQ(mapSelector(shapes, &Shape::name), (std::vector<QString>{u"shape"_qs, u"oval"_qs}));
    EXPECT_TRUE(filterSelector(shapes, &Shape::isRound).empty());
    const auto ovals = arrayWithObjectsOfClass<Oval>(shapes);
    // Has to be an ASSERT, since the next line indexes the result.
    ASSERT_EQ(ovals.size(), 1u);
    EXPECT_EQ(ovals[0], shapes[1]);
}

TEST(CollectionAdditions, BoundsSafeAccess)
{
    const std::vector<std::shared_ptr<Shape>> one = {std::make_shared<Shape>()};
    const std::vector<std::shared_ptr<Shape>> two = {one[0], std::make_shared<Oval>()};
    // The index is signed: -1 is below the range, and 2, equal to the size, is just past it.
    EXPECT_EQ(objectOrNilAtIndex(two, -1), nullptr);
    EXPECT_EQ(objectOrNilAtIndex(two, 2), nullptr);
    EXPECT_EQ(objectOrNilAtIndex(two, 1), two[1]);
    // Answers only when there is exactly one element to choose; two give null rather than the
    // first.
    EXPECT_EQ(oneObjectOrNil(two), nullptr);
    EXPECT_EQ(oneObjectOrNil(one), one[0]);
    EXPECT_EQ(firstObjectOrNil(std::vector<std::shared_ptr<Shape>>{}), nullptr);
    // Element types without a null answer an optional.
    EXPECT_EQ(objectOrNilAtIndex(std::vector<int>{4}, 0), std::optional<int>(4));
    EXPECT_EQ(objectOrNilAtIndex(std::vector<int>{4}, 1), std::nullopt);
}

TEST(CollectionAdditions, DictionariesAndStrings)
{
    // On a duplicate key the added dictionary wins, so k becomes 2, while a is carried over.
    EXPECT_EQ(dictionaryByAddingEntriesFromDictionary(std::map<QString, int>{{u"k"_qs, 1}, {u"a"_qs, 0}},
                                                      std::map<QString, int>{{u"k"_qs, 2}}),
              (std::map<QString, int>{{u"k"_qs, 2}, {u"a"_qs, 0}}));
    EXPECT_EQ(dictionaryByAddingEntriesFromDictionary(QMap<QString, double>{{u"k"_qs, 1}},
                                                      QMap<QString, double>{{u"k"_qs, 2}, {u"z"_qs, 3}}),
              (QMap<QString, double>{{u"k"_qs, 2}, {u"z"_qs, 3}}));

    QString s = u"text\r\n\n"_qs;
    // Only line feeds are removed, and the scan stops at the carriage return, which stays.
    removeTrailingNewlines(s);
    EXPECT_EQ(s, u"text\r"_qs);
    QString empty;
    removeTrailingNewlines(empty);
    EXPECT_TRUE(empty.isEmpty());
}

// GoogleTest runs suites whose names end in DeathTest before the others, because forking is risky
// once threads exist.
TEST(CollectionAdditionsDeathTest, PreconditionsStop)
{
    // Release builds log the first and answer an empty array; the second has nothing to answer.
    EXPECT_DEBUG_DEATH(arrayWithoutFirstObject(std::vector<int>{}), "Invalid parameter not satisfying");
    EXPECT_DEATH(secondObject(std::vector<int>{1}), "Invalid parameter not satisfying");
}

TEST(ValueAdditions, BoxedGeometry)
{
    EXPECT_EQ(CGPointValue(valueWithCGPoint(Point(1, -2))), Point(1, -2));
    EXPECT_EQ(CGSizeValue(valueWithCGSize(Size(3, 4))), Size(3, 4));
    EXPECT_EQ(CGRectValue(valueWithCGRect(Rect(1, 2, 3, 4))), Rect(1, 2, 3, 4));
    EXPECT_EQ(CGRectValue(QVariant()), Rect::zero());
    // A variant holding another type gives the zero rectangle, just as an empty one does; a point
    // is not turned into a rectangle.
    EXPECT_EQ(CGRectValue(valueWithCGPoint(Point(1, 1))), Rect::zero());
}
