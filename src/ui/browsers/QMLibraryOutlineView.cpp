/*
 * Shows library items as a tree whose rows are all meant to stay open. A private model holds the
 * tree: reloadData rebuilds it from the data source, while insertItems, removeItems and moveItem
 * edit it in place and expandEverything then opens the parents that gained rows. Row numbers come
 * from a flat preorder list of that tree, so they match the screen only while every parent is
 * open. Selection changes, edits and context menus go to the sidebar controller and drops go to
 * the data source; either may be absent. A press on a row's circle starts a connection drag
 * instead of a selection.
 */
#include "ui/browsers/QMLibraryOutlineView.h"

#include <cmath>
#include <unordered_map>

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "artwork/QMStylebook.h"
#include "document/QMDocument.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"
#include "theme/QMStyle.h"
#include "ui/browsers/QMLibraryOutlineViewDataSource.h"
#include "ui/browsers/QMLibrarySidebarViewController.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMTableView.h"

// The rows as the outline shows them: a tree of items that changes only when the outline is
// told to, so that the sidebar's incremental update can be checked against a fresh build.
class QMLibraryOutlineView::Model : public QAbstractItemModel {
public:
    // A node is owned by its parent's children vector and keeps its address for life, because
    // model indexes, the nodes map and the flat list all hold raw pointers to it. The row field
    // caches the node's position in that vector and must be renumbered after each edit.
    struct Node {
        QMLibraryItemPtr item;
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };

    Model(QObject *parent) : QAbstractItemModel(parent) {}
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginMoveRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endMoveRows;
    using QAbstractItemModel::endRemoveRows;

    // Stands for the invalid QModelIndex, Qt's notation for the top of a tree. It has no item, so
    // code that reads node->item must rule it out first.
    Node root;
    // Keyed by item pointer, so an item can stand at one place in the tree only: a second node for
    // it would replace the first entry.
    std::unordered_map<const QMLibraryItem *, Node *> nodes;
    mutable std::vector<Node *> rows; // preorder: the rows of the fully expanded tree
    // Set after an edit and before the matching end call, because Qt's signals from that call can
    // lead back to code that asks for row numbers.
    mutable bool rowsDirty = true;

    // Siblings before the given index keep their numbers, so callers pass the first position that
    // shifted.
    static void renumber(Node *parent, std::size_t from = 0)
    {
        for (std::size_t i = from; i < parent->children.size(); ++i)
            parent->children[i]->row = int(i);
    }
    // A null item means the root, while an item without a row gives null. Callers that must not
    // act on the root test the item themselves, as reloadItem does.
    Node *nodeOf(const QMLibraryItemPtr &item)
    {
        if (!item)
            return &root;
        const auto found = nodes.find(item.get());
        return found == nodes.end() ? nullptr : found->second;
    }
    // The root and a null node both become the invalid index, so a caller that has to tell them
    // apart checks the node beforehand.
    QModelIndex indexOf(Node *node) const
    {
        return node == &root || !node ? QModelIndex() : createIndex(node->row, 0, node);
    }
    static Node *nodeOfIndex(const QModelIndex &index) { return static_cast<Node *>(index.internalPointer()); }
    // Takes the whole subtree out of the map. It must run while the nodes still exist, that is
    // before the owning pointer is erased.
    void forget(Node *node)
    {
        nodes.erase(node->item.get());
        for (auto &child : node->children)
            forget(child.get());
    }
    void adopt(Node *node)
    {
        nodes[node->item.get()] = node;
        for (auto &child : node->children)
            adopt(child.get());
    }
    // Rebuilt on the first request after a change, so a batch of edits costs one walk if nobody
    // asks in between. With A holding B and C, followed by D, the rows are A 0, B 1, C 2, D 3.
    const std::vector<Node *> &flat() const
    {
        if (rowsDirty) {
            rows.clear();
            // Depth first, children in order.
            std::function<void(const Node *)> walk = [&](const Node *node) {
                for (const auto &child : node->children) {
                    rows.push_back(child.get());
                    walk(child.get());
                }
            };
            walk(&root);
            rowsDirty = false;
        }
        return rows;
    }

