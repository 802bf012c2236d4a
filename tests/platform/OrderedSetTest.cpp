/*
 * Checks a set that iterates in insertion order and must keep its lookup index in step with that
 * order through erasing, copying and moving. The tests compare items() with a vector, so a wrong
 * order fails as well as a wrong member. Plain equality heeds order, whereas hasSameElements
 * ignores it.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/OrderedSet.h"

using qm::OrderedSet;

namespace {
template <class T>
std::vector<T> items(const OrderedSet<T> &s)
{
    return std::vector<T>(s.begin(), s.end());
}
} // namespace

TEST(OrderedSet, KeepsInsertionOrderThroughEraseAndReinsert)
{
    OrderedSet<QString> s{"c", "a", "b"};
    EXPECT_FALSE(s.insert("a")); // present: keeps its place
    EXPECT_EQ(items(s), (std::vector<QString>{"c", "a", "b"}));
    EXPECT_TRUE(s.erase("c"));
    EXPECT_FALSE(s.erase("c"));
    EXPECT_TRUE(s.insert("c")); // back at the end
    EXPECT_EQ(items(s), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_TRUE(s.contains("b"));
    EXPECT_FALSE(s.contains("z"));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.front(), "a");
    EXPECT_EQ(s.back(), "c");
}

TEST(OrderedSet, ErasingKeepsOtherIteratorsValid)
{
    OrderedSet<int> s{1, 2, 3, 4, 5, 6};
    // The returned iterator already points past the erased element, so stepping again would skip
    // one: 2, 4 and 6 go and the odd numbers stay.
    for (auto it = s.begin(); it != s.end();)
        it = (*it % 2 == 0) ? s.erase(it) : std::next(it);
    EXPECT_EQ(items(s), (std::vector<int>{1, 3, 5}));
    // The result is the number removed: of 1, 3 and 5, two exceed 2.
    EXPECT_EQ(s.eraseIf([](int v) { return v > 2; }), 2u);
    EXPECT_EQ(items(s), (std::vector<int>{1}));
}

TEST(OrderedSet, CopiesAreIndependentAndEqualityHeedsOrder)
{
    OrderedSet<int> a{1, 2, 3};
    OrderedSet<int> b = a;
    // Erasing and inserting 2 again changes its place but not the membership, which sets the two
    // comparisons below apart.
    b.erase(2);
    b.insert(2);
    EXPECT_TRUE(a.contains(2));
    EXPECT_EQ(items(b), (std::vector<int>{1, 3, 2}));
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.hasSameElements(b));
    OrderedSet<int> moved = std::move(b);
    EXPECT_TRUE(moved.erase(3)); // the index survives the move
    EXPECT_EQ(items(moved), (std::vector<int>{1, 2}));
}

TEST(OrderedSet, CopyAssignmentReplacesContentsKeepingOrderAndIndex)
{
    OrderedSet<QString> source;
    std::vector<QString> expected;
    for (int i = 200; i > 0; --i) { // enough to outgrow any initial bucket count
        // 7 and 201 share no factor, so this yields each number from 1 to 200 once in scattered
        // order, starting with 1400 % 201 = 194. No insert is therefore a duplicate, and the
        // vector and the set stay alike.
        expected.push_back(QString::number(i * 7 % 201));
        source.insert(expected.back());
    }
    // "7" also occurs in the source and "stale" does not, so the assignment meets both kinds of
    // old element.
    OrderedSet<QString> target{"stale", "7"};
    target = source;
    EXPECT_EQ(items(target), expected);
    EXPECT_FALSE(target.contains("stale"));
    for (const QString &v : expected)
        EXPECT_FALSE(target.insert(v)) << v.toStdString();
    EXPECT_TRUE(target.erase(expected[100])); // through the copy's own index
    EXPECT_EQ(target.size(), expected.size() - 1);
    EXPECT_EQ(source.size(), expected.size());
    const OrderedSet<QString> &alias = target;
    // The alias refers to the target itself, so this is self-assignment, which must not empty the
    // set before copying from it.
    target = alias;
    EXPECT_EQ(target.size(), expected.size() - 1);
    EXPECT_EQ(target.front(), expected.front());
}

TEST(OrderedSet, HoldsSharedPointersByIdentity)
{
    // Both pointers hold the value 1 but own different objects; shared pointers compare by
    // address, so both fit in the set.
    auto x = std::make_shared<int>(1), y = std::make_shared<int>(1);
    OrderedSet<std::shared_ptr<int>> s;
    EXPECT_TRUE(s.insert(y));
    EXPECT_TRUE(s.insert(x));
    EXPECT_FALSE(s.insert(y));
    EXPECT_EQ(s.values(), (std::vector<std::shared_ptr<int>>{y, x}));
}
