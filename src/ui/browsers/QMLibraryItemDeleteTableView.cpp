/*
 * Paints the table in two passes: first the background with the group bands and the selection,
 * then Qt's own cells on top. Which rows get a band is asked of the predicate at each paint, so
 * nothing about groups is stored per row.
 */
#include "ui/browsers/QMLibraryItemDeleteTableView.h"

#include <QItemSelectionModel>
#include <QPaintEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

// The owner may still choose another selection mode afterwards.
QMLibraryItemDeleteTableView::QMLibraryItemDeleteTableView(QWidget *parent) : QMTableView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void QMLibraryItemDeleteTableView::drawBackgroundInClipRect(qm::DrawingContext &c, qm::Size viewport) const
{
    c.setFillColor(QMStylebook::inspectorBoxBottomColor());
    c.fillRect({0, 0, viewport.width, viewport.height});
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // The bands of the whole table, not only of the clip.
    const auto [first, count] = rangeOfEmptyRowsInClipRect({0, 0, viewport.width, viewport.height});
    const qm::Gradient band{{qm::Color::rgb(0.929, 0.929, 0.929), qm::Color::rgb(0.851, 0.851, 0.851)}, {}};
    // The grid can go on below the last row, so the loop also stops at the model's row count.
    for (int i = first; i < first + count && i < rows; ++i) {
        if (!isGroupRow(i))
            continue;
        const qm::Rect r = rectOfEmptyRow(i);
        QMArtworkDrawing::fillWithGradient(c, qm::BezierPath::rect(r), band, 90);
        // The first row has no line above it. A band from y 19 with height 19 has its lines at 19
        // and 37.
        if (i != 0) {
            c.setFillColor(qm::Color::rgb(0, 0, 0, 0.15));
            c.fillRect({r.minX(), r.minY(), r.width(), 1});
        }
        c.setFillColor(qm::Color::rgb(0, 0, 0, 0.2));
        c.fillRect({r.minX(), r.minY() + r.height() - 1, r.width(), 1});
    }
}

void QMLibraryItemDeleteTableView::deselectRow(int row)
{
    if (selectionModel() && model())
        selectionModel()->select(model()->index(row, 0, rootIndex()),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // The selection is painted as part of the background, so the whole viewport is redrawn.
    viewport()->update();
}

void QMLibraryItemDeleteTableView::paintEvent(QPaintEvent *event)
{
    {
        const qm::Size size(viewport()->width(), viewport()->height());
        QMControlDrawing::paint(viewport(), true, event->rect(), [this, size](qm::DrawingContext &c, const qm::Rect &) {
            drawBackgroundInClipRect(c, size);
            drawSelection(c);
        });
    }
    // Calls QTableView directly, past QMTableView, because background and selection are already
    // painted here.
    QTableView::paintEvent(event);
}