    // The hierarchy maps a parent's key to its ordered children; a key without an entry ends the
    // recursion, which makes that node a leaf.
    void build(Node *node, const QMLibrarySidebarViewController::Hierarchy &tree)
    {
        const auto found = tree.find(node == &root ? QMLibrarySidebarViewController::kRootKey : node->item->key());
        if (found == tree.end())
            return;
        for (const auto &item : found->second) {
            auto child = std::make_unique<Node>();
            child->item = item;
            child->parent = node;
            // Read before the push_back below, so the current size is the position the child is
            // about to take.
            child->row = int(node->children.size());
            nodes[item.get()] = child.get();
            build(child.get(), tree);
            node->children.push_back(std::move(child));
        }
    }
    // Clearing the children frees the nodes, which leaves the flat list with stale pointers until
    // rowsDirty forces a new walk. The flag is therefore set before endResetModel tells the view
    // to look again.
    void reset(const QMLibraryItemList &items)
    {
        beginResetModel();
        root.children.clear();
        nodes.clear();
        build(&root, QMLibrarySidebarViewController::hierarchyFromArray(items));
        rowsDirty = true;
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        const Node *node = parent.isValid() ? nodeOfIndex(parent) : &root;
        if (row < 0 || column != 0 || std::size_t(row) >= node->children.size())
            return {};
        return createIndex(row, column, node->children[std::size_t(row)].get());
    }
    // A top-level node has the root as parent, and indexOf turns that into the invalid index Qt
    // expects there.
    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return {};
        return indexOf(nodeOfIndex(child)->parent);
    }
    int rowCount(const QModelIndex &parent) const override
    {
        // By Qt's convention only column 0 has children.
        if (parent.column() > 0)
            return 0;
        return int((parent.isValid() ? nodeOfIndex(parent) : &root)->children.size());
    }
    int columnCount(const QModelIndex &) const override { return 1; }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Rows drag; drops are the data source's to judge anywhere.
        const Qt::ItemFlags drops = Qt::ItemIsDropEnabled;
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | drops : drops;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // The height must agree with kRowHeight, since dropIndicatorReferenceRect computes
        // positions from that constant. The width of 0 is harmless because drawRow spans the row
        // itself.
        if (role == Qt::SizeHintRole)
            return QSize(0, kRowHeight);
        if (role != Qt::DisplayRole)
            return {};
        return nodeOfIndex(index)->item->name();
    }
};

// The model is a child of the view, so Qt deletes it along with the view.
QMLibraryOutlineView::QMLibraryOutlineView(QWidget *parent) : QTreeView(parent), m_model(new Model(this))
{
    setModel(m_model);
    header()->hide();
    setRootIsDecorated(false);
    // Keeps the user from closing a row, which would make the flat row numbers differ from what is
    // on screen. Calls to expand from code still work.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(kIndentation);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintEvent fills the background itself, before the selection and the rows.
    viewport()->setAutoFillBackground(false);
    // Without tracking, moves with no button held would not arrive and the hover on the circles
    // would not follow the pointer.
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false); // the outline draws its own
    setDragDropMode(QAbstractItemView::DragDrop);
}

QMLibraryOutlineView::~QMLibraryOutlineView() = default;

void QMLibraryOutlineView::setLibraryViewController(QMLibrarySidebarViewController *controller)
{
    m_libraryViewController = controller;
}

QMLibrarySidebarViewController *QMLibraryOutlineView::libraryViewController() const
{
    return static_cast<QMLibrarySidebarViewController *>(m_libraryViewController.data());
}

// Events that still reach the view afterwards find neither controller nor data source and skip the
// work that needs them. The rows stay as they were.
void QMLibraryOutlineView::detach()
{
    m_libraryViewController = nullptr;
    m_dataSource = nullptr;
}

