/*
 * Turns table events into calls on two partners: the data source, which is also the model and
 * makes the row views, and the owner, which gives access to the document, the menu, editing and
 * deleting. Enter, move and drop events share handleDrag, which has the source judge or carry out
 * the drop; paintEvent then draws the insertion line from the state the source keeps. Either
 * partner may be absent, so both are tested for null before use.
 */
#include "ui/browsers/QMLibraryTableView.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>

#include "document/QMDocument.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "ui/browsers/QMVariablesTableDataSource.h"
#include "ui/browsers/QMVariablesTableOwner.h"
#include "ui/controls/QMControlDrawing.h"

QMLibraryTableView::QMLibraryTableView(QWidget *parent) : QMTableView(parent)
{
    setObjectName(QStringLiteral("variablesTable"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Qt's own indicator stays off because paintEvent draws the insertion line itself.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    horizontalHeader()->setStretchLastSection(true);
}

QMLibraryTableView::~QMLibraryTableView() = default;

QMVariablesTableDataSource *QMLibraryTableView::dataSource() const
{
    return m_dataSource;
}

void QMLibraryTableView::setDataSource(QMVariablesTableDataSource *dataSource)
{
    // Stored before setModel, so that an override Qt calls from inside setModel already finds the
    // new source. The table does not own the source; the QPointer turns null when it is deleted.
    m_dataSource = dataSource;
    setModel(dataSource);
}

QMLibraryItemSet QMLibraryTableView::selection() const
{
    QMLibraryItemSet items;
    if (!m_dataSource || !selectionModel())
        return items;
    // The list is indexed by table row, so a selected row number looks its variable up directly.
    // The size test below leaves out a row the model still shows when the list is shorter. The
    // cast is there because variables() takes a non-const table.
    const QMVariableList rows = m_dataSource->variables(const_cast<QMLibraryTableView *>(this));
    for (const QModelIndex &index : selectionModel()->selectedRows())
        if (index.row() < int(rows.size()))
            items.insert(rows[size_t(index.row())]);
    return items;
}

void QMLibraryTableView::copy()
{
    // Without an owner or a document nothing happens. An empty selection is still passed on, as an
    // empty set.
    if (QMDocument *document = m_owner ? m_owner->document() : nullptr)
        document->copyLibraryItems(selection());
}

void QMLibraryTableView::cut()
{
    if (QMDocument *document = m_owner ? m_owner->document() : nullptr)
        document->cutLibraryItems(selection());
}

void QMLibraryTableView::duplicate()
{
    if (QMDocument *document = m_owner ? m_owner->document() : nullptr)
        document->duplicateLibraryItems(selection());
}

void QMLibraryTableView::deleteSelection()
{
    // Unlike copy and cut, deleting goes through the owner, which is handed the table instead of a
    // set of items.
    if (m_owner)
        m_owner->removeItemFromTableView(this);
}

void QMLibraryTableView::beginUpdates()
{
    // The flag is no counter: a second begin is logged and changes nothing, and the first
    // endUpdates ends the batch for both.
    if (m_isBeingUpdated) {
        qm::Logger::parameterAssertionFailed("can't call beginUpdates while updates are in progress",
                                             "QMLibraryTableView", __LINE__, "beginUpdates");
        return;
    }
    m_isBeingUpdated = true;
}

void QMLibraryTableView::endUpdates()
{
    // This only lifts the block. Reloads dropped during the batch are not remembered, so a caller
    // who needs one asks for it after this call.
    m_isBeingUpdated = false;
}

void QMLibraryTableView::reloadData()
{
    if (m_isBeingUpdated || !m_dataSource)
        return;
    m_dataSource->reloadTable(this);
}

void QMLibraryTableView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->text().size() <= 1) {
        deleteSelection();
        return;
    }
    if (event->matches(QKeySequence::Copy))
        return copy();
    if (event->matches(QKeySequence::Cut))
        return cut();
    QMTableView::keyPressEvent(event);
}

void QMLibraryTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // Below the last row rowAt gives -1, so the empty part opens no menu. The row is selected here
    // as well because a menu can be asked for without a right press, for instance from the
    // keyboard.
    const int row = rowAt(event->pos().y());
    if (row < 0 || !model() || row >= model()->rowCount())
        return;
    setFocus(Qt::MouseFocusReason);
    selectRow(row);
    QMenu *menu = m_owner ? m_owner->contextualMenuForTableView(this) : nullptr;
    if (menu)
        menu->popup(event->globalPos());
}

void QMLibraryTableView::mousePressEvent(QMouseEvent *event)
{
    // A right click selects its row alone before the menu opens.
    if (event->button() == Qt::RightButton) {
        const int row = rowAt(int(event->position().y()));
        if (row >= 0)
            selectRow(row);
        // The base class does not see a right press, so it starts neither a drag nor its own
        // selection handling.
        return;
    }
    QMTableView::mousePressEvent(event);
}

void QMLibraryTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Also on the empty part, where Qt reports no double click on a row: the owner adds.
    QMTableView::mouseDoubleClickEvent(event);
    if (m_owner && event->button() == Qt::LeftButton)
        m_owner->editItemFromTableView(this);
}

void QMLibraryTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QMTableView::selectionChanged(selected, deselected);
    if (m_dataSource)
        m_dataSource->tableViewSelectionDidChange(this);
}

