/*
 * Tests how QMLibrary and PLItemFactory obtain colours, gradients, shadows and images from the
 * shared QMLibraryItemMaker. TestMaker answers the creation calls with MadeColor objects whatever
 * the kind asked for, and links between items live in their uses lists. MakerScope installs that
 * maker and has to stand first in a test, before a library asks for items. The tests then compare
 * names, object identity, list order and the observer's log.
 */
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "expressions/PLItemFactory.h"
#include "library/QMLibraryItemMaker.h"
#include "library/QMNullItem.h"

namespace {

// A colour that remembers its colour and whether it is a system colour.
class MadeColor : public TestColor {
public:
    using TestColor::TestColor;
    qm::Color color;
    bool system = false;
};

// Only names, libraries and links reach the made items: gradient positions and the numbers of a
// shadow are dropped, so no test here can check them.
class TestMaker : public QMLibraryItemMaker {
public:
    std::vector<QMLibraryItemPtr> systemColors(QMLibrary *library) override
    {
        std::vector<QMLibraryItemPtr> colors;
        // SystemAndAlertItems depends on this list: it expects four entries, with blackColor and
        // redColor among them.
        for (const char *name : {"blackColor", "grayColor", "whiteColor", "redColor"}) {
            auto c = std::make_shared<MadeColor>(name);
            // The flag is set only here, so isSystemColor tells these items apart from those that
            // colorWithName makes.
            c->system = true;
            c->setLibrary(library);
            colors.push_back(c);
        }
        return colors;
    }
    QMLibraryItemPtr colorWithName(const QString &name, const qm::Color &color, QMLibrary *library) override
    {
        auto c = std::make_shared<MadeColor>(name);
        c->color = color;
        c->setLibrary(library);
        return c;
    }
    QMLibraryItemPtr gradientWithName(const QString &name, const std::vector<QMLibraryItemPtr> &colors,
                                      const std::vector<double> &, QMLibrary *library) override
    {
        auto g = std::make_shared<MadeColor>(name); // stands in for a gradient: uses its colours
        g->uses = colors;
        g->setLibrary(library);
        return g;
    }
    QMLibraryItemPtr shadowWithName(const QString &name, const QMLibraryItemPtr &color, double, double, double,
                                    double, QMLibrary *library) override
    {
        auto s = std::make_shared<MadeColor>(name);
        s->uses = {color};
        s->setLibrary(library);
        return s;
    }
    QMLibraryItemPtr imageWithName(const QString &name, QMLibrary *library) override
    {
        auto i = std::make_shared<MadeColor>(name);
        i->setLibrary(library);
        return i;
    }
    // An item of another class, such as a plain TestColor, fails the cast and counts as not being
    // a system colour.
    bool isSystemColor(const QMLibraryItem &item) override
    {
        auto c = dynamic_cast<const MadeColor *>(&item);
        return c && c->system;
    }
    qm::Color colorOfItem(const QMLibraryItem &item) override
    {
        auto c = dynamic_cast<const MadeColor *>(&item);
        return c ? c->color : qm::Color();
    }
    // The first used item serves as the parent. With uses {root} the answer is root; with an empty
    // list or another class it is the shared null item, not an empty pointer.
    QMLibraryItemPtr parentColorOfItem(const QMLibraryItem &item) override
    {
        auto c = dynamic_cast<const MadeColor *>(&item);
        return c && !c->uses.empty() ? c->uses.front() : QMLibraryItemPtr(QMNullItem::nullItem());
    }
};

// Installs the fake maker for one scope. Declared first, it is destroyed last, after the libraries
// of the test, and it also runs when an ASSERT leaves early. It resets to nullptr instead of the
// maker set before, so scopes must not be nested.
struct MakerScope {
    MakerScope() { QMLibraryItemMaker::setShared(std::make_shared<TestMaker>()); }
    ~MakerScope() { QMLibraryItemMaker::setShared(nullptr); }
};

TEST(QMLibraryItemMakerTest, SystemAndAlertItems)
{
    MakerScope maker;
    auto library = QMLibrary::library();
    EXPECT_EQ(library->systemColors().size(), 4u);
    EXPECT_EQ(library->alertColor()->name(), "redColor");
    EXPECT_EQ(library->blackColor()->name(), "blackColor");
    ASSERT_TRUE(library->alertGradient());
    EXPECT_EQ(library->alertShadow()->name(), "alertShadow");
    EXPECT_EQ(library->alertImage()->name(), "alertImage");
    // The system and alert items fetched above must not show up among the library's own items.
    EXPECT_TRUE(library->allItems().empty());
    EXPECT_EQ(library->valueForConstant("MISSING_SHADOW").toItem(), library->alertShadow());
}

TEST(QMLibraryItemMakerTest, AddingThroughTheMaker)
{
    MakerScope maker;
    LibraryFixture f;
    auto color = f.library->addColorWithName("Accent", qm::Color::rgb(0, 0, 1));
    auto again = f.library->addColorWithName("Accent", qm::Color::rgb(0, 1, 0));
    EXPECT_EQ(again->name(), "Accent 2");
    // Only the first three events are compared, because the log also holds those of the second
    // add.
    EXPECT_EQ(f.observer->take().mid(0, 3), QStringList({"name Accent", "willChangeStructure QMColor",
                                                         "didChangeStructure QMColor"}));
    // Type 6 yields an item even from an empty value, and that item joins the gradients list.
    auto gradient = f.library->addLibraryItemWithType(6, {});
    ASSERT_TRUE(gradient);
    EXPECT_EQ(f.library->gradients().size(), 1u);
    auto number = f.library->addLibraryItemWithType(2, qm::Value(4.5));
    EXPECT_EQ(std::static_pointer_cast<QMVariable>(number)->doubleValue(), 4.5);
    auto text = f.library->addLibraryItemWithType(3, qm::Value(QString()));
    EXPECT_EQ(std::static_pointer_cast<QMVariable>(text)->stringValue(), "Hello");

    // A system colour from elsewhere is added as a plain copy, and the batch closes.
    auto other = QMLibrary::library();
    // Empties the log so that the counts below cover the single add that follows.
    f.observer->take();
    auto copy = f.library->addLibraryItem(other->alertColor());
    // The copy must be a new object, since the original belongs to the other library.
    EXPECT_NE(copy, other->alertColor());
    EXPECT_EQ(copy->name(), "redColor");
    const QStringList log = f.observer->take();
    EXPECT_EQ(log.count("beginChanges"), log.count("endChanges"));
}

TEST(QMLibraryItemMakerTest, ImportReusesEquivalentColours)
{
    MakerScope maker;
    LibraryFixture f;
    auto accent = f.library->addColorWithName("Accent", {});
    auto accent7 = TestColor::make("Accent 7"); // another class: not equivalent
    auto sameName = std::make_shared<MadeColor>("Accent");
    EXPECT_EQ(f.library->equivalentItemOrAddedItem(sameName), accent);
    auto otherName = std::make_shared<MadeColor>("Accent 4");
    // A number at the end of a name does not count: "Accent 4" matches "Accent", so the existing
    // colour comes back and otherName is not added.
    EXPECT_EQ(f.library->equivalentItemOrAddedItem(otherName), accent);
    EXPECT_EQ(f.library->equivalentItemOrAddedItem(QMNullItem::nullItem()), f.library->nullItem());
    EXPECT_EQ(f.library->equivalentItemOrAddedItem(accent7), accent7);
}

TEST(QMLibraryItemMakerTest, BuiltInsMakeDetachedItems)
{
    MakerScope maker;
    ASSERT_TRUE(PLItemFactory::shared());
    // The cast succeeds only if PLItemFactory passes the request on to the installed TestMaker.
    auto color = std::dynamic_pointer_cast<MadeColor>(PLItemFactory::shared()->colorWithName("c", qm::Color::rgb(1, 0, 0)));
    ASSERT_TRUE(color);
    EXPECT_FALSE(color->library());
    EXPECT_TRUE(PLItemFactory::shared()->shadowWithName("s", color, 1, 1, 1, 1));
}

TEST(QMLibraryItemMakerTest, ColourHierarchyAndPreorder)
{
    MakerScope maker;
    LibraryFixture f;
    auto root = f.library->addColorWithName("root", {});
    // The static cast is valid because TestMaker makes every colour of this library as a
    // MadeColor.
    auto child = std::static_pointer_cast<MadeColor>(f.library->addColorWithName("child", {}));
    child->uses = {root};
    auto grandchild = std::static_pointer_cast<MadeColor>(f.library->addColorWithName("grand", {}));
    grandchild->uses = {child};
    auto lone = f.library->addColorWithName("lone", {});
    EXPECT_EQ(f.library->hierarchyForColor(root), (QMLibraryItemList{root, child, grandchild}));
    // Items without a parent keep their input order, so lone precedes root, and root is followed
    // by its descendants wherever they stood in the input.
    EXPECT_EQ(f.library->colorsInPreorder({grandchild, lone, root, child}),
              (QMLibraryItemList{lone, root, child, grandchild}));
    // The parent of child is not in this input, so no item can start a walk and the result is
    // empty.
    EXPECT_EQ(f.library->colorsInPreorder({grandchild, child}), QMLibraryItemList{});
    // The uses lists were assigned directly, which tells the library nothing, so the cached
    // derived items have to be dropped before the query.
    f.library->invalidateDerivedItemsCache();
    const auto parents = f.library->validParentColorsForColor(*child);
    // child itself and grandchild are left out: taking either as parent would close a cycle.
    EXPECT_EQ(parents, (QMLibraryItemList{root, lone}));
}

} // namespace
