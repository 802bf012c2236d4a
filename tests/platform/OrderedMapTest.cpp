/*
 * Checks that the map iterates in order of insertion, not of keys, and that order counts in
 * equality. Assigning to a present key keeps its place, while erasing and inserting it again moves
 * it to the end.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/OrderedMap.h"

using qm::OrderedMap;

TEST(OrderedMap, KeepsInsertionOrderThroughEraseAndReinsert)
{
    OrderedMap<QString, int> m{{"b", 1}, {"a", 2}, {"c", 3}};
    EXPECT_FALSE(m.insertOrAssign("a", 20)); // assigning keeps the place
    m["d"] = 4;
    EXPECT_TRUE(m.erase("b"));
    EXPECT_TRUE(m.insertOrAssign("b", 10));
    EXPECT_EQ(m.keys(), (std::vector<QString>{"a", "c", "d", "b"}));
    EXPECT_EQ(m.values(), (std::vector<int>{20, 3, 4, 10}));
    EXPECT_EQ(m.value("c"), 3);
    EXPECT_EQ(m.value("z", -1), -1);
    EXPECT_EQ(m.get("z"), nullptr);
    ASSERT_NE(m.get("d"), nullptr);
    EXPECT_EQ(*m.get("d"), 4);
    EXPECT_EQ(m.find("z"), m.end());
}

TEST(OrderedMap, CopiesAreIndependentAndEqualityHeedsOrder)
{
    OrderedMap<int, QString> a{{1, "one"}, {2, "two"}};
    OrderedMap<int, QString> b = a;
    b[1] = "uno";
    EXPECT_EQ(a.value(1), "one");
    OrderedMap<int, QString> c{{2, "two"}, {1, "one"}};
    EXPECT_FALSE(a == c);
    // This map starts as 2, 1; taking 2 out and adding it again leaves 1, 2, the order of the
    // other map.
    c.erase(2);
    c.insertOrAssign(2, "two");
    EXPECT_TRUE(a == c);
    for (auto it = c.begin(); it != c.end();)
        it = it->first == 1 ? c.erase(it) : std::next(it);
    EXPECT_EQ(c.keys(), std::vector<int>{2});
}
