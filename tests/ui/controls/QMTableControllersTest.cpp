// The array controller, the table controller's bindings, the data source between them and the
// plain table pieces, driven through real widgets and events.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMArrangedObjectsModel.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/controls/QMAuxiliaryTableView.h"
#include "ui/controls/QMAuxiliaryTableViewController.h"
#include "ui/controls/QMBinding.h"
#include "ui/controls/QMEmptyCell.h"
#include "ui/controls/QMPlainFlippedView.h"
#include "ui/controls/QMSelectingArrayController.h"
#include "ui/controls/QMTableCellView.h"

namespace {

using Objects = QMSelectingArrayController::Objects;

// Items made without an order share 0, so a test that sorts by that key has to pass distinct
// numbers.
std::shared_ptr<qmtest::SelectionStub> namedItem(const char *name, int order = 0)
{
    auto item = std::make_shared<qmtest::SelectionStub>();
    item->values[QStringLiteral("name")] = QString::fromLatin1(name);
    item->values[QStringLiteral("order")] = order;
    return item;
}

// Reads through the key each time, so a rename shows at once.
QString nameOf(const std::shared_ptr<qm::KVObject> &object)
{
    return object->valueForKey(QStringLiteral("name")).toString();
}

QStringList nameList(const Objects &objects)
{
    QStringList list;
    for (const auto &object : objects)
        list << nameOf(object);
    return list;
}

// Four harbour items, content out of order, arranged by name.
struct Harbour {
    // Sorted by name this gives Anchor 0, Buoy 1, Cove 2, Dock 3, the row numbers the tests below
    // count on. The order values give another sequence: Dock, Anchor, Buoy, Cove.
    Harbour()
    {
        content = {namedItem("Cove", 3), namedItem("Anchor", 1), namedItem("Dock", 0), namedItem("Buoy", 2)};
        items.setSortDescriptors({{QStringLiteral("name")}});
        items.setContent(content);
    }
    // Looks an object up by its present name: once renamed, it is no longer found under the old
    // one and the result is null. The search covers the four original items, not objects added
    // through the controller later.
    std::shared_ptr<qm::KVObject> item(const char *name) const
    {
        for (const auto &object : content)
            if (nameOf(object) == QLatin1String(name))
                return object;
        return nullptr;
    }
    // Holds its own references, so an item removed from the controller stays alive and can still
    // be looked up.
    Objects content;
    QMSelectingArrayController items;
};

TEST(SelectingArrayController, TheSelectedObjectStaysSelectedWhateverRearrangesIt)
{
    // Each change starts from a fresh Harbour with Cove selected at index 2, and lists the
    // arrangement and the index of Cove expected afterwards.
    struct Case {
        const char *what;
        std::function<void(Harbour &)> change;
        QStringList arranged;
        int index; // of "Cove"
    };
    // The filter drops Dock, whose order is 0. The new content shares just the Cove object with
    // the old, so the selection has to follow the object and not its row.
    const std::vector<Case> cases = {
        {"descending sort", [](Harbour &h) { h.items.setSortDescriptors({{QStringLiteral("name"), false}}); },
         {"Dock", "Cove", "Buoy", "Anchor"}, 1},
        {"sort by another key", [](Harbour &h) { h.items.setSortDescriptors({{QStringLiteral("order")}}); },
         {"Dock", "Anchor", "Buoy", "Cove"}, 3},
        {"filter leaving it in",
         [](Harbour &h) { h.items.setFilterPredicate([](const qm::KVObject &o) { return o.valueForKey(QStringLiteral("order")).toInt() > 0; }); },
         {"Anchor", "Buoy", "Cove"}, 2},
        {"new content holding it",
         [](Harbour &h) { h.items.setContent({namedItem("Beacon"), h.item("Cove"), namedItem("Abbey")}); },
         {"Abbey", "Beacon", "Cove"}, 2},
        {"added object not selected",
         [](Harbour &h) {
             // Left on, the added object would take the selection, as the next test shows. Bay
             // lands at 1 and pushes Cove from 2 to 3.
             h.items.setSelectsInsertedObjects(false);
             h.items.addObject(namedItem("Bay"));
         },
         {"Anchor", "Bay", "Buoy", "Cove", "Dock"}, 3},
        {"renamed object, rearranging automatically",
         [](Harbour &h) {
             // No rearranging call follows the rename, so the changed key itself has to cause the
             // sort. Anchor goes from first to last as Estuary, and Cove moves up from 2 to 1.
             h.items.setAutomaticallyRearrangesObjects(true);
             h.item("Anchor")->setValueForKey(QStringLiteral("Estuary"), QStringLiteral("name"));
         },
         {"Buoy", "Cove", "Dock", "Estuary"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Harbour h;
        // The precondition of every case: without Cove selected, the checks after the change would
        // mean nothing.
        ASSERT_TRUE(h.items.setSelectionIndex(2));
        ASSERT_EQ(nameList(h.items.selectedObjects()), QStringList{QStringLiteral("Cove")});
        std::vector<std::vector<int>> heard;
        // Registered after the first selection, so that only the change is heard. Each
        // notification stores the indexes as they read at that moment.
        h.items.observeBindingPath(QStringLiteral("selectionIndexes"), [&] { heard.push_back(h.items.selectionIndexes()); });
        c.change(h);
        EXPECT_EQ(nameList(h.items.arrangedObjects()), c.arranged);
        EXPECT_EQ(nameList(h.items.selectedObjects()), QStringList{QStringLiteral("Cove")});
        EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{c.index});
        // The filter and the new content leave Cove at 2, and a notification is still expected.
        // Earlier ones may hold passing states; the last has to match the final arrangement.
        ASSERT_FALSE(heard.empty()) << "observers hear the indexes after the arrangement";
        EXPECT_EQ(heard.back(), std::vector<int>{c.index});
    }
}

TEST(SelectingArrayController, RemovalsAndAdditionsChooseTheNextSelection)
{
    Harbour h; // Anchor Buoy Cove Dock
    EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{0}) << "an empty selection is avoided from the start";
    h.items.setSelectionIndex(1);
    // Removing row 1 leaves Anchor, Cove, Dock. The selection stays at index 1, where Cove now
    // stands.
    h.items.removeObject(h.item("Buoy"));
    EXPECT_EQ(nameList(h.items.selectedObjects()), QStringList{QStringLiteral("Cove")}) << "the next takes its place";
    h.items.setSelectionIndex(2);
    // With three rows, 7 and -1 name nothing and are skipped, while 2 still removes Dock. No row
    // follows it, so the selection falls back to index 1.
    h.items.removeObjectsAtArrangedObjectIndexes({2, 7, -1});
    EXPECT_EQ(nameList(h.items.selectedObjects()), QStringList{QStringLiteral("Cove")}) << "the last one's place is taken from before";
    // Inserted objects are selected by default. Bay is sorted in between Anchor and Cove, hence
    // index 1.
    h.items.addObject(namedItem("Bay"));
    EXPECT_EQ(nameList(h.items.selectedObjects()), QStringList{QStringLiteral("Bay")});
    EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{1});
    // With no objects left there is nothing to select, so the selection becomes empty although
    // emptiness is avoided. The key path then yields the marker instead of a name.
    h.items.setContent({});
    EXPECT_TRUE(h.items.selectionIndexes().empty());
    EXPECT_EQ(h.items.valueForBindingPath(QStringLiteral("items.selection.name")), QMObjectController::noSelectionMarker());
}

