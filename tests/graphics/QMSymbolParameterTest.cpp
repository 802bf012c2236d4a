/*
 * Checks what a symbol parameter reports about itself: its type, its description and the values it
 * was created with. The type is not stored separately but comes from the first attribute, and the
 * description turns that number into a name. A small helper builds a parameter with a chosen list
 * of types.
 */
#include <gtest/gtest.h>

#include "graphics/QMSymbolParameter.h"
#include "library/QMLimit.h"

namespace {

// The types go into a single attribute. The limit and the property default cover just the x part,
// so the tests can count one entry.
QMSymbolParameter::Ptr parameterWithTypes(std::vector<int> types)
{
    auto attribute = QMGraphicAttribute::graphicAttributeWithName("VIRTUAL__origin", "Origin", std::move(types));
    return QMSymbolParameter::symbolParameterWithIdentifier(
        "origin", nullptr, {attribute}, {{"VIRTUAL__origin__x", QMLimit::limitReal()}}, qm::Value(qm::Point(1, 2)),
        {{"VIRTUAL__origin__x", 1.0}}, false);
}

// With the types 9 and 2 the first one wins, so the parameter is a Point and not a Number.
TEST(QMSymbolParameter, TypeAndDescriptionComeFromTheFirstAttribute)
{
    auto p = parameterWithTypes({9, 2});
    EXPECT_EQ(p->type(), 9);
    EXPECT_EQ(p->description(), "QMSymbolParameter(origin: Point)");
    EXPECT_EQ(p->identifier(), "origin");
    EXPECT_FALSE(p->isSymbolFrame());
    EXPECT_EQ(p->defaultValue().toPoint(), qm::Point(1, 2));
    EXPECT_EQ(p->propertyLimits().size(), 1u);
    EXPECT_EQ(p->propertyDefaultValues().at("VIRTUAL__origin__x").toDouble(), 1.0);
}

TEST(QMSymbolParameter, TypeNames)
{
    // Names exist for 0 and for 2 to 11. The numbers 1, 12 and -3 share the error name, so a type
    // out of range still gives a description.
    struct Case {
        int type;
        const char *name;
    } cases[] = {{0, "Unknown"}, {1, "!ErrorType!"}, {2, "Number"},    {3, "String"}, {4, "Boolean"},
                 {5, "Color"},   {6, "Gradient"},    {7, "Shadow"},    {8, "Image"},  {9, "Point"},
                 {10, "Rectangle"}, {11, "Size"},    {12, "!ErrorType!"}, {-3, "!ErrorType!"}};
    for (const Case &c : cases)
        EXPECT_EQ(parameterWithTypes({c.type})->description(), QString("QMSymbolParameter(origin: %1)").arg(c.name));
    // Without attributes there is no type to read, and the parameter reports 0. The last argument
    // marks it as the symbol's frame.
    auto empty = QMSymbolParameter::symbolParameterWithIdentifier("f", nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(empty->type(), 0);
    EXPECT_TRUE(empty->isSymbolFrame());
}

} // namespace
