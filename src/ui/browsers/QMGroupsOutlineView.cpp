/*
 * Shows the tree of groups and turns mouse, key and drag events into calls on the controller,
 * which serves as the tree's model and also rules on selection and drops. Painting goes in layers:
 * background, joined selection highlights, the rows through their delegates, then the drop mark.
 * During a drag, the pointer position becomes a proposed item and child index, and the controller
 * answers with an action. The drop mark is drawn from the target last stored by
 * refreshAndSetDropItem. Setting a controller comes first, because the header columns depend on
 * its model.
 */
#include "ui/browsers/QMGroupsOutlineView.h"

#include <algorithm>

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "artwork/QMStylebook.h"
#include "artwork/QMStylebookExtras.h"
#include "graphics/QMGraphic.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"
#include "ui/browsers/QMGroupsController.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMEmptyCell.h"
#include "ui/controls/QMEyeButton.h"
#include "ui/controls/QMIconTextFieldCell.h"
#include "ui/controls/QMTableView.h"

namespace {

// Draws the name cell (thumbnail and title) and the eye; the view draws background and
// selection beneath.
class GroupsDelegate : public QStyledItemDelegate {
public:
    explicit GroupsDelegate(QMGroupsOutlineView *view) : QStyledItemDelegate(view), m_view(view)
    {
        m_eye.resize(20, 16);
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The same answer for every index, which is what lets the view treat row heights as
        // uniform. The name column's width comes from its stretch mode, not from here.
        return {QMGroupsOutlineView::kEyeColumnWidth, QMGroupsOutlineView::kRowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QMGroupsController *controller = m_view->groupsController();
        QMGraphic *item = controller ? controller->itemForIndex(index) : nullptr;
        if (!item)
            return;
        // Images are rendered at the device's pixel ratio so that they stay sharp on high-density
        // screens.
        const double scale = painter->device()->devicePixelRatioF();
        const bool selected = m_view->selectionModel() && m_view->selectionModel()->isRowSelected(index.row(), index.parent());
        if (index.column() == QMGroupsController::NameColumn) {
            // Takes the view's frame rather than option.rect, since a row without children starts
            // one indentation step further left.
            const QRect frame = m_view->frameOfCell(index);
            QMIconTextFieldCell cell;
            cell.setTitle(index.data().toString());
            if (!item->asGroup())
                cell.setImage(item->miniThumbnail());
            cell.setTextColor(QMTableView::rowTextColor(selected, m_view->hasFocus()));
            const QImage image = QMControlDrawing::render(
                qm::Size(frame.width(), frame.height()), scale, true,
                [&](qm::DrawingContext &c, const qm::Rect &) {
                    cell.drawInteriorWithFrame(c, {0, 0, double(frame.width()), double(frame.height())});
                });
            painter->drawImage(frame.topLeft(), image);
        } else if (index.column() == QMGroupsController::VisibleColumn) {
            // paint is const, but the one eye is shared by the rows. Checked, hovered and selected
            // must each be set before drawing, or the state of the row drawn before would carry
            // over.
            auto &eye = const_cast<QMEyeButton &>(m_eye);
            eye.setChecked(index.data().toBool());
            // The hovered index is kept in column 0 while this one is in the eye column, so row
            // and parent are compared instead of the indexes themselves.
            eye.setIsHovered(m_view->hoveredRow().isValid() && m_view->hoveredRow().row() == index.row() &&
                             m_view->hoveredRow().parent() == index.parent());
            eye.setIsSelected(selected);
            const QImage image = QMControlDrawing::render(qm::Size(20, 16), scale, true,
                                                          [&](qm::DrawingContext &c, const qm::Rect &) {
                                                              eye.drawControl(c);
                                                          });
            // Centres the 20 by 16 image in the cell: in a cell 30 wide it starts 5 from the left.
            painter->drawImage(QPoint(option.rect.left() + (option.rect.width() - 20) / 2,
                                      option.rect.top() + (option.rect.height() - 16) / 2),
                               image);
        }
    }

    // A left press on the eye toggles the graphic's visibility; the row's selection stays.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (index.column() != QMGroupsController::VisibleColumn || event->type() != QEvent::MouseButtonPress ||
            static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // Returns whether the model took the change. The view's mousePressEvent calls this handler
        // directly for clicks that must not select.
        return model->setData(index, !index.data().toBool());
    }

private:
    // The view is also the delegate's QObject parent and deletes it.
    QMGroupsOutlineView *m_view;
    // One eye, drawn for each row in that row's state.
    QMEyeButton m_eye;
};

} // namespace