TEST(SelectingArrayController, SelectionIndexesFromOutsideAreCheckedAndEmptinessIsAvoided)
{
    Harbour h;
    // Indexes may come in any order and are kept ascending.
    h.items.setSelectionIndexes({3, 1});
    EXPECT_EQ(h.items.selectionIndexes(), (std::vector<int>{1, 3}));
    // The result is false although row 2 does get selected: with four rows, 4 and -1 are out of
    // range, and the caller learns that the request was not met in full.
    EXPECT_FALSE(h.items.setSelectionIndexes({2, 4, -1})) << "out of range is dropped";
    EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{2});
    EXPECT_FALSE(h.items.setSelectionIndexes({}));
    EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{2}) << "an empty selection is refused";
    // Written as a key: numbers in range only, whatever else comes.
    h.items.setValueForBindingPath(qm::Value(qm::ValueList{qm::Value(1e300), qm::Value(QStringLiteral("x")), qm::Value(3),
                                                           qm::Value(-0.5), qm::Value(std::nan(""))}),
                                   QStringLiteral("selectionIndexes"));
    EXPECT_EQ(h.items.selectionIndexes(), std::vector<int>{3});
    // A write to this key is ignored rather than replacing or emptying the rows.
    h.items.setValueForBindingPath(qm::Value(QStringLiteral("junk")), QStringLiteral("arrangedObjects"));
    EXPECT_EQ(h.items.arrangedObjects().size(), 4u) << "the arrangement is read-only";
    // The same empty request that was refused above succeeds once avoidance is off.
    h.items.setAvoidsEmptySelection(false);
    EXPECT_TRUE(h.items.setSelectionIndexes({}));
    EXPECT_TRUE(h.items.selectionIndexes().empty());
}

