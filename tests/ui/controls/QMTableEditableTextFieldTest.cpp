// The value field as itself: drags, clicks on read-only boxes inside a table, growth to the
// left, and its drawing.
#include <QHeaderView>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMTableEditableTextField.h"
#include "ui/controls/QMTableView.h"

namespace {

// A press alone starts the edit, but the value waits until the pointer has moved more than 10
// points. From then on the travel is counted from the point where the drag took hold, not from the
// press.
TEST(TableEditableTextField, DragsFromWhereTheDragStarted)
{
    QWidget window;
    auto *field = new QMTableEditableTextField(&window);
    field->setGeometry(100, 50, 40, 16);
    field->setMin(0);
    field->setMax(100);
    // A range of 0 to 100 over a slider length of 100 makes one point of travel worth one unit, so
    // the expected values below can be read straight off the pointer offsets.
    field->setSliderLength(100);
    field->setValue(50);
    int actions = 0;
    field->setAction([&](QMTableEditableTextField *sender) {
        EXPECT_EQ(sender, field);
        ++actions;
    });
    const QPointF at(20, 8);
    qmtest::sendMouse(field, QEvent::MouseButtonPress, at);
    EXPECT_TRUE(field->isBeingEdited());
    EXPECT_EQ(QMTableEditableTextField::draggedField(), field);
    // Widget y grows downwards, so moving up means subtracting. The second move sits exactly on
    // the limit: 10 still counts as no drag.
    for (double up : {4.0, 10.0})
        qmtest::sendMouse(field, QEvent::MouseMove, at - QPointF(0, up));
    EXPECT_EQ(actions, 0) << "the first 10 points do nothing";
    qmtest::sendMouse(field, QEvent::MouseMove, at - QPointF(0, 12));
    EXPECT_DOUBLE_EQ(field->value(), 50) << "no jump at the start";
    // The drag took hold at 12, so 49 points above the press is 37 points of drag: 50 + 37 = 87.
    qmtest::sendMouse(field, QEvent::MouseMove, at - QPointF(0, 12 + 37));
    EXPECT_DOUBLE_EQ(field->value(), 87);
    EXPECT_EQ(field->string(), QStringLiteral("87"));
    // 50 + 80 would be 130; the maximum of 100 holds it.
    qmtest::sendMouse(field, QEvent::MouseMove, at - QPointF(0, 12 + 80));
    EXPECT_DOUBLE_EQ(field->value(), 100);
    qmtest::sendMouse(field, QEvent::MouseButtonRelease, at - QPointF(0, 12 + 80));
    EXPECT_FALSE(field->isBeingEdited());
    // The dragged field is static state shared by the whole class, so the release has to clear it.
    EXPECT_EQ(QMTableEditableTextField::draggedField(), nullptr);
    // Three calls match the three moves past the dead zone. The first of them counts although it
    // left the value at 50.
    EXPECT_EQ(actions, 3);
}

TEST(TableEditableTextField, AReadOnlyBoxsClickSelectsItsRow)
{
    QStandardItemModel model(5, 1);
    QMTableView table;
    table.resize(200, 120);
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(17);
    table.show();
    auto *field = new QMTableEditableTextField(table.viewport());
    field->setEditable(false);
    // With rows 17 high, row 3 covers y 51 to 67. The box starts at 52 and is 16 high, so it lies
    // wholly in that row, and the row expected below follows from this geometry.
    field->setGeometry(20, 17 * 3 + 1, 40, 16);
    field->setValue(4);
    field->show();

    // 30 points is well past the 10 an editable box needs to start dragging, so the value stays
    // put because of the read-only state and not because the move was too short.
    qmtest::dragBy(field, {10, 8}, {{0, 30}});
    EXPECT_DOUBLE_EQ(field->value(), 4) << "a read-only box does not drag";
    EXPECT_TRUE(table.selectionModel()->selectedRows().isEmpty()) << "a moved release is no click";

    // With no moves in the list, press and release fall on the same point, which makes this a
    // click.
    qmtest::dragBy(field, {10, 8}, {});
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    // This must stop the test on failure, since taking the first of an empty list is invalid.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 3);
    // Qt gives keyboard focus only within the active window, and a test run may not get its window
    // activated, so focus is demanded only when it is.
    EXPECT_TRUE(table.hasFocus() || !table.isActiveWindow());
}

TEST(TableEditableTextField, AGrowingBoxKeepsItsRightEdgeAndPushesItsLeftNeighbour)
{
    QWidget window;
    auto *x = new QMTableEditableTextField(&window);
    auto *y = new QMTableEditableTextField(&window);
    x->setGeometry(100, 0, 40, 16);
    y->setGeometry(140, 0, 40, 16);
    x->setValue(1);
    y->setValue(2);
    x->setStyle(QMTableEditableTextField::Left);
    y->setStyle(QMTableEditableTextField::Right);
    // The boxes touch without a gap, x over 100 to 139 and y over 140 to 179. This link is what
    // lets y push x when it grows.
    y->setLeftTextField(x);

    y->setValue(3);
    EXPECT_EQ(y->geometry(), QRect(140, 0, 40, 16)) << "text that fits keeps the minimum width";

    // Four fraction digits keep the whole of the next number in the text, making it far too long
    // for 40 points. The grown width depends on the font, so it is measured and not written down.
    y->setFractionDigits(0, 4);
    y->setValue(123456789.1234);
    const int grown = y->width();
    EXPECT_GT(grown, 40);
    // QRect::right() is x + width - 1, here 140 + 40 - 1.
    EXPECT_EQ(y->geometry().right(), 179) << "the right edge stays";
    // The neighbour keeps its own width and only shifts: if y grew by 30 to a width of 70, x would
    // start at 70.
    EXPECT_EQ(x->geometry(), QRect(100 - (grown - 40), 0, 40, 16)) << "the x box moves left by as much";
    EXPECT_EQ(x->geometry().right() + 1, y->x()) << "joined boxes keep touching";

    // Growth is not lasting: a short value brings both boxes back to where they began.
    y->setValue(5);
    EXPECT_EQ(y->geometry(), QRect(140, 0, 40, 16));
    EXPECT_EQ(x->geometry(), QRect(100, 0, 40, 16));
}

TEST(TableEditableTextField, ShowsFractionDigitsAndSuffixInTheUsersLocale)
{
    QMTableEditableTextField field;
    field.setFractionDigits(1, 3);
    field.setSuffix(QStringLiteral("°"));
    field.setValue(1234.5);
    // The decimal point comes from the system locale, so the expected strings hold on any machine.
    // No group separator is expected in 1234.
    const QString point = QLocale::system().decimalPoint();
    EXPECT_EQ(field.string(), QStringLiteral("1234") + point + QStringLiteral("5°"));
    // The least number of digits, 1, pads a whole number to 2.0; further down the most, 3, cuts
    // 0.12349 to 0.123.
    field.setValue(2);
    EXPECT_EQ(field.string(), QStringLiteral("2") + point + QStringLiteral("0°"));
    field.setValue(0.12349);
    EXPECT_EQ(field.string(), QStringLiteral("0") + point + QStringLiteral("123°"));
}

TEST(TableEditableTextField, ReadOnlyAndEditableBordersDiffer)
{
    QMTableEditableTextField field;
    field.resize(40, 16);
    field.setValue(1);
    // Each call draws afresh, so the picture shows the editable state at the time of the call.
    const auto picture = [&] {
        return qmtest::controlPicture({40, 16}, false, [&](qm::DrawingContext &c, const qm::Rect &) { field.drawControl(c); });
    };
    const QImage editable = picture();
    field.setEditable(false);
    const QImage readOnly = picture();
    // The border runs along x = 0.5 … 39.5; sample the middle of the left edge.
    const QColor e = QColor::fromRgba(qmtest::pixelUp(editable, 0.5, 8));
    const QColor r = QColor::fromRgba(qmtest::pixelUp(readOnly, 0.5, 8));
    // The editable border is expected to be an even blend of two stylebook colours, computed here
    // so that the check follows the stylebook. The read-only border is checked against fixed
    // numbers.
    const qm::Color expected = QMArtworkDrawing::evenBlend(QMStylebook::connectionColor(), QMStylebook::staticTextColor());
    EXPECT_NEAR(e.alphaF(), 0.7, 0.02);
    EXPECT_NEAR(e.redF(), expected.red, 0.02);
    EXPECT_NEAR(r.alphaF(), 0.342, 0.02);
    EXPECT_NEAR(r.redF(), 0.463, 0.02);
}

} // namespace

namespace {

TEST(TableEditableTextField, OnlyAnEditableBoxShowsTheResizeCursor)
{
    QWidget window;
    auto *field = new QMTableEditableTextField(&window);
    // Qt sets this attribute when a widget gets a cursor of its own and clears it on
    // unsetCursor(). Without it the widget shows its parent's cursor, which is what a read-only
    // box should do.
    EXPECT_TRUE(field->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(field->cursor().shape(), Qt::BitmapCursor);
    // The shape alone would not show that the cursor has a picture.
    EXPECT_FALSE(field->cursor().pixmap().isNull());
    field->setEditable(false);
    EXPECT_FALSE(field->testAttribute(Qt::WA_SetCursor));
}

} // namespace