QMGroupsOutlineView::QMGroupsOutlineView(QWidget *parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("groupsOutlineView"));
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setIndentation(kIndentation);
    // Lets QTreeView measure one row instead of all of them; valid only while the delegate's
    // sizeHint stays constant.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Double clicks go to the controller through mouseDoubleClickEvent, so the tree must not
    // expand rows on its own.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Qt's own indicator is off because paintEvent draws one at dropIndicatorOrigin.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Without tracking, moves arrive only while a button is down and the hovered row would not
    // follow the pointer.
    setMouseTracking(true);
    setItemDelegate(new GroupsDelegate(this));
    m_emptyCell = new QMEmptyCell(this);
    // The view draws background and selection itself; cells draw only their content.
    QPalette p = palette();
    // An opaque base or highlight colour would cover what paintEvent has drawn before the rows.
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase, QPalette::Highlight})
        p.setColor(role, Qt::transparent);
    setPalette(p);
    viewport()->setAutoFillBackground(false);
}

QMGroupsOutlineView::~QMGroupsOutlineView() = default;

void QMGroupsOutlineView::setGroupsController(QMGroupsController *controller)
{
    m_controller = controller;
    // The header has no sections until the model supplies columns, so the section setup below must
    // follow this call. A null controller just clears the model.
    setModel(controller);
    if (!controller)
        return;
    controller->setGroupsOutlineView(this);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QMGroupsController::NameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(QMGroupsController::VisibleColumn, QHeaderView::Fixed);
    header()->resizeSection(QMGroupsController::VisibleColumn, kEyeColumnWidth);
    setColumnHidden(QMGroupsController::LockedColumn, true);
    connect(this, &QTreeView::expanded, controller, &QMGroupsController::didExpandItem);
    connect(this, &QTreeView::collapsed, controller, &QMGroupsController::didCollapseItem);
}

QAbstractItemDelegate *QMGroupsOutlineView::itemDelegateForIndex(const QModelIndex &index) const
{
    // Both painting and mousePressEvent ask here for the delegate, so a row without an eye neither
    // draws one nor toggles visibility when clicked.
    if (index.column() == QMGroupsController::VisibleColumn && !index.data(QMGroupsController::HasEyeRole).toBool())
        return m_emptyCell;
    return QTreeView::itemDelegateForIndex(index);
}

// To be called after a model reset, when QTreeView has forgotten which rows were expanded. The
// invalid index asks the controller to restore expansion from the top level.
void QMGroupsOutlineView::didReloadData()
{
    m_hoveredRow = QPersistentModelIndex();
    if (m_controller)
        m_controller->ensureCorrectItemExpansion(QModelIndex());
}

void QMGroupsOutlineView::selectRowIndexes(const QItemSelection &selection)
{
    // Replaces the old selection with whole rows. A real change runs through selectionChanged, so
    // the controller is told of it just as for a click.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    viewport()->update();
}

void QMGroupsOutlineView::refreshAndSetDropItem(const QModelIndex &item, int childIndex)
{
    // Compared before the new values are stored, so an unchanged target costs no repaint.
    if (QModelIndex(m_dropItem) != item || m_dropIndex != childIndex)
        viewport()->update();
    m_dropItem = item;
    m_dropIndex = childIndex;
}

// Splits the row under the point into bands. With a height of 20, a row with children takes y 0 to
// 4 as before, 5 to 14 as onto, and 15 to 19 as after. A childless row has no middle band: 0 to 9
// is before, the rest after. A child index of -1 means onto the item.
QMGroupsOutlineView::DropProposal QMGroupsOutlineView::proposedDropAt(QPoint point) const
{
    if (!m_controller)
        return {};
    const QModelIndex row = indexAt(point).siblingAtColumn(0);
    if (!row.isValid())
        return {};
    const QRect r = visualRect(row);
    const int y = point.y() - r.top(), h = std::max(1, r.height());
    const bool expandable = model()->hasChildren(row);
    const bool before = expandable ? y < h / 4 : y < h / 2;
    const bool after = expandable ? y >= h - h / 4 : !before;
    const QModelIndex parent = row.parent();
    QMGraphic *parentItem = m_controller->itemForIndex(parent);
    // A row number doubles as the child index in the parent: before row 3 gives 3, after it gives
    // 4. Without a parent item there is no position to insert at, hence -1.
    if (before)
        return {parentItem, parentItem ? row.row() : -1};
    if (after) {
        // What lies just below an expanded row is its first child, so the drop goes in at the
        // front of that group and not behind it in the parent.
        if (expandable && isExpanded(row))
            return {m_controller->itemForIndex(row), 0};
        return {parentItem, parentItem ? row.row() + 1 : -1};
    }
    return {m_controller->itemForIndex(row), -1};
}