TEST(SelectingArrayController, SelectionKeysFollowTheSelectedObjectsBothWays)
{
    Harbour h;
    QObject owner;
    QString shown;
    // The placeholder stands in when the selected objects hold different values for the key.
    QMBinding::Options options;
    options.multipleValuesPlaceholder = QStringLiteral("Multiple");
    // The callback runs as soon as the binding is made, so shown already holds the first selected
    // name before anything changes.
    QMBinding binding(&owner, &h.items, QStringLiteral("items.selection.name"),
                      [&](const qm::Value &v) { shown = v.toString(); }, options);
    EXPECT_EQ(shown, QStringLiteral("Anchor"));
    h.items.setSortDescriptors({{QStringLiteral("name"), false}});
    EXPECT_EQ(shown, QStringLiteral("Anchor")) << "rearranging keeps the selected object";
    // In descending order rows 0 and 1 are Dock and Cove; their names differ, so the placeholder
    // appears.
    h.items.setSelectionIndexes({0, 1});
    EXPECT_EQ(shown, QStringLiteral("Multiple"));
    // One write reaches each selected object. Quay sorts ahead of Buoy and Anchor in descending
    // order, so both stay in rows 0 and 1 even if the rows are sorted again. Their names now agree
    // and the placeholder gives way.
    binding.write(QStringLiteral("Quay"));
    EXPECT_EQ(nameOf(h.items.arrangedObjects()[0]), QStringLiteral("Quay"));
    EXPECT_EQ(nameOf(h.items.arrangedObjects()[1]), QStringLiteral("Quay"));
    EXPECT_EQ(shown, QStringLiteral("Quay"));
}