void QMLibraryTableView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the rows first; the source then judges nearness to the viewport by
    // their new positions.
    QMTableView::scrollContentsBy(dx, dy);
    if (m_dataSource)
        m_dataSource->makeRowsNearViewport(this);
}

void QMLibraryTableView::updateGeometries()
{
    QMTableView::updateGeometries();
    if (m_dataSource)
        m_dataSource->makeRowsNearViewport(this);
}

void QMLibraryTableView::startDrag(Qt::DropActions)
{
    if (!m_dataSource || !selectionModel())
        return;
    // selectedRows promises no order. Sorting makes front() the topmost row and hands the source
    // ascending row numbers.
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.empty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_dataSource->writeRows(this, rows));
    // The image of the dragged row, drawn without its selection colours.
    m_dataSource->setDragImageIsBeingGenerated(true);
    m_dataSource->recolourRows(this);
    if (QWidget *host = indexWidget(model()->index(rows.front(), 0)))
        drag->setPixmap(host->grab());
    // The flag goes off before the second recolouring, so that the rows are no longer coloured for
    // the drag image when the drag begins.
    m_dataSource->setDragImageIsBeingGenerated(false);
    m_dataSource->recolourRows(this);
    m_dataSource->draggingSessionWillBegin(this, rows);
    // exec returns only when the drag is over, so draggingSessionEnded follows the drop. The
    // repaint after it removes the line, which paintEvent draws only while the source is dragging.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_dataSource->draggingSessionEnded();
    viewport()->update();
}

int QMLibraryTableView::proposedRowAt(int y) const
{
    const int rows = model() ? model()->rowCount() : 0;
    // For a row 2 that starts at 48 and is 24 high, y 59 lies 11 into it, less than 12, and gives
    // 2; y 60 gives 3. Below the last row, or without rows, the result is the row count, meaning
    // the end.
    const int row = rowAt(y);
    if (row < 0)
        return rows;
    // Above the row in its upper half, above the next one in its lower half.
    return y - rowViewportPosition(row) < QTableView::rowHeight(row) / 2 ? row : row + 1;
}

bool QMLibraryTableView::handleDrag(QDropEvent *event, bool drop)
{
    if (!m_dataSource)
        return false;
    const bool fromSelf = event->source() == this;
    // Only a drag of this process has a source; another process's offer of our types is refused.
    const bool fromThisProcess = event->source() != nullptr;
    const int row = proposedRowAt(int(event->position().y()));
    bool accepted = false;
    if (drop) {
        accepted = m_dataSource->acceptDrop(this, event->mimeData(), fromSelf, fromThisProcess, row);
    } else {
        // A hover only asks. Any answer but IgnoreAction is a yes, and it is put on the event
        // because accept() alone leaves the drop action as it was.
        const Qt::DropAction action =
            m_dataSource->validateDrop(this, event->mimeData(), fromSelf, fromThisProcess, row);
        accepted = action != Qt::IgnoreAction;
        if (accepted)
            event->setDropAction(action);
    }
    if (accepted)
        event->accept();
    else
        event->ignore();
    viewport()->update();
    return accepted;
}

void QMLibraryTableView::dragEnterEvent(QDragEnterEvent *event)
{
    handleDrag(event, false);
}

void QMLibraryTableView::dragMoveEvent(QDragMoveEvent *event)
{
    handleDrag(event, false);
}

void QMLibraryTableView::dragLeaveEvent(QDragLeaveEvent *)
{
    viewport()->update();
}

void QMLibraryTableView::dropEvent(QDropEvent *event)
{
    if (handleDrag(event, true) && event->source() == this)
        event->setDropAction(Qt::CopyAction); // the rows moved already: the source must not remove any
    reloadData();
}

qm::Rect QMLibraryTableView::dropIndicatorRect() const
{
    const int row = m_dataSource ? m_dataSource->dropRow() : 0;
    // With three rows of 24, unscrolled, drop row 1 has its edge at 24 and the rectangle spans 21
    // to 27, centred on that edge. Drop row 3 takes the foot of the last row, 48 + 24 = 72; an
    // empty table uses 0.
    const int rows = model() ? model()->rowCount() : 0;
    // The top edge of the row below the drop row, past the last row its foot.
    const double y = row < rows ? rowViewportPosition(row)
                                : (rows > 0 ? rowViewportPosition(rows - 1) + QTableView::rowHeight(rows - 1) : 0);
    return {7, y - 3, double(viewport()->width()) - 7, 6};
}

void QMLibraryTableView::paintEvent(QPaintEvent *event)
{
    QMTableView::paintEvent(event);
    if (!m_dataSource || !m_dataSource->isDragging() || !m_dataSource->isDropAcceptable())
        return;
    const qm::Rect r = dropIndicatorRect();
    QMControlDrawing::paint(viewport(), true, event->rect(), [r](qm::DrawingContext &c, const qm::Rect &) {
        c.saveGState();
        // In a viewport 200 wide the rectangle starts at 7 with width 193. The circle covers 23 to
        // 29, and the line leaves its right side at half height, on the row edge, and runs to 222,
        // so the viewport's own edge cuts it off.
        const double x = r.minX(), y = r.minY();
        qm::BezierPath path = qm::BezierPath::oval({x + 16, y, 6, 6});
        path.moveTo({x + 22, y + 3});
        path.lineTo({x + 22 + r.width(), y + 3});
        c.setStrokeColor(qm::Color::rgb(0.0, 0.37, 0.85));
        c.setLineWidth(2);
        c.strokePath(path);
        c.restoreGState();
    });
}
