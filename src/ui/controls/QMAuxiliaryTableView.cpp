/*
 * Paints the selection of a table by hand, underneath its cells. The constructor makes the
 * palette's backgrounds and highlight transparent, paintEvent draws the highlights on the
 * viewport, and QTableView then draws the cells over them. The rows come from the selection model
 * at each paint, so no copy of the selection has to be kept in step.
 */
#include "ui/controls/QMAuxiliaryTableView.h"

#include <set>

#include <QHeaderView>
#include <QPaintEvent>
#include <QStyledItemDelegate>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMTableView.h"

namespace {

// The table's own cells: the row's highlight shows the focus, so no cell draws a focus frame.
class QMAuxiliaryTableCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

QMAuxiliaryTableView::QMAuxiliaryTableView(QWidget *parent) : QTableView(parent)
{
    setItemDelegate(new QMAuxiliaryTableCellDelegate(this));
    setShowGrid(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Without this the style's minimum section height would keep rows from being made lower.
    verticalHeader()->setMinimumSectionSize(0);
    QPalette p = palette();
    // An opaque base or highlight here would let the cells cover the highlight that paintEvent has
    // already drawn.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Highlight})
        p.setColor(role, Qt::transparent);
    p.setColor(QPalette::Text, QMControlDrawing::qColor(QMStylebook::tableTextColor()));
    p.setColor(QPalette::HighlightedText, QMControlDrawing::qColor(QMStylebook::tableTextColorSelected()));
    setPalette(p);
    viewport()->setAutoFillBackground(false);
}

std::vector<qm::Rect> QMAuxiliaryTableView::selectedRowRects() const
{
    // The selection lists cells, not rows. The set folds them and sorts the rows: cells (2,0),
    // (2,1) and (0,0) give rows 0 and 2, so no translucent highlight is laid over itself.
    std::set<int> rows;
    if (selectionModel())
        for (const QModelIndex &index : selectionModel()->selectedIndexes())
            rows.insert(index.row());
    std::vector<qm::Rect> rects;
    for (int row : rows)
        rects.emplace_back(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
    return rects;
}

void QMAuxiliaryTableView::drawSelection(qm::DrawingContext &context) const
{
    const bool emphasized = hasFocus();
    for (const qm::Rect &rect : selectedRowRects())
        QMTableView::drawHighlightInRect(context, rect, emphasized);
}

void QMAuxiliaryTableView::paintEvent(QPaintEvent *event)
{
    // This has to come before the base call, which draws the text that must lie on top.
    QMControlDrawing::paint(viewport(), true, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawSelection(c); });
    QTableView::paintEvent(event);
}
