// The variables table: its rows' geometry and value controls by kind, the values they write,
// the row cache, dragging rows to reorder or copy, and the table's commands.
#include <climits>
#include <cstdlib>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "BrowsersTestSupport.h"
#include "artwork/QMStylebook.h"
#include "platform/Logger.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "ui/browsers/QMLibraryTableView.h"
#include "ui/browsers/QMVariablesTableDataSource.h"
#include "ui/browsers/QMVariablesTableOwner.h"
#include "ui/browsers/items/QMConnectionSourceView.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMPlainFlippedView.h"
#include "ui/controls/QMTableCheckBoxButton.h"
#include "ui/controls/QMTableEditableTextField.h"

namespace {

// The sidebar as the table sees it: the library's variables, and a record of what it heard.
class FakeOwner : public QMVariablesTableOwner {
public:
    explicit FakeOwner(QMDocument *document) : m_document(document) {}
    // Asks the library afresh on each call, so a reload sees variables added or removed since the
    // last one.
    QMVariableList itemsForTableView(QMLibraryTableView *) override { return m_document->library()->variables(); }
    QMDocument *document() override { return m_document; }
    void variableTableViewSelectionDidChange(QMLibraryTableView *) override { ++selectionChanges; }
    // Takes the table's own selection and leaves the removal to the document, the way the Delete
    // key test expects.
    void removeItemFromTableView(QMLibraryTableView *table) override
    {
        m_document->tryRemoveItems(table->selection(), m_document->library());
    }
    QMenu *contextualMenuForTableView(QMLibraryTableView *) override
    {
        // Counting the request and returning null lets a test see that a menu was asked for
        // without one opening.
        ++menus;
        return nullptr;
    }
    int selectionChanges = 0;
    int menus = 0;

private:
    // Not owned: the document has to outlive this object.
    QMDocument *m_document;
};

// A table of one document's variables, 250 wide, following the document's changes.
struct TableFixture {
    explicit TableFixture(QMDocument *document) : owner(document), dataSource(&owner)
    {
        table.setLibraryViewController(&owner);
        table.setDataSource(&dataSource);
        table.resize(250, 400);
        table.show();
        // The callback captures this, so the fixture must stay where it was built. It is also why
        // tests that change a variable can look at the rows straight away, with no reload of their
        // own.
        observer = QMDocument::observeChanges(document, [this](const QMDocumentChanges &) { table.reloadData(); });
        // The observer hears later changes only; variables added before the fixture need this
        // first load.
        table.reloadData();
    }
    // Finds the row view through the variable, not through the table. The result is null while the
    // view of a row has not been made, as for one far below the visible part, and an index past
    // the last variable throws from at().
    QMPlainFlippedView *row(int index)
    {
        return dataSource.cachedViewOfVariable(*owner.itemsForTableView(nullptr).at(size_t(index)));
    }
    // Declared before the data source, which is constructed with its address; members are
    // initialised in the order of declaration.
    FakeOwner owner;
    QMVariablesTableDataSource dataSource;
    QMLibraryTableView table;
    // Declared last and so destroyed first, before the table that its callback reloads.
    qm::NotificationCenter::ScopedObserver observer;
};

class VariablesTableTest : public BrowsersTest {
protected:
    std::shared_ptr<QMVariable> variable(const QString &name, int kind)
    {
        return library().addVariableWithName(name, kind);
    }
    QStringList names() const
    {
        QStringList result;
        for (const auto &v : document->library()->variables())
            result << v->name();
        return result;
    }
    // Builds what a drag from another document's table would carry: the reorder type that marks a
    // variables row, and the variable itself under the library type. The caller owns the result.
    static QMimeData *rowOfAnotherTable(QMDocument &source, const std::shared_ptr<QMVariable> &v)
    {
        auto *data = new QMimeData();
        data->setData(qm::MimeDataPasteboard::formatForType(QMVariablesTableDataSource::reorderPasteboardType()), {});
        data->setData(QMDocument::libraryPasteboardType(),
                      QMDocument::pasteboardDataWithLibraryItems({v}, source.library()));
        return data;
    }
};

TEST_F(VariablesTableTest, RowsAreTwentyHighRectanglesThirtyFiveWithTheirCircleCentred)
{
    variable("size", QMVariableKindNumber);
    variable("frame", QMVariableKindRectangle);
    TableFixture f(document.get());
    EXPECT_EQ(f.table.verticalHeader()->sectionSize(0), 20);
    EXPECT_EQ(f.table.verticalHeader()->sectionSize(1), 35);
    EXPECT_EQ(f.row(0)->connectionSourceView()->y(), 3);
    EXPECT_EQ(f.row(1)->connectionSourceView()->y(), 10);
    EXPECT_EQ(f.row(1)->nameTextField()->y(), 8) << "(35 - 20) / 2 rounded";
    // The circle keeps 10 points to the right edge, with its 12-point offset.
    EXPECT_EQ(f.row(0)->connectionSourceView()->geometry().right() + 1, f.row(0)->width() - 10 + 3);
    // The four boxes of a rectangle stand two by two: the first pair at y 2, the third 15 points
    // lower at 17.
    EXPECT_EQ(f.row(1)->control(1)->y(), 2);
    EXPECT_EQ(f.row(1)->control(2)->y(), 2);
    EXPECT_EQ(f.row(1)->control(3)->y(), 17);
    // QRect::right() is left plus width minus 1, so the outer edge needs the added 1, here as for
    // the circle above.
    EXPECT_EQ(f.row(1)->control(1)->geometry().right() + 1, f.row(1)->control(2)->x()) << "the columns touch";
}

// The rows of ink of the name, and its rightmost column, in the table's viewport: pixels of the
// name's area that stand out from the row's background left of it.
struct NameInk {
    // These start values let the first pixel found win every min and max. A bottom still at -1
    // means that no ink was found.
    int top = INT_MAX, bottom = -1, right = -1;
};
// Takes a picture of the viewport and scans the name's columns over the full height of its row, so
// text drawn too high or too low is still found.
NameInk nameInk(QMLibraryTableView &table, QMPlainFlippedView *row)
{
    const QImage shot = table.viewport()->grab().toImage();
    const QWidget *name = row->nameTextField();
    // The name's width across its row's height: the text may stand out of the label.
    const QRect rowRect(row->mapTo(table.viewport(), QPoint(0, 0)), row->size());
    const QRect area(name->mapTo(table.viewport(), QPoint(0, 0)).x(), rowRect.top(), name->width(), rowRect.height());
    // Sampled one pixel left of the name at mid-height, where no text is drawn, so the comparison
    // is with the row's own background whatever its colour.
    const QColor background = shot.pixelColor(area.left() - 1, area.center().y());
    NameInk ink;
    // Lightness runs from 0 to 255. On a background of 250 a pixel counts as ink from 189 down,
    // which leaves out the faint edges of smoothed text.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (std::abs(shot.pixelColor(x, y).lightness() - background.lightness()) > 60) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

TEST_F(VariablesTableTest, NamesSitInTheMiddleOfTheirRowsAndALongOneIsCutBeforeItsValue)
{
    variable("size", QMVariableKindNumber);
    variable("frame", QMVariableKindRectangle);
    variable("aVariableWithANameFarTooLongForItsRow", QMVariableKindNumber);
    TableFixture f(document.get());
    // The picture taken by nameInk needs a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.table));
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const NameInk ink = nameInk(f.table, f.row(index));
        // Has to stop the test here: without ink the top is still INT_MAX and the middle computed
        // below would mean nothing.
        ASSERT_GE(ink.bottom, 0) << "the name shows";
        const QRect row = f.table.visualRect(f.dataSource.index(index, 0));
        // Letters do not fill their line evenly, hence the tolerance. With a row centre of 9, ink
        // from 5 to 14 has its middle at 9.5 and passes.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, row.center().y(), 2.5) << ink.top << " to " << ink.bottom;
    }
    const QWidget *value = f.row(2)->control(1);
    EXPECT_LT(nameInk(f.table, f.row(2)).right, value->mapTo(f.table.viewport(), QPoint(0, 0)).x());
}

TEST_F(VariablesTableTest, AFunctionRowIsBareAndItsNameEndsTwentySixPointsBeforeTheEdge)
{
    auto fn = variable("f", QMVariableKindFunction);
    TableFixture f(document.get());
    QMPlainFlippedView *row = f.row(0);
    // A function has neither a connection circle nor a value box, and the row answers null for
    // both instead of hiding them.
    EXPECT_EQ(row->connectionSourceView(), nullptr);
    EXPECT_EQ(row->control(1), nullptr);
    // In a row 250 wide the name would be 222 wide.
    EXPECT_EQ(row->nameTextField()->width(), row->width() - 28);
}

TEST_F(VariablesTableTest, NumberBoxesShowTheirKindsSuffixAndDigitsInTheUsersLocale)
{
    variable("p", QMVariableKindPercent)->setDoubleValue(50);
    variable("a", QMVariableKindAngle)->setDoubleValue(90);
    variable("q", QMVariableKindFraction)->setDoubleValue(0.5);
    TableFixture f(document.get());
    // Gives null if the first control is not an editable number box.
    const auto field = [&f](int row) { return dynamic_cast<QMTableEditableTextField *>(f.row(row)->control(1)); };
    EXPECT_EQ(field(0)->string(), QStringLiteral("50 %"));
    // A percentage is held as 50, not 0.5, so the limit is 100.
    EXPECT_EQ(field(0)->max(), 100);
    EXPECT_EQ(field(1)->string(), QStringLiteral("90\u00B0"));
    EXPECT_EQ(field(1)->sliderLength(), 360);
    // The expected text is put together with the locale's own decimal point, so it holds on any
    // machine; the literal "0,5" is checked under a German locale only.
    EXPECT_EQ(field(2)->string(), QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("5"));
    if (QLocale().name().startsWith(QLatin1String("de"))) {
        EXPECT_EQ(field(2)->string(), QStringLiteral("0,5"));
    }
    EXPECT_TRUE(field(0)->isEditable());
}

TEST_F(VariablesTableTest, TextBoxesAreTheirTextWidePlusEightBetween41And158)
{
    // The two texts are chosen to hit the limits. Text up to 33 wide gives 41, text of 150 or more
    // gives 158, and 60 in between would give 68.
    variable("short", QMVariableKindText)->setStringValue(QStringLiteral("a"));
    variable("long", QMVariableKindText)->setStringValue(QString(200, QLatin1Char('W')));
    TableFixture f(document.get());
    EXPECT_EQ(f.row(0)->control(1)->width(), 41);
    EXPECT_EQ(f.row(1)->control(1)->width(), 158);
}

TEST_F(VariablesTableTest, DraggingABoxOrTogglingTheCheckBoxChangesTheValueWithUndo)
{
    auto size = variable("size", QMVariableKindSize);
    auto flag = variable("flag", QMVariableKindBoolean);
    TableFixture f(document.get());
    auto *height = dynamic_cast<QMTableEditableTextField *>(f.row(0)->control(2));
    ASSERT_NE(height, nullptr);
    // Kept to show that writing the second box leaves the first component as it was.
    const double width = size->sizeValue().width;
    height->setValue(42);
    // Setting the box's value does not go through an edit by the user, so the test itself hands
    // the box to the data source, which writes it to the variable.
    f.dataSource.changeTextFieldValue(height);
    EXPECT_EQ(size->sizeValue(), qm::Size(width, 42));
    auto *box = dynamic_cast<QMTableCheckBoxButton *>(f.row(1)->control(1));
    ASSERT_NE(box, nullptr);
    const bool before = flag->boolValue();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(flag->boolValue(), !before);
    // Ends the group that gathers the changes of one event, as the event loop would, so that undo
    // has a finished step to take back.
    document->undoManager()->closeEventGroup();
    document->undoManager()->undo();
    EXPECT_EQ(flag->boolValue(), before);
}

TEST_F(VariablesTableTest, AWholeDragOfANumberBoxIsOneUndoStep)
{
    auto size = variable("size", QMVariableKindNumber);
    size->setDoubleValue(10);
    TableFixture f(document.get());
    // Forgets the creation of the variable and the setting of 10, so the undo at the end can reach
    // nothing but the drag.
    resetUndo();
    auto *field = dynamic_cast<QMTableEditableTextField *>(f.row(0)->control(1));
    ASSERT_NE(field, nullptr);
    const QPointF start(field->width() / 2.0, field->height() / 2.0);
    // Sends straight to the field, so each event has been handled when the call returns. The
    // buttons argument is the state after the event, which is why the release passes none.
    const auto send = [field](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, field->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Each position is measured from the start: 4, 8, 12, 16 and 20 points up.
    for (int step = 1; step <= 5; ++step) {
        send(QEvent::MouseMove, start - QPointF(0, 4 * step), Qt::LeftButton);
        // The end of a pass of the event loop, as between two moves of a real drag.
        document->undoManager()->closeEventGroup();
    }
    // Released where the last move ended, so the release adds no distance.
    send(QEvent::MouseButtonRelease, start - QPointF(0, 20), Qt::NoButton);
    document->undoManager()->closeEventGroup();
    // Without a change the comparison with 10 after the undo would pass without proving anything.
    ASSERT_NE(size->doubleValue(), 10) << "the drag changed nothing";
    // One undo has to go all the way back to 10 although the event group was closed after each
    // move. With a step per move it would take back the last move only.
    document->undoManager()->undo();
    EXPECT_EQ(size->doubleValue(), 10);
}

TEST_F(VariablesTableTest, RowsAreRefreshedInPlaceRebuiltOnAKindChangeAndDroppedWithTheirVariable)
{
    auto a = variable("a", QMVariableKindNumber);
    auto b = variable("b", QMVariableKindNumber);
    TableFixture f(document.get());
    // QPointer turns null when its widget is deleted, which lets the test ask about views that may
    // be gone.
    QPointer<QMPlainFlippedView> first = f.row(0);
    QPointer<QMPlainFlippedView> second = f.row(1);
    a->setDoubleValue(7);
    EXPECT_EQ(f.row(0), first.data()) << "refreshed, not rebuilt";
    EXPECT_EQ(dynamic_cast<QMTableEditableTextField *>(first->control(1))->value(), 7);
    // No event loop runs before the next check, so the old view has to be deleted at once;
    // deleteLater() would leave it alive here.
    a->setKind(QMVariableKindBoolean);
    EXPECT_TRUE(first.isNull()) << "a new kind, a new row view";
    document->tryRemoveItems({b}, document->library());
    EXPECT_TRUE(second.isNull()) << "no row outlives its variable";
    EXPECT_EQ(f.dataSource.rowCount(), 1);
}

TEST_F(VariablesTableTest, ARowNotShownYetFollowsItsVariablesKindWhenScrolledTo)
{
    // A hundred rows of 20 make 2000 points in a table 400 high, so row 90, starting at 1800, is
    // well out of sight.
    for (int i = 0; i < 100; ++i)
        variable(QStringLiteral("v%1").arg(i), QMVariableKindNumber);
    TableFixture f(document.get());
    const auto far = document->library()->variables()[90];
    ASSERT_EQ(f.row(90), nullptr) << "far below the view, not made";
    far->setKind(QMVariableKindRectangle);
    // The height follows the new kind even though the row has no view yet.
    EXPECT_EQ(f.table.verticalHeader()->sectionSize(90), 35);
    // Selected before it is scrolled to, so the view has to take the selected colour when it is
    // made, not through a later change of selection.
    f.table.selectRow(90);
    f.table.scrollTo(f.dataSource.index(90, 0));
    QMPlainFlippedView *row = f.row(90);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->control(4), nullptr) << "the four boxes of a rectangle";
    EXPECT_EQ(row->nameTextField()->palette().color(QPalette::Text),
              QMControlDrawing::qColor(QMStylebook::tableTextColorSelected()));
    // The object name carries the row number; a second match would mean that a view made for the
    // old kind was left in the table.
    EXPECT_EQ(f.table.findChildren<QWidget *>(QStringLiteral("variableConnection90")).size(), 1);
}

TEST_F(VariablesTableTest, MovingARowAboveAnotherReordersTheLibraryAsOneUndoableStep)
{
    struct Case {
        int from, dropRow;
        QStringList order;
    };
    // The drop row counts in the order before the move. Dragging row 0 above row 3 puts "a" at
    // index 2, since its own place closes up. Dropping row 2 above 2 or above 3 means its present
    // place, so nothing moves.
    const Case cases[] = {
        {0, 3, {"b", "c", "a", "d", "e"}},
        {4, 0, {"e", "a", "b", "c", "d"}},
        {2, 2, {"a", "b", "c", "d", "e"}},
        {2, 3, {"a", "b", "c", "d", "e"}},
    };
    for (const Case &c : cases) {
        // Each case starts from a new document. The fixture of the previous case is gone by then,
        // as it ends with the loop's body.
        document = QMDocument::makeDocument();
        for (const char *name : {"a", "b", "c", "d", "e"})
            variable(QString::fromLatin1(name), QMVariableKindNumber);
        TableFixture f(document.get());
        // The calls follow a real drag: write the rows, begin, validate, accept, end. The caller
        // owns the data returned here.
        std::unique_ptr<QMimeData> data(f.dataSource.writeRows(&f.table, {c.from}));
        f.dataSource.draggingSessionWillBegin(&f.table, {c.from});
        // The two flags tell a drag of this table from others: true, true here, false, true for
        // another table of this process and false, false for another process.
        EXPECT_EQ(f.dataSource.validateDrop(&f.table, data.get(), true, true, c.dropRow), Qt::MoveAction);
        EXPECT_TRUE(f.dataSource.isDropAcceptable());
        EXPECT_TRUE(f.dataSource.acceptDrop(&f.table, data.get(), true, true, c.dropRow));
        f.dataSource.draggingSessionEnded();
        EXPECT_EQ(names(), c.order) << c.from << " above " << c.dropRow;
    }
}

TEST_F(VariablesTableTest, SeveralDraggedRowsLogTheAssertionAndMoveTheFirstOnly)
{
    for (const char *name : {"a", "b", "c"})
        variable(QString::fromLatin1(name), QMVariableKindNumber);
    TableFixture f(document.get());
    // Cleared before the drag, so the message looked for below can come only from it.
    qm::Logger::clear();
    std::unique_ptr<QMimeData> data(f.dataSource.writeRows(&f.table, {0, 1}));
    // Row 3 is past the last of three rows, so "a" goes to the end and "b", though dragged too,
    // keeps its place before "c".
    EXPECT_TRUE(f.dataSource.acceptDrop(&f.table, data.get(), true, true, 3));
    EXPECT_TRUE(qm::Logger::messages().contains(QStringLiteral("ASSERT FAILED: Should be dragging exactly 1 row")));
    EXPECT_EQ(names(), (QStringList{"b", "c", "a"}));
}

TEST_F(VariablesTableTest, ARowOfAnotherDocumentIsCopiedWhileColoursFilesAndOtherProcessesAreRefused)
{
    auto other = QMDocument::makeDocument();
    auto angle = other->library()->addVariableWithName("turn", QMVariableKindAngle);
    angle->setDoubleValue(45);
    // The same name with a different kind: the clash forces a new name, and the kind tells the
    // copy from the variable already here.
    variable("turn", QMVariableKindNumber);
    TableFixture f(document.get());
    std::unique_ptr<QMimeData> row(rowOfAnotherTable(*other, angle));
    // The reorder type travels under a MIME name of its own and reads back as itself.
    EXPECT_FALSE(row->formats().contains(QMVariablesTableDataSource::reorderPasteboardType()));
    EXPECT_TRUE(qm::MimeDataPasteboard::typesOfMimeData(row.get()).contains(QMVariablesTableDataSource::reorderPasteboardType()));
    EXPECT_EQ(f.dataSource.validateDrop(&f.table, row.get(), false, false, 0), Qt::IgnoreAction)
        << "another process offering our types";
    EXPECT_FALSE(f.dataSource.acceptDrop(&f.table, row.get(), false, false, 0));
    EXPECT_EQ(f.dataSource.validateDrop(&f.table, row.get(), false, true, 0), Qt::CopyAction);
    EXPECT_TRUE(f.dataSource.acceptDrop(&f.table, row.get(), false, true, 0));
    // Stops before the index below could run past the end. The copy is found at index 1, behind
    // the existing variable, although the drop was at row 0.
    ASSERT_EQ(library().variables().size(), 2u);
    EXPECT_EQ(library().variables()[1]->kind(), QMVariableKindAngle);
    EXPECT_NE(library().variables()[1]->name(), QStringLiteral("turn")) << "renamed on the clash";

    // A colour travels under the same library type as a variable but without the reorder type, so
    // the library type alone must not get a drop accepted.
    QMimeData colour;
    colour.setData(QMDocument::libraryPasteboardType(),
                   QMDocument::pasteboardDataWithLibraryItems({color("Red")}, document->library()));
    EXPECT_EQ(f.dataSource.validateDrop(&f.table, &colour, false, true, 0), Qt::IgnoreAction);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"))});
    EXPECT_EQ(f.dataSource.validateDrop(&f.table, &files, true, true, 0), Qt::IgnoreAction);
    // validateDrop also records its verdict, and a refusal has to show there as well.
    EXPECT_FALSE(f.dataSource.isDropAcceptable());
}

TEST_F(VariablesTableTest, TheDeleteKeyAsksTheDocumentAndARightClickSelectsItsRowAlone)
{
    auto a = variable("a", QMVariableKindNumber);
    auto b = variable("b", QMVariableKindNumber);
    TableFixture f(document.get());
    // Rows are 20 high, so y 30 lies in the second row, that of b.
    QTest::mouseClick(f.table.viewport(), Qt::RightButton, {}, QPoint(50, 30));
    EXPECT_EQ(f.table.selection(), QMLibraryItemSet{b});
    // The two rows end at y 40, so 300 is empty space. The menu events are built and sent by hand,
    // apart from the click above.
    QContextMenuEvent below(QContextMenuEvent::Mouse, QPoint(50, 300), f.table.viewport()->mapToGlobal(QPoint(50, 300)));
    QApplication::sendEvent(f.table.viewport(), &below);
    EXPECT_EQ(f.owner.menus, 0) << "no menu below the last row";
    QContextMenuEvent onRow(QContextMenuEvent::Mouse, QPoint(50, 5), f.table.viewport()->mapToGlobal(QPoint(50, 5)));
    QApplication::sendEvent(f.table.viewport(), &onRow);
    EXPECT_EQ(f.owner.menus, 1);
    EXPECT_EQ(f.table.selection(), QMLibraryItemSet{a});
    EXPECT_GT(f.owner.selectionChanges, 0);
    // The right click at y 5 left a alone selected, so the key passes through the owner to the
    // document and removes a but not b.
    QTest::keyClick(&f.table, Qt::Key_Delete);
    EXPECT_EQ(names(), QStringList{"b"});
}

TEST_F(VariablesTableTest, ASelectedRowTakesTheSelectedTextColourButNotInTheDragImage)
{
    variable("a", QMVariableKindNumber);
    TableFixture f(document.get());
    // Looks the row up again on each call, so it never reads a view that has since been replaced.
    const auto nameColour = [&f] { return f.row(0)->nameTextField()->palette().color(QPalette::Text); };
    f.table.selectRow(0);
    EXPECT_EQ(nameColour(), QMControlDrawing::qColor(QMStylebook::tableTextColorSelected()));
    EXPECT_TRUE(dynamic_cast<QMConnectionSourceView *>(f.row(0)->connectionSourceView())->isSelected());
    f.dataSource.setDragImageIsBeingGenerated(true);
    // The colours are applied by this call, so it follows each change of the flag. The selection
    // stays as it was throughout, and the last check gets the selected colour back.
    f.dataSource.recolourRows(&f.table);
    EXPECT_EQ(nameColour(), QMControlDrawing::qColor(QMStylebook::tableTextColor()));
    f.dataSource.setDragImageIsBeingGenerated(false);
    f.dataSource.recolourRows(&f.table);
    EXPECT_EQ(nameColour(), QMControlDrawing::qColor(QMStylebook::tableTextColorSelected()));
}

TEST_F(VariablesTableTest, ReloadsDuringUpdatesAreDroppedAndNestedUpdatesFailTheAssertion)
{
    TableFixture f(document.get());
    f.table.beginUpdates();
    // The fixture's observer answers this change with a reload, which arrives while the updates
    // are open.
    variable("late", QMVariableKindNumber);
    EXPECT_EQ(f.dataSource.rowCount(), 0) << "the reload of the change was dropped";
    // Has to exist before the second beginUpdates, whose failure it collects.
    qm::Logger::ScopedAssertionCapture capture;
    f.table.beginUpdates();
    ASSERT_EQ(capture.failures().size(), 1u);
    EXPECT_TRUE(capture.failures()[0].message.contains(QStringLiteral("can't call beginUpdates")));
    // One call is enough after two begins: the refused one opened no further level, and the reload
    // below works again.
    f.table.endUpdates();
    f.table.reloadData();
    EXPECT_EQ(f.dataSource.rowCount(), 1);
}

TEST_F(VariablesTableTest, TheDropIndicatorLiesOnTheTopEdgeOfTheRowBelowTheDrop)
{
    // The second row is a rectangle, so the heights are 20, 35, 20 and 20. A table that assumed
    // equal rows would put the line at 40 instead of 55.
    for (int i = 0; i < 4; ++i)
        variable(QStringLiteral("v%1").arg(i), i == 1 ? QMVariableKindRectangle : QMVariableKindNumber);
    TableFixture f(document.get());
    std::unique_ptr<QMimeData> data(f.dataSource.writeRows(&f.table, {0}));
    f.dataSource.draggingSessionWillBegin(&f.table, {0});
    f.dataSource.validateDrop(&f.table, data.get(), true, true, 2);
    // The top of row 2 is at 55, and the indicator's rectangle begins 3 points above it.
    EXPECT_EQ(f.table.dropIndicatorRect().minY(), 20 + 35 - 3);
    const QImage image = f.table.viewport()->grab().toImage();
    const double s = image.devicePixelRatio();
    // The image is in device pixels, so points are multiplied by the ratio: at 2, the point (120,
    // 55) is pixel (240, 110).
    const QColor line = image.pixelColor(int(120 * s), int(55 * s));
    // Limits rather than an exact colour, so a slightly different or smoothed blue still counts as
    // the line.
    EXPECT_GT(line.blue(), 150) << "the insertion line";
    EXPECT_LT(line.red(), 100);
    f.dataSource.draggingSessionEnded();
}

} // namespace
