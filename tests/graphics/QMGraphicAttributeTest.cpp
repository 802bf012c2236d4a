#include <gtest/gtest.h>

#include "graphics/QMGraphicAttribute.h"

using A = QMGraphicAttribute;

TEST(QMGraphicAttribute, UniqueIdentifierNamesTypesAndKind)
{
    struct Case {
        A::Ptr attribute;
        const char *identifier;
    };
    const Case cases[] = {
        {A::graphicAttributeWithName("visibilityMode", "Visibility", 4), "visibilityMode!Visibility!Boolean!0"},
        {A::graphicAttributeWithName("n", "D", std::vector<int>{}), "n!D!!0"},
        {A::graphicAttributeWithName("n", "D", std::vector<int>{2, 9}), "n!D!Number,Point!0"},
        {A::graphicAttributeWithName("n", "D", std::vector<int>{1, -2, 12, 0, 11}),
         "n!D!!ErrorType!,!ErrorType!,!ErrorType!,Unknown,Size!0"},
        {A::graphicAttributeWithName("a", "Angle", 2, 3, {{"a", "%@"}}), "a!Angle!Number!3"},
        // Placeholders in a name are text, not arguments.
        {A::graphicAttributeWithName("%1", "%2", 10), "%1!%2!Rectangle!0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.attribute->uniqueAttributeIdentifier(), c.identifier);
}

TEST(QMGraphicAttribute, EqualityIgnoresPropertyExpressionsButNotKind)
{
    auto a = A::graphicAttributeWithName("p", "Point", std::vector<int>{9}, {{"x", "%@.x"}, {"y", "%@.y"}});
    auto b = A::graphicAttributeWithName("p", "Point", 9, {{"left", "%@.x"}});
    auto c = A::graphicAttributeWithName("p", "Point", 9, 1, {{"x", "%@.x"}, {"y", "%@.y"}});
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->kind(), 0);
    EXPECT_EQ(a->propertyExpressions().size(), 2u);
}
