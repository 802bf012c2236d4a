/*
 * Tests library colours: how a derived colour is computed from its parent, and how values, usage
 * and links travel between the two. Most tests build colours through the fixture's document, so
 * that changes pass through its library, undo manager and report list; others make free-standing
 * colours for archiving, comparison or drawing. Undo tests clear the undo manager after the setup,
 * then make changes inside doc.group(), so that what can be undone comes from the change under
 * test. The last two tests cover the library's search for an equivalent colour, which has to keep
 * up with value changes, undo and reordering.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ItemTestSupport.h"
#include "common/ColorTestSupport.h"
#include "foundation/ColorAdditions.h"
#include "library/QMColor.h"
#include "library/QMNullItem.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

using namespace itemtest;
using qmtest::expectColor;

namespace {

class QMColorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installItems(); }

    QMColorPtr addColor(const QString &name, const qm::Color &c)
    {
        return std::static_pointer_cast<QMColor>(doc.library->addColorWithName(name, c));
    }
    // The colour's own value is black, so any other result must come from the parent. The parent
    // is set last, when the operation and amount are already in place.
    QMColorPtr derived(const QMColorPtr &parent, int operation, double amount, const QString &name = "Derived")
    {
        auto c = addColor(name, qm::Color::rgb(0, 0, 0));
        c->setOperation(operation);
        c->setOperationAmount(amount);
        c->setParentColor(parent);
        return c;
    }

    Document doc;
};

} // namespace

TEST_F(QMColorTest, OperationsComputeFromTheParent)
{
    const qm::Color p = qm::Color::rgb(0.2, 0.4, 0.6, 0.8);
    auto parent = addColor("Parent", p);
    const double a = 0.25;
    // Highlight mixes the parent with opaque white: red becomes 0.2 * 0.75 + 0.25 = 0.4 and alpha
    // 0.8 * 0.75 + 0.25 = 0.85.
    expectColor(derived(parent, QMColor::OperationHighlight, a)->nsColor(), 0.2 * 0.75 + a, 0.4 * 0.75 + a,
                0.6 * 0.75 + a, 0.8 * 0.75 + a);
    // Shadow mixes with opaque black: red falls to 0.15, while alpha still rises to 0.85.
    expectColor(derived(parent, QMColor::OperationShadow, a)->nsColor(), 0.2 * 0.75, 0.4 * 0.75, 0.6 * 0.75,
                0.8 * 0.75 + a);
    // The amount replaces the parent's alpha; multiplying would give 0.2 instead of 0.25.
    expectColor(derived(parent, QMColor::OperationAlpha, a)->nsColor(), 0.2, 0.4, 0.6, a);
    expectColor(derived(parent, QMColor::OperationNone, a)->nsColor(), 0.2, 0.4, 0.6, 0.8);
    // For these three the amount is the new saturation, hue or brightness itself, not a change
    // added to the parent's.
    EXPECT_NEAR(derived(parent, QMColor::OperationSaturation, a)->nsColor().saturation(), a, 1e-9);
    EXPECT_NEAR(derived(parent, QMColor::OperationHue, a)->nsColor().hue(), a, 1e-9);
    EXPECT_NEAR(derived(parent, QMColor::OperationBrightness, a)->nsColor().brightness(), a, 1e-9);
    // Unknown codes leave the colour as it was.
    auto unknown = derived(parent, QMColor::OperationNone, a);
    unknown->setOperation(9);
    expectColor(unknown->nsColor(), 0.2, 0.4, 0.6, 0.8);
}

TEST_F(QMColorTest, DerivedColoursFollowTheirRootThroughTwoLevels)
{
    auto root = addColor("Root", qm::Color::rgb(1, 0, 0));
    auto child = derived(root, QMColor::OperationNone, 0);
    auto grandchild = derived(child, QMColor::OperationAlpha, 0.5, "Grandchild");
    EXPECT_TRUE(child->isDerived());
    doc.library->beginChanges();
    root->setBasicNSColor(qm::Color::rgb(0, 0, 1));
    doc.library->endChanges();
    expectColor(child->nsColor(), 0, 0, 1, 1);
    expectColor(grandchild->nsColor(), 0, 0, 1, 0.5);
    EXPECT_TRUE(grandchild->isTransitivelyDerivedFromColor(*root));
    // Taking a descendant as parent would close a loop in the chain that colours are computed
    // along. The null item stands for no parent and is accepted.
    EXPECT_FALSE(root->isValidParentColor(grandchild));
    EXPECT_TRUE(root->isValidParentColor(QMNullItem::nullItem()));
}

TEST_F(QMColorTest, LosingTheParentKeepsTheLook)
{
    auto root = addColor("Root", qm::Color::rgb(0.5, 0.5, 0.5));
    auto child = derived(root, QMColor::OperationAlpha, 0.3);
    // A null replacement takes the parent away. The computed look, grey at alpha 0.3, moves into
    // the basic colour, overwriting the black that derived() gave it.
    child->replaceLibraryItem(root, nullptr);
    EXPECT_FALSE(child->isDerived());
    expectColor(child->basicNSColor(), 0.5, 0.5, 0.5, 0.3);
    expectColor(child->nsColor(), 0.5, 0.5, 0.5, 0.3);
}

TEST_F(QMColorTest, ParentChangesAreUndoableAndSettingTheSameParentDoesNothing)
{
    auto root = addColor("Root", qm::Color::rgb(1, 0, 0));
    auto child = addColor("Child", qm::Color::rgb(0, 1, 0));
    doc.undo.removeAllActions();
    doc.group([&] { child->setParentColor(root); });
    EXPECT_EQ(doc.undo.undoActionName(), "Change Parent Color");
    EXPECT_TRUE(doc.reports.contains("willChangeColorsHierarchy"));
    doc.undo.removeAllActions();
    doc.group([&] { child->setParentColor(root); });
    // The actions were cleared just before, so an empty undo manager shows that setting the same
    // parent registered nothing.
    EXPECT_FALSE(doc.undo.canUndo());

    doc.group([&] { child->setParentColor(QMNullItem::nullItem()); });
    doc.undo.undo();
    EXPECT_EQ(child->parentColor(), root);
    doc.undo.redo();
    EXPECT_FALSE(child->isDerived());
    // Clearing the parent through setParentColor brings back the child's own green. This differs
    // from replaceLibraryItem with null, which keeps the derived look.
    expectColor(child->nsColor(), 0, 1, 0, 1);
}

TEST_F(QMColorTest, RepeatedChangesInOneGroupUndoInOneStep)
{
    auto color = addColor("Color", qm::Color::rgb(0.1, 0.1, 0.1));
    auto child = derived(color, QMColor::OperationAlpha, 0.5);
    doc.undo.removeAllActions();
    doc.group([&] {
        // The changes to two objects alternate, so merging must work per object and property and
        // not just with the registration before. One undo has to go back past 0.2 and 0.3 to the
        // values from before the loop.
        for (double v : {0.2, 0.3, 0.4}) {
            color->setBasicNSColor(qm::Color::rgb(v, v, v));
            child->setOperationAmount(v);
        }
    });
    doc.undo.undo();
    expectColor(color->basicNSColor(), 0.1, 0.1, 0.1, 1);
    EXPECT_DOUBLE_EQ(child->operationAmount(), 0.5);
    EXPECT_FALSE(doc.undo.canUndo());
    // Separate groups are separate steps.
    doc.group([&] { child->setOperationAmount(0.7); });
    doc.group([&] { child->setOperationAmount(0.8); });
    // Undoes the second group only: 0.8 goes back to 0.7, not to 0.5.
    doc.undo.undo();
    EXPECT_DOUBLE_EQ(child->operationAmount(), 0.7);
}

TEST_F(QMColorTest, StylebookUsageSpreadsToParentsAndBack)
{
    auto root = addColor("Root", qm::Color::rgb(1, 0, 0));
    auto child = derived(root, QMColor::OperationNone, 0, "Child");
    auto grandchild = derived(child, QMColor::OperationNone, 0, "Grandchild");
    grandchild->setUsage(4);
    // The usage set on the grandchild climbs two levels, since a colour in use needs its parents
    // too. Clearing it at the root travels down again.
    EXPECT_EQ(child->usage(), 4);
    EXPECT_EQ(root->usage(), 4);
    root->setUsage(0);
    EXPECT_EQ(child->usage(), 0);
    // A Stylebook colour refuses a parameter parent (logged, change made).
    auto parameter = addColor("Parameter", qm::Color::rgb(0, 0, 1));
    parameter->setUsage(1);
    grandchild->setUsage(4);
    // Cleared first, so that the message looked for below comes from the next call.
    qm::Logger::clear();
    grandchild->setParentColor(parameter);
    EXPECT_EQ(grandchild->parentColor(), parameter);
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("This color is not a valid parent library item"));
}

TEST_F(QMColorTest, GuessingTheDerivation)
{
    // Starting at -1 makes the test fail if either output is left unwritten.
    int operation = -1;
    double amount = -1;
    const qm::Color base = qm::Color::rgb(0.2, 0.6, 0.4, 1);
    // The two colours differ in alpha alone, so the alpha operation with the target's own alpha as
    // amount is an exact match.
    QMColor::getBestOperation(&operation, &amount, base, base.withAlpha(0.5));
    EXPECT_EQ(operation, QMColor::OperationAlpha);
    EXPECT_NEAR(amount, 0.5, 1e-9);

    // The look is kept when a plain colour takes a parent.
    auto parent = addColor("Parent", base);
    auto plain = addColor("Plain", base.withAlpha(0.5));
    plain->setGuessedOperationOrNsColorWhileSettingParentColor(parent);
    EXPECT_TRUE(plain->isDerived());
    expectColor(plain->nsColor(), 0.2, 0.6, 0.4, 0.5);
    // Identical colours score 0.
    EXPECT_EQ(QMColor::matchFitnessBetweenColor1(base, base), 0);
}

TEST_F(QMColorTest, Equivalence)
{
    auto a = QMColor::colorWithName("Accent", qm::Color::rgb(1, 0.5, 0), nullptr);
    auto b = QMColor::colorWithName("Accent 3", qm::Color::rgb(1, 0.5, 0), nullptr);
    // A number at the end of the name is ignored, so "Accent" and "Accent 3" match when the rest
    // agrees.
    EXPECT_TRUE(a->isEquivalentTo(*b));
    // The amounts are compared with a small tolerance: against the initial amount of b, 0.5005
    // still passes and 0.502 does not. They count even though neither colour has a parent.
    a->setOperationAmount(0.5005);
    EXPECT_TRUE(a->isEquivalentTo(*b));
    a->setOperationAmount(0.502);
    EXPECT_FALSE(a->isEquivalentTo(*b));
    EXPECT_FALSE(QMColor::colorWithName("Other", qm::Color::rgb(1, 0.5, 0), nullptr)->isEquivalentTo(*b));
    EXPECT_FALSE(QMNullItem::nullItem()->isEquivalentTo(*b));
}

TEST_F(QMColorTest, SystemColours)
{
    // The same name can exist for one operating system code and not for another, so the result
    // must be tested before it is dereferenced, as the next lines do.
    EXPECT_FALSE(QMColor::nsColorWithName("lightTextColor", 3));
    ASSERT_TRUE(QMColor::nsColorWithName("lightTextColor", 2));
    expectColor(*QMColor::nsColorWithName("lightTextColor", 2), 1, 1, 1, 0.6);
    EXPECT_FALSE(QMColor::systemColorWithName("noSuchColor", 1, nullptr));

    ASSERT_EQ(doc.library->systemColors().size(), 10u);
    auto red = std::static_pointer_cast<QMColor>(doc.library->systemColors()[5]);
    EXPECT_EQ(red->name(), "redColor");
    EXPECT_EQ(red->operatingSystem(), 3);
    EXPECT_FALSE(red->isEditable());
    // A system colour ignores the usage it is given and stays at 0.
    red->setUsage(4);
    EXPECT_EQ(red->usage(), 0);
    // The key packs one byte per component, with red lowest and alpha highest. Opaque red is thus
    // 255 plus 255 shifted up by 24 bits.
    EXPECT_EQ(red->valueKey(), 255u + 255u * 16777216u);
    auto nearlyWhite = QMColor::colorWithName("W", qm::Color::rgb(0.999, 0.999, 0.999, 0.999), nullptr);
    // Components are cut off, not rounded: 0.999 * 255 = 254.745 gives 254 in each of the four
    // bytes.
    EXPECT_EQ(nearlyWhite->valueKey(), 254u * (1u + 256u + 65536u + 16777216u));
}

TEST_F(QMColorTest, SystemColourOfAnotherOperatingSystem)
{
    // A library whose system colours differ by system: the same name wins over the same value.
    auto make = [](const QString &name, const qm::Color &c, int os) {
        return QMColor::make(name, c, os, nullptr);
    };
    auto black = make("blackColor", qm::Color::rgb(0, 0, 0), 3);
    auto darkText = make("darkTextColor", qm::Color::rgb(0, 0, 0), 2);
    auto iosOnly = make("lightTextColor", qm::Color::rgb(1, 1, 1, 0.6), 2);
    doc.library->setSystemColors({black, darkText, iosOnly});
    // Black, stored with 3, serves both 1 and 2. On 2 it is chosen over the dark text colour of
    // equal value because its name matches. On 1 the dark text colour has no namesake, so the
    // equal value leads to black, and the light text colour finds neither and gives null.
    struct Case {
        QMColorPtr color;
        int os;
        QMColorPtr expected;
    } cases[] = {
        {black, 1, black},  {black, 2, black},       {darkText, 2, darkText},
        {darkText, 1, black}, {iosOnly, 2, iosOnly}, {iosOnly, 1, nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(doc.library->systemColorMostCompatibleWithSystemColor(*c.color, c.os), c.expected)
            << c.color->name().toStdString() << " on " << c.os;

    qm::Logger::clear();
    auto plain = addColor("Plain", qm::Color::rgb(0, 0, 0));
    EXPECT_FALSE(doc.library->systemColorMostCompatibleWithSystemColor(*plain, 1));
    EXPECT_TRUE(qm::Logger::messages().join("\n").contains("Color must be a system color"));
}

TEST_F(QMColorTest, ArchivesPlainAndDerivedColours)
{
    auto root = QMColor::colorWithName("Root", qm::Color::rgb(0.25, 0.5, 0.75, 1), nullptr);
    auto child = QMColor::colorWithName("Child", qm::Color::rgb(0, 0, 0), nullptr);
    child->setOperation(QMColor::OperationShadow);
    child->setOperationAmount(0.1);
    child->setParentColor(root);
    child->setUsage(1);
    // Only the child is handed over; the parent comes along because the child refers to it.
    auto read = roundTrip(child);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name(), "Child");
    EXPECT_EQ(read->usage(), 1);
    EXPECT_EQ(read->operation(), QMColor::OperationShadow);
    EXPECT_DOUBLE_EQ(read->operationAmount(), double(0.1f));  // read at single precision
    auto parent = std::dynamic_pointer_cast<QMColor>(read->parentColor());
    ASSERT_TRUE(parent);
    expectColor(parent->nsColor(), 0.25, 0.5, 0.75, 1);
    // A shadow of 0.1 leaves nine tenths of each colour component, and alpha stays 1 * 0.9 + 0.1 =
    // 1. The tolerance is wider than elsewhere because of the single precision.
    expectColor(read->nsColor(), 0.25 * 0.9, 0.5 * 0.9, 0.75 * 0.9, 1, 1e-6); // archived as floats
    EXPECT_TRUE(read->isEquivalentTo(*child));
    // A plain colour writes nil for its parent; it reads back plain.
    EXPECT_TRUE(qm::KeyedArchiver::archivedDataWithRootObject(qm::ArchiveValue(root)).contains("parentColor"));
    auto plain = roundTrip(root);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isDerived());
}

TEST_F(QMColorTest, AStoredSystemParentIsDropped)
{
    auto system = QMColor::systemColorWithName("redColor", 3, nullptr);
    auto child = QMColor::colorWithName("Child", qm::Color::rgb(0, 1, 0), nullptr);
    // While the link stands the child shows the system red. Reading it back drops the link, so its
    // own green appears again.
    child->setParentColor(system);
    auto read = roundTrip(child);
    EXPECT_FALSE(read->isDerived());
    expectColor(read->nsColor(), 0, 1, 0, 1);
}

TEST_F(QMColorTest, ThumbnailShowsTheColourInsideItsRing)
{
    auto color = QMColor::colorWithName("Blue", qm::Color::rgb(0, 0, 1), nullptr);
    // This handle is kept to compare with later thumbnails, which share its pixels as long as the
    // cache holds.
    const qm::Image cached = color->thumbnail();
    const QImage thumbnail = qm::toQImage(cached);
    ASSERT_EQ(thumbnail.width(), 32);
    const unsigned centre = thumbnail.pixel(16, 16);
    EXPECT_EQ(blueOf(centre), 255u);
    EXPECT_EQ(redOf(centre), 0u);
    EXPECT_EQ(alphaOf(thumbnail.pixel(0, 0)), 0u);  // outside the oval
    // The ring is darker than the colour.
    EXPECT_LT(blueOf(thumbnail.pixel(16, 2)), 200u);
    // Cached until the colour changes.
    EXPECT_TRUE(color->thumbnail().sharesPixelsWith(cached));
    color->setBasicNSColor(qm::Color::rgb(1, 0, 0));
    // The red centre shows that setting the basic colour discarded the cached picture.
    EXPECT_EQ(redOf(color->thumbnail().pixelAt(16, 16)), 255u);
}

// The library's quick equivalence test must follow every change of a colour's value, and
// additions must undo one by one.
TEST_F(QMColorTest, EquivalentColoursFollowValueChangesAndUndo)
{
    auto red = addColor("Accent", qm::Color::rgb(1, 0, 0));
    // Builds a colour outside the library and asks for its match. When there is none the new
    // colour itself is added, so a failed lookup shows up as a longer list.
    const auto lookUp = [&](const qm::Color &c) {
        return doc.library->equivalentItemOrAddedItem(QMColor::colorWithName("Accent", c, nullptr));
    };
    EXPECT_EQ(lookUp(qm::Color::rgb(1, 0, 0)), red);
    red->setBasicNSColor(qm::Color::rgb(0, 0, 1));
    EXPECT_EQ(lookUp(qm::Color::rgb(0, 0, 1)), red);
    // Negative zero equals zero as a number but has different bits, so a lookup keyed on raw bits
    // would miss here.
    EXPECT_EQ(lookUp(qm::Color::rgb(-0.0, 0, 1)), red);

    const std::size_t before = doc.library->colors().size();
    // The greens 0, 0.25 and 0.5 match neither the blue Accent nor each other, so each lookup adds
    // one colour. They share a group, and one undo must take out all three.
    doc.group([&] {
        for (int i = 0; i < 3; ++i)
            lookUp(qm::Color::rgb(0, 0.25 * i, 0));
    });
    ASSERT_EQ(doc.library->colors().size(), before + 3);
    // The second colour added has green 0.25 and stands at before + 1; finding it adds nothing.
    EXPECT_EQ(lookUp(qm::Color::rgb(0, 0.25, 0)), doc.library->colors()[before + 1]);
    doc.undo.undo();
    EXPECT_EQ(doc.library->colors().size(), before);
    // A colour taken out by undo no longer serves.
    auto again = lookUp(qm::Color::rgb(0, 0.25, 0));
    EXPECT_EQ(doc.library->colors().size(), before + 1);
    EXPECT_EQ(again, doc.library->colors().back());
}

// Among equivalent colours the one of the same name serves, else the last one listed, and the
// list's order is followed after a reordering.
TEST_F(QMColorTest, EquivalentColourChoiceFollowsNamesAndListOrder)
{
    const qm::Color value = qm::Color::rgb(0.5, 0.25, 0);
    auto first = addColor("Accent", value);
    auto fill = addColor("Fill", value); // the same value under another name: not equivalent
    auto second = addColor("Accent 2", value);
    auto third = addColor("Accent 3", value);
    const auto lookUp = [&](const QString &name) {
        return doc.library->equivalentItemOrAddedItem(QMColor::colorWithName(name, value, nullptr));
    };
    const std::size_t before = doc.library->colors().size();
    // Three colours are equivalent here, and the exact name picks the one in the middle of the
    // list.
    EXPECT_EQ(lookUp("Accent 2"), second);
    EXPECT_EQ(lookUp("Accent"), first);
    // No colour is called "Accent 9", so the last equivalent one listed serves. "Fill 4" can match
    // only "Fill", as the name without its number must agree.
    EXPECT_EQ(lookUp("Accent 9"), third);
    EXPECT_EQ(lookUp("Fill 4"), fill);
    // Reversing the list makes the first colour the last one, so it now answers for "Accent 9",
    // while an exact name still finds its own colour.
    doc.library->setColors({third, second, fill, first});
    EXPECT_EQ(lookUp("Accent 9"), first);
    EXPECT_EQ(lookUp("Accent 3"), third);
    // The size is unchanged, so no lookup fell through to adding a colour.
    EXPECT_EQ(doc.library->colors().size(), before);
}
