// Tables and rows: stripes, selection highlights and row text colours.
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "artwork/QMStylebook.h"
#include "ui/controls/QMAuxiliaryTableRowView.h"
#include "ui/controls/QMTableView.h"

namespace {

// Pixels of the picture, y down as the table's rows run.
QColor tablePixel(const QImage &image, int x, int y)
{
    // fromRgba() keeps the alpha, which the plain QColor constructor from a QRgb would turn into
    // opaque; several tests below look for alpha 0.
    return QColor::fromRgba(image.pixel(x, y));
}

TEST(TableView, BrightStripesAreARowAndTwoPointsHighWithALightLineInside)
{
    QMTableView table;
    table.resize(100, 80);
    table.verticalHeader()->setDefaultSectionSize(17);
    table.setBright(true);
    // 17 for the row plus 2 makes a stripe of 19.
    EXPECT_EQ(table.emptyRowHeight(), 19);
    const qm::Size size(100, 80);
    const QImage picture =
        qmtest::controlPicture(size, true, [&](qm::DrawingContext &c, const qm::Rect &) { table.drawBackground(c, size); });
    for (int stripe : {0, 1, 2}) {
        // The foot is the last pixel line of a stripe: 18, 37 and 56 for the three stripes, so all
        // of them fit in the 80 points of height.
        const int foot = stripe * 19 + 18;
        SCOPED_TRACE(stripe);
        EXPECT_EQ(tablePixel(picture, 50, foot - 1), QColor(Qt::white));
        EXPECT_EQ(tablePixel(picture, 4, foot), QColor(Qt::white)) << "the line starts 5 in";
        // The light line covers x 5 to 94 of the 100 points, so both end pixels and their outer
        // neighbours are sampled.
        EXPECT_EQ(tablePixel(picture, 5, foot).red(), 230);
        EXPECT_EQ(tablePixel(picture, 94, foot).red(), 230);
        EXPECT_EQ(tablePixel(picture, 95, foot), QColor(Qt::white)) << "and ends 5 before the right edge";
    }

    table.setBright(false);
    const QImage dark =
        qmtest::controlPicture(size, true, [&](qm::DrawingContext &c, const qm::Rect &) { table.drawBackground(c, size); });
    const qm::Color &box = QMStylebook::inspectorBoxBottomColor();
    EXPECT_NEAR(tablePixel(dark, 50, 18).redF(), box.red, 0.01);
    // On a bright table this pixel is the first one of the line.
    EXPECT_NEAR(tablePixel(dark, 5, 18).redF(), box.red, 0.01) << "no line on a dark table";
}

TEST(TableView, ARunOfSelectedRowsIsOneHighlightFadedWithoutFocus)
{
    QStandardItemModel model(10, 1);
    QMTableView table;
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(17);
    table.resize(120, 200);
    table.show();
    // Rows 2 to 4 touch and must merge into one rectangle; row 7 stands apart and gets its own.
    for (int row : {2, 3, 4, 7})
        table.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::vector<qm::Rect> rects = table.selectionHighlightRects();
    // The elements are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(rects.size(), 2u);
    // The run starts at 2 × 17 = 34 and is 3 × 17 = 51 high; row 7 starts at 7 × 17 = 119. The
    // width is the viewport's, as the table's 120 also hold its frame and headers.
    EXPECT_EQ(rects[0], qm::Rect(0, 34, table.viewport()->width(), 51));
    EXPECT_EQ(rects[1], qm::Rect(0, 119, table.viewport()->width(), 17));

    // The fading checked below belongs to a table without focus, so a focused one would make the
    // comparison meaningless.
    ASSERT_FALSE(table.hasFocus());
    const qm::Size size(table.viewport()->width(), table.viewport()->height());
    const QImage faded =
        qmtest::controlPicture(size, true, [&](qm::DrawingContext &c, const qm::Rect &) { table.drawSelection(c); });
    // The artwork itself, drawn at full strength where the first run lies.
    const QImage full = qmtest::controlPicture(size, true, [&](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawBrowserRowSelection(c, rects[0]);
    });
    // Both pictures are read at the same pixel inside the first run, y 34 to 84, so whatever
    // shading the artwork has there cancels out and the factor 0.4 remains.
    EXPECT_NEAR(tablePixel(faded, 40, 60).alphaF(), 0.4 * tablePixel(full, 40, 60).alphaF(), 0.01);
    // The gap between the two highlights runs from y 85 to 118, and y 125 below lies in row 7.
    EXPECT_EQ(tablePixel(faded, 40, 100).alpha(), 0) << "rows 5 and 6 are not highlighted";
    EXPECT_GT(tablePixel(faded, 40, 125).alpha(), 0);
}

TEST(TableView, ReloadKeepsTheSelection)
{
    QStandardItemModel model(6, 1);
    QMTableView table;
    table.setModel(&model);
    table.selectRow(4);
    // Qt drops the selection when an item view is reset, so a reload has to leave row 4 selected
    // by its own effort.
    table.reloadDataAndPreserveSelection();
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().row(), 4);
}