QRect QMGroupsOutlineView::frameOfCell(const QModelIndex &index) const
{
    QRect r = visualRect(index);
    // A row without children has no disclosure triangle, so its content takes over that
    // indentation step.
    if (index.column() == QMGroupsController::NameColumn && !model()->hasChildren(index))
        r.setLeft(r.left() - kIndentation);
    return r;
}

std::optional<QPoint> QMGroupsOutlineView::dropIndicatorOrigin() const
{
    // No mark unless a drag session is running, the controller accepts the drop and a target is
    // stored.
    if (!m_controller || !m_controller->isDragging() || !m_controller->isDropAcceptable() || !m_dropItem.isValid())
        return std::nullopt;
    const QModelIndex target(m_dropItem);
    QMGraphic *item = m_controller->itemForIndex(target);
    const int c = QMGroupsController::numberOfChildrenOfItem(item);
    int y;
    // An empty or collapsed target is marked right below its own row. Otherwise a valid child
    // index marks the top of that child, and -1 or the child count marks the end of the whole
    // branch. QRect's bottom is the last row of pixels inside, so a row from 40 with height 20
    // ends at 59 and the mark goes to 60.
    if (c == 0 || !isExpanded(target))
        y = visualRect(target).bottom() + 1;
    else if (m_dropIndex >= 0 && m_dropIndex < c)
        y = visualRect(model()->index(m_dropIndex, 0, target)).top();
    else
        y = visualRect(m_controller->indexForItem(m_controller->lastItemOfTree(item))).bottom() + 1;
    // Counts the target's ancestors: a row two levels down is indented by two steps, the top row
    // by none.
    int level = 0;
    for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
        ++level;
    return QPoint(level * kIndentation, y);
}

void QMGroupsOutlineView::setHoveredRow(const QModelIndex &row)
{
    const QModelIndex old(m_hoveredRow);
    // Compared by column 0, so moving between cells of one row repaints nothing.
    if (old == row.siblingAtColumn(0))
        return;
    m_hoveredRow = row.siblingAtColumn(0);
    viewport()->update();
}

void QMGroupsOutlineView::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before others open on the viewport, as a widget can
        // have only one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), QMControlDrawing::qColor(QMStylebook::inspectorBoxBottomColor()));
    }
    // Runs of neighbouring selected rows share one highlight.
    std::vector<QRect> runs;
    if (selectionModel()) {
        // Starts at the topmost visible row and stops past the bottom edge, so long trees cost no
        // more than the rows in view.
        for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid(); index = indexBelow(index)) {
            const QRect r = visualRect(index);
            if (r.top() > viewport()->height())
                break;
            if (!selectionModel()->isRowSelected(index.row(), index.parent()))
                continue;
            const QRect row(0, r.top(), viewport()->width(), r.height());
            // Rows at 20 to 39 and 40 to 59 touch, as 39 + 1 is 40, and become one run from 20 to
            // 59. An unselected row between them leaves a gap and starts a new run.
            if (!runs.empty() && runs.back().bottom() + 1 == row.top())
                runs.back() = runs.back().united(row);
            else
                runs.push_back(row);
        }
    }
    if (!runs.empty()) {
        const bool active = hasFocus();
        QMControlDrawing::paint(viewport(), true, event->rect(), [&](qm::DrawingContext &c, const qm::Rect &) {
            for (const QRect &r : runs)
                QMTableView::drawHighlightInRect(c, {double(r.x()), double(r.y()), double(r.width()), double(r.height())},
                                                 active);
        });
    }
    // Draws the rows over the highlights; the transparent palette keeps those visible.
    QTreeView::paintEvent(event);
    if (const auto origin = dropIndicatorOrigin()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        // The application's palette is used because the view's own highlight colour was made
        // transparent.
        QPen pen(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), 2);
        painter.setPen(pen);
        const double x = origin->x(), y = origin->y();
        // The circle spans x + 15 to x + 21 and is centred on y, so the line continues from its
        // right edge.
        painter.drawEllipse(QRectF(x + 15, y - 3, 6, 6));
        painter.drawLine(QPointF(x + 21, y), QPointF(viewport()->width(), y));
    }
}

// Does not call the base class, so the platform's branch lines and arrows are not drawn.
void QMGroupsOutlineView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!model()->hasChildren(index))
        return;
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    const bool active = index.data(QMGroupsController::IsActiveGroupRole).toBool();
    const double scale = painter->device()->devicePixelRatioF();
    const QImage image = qm::toQImage(QMStylebookExtras::imageOfDisclosureTriangle(isExpanded(index), selected, active, scale));
    if (image.isNull())
        return;
    // Converts device pixels to points: 24 pixels at scale 2 are 12 points. rect covers the
    // indentation of all levels, so the triangle is centred in its last step, next to the content.
    const QSizeF size = QSizeF(image.size()) / scale;
    // The triangle sits 1.5 points right of the platform's place.
    const QPointF origin(rect.right() - kIndentation + (kIndentation - size.width()) / 2 + 1.5,
                         rect.top() + (rect.height() - size.height()) / 2);
    painter->drawImage(QRectF(origin, size), image);
}

