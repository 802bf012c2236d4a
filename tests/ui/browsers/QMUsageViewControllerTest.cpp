// "Show Usage": the rows of the places that use an item, the popover's size, the sentence of
// an unused item, and where choosing a row takes the user.
#include <QAbstractItemModel>
#include <QCursor>
#include <QLabel>
#include <QPointer>

#include "BrowsersTestSupport.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMUsageViewController.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMPopover.h"
#include "ui/controls/QMPopoverView.h"

namespace {

// Fixture that asks one controller for the usage of an item beside a plain list widget, then reads
// back the rows, the size and the sentence. Tests fill the base class's document first and call
// showUsageForItem afterwards.
class UsageViewControllerTest : public BrowsersTest {
protected:
    void SetUp() override
    {
        BrowsersTest::SetUp();
        // The pointer test relies on this size: x 100 falls inside the list and x 400 outside it.
        list.resize(200, 300);
        list.show();
        usage = new QMUsageViewController(document.get());
    }
    void TearDown() override
    {
        // The fixture deletes the controller just while it has no popover, so a test that showed
        // one leaves it alone. This comes before the base tear-down because the controller was
        // built on the document's raw pointer.
        if (!usage->popover())
            delete usage;
        BrowsersTest::TearDown();
    }
    // Flattens the rows into one list with "# " before each heading, so a single comparison checks
    // names, order and grouping. There is one entry per row, so an index in this list is also a
    // row number for selectRow.
    QStringList rowNames() const
    {
        QStringList names;
        for (const auto &row : usage->usageArray())
            names << (QMUsageViewController::isHeading(row.get()) ? QStringLiteral("# ") : QString()) +
                         QMUsageViewController::nameOfThing(row.get());
        return names;
    }
    QWidget list;
    QMUsageViewController *usage = nullptr;
};

TEST_F(UsageViewControllerTest, AColourOfARectangleAndAGradientGivesEightRowsIn333By215)
{
    desk->setName(QStringLiteral("T"));
    canvas->setName(QStringLiteral("A"));
    auto red = color("Red");
    rectangle("Box", red);
    library().addGradientWithName("Sky", red, color("Blue"));
    usage->showUsageForItem(red, &list, {0, 0, 200, 18});
    EXPECT_EQ(rowNames(), (QStringList{"# Tabs", "T", "# Canvases", "A", "# Shapes", "Box", "# Gradients", "Sky"}));
    // The height is 43 for the sentence part, 25 for a heading and 18 for a place: 43 + 4 * 25 + 4
    // * 18 = 215.
    EXPECT_EQ(usage->contentSize(), QSize(333, 215));
    EXPECT_TRUE(usage->popover()->isShown());
    EXPECT_EQ(usage->sentence(), QStringLiteral("'Red' is used here:"));
}

TEST_F(UsageViewControllerTest, GrowthStopsAtFifteenRowsAndAGroupIsAlsoAShape)
{
    auto red = color("Red");
    auto group = QMGroup::groupWithCanvas(canvas.get());
    group->setName(QStringLiteral("Crowd"));
    canvas->rootGroup()->addGraphic(group);
    // The group uses red through its shadow, not through a fill.
    group->setShadow(library().addShadowWithName("Drop", red, 1, 1, 2, 1));
    // Twenty boxes alone exceed the fifteen rows that count towards the height.
    for (int i = 0; i < 20; ++i)
        rectangle(QStringLiteral("Box %1").arg(i, 2, 10, QLatin1Char('0')), red);
    usage->showUsageForItem(red, &list, {});
    const QStringList names = rowNames();
    // The tab and the canvas keep their default names here, so names[1] and names[3] stand for
    // themselves and just the headings and the group are pinned down.
    EXPECT_EQ(names.mid(0, 6), (QStringList{"# Tabs", names[1], "# Canvases", names[3], "# Groups", "Crowd"}));
    EXPECT_TRUE(names.contains(QStringLiteral("# Shapes")));
    EXPECT_EQ(names.count(QStringLiteral("Crowd")), 2) << "under Groups and under Shapes";
    // Headings at rows 0, 2, 4, 6; the rest places.
    EXPECT_EQ(usage->contentSize(), QSize(333, 43 + 4 * 25 + 11 * 18));
}

TEST_F(UsageViewControllerTest, AnUnusedExpressionSaysSoInOneLineAsWideAsItsSentence)
{
    auto x = library().addVariableWithName("x", QMVariableKindExpression);
    usage->showUsageForItem(x, &list, {});
    EXPECT_TRUE(usage->usageArray().empty());
    EXPECT_EQ(usage->sentence(), QStringLiteral("Expression 'x' is not used in this document."));
    auto *label = usage->findChild<QLabel *>(QStringLiteral("usageSentence"));
    // The label's own font is measured, so the test holds with whatever font the platform
    // supplies. A 200-wide sentence gives 250, a 30-wide one is raised to 100 and a 300-wide one
    // is cut to 333.
    const int expected = std::min(333, std::max(100, QFontMetrics(label->font()).horizontalAdvance(usage->sentence()) + 50));
    EXPECT_EQ(usage->contentSize(), QSize(expected, 43));
    EXPECT_TRUE(usage->usageTableView()->isHidden());
    auto f = library().addVariableWithName("f", QMVariableKindFunction);
    // Changing the item must rewrite the sentence without another call of showUsageForItem.
    usage->setItemToInspect(f);
    EXPECT_EQ(usage->sentence(), QStringLiteral("Function 'f' is not used in this document."));
}

TEST_F(UsageViewControllerTest, AShapeRowSelectsItWithItsGroupActiveAndTheStylebookRowSwitchesTabs)
{
    auto red = color("Red");
    red->setUsage(QMLibraryItemUsageStylebook);
    document->setStylebookName(QStringLiteral("House"));
    auto group = QMGroup::groupWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(group);
    auto box = rectangle("Box", red, group.get());
    usage->showUsageForItem(red, &list, {});
    const QStringList names = rowNames();
    ASSERT_EQ(names.back(), QStringLiteral("House"));
    EXPECT_EQ(names[names.size() - 2], QStringLiteral("# Stylebooks"));
    usage->selectRow(0);
    EXPECT_TRUE(usage->usageTableView()->selectionModel()->selectedRows().isEmpty()) << "headings stay unselected";
    // The canvas is hidden first, so the check after the next selection proves that choosing a
    // shape brings it back.
    document->setShowCanvas(false);
    usage->selectRow(int(names.indexOf(QStringLiteral("Box"))));
    EXPECT_TRUE(document->showCanvas());
    EXPECT_TRUE(canvas->selection().contains(box));
    EXPECT_EQ(canvas->activeGroup(), group.get());
    usage->selectRow(int(names.size()) - 1);
    EXPECT_FALSE(document->showCanvas());
}

TEST_F(BrowsersTest, TheSidebarShowsTheUsageOfTheSelectedVariable)
{
    library().addVariableWithName("a", QMVariableKindNumber);
    QMLibrarySidebarViewController sidebar(document.get());
    QMLibraryTableView *table = sidebar.variableTableView();
    table->resize(250, 300);
    table->show();
    table->selectRow(0);
    // Reads the table's selection, so the row has to be selected before this call.
    sidebar.showUsageOfItemsOfTableView(table);
    QMUsageViewController *usage = sidebar.usageViewController();
    EXPECT_TRUE(usage->popover()->isShown());
    EXPECT_EQ(usage->sentence(), QStringLiteral("Variable 'a' is not used in this document."));
    // Beside the selected row, not the middle of the list.
    EXPECT_EQ(usage->popover()->backgroundView()->positioningRect().center().y(),
              table->visualRect(table->model()->index(0, 0)).center().y());
}

TEST_F(UsageViewControllerTest, ThePopoverStaysOpenWhileThePointerIsOverTheInspectedList)
{
    auto red = color("Red");
    usage->showUsageForItem(red, &list, {0, 0, 200, 18});
    QCursor::setPos(list.mapToGlobal(QPoint(100, 40)));
    // Some platforms ignore setPos; without this check the next expectation would fail there for
    // no reason of the controller's.
    if (!list.rect().contains(list.mapFromGlobal(QCursor::pos())))
        GTEST_SKIP() << "this platform does not move the pointer";
    EXPECT_FALSE(usage->popoverShouldClose());
    QCursor::setPos(list.mapToGlobal(QPoint(400, 40)));
    EXPECT_TRUE(usage->popoverShouldClose());
}

} // namespace
