/*
 * Checks how a graphic attribute presents itself and how graphics look attributes up by name. The
 * first two tests build attributes through the factory overloads and pin down the identifier
 * string and the rules of equality and hash. The last one walks a table of graphic classes and
 * holds each class's attribute list against its lookup by name. The tests share no state.
 */
#include <gtest/gtest.h>

#include "PathGraphicTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGraphicAttribute.h"
#include "graphics/QMGroup.h"
#include "graphics/QMOval.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"

using A = QMGraphicAttribute;

// The identifier is put together as name!display name!types!kind. Several types are joined by
// commas, so {2, 9} gives Number,Point, and an empty list leaves the field blank. A type number
// without a name prints !ErrorType! instead of failing, whereas 0 has the name Unknown.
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
    // One attribute takes its type as a one-element list and the next as a plain int, so equality
    // also has to see {9} and 9 as the same type.
    auto a = A::graphicAttributeWithName("p", "Point", std::vector<int>{9}, {{"x", "%@.x"}, {"y", "%@.y"}});
    auto b = A::graphicAttributeWithName("p", "Point", 9, {{"left", "%@.x"}});
    // Carries the same expressions as the first and differs from it in kind alone, 1 against the
    // default 0.
    auto c = A::graphicAttributeWithName("p", "Point", 9, 1, {{"x", "%@.x"}, {"y", "%@.y"}});
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(*a == *c);
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(a->kind(), 0);
    EXPECT_EQ(a->propertyExpressions().size(), 2u);
}

TEST(QMGraphicAttribute, EachClassFindsItsOwnAttributesByNameAndNoneItDrops)
{
    PathGraphicFixture f;
    struct Case {
        QMGraphic::Ptr graphic;
        QStringList has;
        QStringList lacks;
    };
    const Case cases[] = {
        {f.make<QMRectangularGraphic>(), {"visibilityMode", "displayFrame", "displayY"}, {"fill", "alpha"}},
        {f.make<QMPathGraphic>(), {"position", "fill", "textInnerShadow"}, {"cornerRadius", "startAngle"}},
        {f.make<QMRectangle>(), {"displayWidth", "strokeColor", "cornerRadius"}, {"startAngle"}},
        {f.make<QMOval>(), {"fontSize", "startAngle", "endAngle"}, {"cornerRadius"}},
        {f.make<QMStar>(), {"strokeWidth", "textOuterShadow"}, {"cornerRadius", "endAngle"}},
        {f.make<QMBezier>(),
         {"visibilityMode", "displayAnchorX", "fill", "displayControlPointX", "displayControlPointPosition"},
         {"displayWidth", "displayHeight", "displayX", "displayY", "displayFrameSize", "displayFrame", "position"}},
        {f.make<QMFrame>(),
         {"displayAnchorX", "displayFrame", "displayFrameOrigin"},
         {"displayRotation", "displayX", "displayY", "displayScaleX", "displayScaleY", "position", "visibilityMode"}},
        {f.make<QMGroup>(),
         {"visibilityMode", "displayRotation", "alpha", "shadow"},
         {"displayWidth", "displayHeight", "displayX", "displayY", "displayFrameSize", "displayFrame", "position"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.graphic->archiveClassName().toStdString());
        QStringList names;
        for (const auto &attribute : c.graphic->attributes()) {
            names.append(attribute->name());
            // Compares pointers: the lookup has to hand back the listed attribute itself, not an
            // equal one.
            EXPECT_EQ(c.graphic->attributeWithName(attribute->name()), attribute);
        }
        for (const QString &name : c.has)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString &name : c.lacks) {
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            EXPECT_FALSE(c.graphic->attributeWithName(name)) << name.toStdString();
        }
        EXPECT_FALSE(c.graphic->attributeWithName(QString()));
        // removeDuplicates returns how many entries it dropped, so 0 means that the names are
        // unique. It edits the list and therefore comes after the checks that read it.
        EXPECT_EQ(names.removeDuplicates(), 0);
    }
}