// Loads at once, except during an update, when reloadData returns without doing anything. A null
// data source empties the rows.
void QMLibraryOutlineView::setDataSource(QMLibraryOutlineViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// Updates do not nest: a second call is reported and otherwise ignored, so a single endUpdates
// closes them.
void QMLibraryOutlineView::beginUpdates()
{
    if (m_isBeingUpdated) {
        qm::Logger::assertFailed(QStringLiteral("can't call beginUpdates while updates are in progress"));
        return;
    }
    m_isBeingUpdated = true;
}

// The flag is cleared first, so a reload that the controller asks for during the sync is carried
// out.
void QMLibraryOutlineView::endUpdates()
{
    m_isBeingUpdated = false;
    if (libraryViewController())
        libraryViewController()->syncCachedContentHierarchiesForOutlineView(this);
}

void QMLibraryOutlineView::reloadData()
{
    // A rebuild in the middle of incremental edits would invalidate the indexes the remaining
    // edits were computed for.
    if (m_isBeingUpdated)
        return;
    // The selected row numbers survive a reload, as far as the rows go.
    const std::set<int> selected = selectedRowIndexes();
    // The reset and the reselection below would otherwise reach the controller as separate
    // changes. It is told once at the end, and only if the set of row numbers differs: with rows 1
    // and 4 selected and 3 rows left, row 1 is kept and the change is reported.
    m_reportSelection = false;
    m_model->reset(m_dataSource ? m_dataSource->itemsOfOutline(this) : QMLibraryItemList());
    // The reset made new nodes, all of them closed, so opening only the parents that gained rows
    // would not be enough.
    m_expandAll = true;
    expandEverything();
    std::set<int> kept;
    const int count = numberOfRows();
    for (int row : selected)
        if (row < count)
            kept.insert(row);
    selectRowIndexes(kept, false);
    m_reportSelection = true;
    if (libraryViewController()) {
        // The cached hierarchies are synced before the selection is reported, so the controller
        // handles the new selection with caches that fit the new rows.
        libraryViewController()->syncCachedContentHierarchiesForOutlineView(this);
        if (kept != selected)
            libraryViewController()->outlineViewSelectionDidChange(this);
    }
}

// Indexes are positions in the data source's new state and are applied in the order given, so they
// should ascend. Under a parent with 2 children, 2 then 3 adds both, while 3 then 2 loses the 3,
// which is past the end when its turn comes.
void QMLibraryOutlineView::insertItems(const std::vector<int> &indexes, const QMLibraryItemPtr &parent)
{
    if (!m_dataSource)
        return;
    for (int index : indexes)
        insertItem(index, parent, m_dataSource->child(this, index, parent));
}

// Does nothing for a parent that has no row, a null item or an index outside 0 to the child count;
// an index equal to the count appends.
void QMLibraryOutlineView::insertItem(int index, const QMLibraryItemPtr &parent, const QMLibraryItemPtr &item)
{
    Model::Node *node = m_model->nodeOf(parent);
    if (!node || !item || index < 0 || std::size_t(index) > node->children.size())
        return;
    // Qt requires the announcement before the data changes, with the parent's index and the
    // position the new row will have.
    m_model->beginInsertRows(m_model->indexOf(node), index, index);
    auto child = std::make_unique<Model::Node>();
    child->item = item;
    child->parent = node;
    // The new node starts without children. If the item has some, they need insertions of their
    // own.
    m_model->nodes[item.get()] = child.get();
    node->children.insert(node->children.begin() + index, std::move(child));
    Model::renumber(node, std::size_t(index));
    // Qt leaves a parent closed when it gets its first row, so its key is noted for
    // expandEverything. The root has no row to open.
    if (node != &m_model->root)
        m_gainedChildren.insert(node->item->key());
    m_model->rowsDirty = true;
    m_model->endInsertRows();
}

// Takes out rows together with their subtrees. Indexes refer to the state before the call and
// should be distinct, since a repeated one would hit the sibling that moved up. Those out of range
// are skipped.
void QMLibraryOutlineView::removeItems(const std::vector<int> &indexes, const QMLibraryItemPtr &parent)
{
    Model::Node *node = m_model->nodeOf(parent);
    if (!node)
        return; // the parent left the rows already, and its children with it
    std::vector<int> sorted(indexes);
    // Descending order keeps the remaining indexes valid. Removing 1 and 3 from A B C D E takes D,
    // then B; ascending, the removal of B would shift E to index 3 and E would go instead of D.
    std::sort(sorted.rbegin(), sorted.rend());
    for (int index : sorted) {
        if (index < 0 || std::size_t(index) >= node->children.size())
            continue;
        m_model->beginRemoveRows(m_model->indexOf(node), index, index);
        // The map entries go first, because the erase below destroys the nodes.
        m_model->forget(node->children[std::size_t(index)].get());
        node->children.erase(node->children.begin() + index);
        Model::renumber(node, std::size_t(index));
        m_model->rowsDirty = true;
        m_model->endRemoveRows();
    }
}

// toIndex is the position after the row has been taken out. Moving 0 to 2 in A B C D gives B C A
// D, for which Qt is told destination 3, the gap before D; moving 3 to 1 gives A D B C with
// destination 1.
void QMLibraryOutlineView::moveItem(int fromIndex, const QMLibraryItemPtr &oldParent, int toIndex,
                                    const QMLibraryItemPtr &newParent)
{
    Model::Node *from = m_model->nodeOf(oldParent);
    Model::Node *to = m_model->nodeOf(newParent);
    if (!from || !to || fromIndex < 0 || std::size_t(fromIndex) >= from->children.size())
        return;
    // Within one parent the moved row no longer counts: of 4 children the highest target is 3,
    // while under another parent with 4 children it is 4, the end.
    const std::size_t limit = to->children.size() - (from == to ? 1 : 0);
    if (toIndex < 0 || std::size_t(toIndex) > limit)
        return;
    for (const Model::Node *up = to; up; up = up->parent)
        if (up == from->children[std::size_t(fromIndex)].get())
            return; // into its own subtree: not a move a consistent walk asks for
    // Qt refuses a move onto the same place, and beginMoveRows must not be followed by an edit it
    // refused.
    if (from == to && fromIndex == toIndex)
        return;
    // Qt counts the destination before the removal.
    const int destination = from == to && toIndex > fromIndex ? toIndex + 1 : toIndex;
    m_model->beginMoveRows(m_model->indexOf(from), fromIndex, fromIndex, m_model->indexOf(to), destination);
    // Only ownership changes hands. The node's address stays the same, so its map entry, its
    // children's parent pointers and the indexes Qt keeps for it remain good.
    std::unique_ptr<Model::Node> node = std::move(from->children[std::size_t(fromIndex)]);
    from->children.erase(from->children.begin() + fromIndex);
    Model::renumber(from, std::size_t(fromIndex));
    node->parent = to;
    if (to != &m_model->root)
        m_gainedChildren.insert(to->item->key());
    // A moved row with rows of its own opens again where it lands.
    if (!node->children.empty())
        m_gainedChildren.insert(node->item->key());
    to->children.insert(to->children.begin() + toIndex, std::move(node));
    // Renumbers the whole target, which also sets the moved node's own row and covers a move
    // towards the front of the same parent.
    Model::renumber(to, 0);
    m_model->rowsDirty = true;
    m_model->endMoveRows();
}

// Announces new contents for one row, so that the view paints it again; the structure is
// untouched. A null item is ruled out here because nodeOf would answer the root.
void QMLibraryOutlineView::reloadItem(const QMLibraryItemPtr &item)
{
    if (Model::Node *node = item ? m_model->nodeOf(item) : nullptr) {
        const QModelIndex index = m_model->indexOf(node);
        emit m_model->dataChanged(index, index);
    }
}

// Has to run after insertions and moves to bring the screen back in line with the flat row
// numbers. The gained parents are kept as keys rather than nodes, since a later edit in the same
// batch may have removed one; such keys find no item or no node and drop out.
void QMLibraryOutlineView::expandEverything()
{
    if (m_expandAll) {
        expandAll();
    } else {
        // After insertions and moves only the parents that gained rows can be closed: opening
        // just those spares laying out every row again.
        std::vector<Model::Node *> parents;
        for (const std::uint64_t key : m_gainedChildren)
            if (const QMLibraryItemPtr item = QMLibraryItem::itemForKey(key))
                if (Model::Node *node = m_model->nodeOf(item))
                    parents.push_back(node);
        const auto depth = [this](const Model::Node *node) {
            int level = 0;
            for (; node != &m_model->root; node = node->parent)
                ++level;
            return level;
        };
        // Outer parents open first, so a nested parent is already a shown row when its turn comes.
        std::sort(parents.begin(), parents.end(), [&](auto *a, auto *b) { return depth(a) < depth(b); });
        for (Model::Node *node : parents)
            if (!node->children.empty() && !isExpanded(m_model->indexOf(node)))
                expand(m_model->indexOf(node));
    }
    m_expandAll = false;
    m_gainedChildren.clear();
}

// Null gives false here, although nodeOf would take it for the root.
bool QMLibraryOutlineView::isItemExpanded(const QMLibraryItemPtr &item) const
{
    Model::Node *node = item ? m_model->nodeOf(item) : nullptr;
    return node && isExpanded(m_model->indexOf(node));
}

int QMLibraryOutlineView::numberOfRows() const
{
    return int(m_model->flat().size());
}

QMLibraryItemPtr QMLibraryOutlineView::itemAtRow(int row) const
{
    const auto &rows = m_model->flat();
    if (row < 0 || std::size_t(row) >= rows.size())
        return nullptr;
    return rows[std::size_t(row)]->item;
}

// A linear search through the flat list; -1 when the item has no row.
int QMLibraryOutlineView::rowForItem(const QMLibraryItem *item) const
{
    const auto &rows = m_model->flat();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->item.get() == item)
            return int(i);
    return -1;
}