// The table of a sheet: the controller's table, fed by the array controller.
struct SheetTable {
    // The table is handed over before loadView, because the controller makes one of its own when
    // it has none by then.
    SheetTable()
    {
        table = new QMAuxiliaryTableView(&window);
        table->verticalHeader()->setDefaultSectionSize(17);
        table->setGeometry(0, 0, 120, 100);
        controller.setTableView(table);
        controller.loadView();
        controller.setDataSource(&model);
        window.resize(120, 100);
        window.show();
        // Real clicks follow, so the window has to be on screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // In viewport coordinates, with rows 17 high as set above: row 2 gives y 42, inside its span
    // of 34 to 50.
    QPoint rowCentre(int row) const { return {60, row * 17 + 8}; }
    // The selection model promises no order for its rows, so they are sorted before being
    // compared.
    std::vector<int> tableRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Asks the table's own model, so it tells what the table shows and not what the array
    // controller holds.
    QString cell(int row) const { return table->model()->index(row, 0).data().toString(); }

    // The order of these members matters. The model takes the address of the items in h, so h
    // comes first; members are destroyed in reverse, so the controller goes before the window, the
    // model and the objects they refer to.
    Harbour h;
    QMArrangedObjectsModel model{&h.items, {QStringLiteral("name")}};
    QWidget window;
    // Owned by the window as its child.
    QMAuxiliaryTableView *table = nullptr;
    QMAuxiliaryTableViewController controller;
};

TEST(AuxiliaryTableViewController, ClicksSelectTheControllersObjectsAndItsSelectionShowsInTheTable)
{
    SheetTable s;
    // The array controller had already selected row 0 by itself; the table takes that over when it
    // is bound.
    EXPECT_EQ(s.tableRows(), std::vector<int>{0});
    QTest::mouseClick(s.table->viewport(), Qt::LeftButton, {}, s.rowCentre(2));
    EXPECT_EQ(s.h.items.selectionIndexes(), std::vector<int>{2});
    // Shift extends the selection from the row clicked before, so 2 and 3 come back together.
    QTest::mouseClick(s.table->viewport(), Qt::LeftButton, Qt::ShiftModifier, s.rowCentre(3));
    EXPECT_EQ(s.h.items.selectionIndexes(), (std::vector<int>{2, 3}));
    s.h.items.setSelectionIndex(1);
    EXPECT_EQ(s.tableRows(), std::vector<int>{1});

    // The table's selection emptied: the controller keeps its own, and the table shows it.
    s.table->clearSelection();
    // The empty selection is refused by the array controller, and the table has to be set back to
    // row 1; otherwise the two would disagree.
    EXPECT_EQ(s.h.items.selectionIndexes(), std::vector<int>{1});
    EXPECT_EQ(s.tableRows(), std::vector<int>{1});

    // Rearranging moves the rows and the selection with its object.
    s.h.items.setSortDescriptors({{QStringLiteral("name"), false}});
    EXPECT_EQ(s.cell(0), QStringLiteral("Dock"));
    EXPECT_EQ(s.tableRows(), std::vector<int>{2});
    EXPECT_EQ(s.cell(2), QStringLiteral("Buoy"));
    // One highlight per selected row, as the rows' own views draw it.
    s.h.items.setSelectionIndexes({1, 2});
    const auto rects = s.table->selectedRowRects();
    ASSERT_EQ(rects.size(), 2u);
    // Rows 1 and 2 are selected, so the second rectangle is that of row 2, starting at 2 × 17 = 34
    // and as wide as the viewport.
    EXPECT_EQ(rects[1], qm::Rect(0, 34, s.table->viewport()->width(), 17));
}

TEST(AuxiliaryTableViewController, EditsAndModelChangesReachEachOther)
{
    SheetTable s;
    s.h.items.setAutomaticallyRearrangesObjects(true);
    s.h.items.setSelectionIndex(0);
    // As Abbey, the former Buoy sorts before Anchor, which moves from row 0 to row 1 without being
    // touched.
    s.h.item("Buoy")->setValueForKey(QStringLiteral("Abbey"), QStringLiteral("name"));
    EXPECT_EQ(s.cell(0), QStringLiteral("Abbey")) << "a renamed object moves to its place in the table";
    EXPECT_EQ(s.tableRows(), std::vector<int>{1}) << "Anchor stays selected";

    // Typed into the table: the object takes the name, rows rearrange, the selection follows.
    const auto anchorItem = s.h.item("Anchor");
    const QModelIndex anchor = s.table->model()->index(1, 0);
    s.table->edit(anchor);
    auto *editor = s.table->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Typing then replaces the old name instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Wharf"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits once the key has been handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(nameOf(anchorItem), QStringLiteral("Wharf"));
    // The rows are now Abbey, Cove, Dock, Wharf, so the edited object went from row 1 to row 3.
    EXPECT_EQ(s.cell(3), QStringLiteral("Wharf"));
    EXPECT_EQ(s.tableRows(), std::vector<int>{3});
}

TEST(AuxiliaryTableViewController, DataSourceAndDelegateReachTheTableUntilTheControllerGoes)
{
    QStandardItemModel first(3, 1), second(5, 1);
    QStyledItemDelegate delegate;
    QMAuxiliaryTableView table;
    // On the heap so that it can be deleted before the table, which the last check needs.
    auto *controller = new QMAuxiliaryTableViewController;
    controller->setTableView(&table);
    controller->setDataSource(&first);
    EXPECT_EQ(table.model(), nullptr) << "bound once the view is loaded";
    controller->loadView();
    EXPECT_EQ(controller->view(), &table);
    EXPECT_EQ(table.model(), &first);
    // Remembered so that taking the delegate away can be seen to bring back this very object, not
    // just some default.
    QAbstractItemDelegate *own = table.itemDelegate();
    controller->setDelegate(&delegate);
    EXPECT_EQ(table.itemDelegate(), &delegate);
    controller->setDelegate(nullptr);
    EXPECT_EQ(table.itemDelegate(), own) << "without a delegate the table draws with its own";

    table.selectRow(2);
    // The old selection belongs to the rows of the first model and must not carry over to the
    // second.
    controller->setDataSource(&second);
    EXPECT_EQ(table.model(), &second);
    EXPECT_TRUE(table.selectionModel()->selectedRows().isEmpty());
    table.selectRow(4);
    // The added row comes after the selected one, so row 4 is still the same row once the data is
    // reloaded.
    second.setRowCount(6);
    controller->reloadData();
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectionModel()->selectedRows().first().row(), 4);