void QMGroupsOutlineView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_controller) {
        m_controller->deleteSelection();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void QMGroupsOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Where the controller refuses selection, QTreeView never sees the press, so the selection
    // stays and no drag can start from it.
    if (m_controller && index.isValid() && !m_controller->shouldSelectItem(index, index.column())) {
        // The eye column's cell takes the click (rows without an eye have an empty cell).
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        itemDelegateForIndex(index)->editorEvent(event, model(), option, index);
        return;
    }
    QTreeView::mousePressEvent(event);
    // Looked up again because the base handler may expand or collapse a row and move others under
    // the pointer.
    setHoveredRow(indexAt(event->position().toPoint()));
}

void QMGroupsOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredRow(indexAt(event->position().toPoint()));
    QTreeView::mouseMoveEvent(event);
}

void QMGroupsOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base handler is not called, so QTreeView adds no reaction of its own to a double click.
    if (m_controller && index.isValid() && index.column() != QMGroupsController::VisibleColumn)
        m_controller->doubleClick(index);
}

void QMGroupsOutlineView::leaveEvent(QEvent *event)
{
    setHoveredRow(QModelIndex());
    QTreeView::leaveEvent(event);
}

void QMGroupsOutlineView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // The row under a still pointer changes as the rows scroll.
    if (underMouse())
        setHoveredRow(indexAt(viewport()->mapFromGlobal(QCursor::pos())));
}

void QMGroupsOutlineView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Repaints everything, since highlights are drawn per run of rows and a change in one row can
    // join or split its neighbours' run.
    viewport()->update();
    if (m_controller)
        m_controller->selectionDidChangeInOutlineView();
}

bool QMGroupsOutlineView::isFromThisTree(const QDropEvent *event) const
{
    // The source alone is not enough: the controller's drag session must be open too. A drag from
    // another object browser has a different source and counts as foreign.
    return event->source() == this && m_controller && m_controller->isDragging();
}

void QMGroupsOutlineView::startDrag(Qt::DropActions)
{
    if (!m_controller)
        return;
    // The rows in the order they are shown.
    std::vector<QMGraphic *> items;
    // indexBelow visits only rows whose ancestors are expanded, so a selected row inside a
    // collapsed group is not dragged.
    for (QModelIndex index = model()->index(0, 0); index.isValid(); index = indexBelow(index))
        if (selectionModel()->isRowSelected(index.row(), index.parent()))
            if (QMGraphic *item = m_controller->itemForIndex(index))
                items.push_back(item);
    if (items.empty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_controller->writeItems(items));
    // exec runs its own event loop until the drop or cancel, and this view's drag events arrive
    // within it. The session must be open before that for isFromThisTree to hold. The result of
    // exec is unused: any moving of rows happens in acceptDrop.
    m_controller->draggingSessionWillBegin();
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    m_controller->draggingSessionEnded();
}

void QMGroupsOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    // Runs first so that the acceptance below can override a refusal; in the other order the
    // refusal would win.
    dragMoveEvent(event);
    // Keep receiving moves over the rows even where the first point refuses.
    if (QMGroupsController::offersRowsOrGraphics(event->mimeData()))
        event->accept();
}

void QMGroupsOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    const DropProposal proposal = proposedDropAt(event->position().toPoint());
    const Qt::DropAction action =
        m_controller->validateDrop(event->mimeData(), isFromThisTree(event), proposal.item, proposal.childIndex);
    viewport()->update();
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The controller may choose another action than the proposed one, so it is set before a plain
    // accept; acceptProposedAction would put the proposed one back.
    event->setDropAction(action);
    event->accept();
}

void QMGroupsOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    if (m_controller)
        m_controller->validateDrop(nullptr, false, nullptr, -1);
    viewport()->update();
    QTreeView::dragLeaveEvent(event);
}

void QMGroupsOutlineView::dropEvent(QDropEvent *event)
{
    if (!m_controller) {
        event->ignore();
        return;
    }
    // Worked out and validated again at the drop point, so the result does not hang on the last
    // move event.
    const DropProposal proposal = proposedDropAt(event->position().toPoint());
    const bool fromThisTree = isFromThisTree(event);
    const Qt::DropAction action =
        m_controller->validateDrop(event->mimeData(), fromThisTree, proposal.item, proposal.childIndex);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    m_controller->acceptDrop(event->mimeData(), fromThisTree, proposal.item, proposal.childIndex);
    event->setDropAction(action);
    event->accept();
    viewport()->update();
}