// Top-level rows are level 0, because counting starts at the parent. An invalid row gives -1,
// which drawDraggingDestination also uses as the level of the root.
int QMLibraryOutlineView::levelForRow(int row) const
{
    const auto &rows = m_model->flat();
    if (row < 0 || std::size_t(row) >= rows.size())
        return -1;
    int level = 0;
    for (const Model::Node *node = rows[std::size_t(row)]->parent; node != &m_model->root; node = node->parent)
        ++level;
    return level;
}

// Answers from the rows as shown, not from the data source, so the result can lag behind the
// document until the outline is updated. Null asks for the top level.
std::vector<QMLibraryItemPtr> QMLibraryOutlineView::shownChildren(const QMLibraryItemPtr &parent) const
{
    std::vector<QMLibraryItemPtr> items;
    if (Model::Node *node = m_model->nodeOf(parent))
        for (const auto &child : node->children)
            items.push_back(child->item);
    return items;
}

QMLibraryItemPtr QMLibraryOutlineView::itemOfIndex(const QModelIndex &index) const
{
    return index.isValid() ? Model::nodeOfIndex(index)->item : nullptr;
}

std::set<int> QMLibraryOutlineView::selectedRowIndexes() const
{
    std::set<int> rows;
    if (!selectionModel())
        return rows;
    const auto &flat = m_model->flat();
    // One pass over the rows gives each node its number, which saves a search through the list for
    // each selected index.
    std::unordered_map<const Model::Node *, int> rowOfNode;
    for (std::size_t i = 0; i < flat.size(); ++i)
        rowOfNode[flat[i]] = int(i);
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        const auto found = rowOfNode.find(Model::nodeOfIndex(index));
        if (found != rowOfNode.end())
            rows.insert(found->second);
    }
    return rows;
}

// With several rows selected this is the lowest on screen: the set is ordered, so its last element
// is the highest number.
int QMLibraryOutlineView::selectedRow() const
{
    const std::set<int> rows = selectedRowIndexes();
    return rows.empty() ? -1 : *rows.rbegin();
}

