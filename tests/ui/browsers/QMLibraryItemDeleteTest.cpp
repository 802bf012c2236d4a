// The sheet that asks before library items are deleted, and its table: which rows it lists,
// when it opens at all, what Cancel and Delete do, its height, and the bands behind its group
// rows.
#include <QAbstractItemModel>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "BrowsersTestSupport.h"
#include "ui/browsers/QMLibraryItemDeleteTableView.h"
#include "ui/browsers/QMLibraryItemDeleteWindowController.h"
#include "ui/browsers/QMUsageViewController.h"

namespace {

// Lets a test ask for a deletion through the document, as the application would, and keeps hold of
// the controller that answers, so that its sheet can be read and clicked. The sheets hang on a
// plain window of the fixture.
class LibraryItemDeleteTest : public BrowsersTest {
protected:
    void SetUp() override
    {
        BrowsersTest::SetUp();
        QMLibraryItemDeleteWindowController::registerWithDocuments([this](QMDocument &) { return &window; });
        window.resize(600, 500);
    }
    QMLibraryItemDeleteWindowController *sheet()
    {
        // Null until a factory call has filled `controller`. The tests call this afresh each time
        // instead of keeping the pointer, because another request may put a new controller in its
        // place.
        return dynamic_cast<QMLibraryItemDeleteWindowController *>(controller.get());
    }
    // Asks through the document and keeps the controller it made.
    void tryRemove(const QMLibraryItemSet &items)
    {
        // The factory stays installed after this call, so when a test later calls the document's
        // tryRemoveItems directly, a controller made for that request is kept here too. The base
        // TearDown takes it out again.
        QMDocument::setLibraryItemDeleteControllerFactory([this](QMDocument &) {
            controller = std::make_shared<QMLibraryItemDeleteWindowController>([this](QMDocument &) { return &window; });
            return controller;
        });
        document->tryRemoveItems(items, document->library());
    }
    // "# heading" for group rows, else "name (info)".
    QStringList rows()
    {
        QStringList texts;
        auto *model = sheet()->tableView()->model();
        // The things and the table's rows share their indexes. A group row takes its text from the
        // thing itself; other rows join column 0, the name, and column 1, the info, which brings
        // its own parentheses.
        for (int row = 0; row < int(sheet()->affectedThings().size()); ++row)
            texts << (sheet()->isGroupRow(row)
                          ? QStringLiteral("# ") + QMUsageViewController::nameOfThing(sheet()->affectedThings()[size_t(row)].get())
                          : model->index(row, 0).data().toString() + QLatin1Char(' ') + model->index(row, 1).data().toString());
        return texts;
    }
    // Declared before the controller so that it is destroyed after it: the controller's lambda
    // hands out this window's address.
    QWidget window;
    std::shared_ptr<QMDocument::LibraryItemDeleteController> controller;
};

TEST_F(LibraryItemDeleteTest, AnUnusedItemGoesAtOnceWithoutASheet)
{
    // The gradient uses both colours but nothing uses the gradient, so only users of the item
    // count, not what it uses itself.
    auto red = color("Red");
    auto blue = color("Blue");
    auto gradient = library().addGradientWithName("Sky", red, blue);
    tryRemove({gradient});
    EXPECT_EQ(library().gradients(), QMLibraryItemList{});
    // A controller was made, but it may have no window at all or one that was never shown; either
    // will do.
    EXPECT_TRUE(!sheet()->window() || !sheet()->window()->isVisible());
    EXPECT_EQ(sheet()->documentForSheet(), nullptr);
}

TEST_F(LibraryItemDeleteTest, AColourUsedByAShapeAsksCancelKeepsAndDeleteRemovesInOneUndoStep)
{
    auto red = color("Red");
    auto box = rectangle("Box", red);
    // Takes the making of the colour and the box out of the history, so the single undo below can
    // only meet the deletion.
    resetUndo();
    tryRemove({red});
    ASSERT_TRUE(sheet()->window() && sheet()->window()->isVisible());
    EXPECT_EQ(rows(), (QStringList{"# These items will be deleted:", "Red (will be deleted)", "# These items will be affected:", "Box (may change)"}));
    EXPECT_EQ(sheet()->window()->height(), 272);
    // Row 0 is a heading and taller than the item row beneath it.
    EXPECT_EQ(sheet()->tableView()->verticalHeader()->sectionSize(0), 25);
    EXPECT_EQ(sheet()->tableView()->verticalHeader()->sectionSize(1), 18);

    sheet()->window()->findChild<QPushButton *>(QStringLiteral("deleteSheetCancel"))->click();
    EXPECT_FALSE(sheet()->window()->isVisible());
    EXPECT_EQ(library().colors(), QMLibraryItemList{red});
    EXPECT_EQ(sheet()->documentForSheet(), nullptr);

    // Asks again for the same colour: a cancelled request must not stand in the way of the next
    // one.
    document->tryRemoveItems({red}, document->library());
    sheet()->window()->findChild<QPushButton *>(QStringLiteral("deleteSheetDelete"))->click();
    EXPECT_EQ(library().colors(), QMLibraryItemList{});
    EXPECT_FALSE(sheet()->window()->isVisible());
    // Undo groups are explicit here, so the deletion's group has to be closed before it can be
    // undone. One undo must then bring back both the colour in the library and the box's fill.
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(library().colors(), QMLibraryItemList{red});
    EXPECT_EQ(box->fill(), red);
}

TEST_F(LibraryItemDeleteTest, UsersAreListedByKindAndAStylebookMemberBringsTheStylebookRow)
{
    auto red = color("Red");
    auto blue = color("Blue");
    auto gradient = library().addGradientWithName("Sky", red, blue);
    auto derived = color("Dark Red");
    // Makes the second colour a user of the first. It is listed ahead of the gradient although it
    // was made after it, which shows that the order goes by kind and not by age.
    std::static_pointer_cast<QMColor>(derived)->setParentColor(red);
    // The name is set before the first request, yet no row for it appears there, because the red
    // colour is not a stylebook member.
    document->setStylebookName(QStringLiteral("House Style"));
    tryRemove({red});
    EXPECT_EQ(rows(), (QStringList{"# These items will be deleted:", "Red (will be deleted)", "# These items will be affected:", "Dark Red (may change)",
                                   "Sky (may change)"}));

    // Closes the first sheet before the second request is made.
    sheet()->cancelClicked();
    auto member = color("Member");
    // No shape uses this colour; its stylebook usage alone is enough to open the sheet and add the
    // stylebook's row.
    member->setUsage(QMLibraryItemUsageStylebook);
    document->tryRemoveItems({member}, document->library());
    EXPECT_EQ(rows(), (QStringList{"# These items will be deleted:", "Member (will be deleted)", "# These items will be affected:",
                                   "House Style (may be affected)"}));
}

TEST_F(LibraryItemDeleteTest, TheContentHeightGrowsBySeventeenPointsPerRowUpToTenRows)
{
    // From 272 at 4 rows, each further row adds 17: 9 rows give 272 + 5 × 17 = 357. Ten would give
    // 374, but the height stops at 363 and stays there for any larger count tried.
    const std::pair<int, int> cases[] = {{4, 272}, {9, 357}, {10, 363}, {12, 363}, {40, 363}};
    for (const auto &[rows, height] : cases)
        EXPECT_EQ(QMLibraryItemDeleteWindowController::contentHeightForRowCount(rows), height) << rows;
    auto red = color("Red");
    for (int i = 0; i < 8; ++i)
        rectangle(QStringLiteral("Box %1").arg(i), red);
    tryRemove({red});
    // One colour, eight boxes and two headings make 11 rows, which is past the limit, so the real
    // sheet has the capped height.
    EXPECT_EQ(sheet()->affectedThings().size(), 11u);
    EXPECT_EQ(sheet()->window()->height(), 363);
}

TEST_F(LibraryItemDeleteTest, HeadingsCannotBeSelectedAndAnAffectedShapeIsRevealedWithItsGroupActive)
{
    auto red = color("Red");
    auto group = QMGroup::groupWithCanvas(canvas.get());
    canvas->rootGroup()->addGraphic(group);
    auto box = rectangle("Box", red, group.get());
    // Revealing has to start from a document that is not showing its canvas.
    document->setShowCanvas(false);
    tryRemove({red});
    auto *table = sheet()->tableView();
    table->selectRow(0);
    EXPECT_TRUE(table->selectionModel()->selectedRows().isEmpty());
    // Rows 0 and 2 are the headings, row 1 is the colour to be deleted, so row 3 is the box.
    // Selecting it must also make its enclosing group active, since the box does not lie directly
    // in the root group.
    table->selectRow(3);
    EXPECT_EQ(canvas->selection().size(), 1u);
    EXPECT_TRUE(canvas->selection().contains(box));
    EXPECT_EQ(canvas->activeGroup(), group.get());
    EXPECT_EQ(document->selectedDesk(), desk);
    EXPECT_TRUE(sheet()->window()->isVisible()) << "revealing leaves the sheet open";
}

// The table alone: 18-point rows make 20-point bands, drawn for group rows only.
TEST_F(BrowsersTest, DeleteTableBandsLieOnTheTwentyPointGridBehindGroupRowsOnly)
{
    // Four rows of 18 end at 72, while the bands are counted in steps of 20: row 0 has 0 to 19,
    // row 2 has 40 to 59, and row 7 would have 140 to 159.
    QStandardItemModel model(4, 1);
    QMLibraryItemDeleteTableView table;
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(18);
    for (int row = 0; row < 4; ++row)
        table.verticalHeader()->resizeSection(row, 18);
    // Rows 0 and 2 are groups; so would be 7, past the last row.
    table.setGroupRowPredicate([](int row) { return row == 0 || row == 2 || row == 7; });
    table.resize(200, 200);
    table.show();
    QWidget *viewport = table.viewport();
    // The sample at 30 lies in the band of row 1, which is no group row, so it gives the plain
    // table colour. The samples at 41 and 57 lie just inside the lines that edge the band of row
    // 2.
    const QColor background = pixel(viewport, 100, 30);
    const QColor bandTop = pixel(viewport, 100, 41), bandBottom = pixel(viewport, 100, 57);
    EXPECT_GT(bandTop.red(), 200) << "the band's light grey";
    EXPECT_GT(bandTop.red(), bandBottom.red()) << "lighter at the top";
    EXPECT_LT(pixel(viewport, 100, 40).red(), bandTop.red()) << "a line at the band's top";
    EXPECT_LT(pixel(viewport, 100, 59).red(), bandBottom.red()) << "a line at its foot";
    EXPECT_NEAR(pixel(viewport, 100, 0).red(), pixel(viewport, 100, 1).red(), 2) << "no top line on band 0";
    EXPECT_LT(pixel(viewport, 100, 19).red(), pixel(viewport, 100, 17).red());
    EXPECT_EQ(pixel(viewport, 100, 150), background) << "band 7 lies past the last row";
    EXPECT_LT(bandBottom.red(), background.red() - 5) << "the band stands out of the table's colour";
}

} // namespace