    controller->setDataSource(nullptr);
    EXPECT_EQ(table.model(), nullptr);
    controller->setDataSource(&first);
    delete controller;
    EXPECT_EQ(table.model(), &first) << "the table keeps what it was last given";
}

TEST(AuxiliaryTableViewController, MakesItsTableWhenNonePlaced)
{
    QMAuxiliaryTableViewController controller;
    QStandardItemModel model(2, 1);
    // Given before there is a table; loadView has to make the table and then bind this waiting
    // model to it.
    controller.setDataSource(&model);
    controller.loadView();
    ASSERT_NE(controller.tableView(), nullptr);
    EXPECT_EQ(controller.view(), controller.tableView());
    EXPECT_EQ(controller.tableView()->model(), &model);
}

TEST(EmptyCell, DrawsNothingAndRefusesEditing)
{
    QStandardItemModel model(1, 2);
    // Both columns get the same text, colours and check box, so any difference between them comes
    // from the delegate.
    for (int column : {0, 1}) {
        auto *item = new QStandardItem(QStringLiteral("XXXXXXXX"));
        item->setCheckable(true);
        item->setEditable(true);
        item->setForeground(Qt::red);
        item->setBackground(Qt::green);
        model.setItem(0, column, item);
    }
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->hide();
    view.verticalHeader()->hide();
    view.setColumnWidth(0, 100);
    view.setColumnWidth(1, 100);
    QMEmptyCell empty;
    view.setItemDelegateForColumn(1, &empty);
    // Editing is opened to double clicks, clicks on a selected cell, the edit key and typing, so a
    // refusal cannot be put down to the view's settings.
    view.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view.resize(220, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QImage shot = view.viewport()->grab().toImage();
    // Counts pure green for the background and strong red for the text, whose smoothed edges are
    // not pure red. The white of an empty cell has a high green part and is not counted.
    const auto coloured = [&](int from, int to) {
        int count = 0;
        for (int y = 0; y < view.rowHeight(0); ++y)
            for (int x = from; x < to; ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += c == Qt::green || (c.red() > 200 && c.green() < 80);
            }
        return count;
    };
    EXPECT_GT(coloured(0, 100), 100) << "the plain cell draws its background and text";
    EXPECT_EQ(coloured(100, 200), 0);

    const QRect cell = view.visualRect(model.index(0, 1));
    // Besides the centre, a point near the left edge is clicked, where a check box would be.
    for (QPoint at : {cell.center(), QPoint(cell.left() + 8, cell.center().y())}) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        }
    // The cell can still become current. That has to hold here, or the keys below would go to
    // another cell and prove nothing.
    ASSERT_EQ(view.currentIndex(), model.index(0, 1));
    // F2 asks for an editor, Space would toggle the check box and A would start typing over the
    // text.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Space, Qt::Key_A})
        QTest::keyClick(&view, key);
    EXPECT_EQ(model.item(0, 1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(model.item(0, 1)->text(), QStringLiteral("XXXXXXXX"));
    EXPECT_EQ(view.viewport()->findChild<QLineEdit *>(), nullptr) << "no editor opened";
    // The plain cell opens an editor in the same view, which shows that the search above was able
    // to find one.
    view.edit(model.index(0, 0));
    EXPECT_NE(view.viewport()->findChild<QLineEdit *>(), nullptr) << "where the plain cell opens one";
}

TEST(TableCellView, ARowColoursItsCellsTextFieldsAndReferencesEndWithTheirViews)
{
    QMAuxiliaryTableRowView row;
    row.resize(120, 20);
    auto *cell = new QMTableCellView(&row);
    auto *field = new QLineEdit(cell);
    auto *button = new QPushButton(cell);
    // Given after the cell joined the row: the next drawing colours it.
    cell->setTextField(field);
    cell->setButton(button);
    // Selecting the row recolours the field at once, before any drawing.
    row.setSelected(true);
    const QColor selected = QMControlDrawing::qColor(QMStylebook::tableTextColorSelected());
    EXPECT_EQ(field->palette().color(QPalette::Text), selected);
    row.setSelected(false);
    EXPECT_EQ(field->palette().color(QPalette::Text), QMControlDrawing::qColor(QMStylebook::tableTextColor()));

    row.setSelected(true);
    // This cell joins a row that is already selected, so no change of selection will come to
    // colour its field. Grabbing the row forces the drawing that does.
    auto *late = new QMTableCellView(&row);
    auto *lateField = new QLabel(late);
    late->setTextField(lateField);
    row.grab();
    // A label draws its text with WindowText, a line edit with Text, hence the different palette
    // role.
    EXPECT_EQ(lateField->palette().color(QPalette::WindowText), selected);

    // Deleting the button clears the cell's reference to it and leaves the one to the text field
    // alone.
    delete button;
    EXPECT_EQ(cell->button(), nullptr);
    EXPECT_EQ(cell->textField(), field);
}

TEST(PlainFlippedView, LaysOutFromTheTopDrawsNothingAndForgetsControlsThatGo)
{
    QWidget ground;
    // Without this the ground would not be painted in its palette's red, and the check of the
    // picture could not tell what shows through.
    ground.setAutoFillBackground(true);
    QPalette p = ground.palette();
    p.setColor(QPalette::Window, Qt::red);
    ground.setPalette(p);
    ground.resize(60, 60);
    auto *row = new QMPlainFlippedView(&ground);
    row->setGeometry(0, 0, 60, 60);
    EXPECT_TRUE(row->isFlipped());
    auto *name = new QLineEdit(row);
    name->setGeometry(0, 0, 40, 10);
    auto *value = new QWidget(row);
    row->setNameTextField(name);
    row->setControl(1, value);
    // Index 5 is out of range: the call is ignored, and reading it back gives null.
    row->setControl(5, value);
    row->setKind(3);
    row->setType(-2);
    EXPECT_EQ(row->control(1), value);
    // Index 0 was never set, and the name field given separately does not fill it.
    EXPECT_EQ(row->control(0), nullptr);
    EXPECT_EQ(row->control(5), nullptr);
    // A negative type is kept as given.
    EXPECT_EQ(row->type(), -2);
    EXPECT_EQ(name->mapTo(&ground, QPoint(0, 0)), QPoint(0, 0)) << "the first control sits at the top";

    const QImage shot = ground.grab().toImage();
    // The point lies below the name field, which ends at y 10, so only the row itself could cover
    // the red there.
    EXPECT_EQ(shot.pixelColor(30, 40), QColor(Qt::red)) << "the ground shows through";
    // The row must drop its reference when the widget is deleted, or control(1) would return a
    // dangling pointer.
    delete value;
    EXPECT_EQ(row->control(1), nullptr);
}

} // namespace