// Rows past the end are left out. Without extend the given rows replace the selection, so an empty
// set clears it.
void QMLibraryOutlineView::selectRowIndexes(const std::set<int> &rows, bool extend)
{
    QItemSelection selection;
    const auto &flat = m_model->flat();
    for (int row : rows)
        if (row >= 0 && std::size_t(row) < flat.size()) {
            const QModelIndex index = m_model->indexOf(flat[std::size_t(row)]);
            selection.select(index, index);
        }
    selectionModel()->select(selection, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    // The first given row becomes the current one, from which the arrow keys go on. NoUpdate keeps
    // this step from altering the selection just made.
    if (!rows.empty() && *rows.begin() < numberOfRows())
        selectionModel()->setCurrentIndex(m_model->indexOf(flat[std::size_t(*rows.begin())]), QItemSelectionModel::NoUpdate);
}

void QMLibraryOutlineView::deselectAll()
{
    selectionModel()->clearSelection();
}

QRect QMLibraryOutlineView::rectOfRow(int row) const
{
    const auto &flat = m_model->flat();
    if (row < 0 || std::size_t(row) >= flat.size())
        return {};
    const QRect rect = visualRect(m_model->indexOf(flat[std::size_t(row)]));
    // The cell Qt reports starts after the indentation, so the rectangle is widened to the whole
    // viewport. proposedDrop relies on this when it tests at x 0.
    return {0, rect.y(), viewport()->width(), rect.height()};
}

bool QMLibraryOutlineView::isValidRowUnderMouse() const
{
    // Through the pointer source, which tests can replace.
    const qm::Point at = QMControlDrawing::pointerInView(viewport(), true);
    // Floor instead of truncation: a pointer at y -0.4, just above the view, becomes -1 and
    // misses, where truncation would give 0 and hit the first row.
    return indexAt(QPoint(int(std::floor(at.x)), int(std::floor(at.y)))).isValid();
}

QMLibraryItemSet QMLibraryOutlineView::selection() const
{
    QMLibraryItemSet items;
    for (int row : selectedRowIndexes())
        if (auto item = itemAtRow(row))
            items.insert(item);
    return items;
}

void QMLibraryOutlineView::deleteSelection()
{
    if (libraryViewController())
        libraryViewController()->removeItemFromTableView(this);
}

void QMLibraryOutlineView::copy()
{
    if (libraryViewController() && libraryViewController()->document())
        libraryViewController()->document()->copyLibraryItems(selection());
}

void QMLibraryOutlineView::cut()
{
    if (libraryViewController() && libraryViewController()->document())
        libraryViewController()->document()->cutLibraryItems(selection());
}

void QMLibraryOutlineView::duplicate()
{
    if (libraryViewController() && libraryViewController()->document())
        libraryViewController()->document()->duplicateLibraryItems(selection());
}

void QMLibraryOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        deleteSelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    // The modifiers must be exactly Control; with Shift added, the key goes on to the tree view.
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        duplicate();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// A square at the right end with the row's height as its side: in a viewport 200 wide, a row 20
// high has its circle from x 180 on. Press detection and drawing share it, so they cannot drift
// apart.
QRect QMLibraryOutlineView::connectionHandleRect(int row) const
{
    const QRect r = rectOfRow(row);
    if (r.isEmpty())
        return {};
    const int side = r.height();
    return {viewport()->width() - side, r.y(), side, side};
}

// Governs both starting a connection and drawing the circles, so a circle shows only where it can
// be used.
bool QMLibraryOutlineView::isConnectionAvailable() const
{
    const QMLibrarySidebarViewController *sidebar = libraryViewController();
    return sidebar && sidebar->document() && sidebar->document()->showCanvas();
}

QWidget *QMLibraryOutlineView::overlayHostWidget()
{
    return viewport();
}

QRectF QMLibraryOutlineView::overlayWindowRect()
{
    if (!m_connectionDrag)
        return {};
    const QRect c = m_connectionSourceRect;
    const qm::Rect r = QMConnectionSource::overlayWindowRectForView(this, qm::Rect(c.x(), c.y(), c.width(), c.height()),
                                                                      m_connectionDrag->globalPointer());
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

void QMLibraryOutlineView::drawOverlayWindow(QPainter &painter)
{
    if (!m_connectionDrag)
        return;
    const QRectF area = overlayWindowRect();
    const QPointF pointer = m_connectionDrag->globalPointer();
    const std::vector<int> types = m_connectionDrag->types();
    const QRect c = m_connectionSourceRect;
    const QImage picture = QMControlDrawing::render({area.width(), area.height()}, devicePixelRatioF(), true,
                                                    [&](qm::DrawingContext &context, const qm::Rect &) {
        // The image begins at the overlay's origin, so drawing is shifted back by it: with the
        // area at (300, 200), the point (310, 220) lands at (10, 20).
        context.translateCTM(-area.x(), -area.y());
        QMConnectionSource::drawConnectionOverlayWindowForView(context, this, qm::Rect(c.x(), c.y(), c.width(), c.height()),
                                                               types, pointer);
    });
    painter.drawImage(area, picture);
}

void QMLibraryOutlineView::mousePressEvent(QMouseEvent *event)
{
    // The row's circle starts a connection of its item, whether or not the row is selected.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && isConnectionAvailable() && !isConnecting()) {
        const int row = rowForItem(itemOfIndex(index).get());
        if (connectionHandleRect(row).contains(event->position().toPoint())) {
            const QMLibraryItemPtr item = itemOfIndex(index);
            // Kept for the whole drag: the overlay starts from it, and drawRow recognises the
            // dragged circle by it.
            m_connectionSourceRect = connectionHandleRect(row);
            m_connectionDrag = std::make_unique<QMConnectionSource::Drag>(viewport(), this, item, QMConnectionSource::Types{item->type()},
                                                                          item->library(), event->globalPosition());
            viewport()->update();
            // Returning before the base class leaves the selection as it is.
            return;
        }
    }
    // The base class settles this outline's selection before the controller hears of the press.
    QTreeView::mousePressEvent(event);
    if (libraryViewController() && event->button() == Qt::LeftButton)
        libraryViewController()->deselectInTableView(this);
}

void QMLibraryOutlineView::mouseMoveEvent(QMouseEvent *event)
{
    // While a connection is being dragged, moves stay away from the tree view, which would
    // otherwise start selecting or dragging rows.
    if (isConnecting()) {
        m_connectionDrag->mouseDragged(event->globalPosition());
        return;
    }
    QTreeView::mouseMoveEvent(event);
    // The circle under the pointer shows its hover.
    viewport()->update();
}

void QMLibraryOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (isConnecting()) {
        if (event->button() == Qt::LeftButton) {
            // The drop may reload these rows; the drag ends before it is let go.
            auto drag = std::move(m_connectionDrag);
            drag->mouseUp(event->globalPosition());
            viewport()->update();
        }
        // Releases of other buttons are swallowed too, and the connection goes on until the left
        // one is let go.
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void QMLibraryOutlineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Also on the empty part, where Qt reports no double click on a row: the sidebar adds.
    QTreeView::mouseDoubleClickEvent(event);
    if (libraryViewController() && event->button() == Qt::LeftButton)
        libraryViewController()->editItemFromTableView(this);
}

void QMLibraryOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !libraryViewController())
        return;
    setFocus(Qt::MouseFocusReason);
    // The clicked row becomes the whole selection before the menu is requested, so a menu built
    // from the selection refers to the row under the pointer.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    if (QMenu *menu = libraryViewController()->contextualMenuForTableView(this)) {
        // Blocks until the menu closes, after which it is deleted through the event loop.
        menu->exec(event->globalPos());
        menu->deleteLater();
    }
}

