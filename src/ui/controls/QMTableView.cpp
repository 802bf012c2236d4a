/*
 * Paints the stripes and the selection into the viewport first and lets QTableView draw the cells
 * on top, which works only because the constructor makes the palette's backgrounds transparent.
 * Selected rows are read from the selection model, merged into runs and highlighted run by run.
 * The static helpers carry the same highlight, row text colour and selection-keeping reload to
 * other views.
 */
#include "ui/controls/QMTableView.h"

#include <algorithm>
#include <cmath>

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMTableView::QMTableView(QWidget *parent) : QTableView(parent)
{
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Row heights below the font's line come from the owner.
    verticalHeader()->setMinimumSectionSize(0);
    // The view draws background and selection itself; cells draw only their content.
    QPalette p = palette();
    // An opaque colour in one of these roles would let the cells cover the stripes and highlights
    // painted before them.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Highlight})
        p.setColor(role, Qt::transparent);
    const qm::Color &text = QMStylebook::tableTextColor();
    p.setColor(QPalette::Text, QMControlDrawing::qColor(text));
    // With both text roles equal, selecting a row does not by itself change its text colour
    // through the palette.
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
    setPalette(p);
    viewport()->setAutoFillBackground(false);
}

void QMTableView::setBright(bool bright)
{
    m_bright = bright;
    viewport()->update();
}

double QMTableView::rowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

std::pair<int, int> QMTableView::rangeOfEmptyRowsInClipRect(const qm::Rect &clip) const
{
    const double e = emptyRowHeight();
    // Written as a negation so that a zero, negative or NaN height stops before the divisions.
    if (!(e > 0))
        return {0, 0};
    // The extra stripe covers a clip that starts inside one. With stripes 20 high and a clip from
    // y 30 to 70, the first is floor(1.5) = 1 and the count 2 + 1 = 3, covering 20 to 80; two
    // stripes would end at 60.
    return {int(std::floor(std::max(0.0, clip.minY()) / e)), int(std::ceil(std::max(0.0, clip.height()) / e)) + 1};
}

qm::Rect QMTableView::rectOfEmptyRow(int index) const
{
    const double e = emptyRowHeight();
    return {0, index * e, double(viewport()->width()), e};
}

qm::Rect QMTableView::rectOfRow(int row) const
{
    return {0, double(rowViewportPosition(row)), double(viewport()->width()), double(QTableView::rowHeight(row))};
}

std::vector<qm::Rect> QMTableView::selectionHighlightRects() const
{
    std::vector<int> rows;
    if (selectionModel())
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows.push_back(index.row());
    // The run search compares neighbours, so the rows must be ascending and unique; the selection
    // model promises no order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<qm::Rect> rects;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        // Rows 2, 3, 4 and 7 give two rectangles: the first run stops at 4 because 7 is not 5, and
        // the next starts at 7.
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        rects.push_back(rectOfRow(rows[i]).unionWith(rectOfRow(rows[j])));
        i = j + 1;
    }
    return rects;
}

bool QMTableView::isValidRowUnderMouse() const
{
    // Through the pointer source, which tests can replace.
    const int row = rowAt(int(std::floor(QMControlDrawing::pointerInView(viewport(), true).y)));
    // rowAt answers -1 where there is no row, for instance below the last one.
    return row >= 0 && model() && row < model()->rowCount(rootIndex());
}

void QMTableView::reloadPreservingSelection(QAbstractItemView &view)
{
    // Row numbers are collected before the reset, which clears the selection.
    std::vector<int> rows;
    if (view.selectionModel())
        for (const QModelIndex &index : view.selectionModel()->selectedRows())
            rows.push_back(index.row());
    view.reset();
    QAbstractItemModel *model = view.model();
    if (!view.selectionModel() || !model)
        return;
    const QModelIndex root = view.rootIndex();
    QItemSelection selection;
    // Rows are matched by number, not by content: with rows 5 and 9 selected and 8 rows left, only
    // row 5 is selected again.
    for (int row : rows)
        if (row < model->rowCount(root))
            selection.select(model->index(row, 0, root),
                             model->index(row, std::max(0, model->columnCount(root) - 1), root));
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void QMTableView::drawHighlightInRect(qm::DrawingContext &context, const qm::Rect &rect, bool isActive)
{
    context.saveGState();
    context.setAlpha(isActive ? 1.0 : 0.4);
    // The layer is opened after the alpha is set, so the fade applies to the finished artwork as a
    // whole and overlapping parts do not show through each other.
    context.beginTransparencyLayer();
    QMStylebook::drawBrowserRowSelection(context, rect);
    context.endTransparencyLayer();
    context.restoreGState();
}

const qm::Color &QMTableView::rowTextColor(bool isSelected, bool isActive)
{
    return isSelected && isActive ? QMStylebook::tableTextColorSelected() : QMStylebook::tableTextColor();
}

void QMTableView::drawBackground(qm::DrawingContext &c, qm::Size viewport) const
{
    // The stripes are counted from the top of the viewport whatever the scroll position, while
    // rectOfRow follows the scrolled rows. At 20 points a stripe, a viewport 100 high gets 6, the
    // last one below its bottom edge.
    const auto [first, count] = rangeOfEmptyRowsInClipRect({0, 0, viewport.width, viewport.height});
    const double e = emptyRowHeight();
    for (int i = first; i < first + count; ++i) {
        const qm::Rect s(0, i * e, viewport.width, e);
        if (m_bright) {
            c.setFillColor(qm::Color::rgb(1, 1, 1));
            c.fillRect(s);
            c.setFillColor(qm::Color::white(0.9));
            c.fillRect({s.minX() + 5, s.minY() + s.height() - 1, s.width() - 10, 1});
        } else {
            c.setFillColor(QMStylebook::inspectorBoxBottomColor());
            c.fillRect(s);
        }
    }
}

void QMTableView::drawSelection(qm::DrawingContext &context) const
{
    const bool active = hasFocus();
    for (const qm::Rect &r : selectionHighlightRects())
        drawHighlightInRect(context, r, active);
}

void QMTableView::paintEvent(QPaintEvent *event)
{
    {
        const qm::Size size(viewport()->width(), viewport()->height());
        // The selection artwork is drawn y up; the table's rows run y down.
        QMControlDrawing::paint(viewport(), true, event->rect(), [this, size](qm::DrawingContext &c, const qm::Rect &) {
            drawBackground(c, size);
            drawSelection(c);
        });
    }
    QTableView::paintEvent(event);
}