TEST(AuxiliaryTableRowView, LabelsTakeTheSelectedColourOnlyWithAHighlight)
{
    QMAuxiliaryTableRowView row;
    auto *label = new QLabel(QStringLiteral("Device"), &row);
    // The palette is asked again on each call, so the lambda follows every change of state below.
    const auto labelColor = [&] { return label->palette().color(QPalette::WindowText); };
    const QColor plain = QMControlDrawing::qColor(QMStylebook::tableTextColor());
    const QColor selected = QMControlDrawing::qColor(QMStylebook::tableTextColorSelected());
    // If the two colours were equal, the checks below would pass without proving anything.
    ASSERT_NE(plain, selected);
    row.setSelected(true);
    EXPECT_EQ(labelColor(), selected);
    // The row is still selected here; the missing highlight alone must bring back the plain
    // colour. The next step tries the reverse, a highlight style on an unselected row.
    row.setSelectionHighlightStyle(QMTableRowView::HighlightNone);
    EXPECT_EQ(labelColor(), plain);
    row.setSelectionHighlightStyle(QMTableRowView::HighlightRegular);
    row.setSelected(false);
    EXPECT_EQ(labelColor(), plain);
    // The row is left selected for the drawing check, so an empty picture can only come from the
    // style.
    row.setSelected(true);
    row.setSelectionHighlightStyle(QMTableRowView::HighlightNone);

    row.resize(100, 20);
    const QImage none =
        qmtest::controlPicture({100, 20}, true, [&](qm::DrawingContext &c, const qm::Rect &) { row.drawControl(c); });
    EXPECT_EQ(tablePixel(none, 50, 10).alpha(), 0) << "style none draws no selection";
}

TEST(AuxiliaryTableRowView, DrawsItsSeparatorWhenAsked)
{
    QMAuxiliaryTableRowView row;
    row.resize(100, 20);
    row.setGridColor(qm::Color::rgb(1, 0, 0));
    const auto picture = [&] {
        return qmtest::controlPicture({100, 20}, true, [&](qm::DrawingContext &c, const qm::Rect &) { row.drawControl(c); });
    };
    // In a row 20 high, y 19 is the bottom pixel line. A grid colour alone draws nothing there
    // until separators are asked for.
    EXPECT_EQ(tablePixel(picture(), 50, 19).alpha(), 0);
    row.setDrawsRowSeparators(true);
    const QImage separated = picture();
    // The separator runs from the first to the last pixel of the width, and the line above it
    // stays clear, so it is one pixel high.
    EXPECT_EQ(tablePixel(separated, 0, 19), QColor(Qt::red));
    EXPECT_EQ(tablePixel(separated, 99, 19), QColor(Qt::red));
    EXPECT_EQ(tablePixel(separated, 50, 18).alpha(), 0);
}

} // namespace