void QMLibraryOutlineView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // Silent during reloadData, which sends its own report once the rows are settled.
    if (m_reportSelection && m_libraryViewController)
        libraryViewController()->outlineViewSelectionDidChange(this);
}

void QMLibraryOutlineView::paintEvent(QPaintEvent *event)
{
    // Background stripes and the selection runs first; the rows draw their contents over them.
    const bool active = hasFocus() && isActiveWindow();
    std::vector<QRect> runs;
    const std::set<int> selected = selectedRowIndexes();
    // Neighbouring rows are joined so each run gets one continuous highlight: rows 1, 2, 3 and 6
    // become one rectangle for 1 to 3 and another for 6.
    for (auto it = selected.begin(); it != selected.end();) {
        int last = *it;
        const int first = last;
        while (++it != selected.end() && *it == last + 1)
            last = *it;
        runs.push_back(rectOfRow(first).united(rectOfRow(last)));
    }
    QMControlDrawing::paint(viewport(), true, event->rect(), [&](qm::DrawingContext &context, const qm::Rect &) {
        context.setFillColor(QMStylebook::inspectorBoxBottomColor());
        context.fillRect({0, 0, double(viewport()->width()), double(viewport()->height())});
        for (const QRect &run : runs)
            QMTableView::drawHighlightInRect(context, {double(run.x()), double(run.y()), double(run.width()),
                                                       double(run.height())}, active);
    });
    QTreeView::paintEvent(event);
    // Last, so that the drop indicator lies on top of the rows.
    drawDraggingDestination();
}

// Paints the row without the item delegate, so Qt adds neither a background nor a selection of its
// own over what paintEvent has drawn.
void QMLibraryOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QMLibraryItemPtr item = itemOfIndex(index);
    if (!item)
        return;
    const QRect row = option.rect;
    const int level = levelForRow(rowForItem(item.get()));
    int x = 6 + std::max(0, level) * kIndentation;
    const qm::Image thumbnail = item->thumbnail();
    if (!thumbnail.isNull()) {
        const QImage image = qm::toQImage(thumbnail);
        // Size in logical units: a 32 pixel image with a device pixel ratio of 2 takes up 16.
        const QSizeF size = image.deviceIndependentSize();
        painter->drawImage(QRectF(x, row.y() + (row.height() - size.height()) / 2, size.width(), size.height()), image);
        x += int(size.width()) + 6;
    }
    const bool selected = selectionModel()->isSelected(index);
    painter->setPen(QMControlDrawing::qColor(QMTableView::rowTextColor(selected, hasFocus() && isActiveWindow())));
    const QRect handle = connectionHandleRect(rowForItem(item.get()));
    // The name ends 2 short of the circle's square. That space stays free even when no circle is
    // drawn, so names do not shift when the canvas comes and goes.
    painter->drawText(QRect(x, row.y(), handle.x() - x - 2, row.height()), Qt::AlignVCenter | Qt::AlignLeft, item->name());
    if (!isConnectionAvailable())
        return;
    // Filled while something uses the item or the Stylebook holds it.
    const bool connected = item->numberOfUses() != 0 || item->usage() == 4;
    // Keeps the circle lit while its connection is being dragged, when the pointer is usually
    // elsewhere.
    const bool dragged = isConnecting() && m_connectionSourceRect == handle;
    const bool hovered = dragged || handle.contains(viewport()->mapFromGlobal(QCursor::pos()));
    const QImage circle = QMControlDrawing::render({double(handle.width()), double(handle.height())}, devicePixelRatioF(), true,
                                                   [&](qm::DrawingContext &context, const qm::Rect &) {
        QMConnectionSource::drawConnectionSourceInRect(context, {0, 0, double(handle.width()), double(handle.height())},
                                                       connected, hovered, selected);
    });
    painter->drawImage(QRectF(handle), circle);
}

// ---- Drag and drop ---------------------------------------------------------------------

void QMLibraryOutlineView::startDrag(Qt::DropActions)
{
    if (!m_dataSource)
        return;
    QMLibraryItemList items;
    for (int row : selectedRowIndexes())
        if (auto item = itemAtRow(row))
            items.push_back(item);
    if (items.empty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(m_dataSource->writeItems(this, items, QGuiApplication::keyboardModifiers()));
    // exec returns only when the drag has ended, so a drop back onto this outline is handled
    // between these two calls, while the session counts as running. The action it returns is not
    // used: unlike Qt's own startDrag, this one removes no rows after a move.
    m_dataSource->draggingSessionWillBegin();
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
    m_dataSource->draggingSessionEnded(this);
}

// Turns a pointer position into a parent item, null for the root, and a child index, where -1
// means on the item itself. For a row at y 100 that is 20 high, y below 105 means before it, 105
// to 114 onto it, and 115 or more after it.
void QMLibraryOutlineView::proposedDrop(QPoint at, QMLibraryItemPtr *item, int *childIndex) const
{
    const int count = numberOfRows();
    int row = -1;
    for (int r = 0; r < count; ++r)
        if (rectOfRow(r).contains(QPoint(0, at.y()))) {
            row = r;
            break;
        }
    if (row < 0) {
        // Below the rows: the end of the root.
        *item = nullptr;
        *childIndex = int(shownChildren(nullptr).size());
        return;
    }
    const QMLibraryItemPtr under = itemAtRow(row);
    const QRect rect = rectOfRow(row);
    const auto *node = m_model->nodeOf(under);
    // Null for a top-level row, which then stands for the root.
    const QMLibraryItemPtr parent = node && node->parent != &m_model->root ? node->parent->item : nullptr;
    const int index = node ? node->row : 0;
    if (at.y() < rect.y() + rect.height() / 4) {
        *item = parent;
        *childIndex = index;
    } else if (at.y() >= rect.y() + rect.height() * 3 / 4) {
        // Below a row with children the next line on screen is its first child, so the gap there
        // belongs to the row itself, at index 0.
        if (node && !node->children.empty()) {
            *item = under;
            *childIndex = 0;
        } else {
            *item = parent;
            *childIndex = index + 1;
        }
    } else {
        *item = under;
        *childIndex = -1;
    }
}

// Outlines that are not for colours, gradients or shadows are treated as image outlines.
bool QMLibraryOutlineView::isValidDrop() const
{
    if (!m_dataSource)
        return false;
    if (m_dataSource->isColorOutlineView(this))
        return m_dataSource->isColorDropAcceptable();
    if (m_dataSource->isGradientOutlineView(this))
        return m_dataSource->isGradientDropAcceptable();
    if (m_dataSource->isShadowOutlineView(this))
        return m_dataSource->isShadowDropAcceptable();
    return m_dataSource->isImageDropAcceptable();
}

void QMLibraryOutlineView::refreshAndSetDropItem(const QMLibraryItemPtr &item, int childIndex)
{
    const int row = item ? rowForItem(item.get()) : -1;
    // Compared before the new values are stored, so the view repaints only when the target really
    // changes and not on each move of the pointer.
    if (row != m_dropRow || childIndex != m_dropIndex)
        viewport()->update();
    m_dropItem = item;
    // -1 stands both for the root and for no target at all.
    m_dropRow = row;
    m_dropIndex = childIndex;
}

namespace {

Qt::DropAction dropActionOf(QMLibraryOutlineViewDataSource::Operation operation)
{
    switch (operation) {
    case QMLibraryOutlineViewDataSource::Copy:
        return Qt::CopyAction;
    case QMLibraryOutlineViewDataSource::Generic:
        return Qt::MoveAction;
    // Any other operation, None included, refuses the drop.
    default:
        return Qt::IgnoreAction;
    }
}

// The drag's source when it started in this process; Qt answers none for other processes.
QMLibraryOutlineViewDataSource::Drag dragOfEvent(const QDropEvent *event)
{
    return {event->mimeData(), event->source(), event->modifiers(), event->position().y()};
}

} // namespace

void QMLibraryOutlineView::dragEnterEvent(QDragEnterEvent *event)
{
    m_isDropExited = false;
    if (m_dataSource)
        m_dataSource->draggingEntered();
    viewport()->update();
    // Accepted whatever the contents, because Qt sends move events only after an accepted enter.
    // dragMoveEvent then judges each position.
    event->acceptProposedAction();
}

void QMLibraryOutlineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_dataSource) {
        event->ignore();
        return;
    }
    QMLibraryItemPtr item;
    int index = -1;
    proposedDrop(event->position().toPoint(), &item, &index);
    // The data source receives pointers and may redirect the proposal to another parent or index,
    // so what is stored below is its answer rather than the raw pointer position.
    const auto operation = m_dataSource->validateDrop(this, dragOfEvent(event), &item, &index);
    if (operation == QMLibraryOutlineViewDataSource::None) {
        refreshAndSetDropItem(nullptr, -1);
        event->ignore();
        return;
    }
    refreshAndSetDropItem(item, index);
    event->setDropAction(dropActionOf(operation));
    // Plain accept keeps the action set above; acceptProposedAction would put Qt's proposed one
    // back.
    event->accept();
}

void QMLibraryOutlineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_isDropExited = true;
    viewport()->update();
    event->accept();
}

void QMLibraryOutlineView::dropEvent(QDropEvent *event)
{
    // Hides the indicator, whether or not the drop is accepted.
    m_isDropExited = true;
    if (!m_dataSource) {
        event->ignore();
        return;
    }
    QMLibraryItemPtr item;
    int index = -1;
    proposedDrop(event->position().toPoint(), &item, &index);
    const auto drag = dragOfEvent(event);
    // Target and operation are worked out afresh for the final position instead of being taken
    // from the last move. The base class is not called, so Qt does not insert rows by itself.
    const auto operation = m_dataSource->validateDrop(this, drag, &item, &index);
    if (operation == QMLibraryOutlineViewDataSource::None) {
        event->ignore();
        return;
    }
    m_dataSource->acceptDrop(this, drag, item, index);
    event->setDropAction(dropActionOf(operation));
    event->accept();
    viewport()->update();
}

QRect QMLibraryOutlineView::dropIndicatorReferenceRect() const
{
    // The empty-row rectangle the indicator sits on: after the drop row when its item has no
    // children, at its child at the drop index, else after the last item of its tree.
    const auto rowRect = [this](int row) {
        // Computed from the row height and the scroll offset, because the row asked for may be one
        // past the last, for which rectOfRow is empty.
        return QRect(0, row * kRowHeight - verticalOffset(), viewport()->width(), kRowHeight);
    };
    // Without a drop row the item is null, and the children below are then those of the root.
    const QMLibraryItemPtr item = m_dropRow >= 0 ? itemAtRow(m_dropRow) : nullptr;
    const std::vector<QMLibraryItemPtr> children = shownChildren(item);
    if (item && children.empty())
        return rowRect(m_dropRow + 1);
    if (m_dropIndex >= 0 && std::size_t(m_dropIndex) < children.size())
        return rowRect(rowForItem(children[std::size_t(m_dropIndex)].get()));
    QMLibraryItemPtr last = item;
    // Follows the last child down to the deepest one, whose next row is the first after the whole
    // subtree. For an item on row 2 with children on rows 3 and 4, the latter with a child on row
    // 5, the result is row 6; with no rows at all it is row 0.
    for (auto kids = children; !kids.empty(); kids = shownChildren(last))
        last = kids.back();
    return rowRect(last ? rowForItem(last.get()) + 1 : 0);
}

void QMLibraryOutlineView::drawDraggingDestination()
{
    if (!m_dataSource || !m_dataSource->isDragging() || !isValidDrop() || m_isDropExited)
        return;
    const int level = m_dropRow >= 0 ? levelForRow(m_dropRow) : -1;
    const QRect reference = dropIndicatorReferenceRect();
    // y0 lies 3 above the reference's top edge, so the circle, 6 high, and the line at y0 + 3 are
    // centred on the gap between rows: for a top edge at 40 the circle covers 37 to 43 and the
    // line runs at 40.
    const double x0 = reference.x() + 7 + level * kIndentation, y0 = reference.y() - 3;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    // At the root only a line is drawn; below it, a circle marks the level and the line starts at
    // its right edge.
    if (level < 0) {
        painter.drawLine(QPointF(x0, y0 + 3), QPointF(reference.width(), y0 + 3));
    } else {
        painter.drawEllipse(QRectF(x0 + 16, y0, 6, 6));
        painter.drawLine(QPointF(x0 + 22, y0 + 3), QPointF(x0 + 22 + reference.width(), y0 + 3));
    }
}
