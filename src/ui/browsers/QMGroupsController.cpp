/*
 * Presents the graphics of the desk's single selected canvas as a tree and keeps tree and canvas
 * in step. Indexes carry raw graphic pointers, so refresh() resets the model whenever the rows may
 * have changed, and waits while the outline view is in a batch of updates. Selection flows both
 * ways: refreshSelection() copies the canvas's selection to the view,
 * selectionDidChangeInOutlineView() the user's choice to the canvas, and a flag keeps the first
 * from setting off the second. Dragged rows pass through writeItems(), validateDrop() and
 * acceptDrop() to moveDraggedItems(), which rewrites the groups' lists.
 */
#include "ui/browsers/QMGroupsController.h"

#include <algorithm>
#include <typeinfo>

#include <QItemSelection>
#include <QItemSelectionModel>
#include <QMimeData>

#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDocument.h"
#include "document/QMDocumentCodeGenerator.h"
#include "document/QMGeneratedCode.h"
#include "graphics/QMBezier.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "foundation/Precondition.h"
#include "platform/qt/MimeDataPasteboard.h"
#include "ui/browsers/QMGroupsOutlineView.h"

namespace {

// Tests for the very type QMGroup: an object of a derived class fails, so the tree shows it
// without children. The static casts to QMGroup in this controller rest on this test.
bool isExactlyGroup(const QMGraphic *item)
{
    return item && typeid(*item) == typeid(QMGroup);
}

// The enclosing group, or null for a null item and for one that lies in no group.
QMGroup *groupOf(const QMGraphic *item)
{
    return item && item->group() ? item->group()->asGroup() : nullptr;
}

QString format(const QString &type)
{
    return qm::MimeDataPasteboard::formatForType(type);
}

// Makes an owning pointer from a raw one; the graphic must already be held by a shared_ptr.
QMGraphic::Ptr shared(QMGraphic *graphic)
{
    return std::static_pointer_cast<QMGraphic>(graphic->shared_from_this());
}

int indexIn(const QMGroup::Graphics &list, const QMGraphic *item)
{
    const auto found = std::find_if(list.begin(), list.end(), [item](const auto &g) { return g.get() == item; });
    return found == list.end() ? -1 : int(found - list.begin());
}

} // namespace

QMGroupsController::QMGroupsController(QObject *parent) : QAbstractItemModel(parent) {}

QMGroupsController::~QMGroupsController() = default;

void QMGroupsController::setDesk(const std::shared_ptr<QMDesk> &desk)
{
    m_desk = desk;
    refresh();
}

// ---- Tree ----

std::shared_ptr<QMCanvas> QMGroupsController::canvas() const
{
    return m_desk ? m_desk->singleSelectedCanvas() : nullptr;
}

QMGroup *QMGroupsController::rootItem() const
{
    // Uses the canvas recorded at the last reset, not the desk's present one, so that root and
    // indexes belong together until refresh() runs.
    return m_shownCanvas ? m_shownCanvas->rootGroup() : nullptr;
}

int QMGroupsController::numberOfChildrenOfItem(const QMGraphic *item)
{
    if (!isExactlyGroup(item))
        return 0;
    const auto *group = static_cast<const QMGroup *>(item);
    return int(group->frames().size() + group->shapesAndGroups().size());
}

QMGraphic *QMGroupsController::childOfItem(const QMGraphic *item, int index)
{
    if (!isExactlyGroup(item) || index < 0)
        return nullptr;
    const auto *group = static_cast<const QMGroup *>(item);
    const int f = int(group->frames().size()), s = int(group->shapesAndGroups().size());
    // Frames come first, then shapes and groups, each list backwards so that its last element is
    // on top. With frames F0, F1 and shapes S0, S1, S2 the rows are F1, F0, S2, S1, S0; row 3
    // gives shape 3 - 1 - (3 - 2) = 1.
    if (index < f)
        return group->frames()[size_t(f - 1 - index)].get();
    if (index < f + s)
        return group->shapesAndGroups()[size_t(s - 1 - (index - f))].get();
    return nullptr;
}

void QMGroupsController::cacheRowsOfGroup(const QMGroup *group) const
{
    const int f = int(group->frames().size()), s = int(group->shapesAndGroups().size());
    // The inverse of childOfItem(), and the two must change together. With two frames and three
    // shapes, F1 gets row 2 - 1 - 1 = 0 and S0 gets row 2 + 3 - 1 - 0 = 4.
    for (int i = 0; i < f; ++i)
        m_rows.insert(group->frames()[size_t(i)].get(), f - 1 - i);
    for (int i = 0; i < s; ++i)
        m_rows.insert(group->shapesAndGroups()[size_t(i)].get(), f + s - 1 - i);
    m_cachedGroups.insert(group, true);
}

int QMGroupsController::rowOfItem(const QMGraphic *item) const
{
    const QMGroup *group = groupOf(item);
    if (!group)
        return -1;
    // A list of thousands would be searched on every parent() of the view: the rows of a
    // group are found once per reset.
    if (!m_cachedGroups.contains(group))
        cacheRowsOfGroup(group);
    return m_rows.value(item, -1);
}

bool QMGroupsController::isOwnGroup(const QMGraphic *item) const
{
    // Also asks that the group belongs to the canvas on show; only such groups have children in
    // the model or take dropped rows.
    return isExactlyGroup(item) && m_shownCanvas && item->canvas() == m_shownCanvas.get();
}

QMGraphic *QMGroupsController::itemForIndex(const QModelIndex &index) const
{
    // The internal pointer is a graphic only in indexes of this model, so those of another model
    // are turned away before the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<QMGraphic *>(index.internalPointer());
}

QModelIndex QMGroupsController::indexForItem(const QMGraphic *item, int column) const
{
    if (!item || !m_shownCanvas)
        return {};
    // The root is the single top row and is not looked up in any group, so its row is fixed at 0.
    if (item == rootItem())
        return createIndex(0, column, const_cast<QMGraphic *>(item));
    const int row = rowOfItem(item);
    return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<QMGraphic *>(item));
}

QMGraphic *QMGroupsController::lastItemOfTree(QMGraphic *item) const
{
    if (!item)
        item = rootItem();
    // Follows the last child downwards and stops at a leaf or at a group without children. A null
    // argument starts at the root.
    while (item && item->asGroup()) {
        const int n = numberOfChildrenOfItem(item);
        if (n == 0)
            break;
        item = childOfItem(item, n - 1);
    }
    return item;
}

QString QMGroupsController::titleOfItem(const QMGraphic *item) const
{
    if (!item)
        return {};
    // The root row stands for the canvas and bears the canvas's name, not that of its group.
    if (item == rootItem())
        return m_shownCanvas->name();
    if (const QMGroup *group = item->asGroup(); group && group->isEmpty())
        return QStringLiteral("%1 (empty)").arg(item->name());
    return item->name();
}

// ---- Model and rows ----

void QMGroupsController::refresh()
{
    // The controller's own changes batch the tree's updates: the reload waits for their end.
    if (m_outlineView && m_outlineView->isBeingUpdated()) {
        m_needsRefresh = true;
        return;
    }
    m_needsRefresh = false;
    // A reset disturbs the view's selection; under this flag that is not taken for a choice of the
    // user. The flag is cleared before refreshSelection(), which sets it again and may not be
    // nested.
    beginModelInitiatedSelectionChange();
    beginResetModel();
    // Both caches are keyed by graphic addresses of the old rows, so they go before the new canvas
    // is recorded.
    m_rows.clear();
    m_cachedGroups.clear();
    m_shownCanvas = canvas();
    endResetModel();
    if (m_outlineView)
        m_outlineView->didReloadData();
    endModelInitiatedSelectionChange();
    refreshSelection();
}

bool QMGroupsController::itemIsSelected(const QMGraphic *item) const
{
    if (!item || !item->canvas() || !m_desk)
        return false;
    const auto selected = m_desk->singleSelectedCanvas();
    if (!selected || item->canvas() != selected.get())
        return false;
    // The root counts as selected exactly when nothing on the canvas is.
    if (item == selected->rootGroup())
        return selected->selection().empty();
    return item->isSelected();
}

QModelIndexList QMGroupsController::selectionIndexes() const
{
    QModelIndexList rows;
    QMGroup *root = rootItem();
    // The result is either the root's row alone or the rows of the selected graphics, never both.
    if (!root || !itemIsSelected(root)) {
        if (root)
            for (const auto &graphic : m_shownCanvas->selection()) {
                // A row exists only where every enclosing group is expanded.
                bool shown = itemIsSelected(graphic.get());
                // Climbs through the enclosing groups and stops at the first closed one. Without a
                // view every group counts as open.
                for (QMGroup *g = groupOf(graphic.get()); shown && g; g = groupOf(g))
                    shown = !m_outlineView || m_outlineView->isExpanded(indexForItem(g));
                const QModelIndex index = indexForItem(graphic.get());
                if (shown && index.isValid())
                    rows.append(index);
            }
        return rows;
    }
    rows.append(indexForItem(root));
    return rows;
}

void QMGroupsController::refreshSelection()
{
    if (!m_outlineView || !m_outlineView->selectionModel())
        return;
    if (m_outlineView->isBeingUpdated()) {
        m_needsRefresh = true;
        return;
    }
    beginModelInitiatedSelectionChange();
    QModelIndexList rows = selectionIndexes();
    // Brings rows of the same parent together in ascending order, as the search for runs below
    // needs. The order among parents follows their addresses and has no meaning of its own.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return a.internalPointer() == b.internalPointer() ? false
               : a.parent() == b.parent()                 ? a.row() < b.row()
                                                          : a.parent().internalPointer() < b.parent().internalPointer();
    });
    // Runs of neighbouring rows become one range each.
    QItemSelection selection;
    // Rows 2, 3 and 5 of one parent become the ranges 2 to 3 and 5 to 5, each spanning all
    // columns.
    for (int i = 0; i < rows.size();) {
        int j = i;
        while (j + 1 < rows.size() && rows[j + 1].parent() == rows[i].parent() && rows[j + 1].row() == rows[j].row() + 1)
            ++j;
        selection.select(rows[i], rows[j].siblingAtColumn(ColumnCount - 1));
        i = j + 1;
    }
    m_outlineView->selectRowIndexes(selection);
    endModelInitiatedSelectionChange();
}

void QMGroupsController::beginModelInitiatedSelectionChange()
{
    // The flag is no counter: a nested begin would let the inner end clear it too early, so
    // nesting is asserted against.
    QM_ASSERT_MESSAGE(!m_isModelChangingSelection, "beginModelInitiatedSelectionChange called multiple times");
    m_isModelChangingSelection = true;
}

void QMGroupsController::endModelInitiatedSelectionChange()
{
    QM_ASSERT_MESSAGE(m_isModelChangingSelection, "endModelInitiatedSelectionChange called without begin");
    m_isModelChangingSelection = false;
}

void QMGroupsController::selectionDidChangeInOutlineView()
{
    // Changes made by the controller itself end here; otherwise refreshSelection() would call back
    // into this method through the view.
    if (m_isModelChangingSelection || !m_outlineView || !m_desk)
        return;
    const std::shared_ptr<QMCanvas> selected = m_desk->singleSelectedCanvas();
    // If the desk has moved on to another canvas, the rows still show the old one and their
    // selection says nothing about the new.
    if (!selected || selected != m_shownCanvas)
        return;
    std::shared_ptr<QMCanvas> c = selected;
    std::vector<QMGraphic *> s;
    for (const QModelIndex &index : m_outlineView->selectionModel()->selectedRows())
        if (QMGraphic *item = itemForIndex(index))
            s.push_back(item);
    QMGraphic *a = s.empty() ? nullptr : s.front();
    QMCanvas::GraphicSet k, selection;
    bool inActiveGroup = false, outside = false;
    for (QMGraphic *item : s) {
        // Sorts the chosen rows into those directly inside the active group and all others. The
        // root always counts as outside and never enters the selection sets.
        if (item != c->rootGroup() && item->group() == c->activeGroup()) {
            inActiveGroup = true;
            k.insert(shared(item));
        } else {
            outside = true;
        }
        if (item != c->rootGroup())
            selection.insert(shared(item));
    }
    if (m_canvasView)
        m_canvasView->setTool(QMCanvasView::kSelectTool);
    QMDocument *document = m_document;
    if (document)
        document->beginChanges();
    // If every row lies in the active group, all are selected. In a mixed choice only those in the
    // active group stay: with A inside and B outside, the canvas selects A. If all lie outside,
    // the active group moves to that of the first graphic. An empty choice takes the first branch
    // and clears the selection.
    if (!outside) {
        c->setSelection(selection);
    } else if (inActiveGroup) {
        c->setSelection(k);
    } else {
        QMGraphic *h = selection.empty() ? a : selection.front().get();
        if (h) {
            if (auto *owner = dynamic_cast<QMCanvas *>(h->canvas()))
                c = std::static_pointer_cast<QMCanvas>(owner->shared_from_this());
            // A graphic in no group becomes the active group itself if it is one, which lets the
            // root row activate the root group.
            QMGroup *group = groupOf(h);
            c->setActiveGroup(group ? group : h->asGroup());
        }
        c->setSelection(selection);
    }
    // Only a change: the same canvas again would still be reported as a change, and rebuild the
    // rows under the press that may start a drag.
    if (m_desk->singleSelectedCanvas() != c)
        m_desk->setSingleSelectedCanvas(c);
    if (document)
        document->endChanges();
    // The canvas may have accepted less than the user marked, so the rows are set again from what
    // it holds now.
    refreshSelection();
}

void QMGroupsController::ensureCorrectItemExpansion(const QModelIndex &item)
{
    if (!m_outlineView)
        return;
    // Brings the open or closed state of the child rows in line with the flag each group stores,
    // so it survives a model reset.
    const int n = rowCount(item);
    for (int i = 0; i < n; ++i) {
        const QModelIndex child = index(i, 0, item);
        QMGraphic *graphic = itemForIndex(child);
        if (!isExactlyGroup(graphic))
            continue;
        const bool expanded = static_cast<QMGroup *>(graphic)->isExpanded();
        if (m_outlineView->isExpanded(child) == expanded) {
            // Already so: the view sends nothing, so walk down here.
            if (expanded)
                ensureCorrectItemExpansion(child);
        } else {
            m_outlineView->setExpanded(child, expanded);
        }
    }
}

void QMGroupsController::didExpandItem(const QModelIndex &item)
{
    // The newly visible child groups take their stored state before this group's own flag is
    // updated.
    ensureCorrectItemExpansion(item);
    QMGraphic *graphic = itemForIndex(item);
    if (isExactlyGroup(graphic))
        static_cast<QMGroup *>(graphic)->setIsExpanded(true);
    // Graphics selected inside a closed group have no marked row; opening the group is the moment
    // to mark them. During a change by the model the caller sees to the selection.
    if (!m_isModelChangingSelection)
        refreshSelection();
}

void QMGroupsController::didCollapseItem(const QModelIndex &item)
{
    QMGraphic *graphic = itemForIndex(item);
    // Only this group's flag changes. The groups inside keep theirs and reopen as they were.
    if (isExactlyGroup(graphic))
        static_cast<QMGroup *>(graphic)->setIsExpanded(false);
}

void QMGroupsController::doubleClick(const QModelIndex &index)
{
    QMGraphic *item = itemForIndex(index);
    if (!item)
        return;
    auto *owner = dynamic_cast<QMCanvas *>(item->canvas());
    if (!owner)
        return;
    // A group other than the root becomes the active group. A graphic of exactly the type QMBezier
    // is selected and opened with the edit tool; other graphics do nothing.
    if (QMGroup *group = item->asGroup(); group && item != owner->rootGroup()) {
        owner->setActiveGroup(group);
    } else if (typeid(*item) == typeid(QMBezier)) {
        owner->setSelection(QMCanvas::GraphicSet{shared(item)});
        if (m_canvasView)
            m_canvasView->setTool(QMCanvasView::kEditTool);
    }
}

bool QMGroupsController::shouldSelectItem(const QModelIndex &index, int column) const
{
    // In the visibility column a press selects only a frame, which has no eye there to switch.
    if (column != VisibleColumn)
        return true;
    QMGraphic *item = itemForIndex(index);
    return item && item->asFrame();
}

void QMGroupsController::deleteSelection()
{
    if (!m_desk)
        return;
    // The canvas is held from the start, because deleting canvases below may change what the desk
    // has selected.
    const std::shared_ptr<QMCanvas> shown = m_desk->singleSelectedCanvas();
    // Until endUpdates(), a refresh set off by the deletion is only noted, so the rows read below
    // stay valid.
    if (m_outlineView)
        m_outlineView->beginUpdates();
    std::shared_ptr<QMCanvas> rememberedCanvas;
    bool anyParent = false;
    if (m_outlineView)
        for (const QModelIndex &index : m_outlineView->selectionModel()->selectedRows()) {
            QMGraphic *item = itemForIndex(index);
            // A selected root row means the whole canvas, which the canvas view deletes.
            if (item && item == rootItem())
                rememberedCanvas = m_shownCanvas;
            // Every row but the root has a valid parent, so this tells whether any graphic is
            // selected. With neither root nor graphic there is nothing to delete, and a beep says
            // so.
            if (index.parent().isValid())
                anyParent = true;
        }
    if (rememberedCanvas) {
        if (m_canvasView)
            m_canvasView->deleteCanvases(QMDesk::CanvasSet{rememberedCanvas});
    } else if (!anyParent) {
        QMDocument::beep();
    }
    // The rows go with the reload that the change brings.
    if (shown)
        shown->deleteSelection();
    endUpdates();
}

void QMGroupsController::endUpdates()
{
    // The view's batch must end first: refresh() would otherwise find it still open and put itself
    // off again.
    if (m_outlineView)
        m_outlineView->endUpdates();
    if (m_needsRefresh)
        refresh();
}

// ---- Drags ----

QMimeData *QMGroupsController::writeItems(const std::vector<QMGraphic *> &items)
{
    // The raw pointers serve the drop, while the owning list beside them keeps the graphics alive
    // until draggingSessionEnded().
    m_draggedItems = items;
    m_draggedGraphics.clear();
    for (QMGraphic *item : items)
        m_draggedGraphics.push_back(shared(item));
    auto *data = new QMimeData();
    // This entry is only a marker and carries no bytes. Its presence tells validateDrop() and
    // acceptDrop() that the rows are in m_draggedItems.
    data->setData(format(QString::fromLatin1(kLocalReorderPasteboardType)), QByteArray());
    QMLibrary *library = m_document ? m_document->library() : nullptr;
    // The root dragged alone stands for its canvas, so the canvas is written in place of graphics.
    if (items.size() == 1 && items.front() == rootItem()) {
        data->setData(format(QMDocument::canvasesPasteboardType()),
                      QMDocument::pasteboardDataWithCanvases(QMDocument::CanvasList{m_shownCanvas}, library));
        return data;
    }
    // Graphics in the canvas's order of all graphics, whatever the order of the rows.
    QMDocument::GraphicList graphics;
    QMCanvas::GraphicSet selection;
    if (m_shownCanvas) {
        // A hash of the dragged items makes one pass over all graphics enough, without a search of
        // the list for each.
        const QHash<const QMGraphic *, bool> dragged = [&] {
            QHash<const QMGraphic *, bool> set;
            for (QMGraphic *item : items)
                set.insert(item, true);
            return set;
        }();
        for (const auto &graphic : m_shownCanvas->allGraphics())
            if (dragged.contains(graphic.get())) {
                graphics.push_back(graphic);
                selection.insert(graphic);
            }
    }
    data->setData(format(QMDocument::graphicsPasteboardType()), QMDocument::pasteboardDataWithGraphics(graphics, library));
    // Text is added only if a generator is registered and returns code for these graphics; the
    // drag works without it.
    if (QMDocumentCodeGenerator *generator = QMDocumentCodeGenerator::registeredGenerator();
        generator && m_document && m_shownCanvas)
        if (const auto code = generator->codeForCanvas(*m_document, m_shownCanvas, selection))
            data->setText(code->textOfResourceForCopy());
    return data;
}

bool QMGroupsController::offersRowsOrGraphics(const QMimeData *data)
{
    return data && (data->hasFormat(format(QString::fromLatin1(kLocalReorderPasteboardType))) ||
                    data->hasFormat(format(QMDocument::graphicsPasteboardType())));
}

void QMGroupsController::draggingSessionEnded()
{
    m_draggedItems.clear();
    m_draggedGraphics.clear();
    m_isDragging = false;
    if (m_outlineView)
        m_outlineView->viewport()->update();
}

Qt::DropAction QMGroupsController::validateDrop(const QMimeData *data, bool fromThisTree, QMGraphic *proposedItem,
                                                int childIndex)
{
    // Rows of this tree are to be moved, graphics from elsewhere to be copied. The marker alone
    // does not do, since a drag from another tree can carry it too.
    const bool local = data && fromThisTree && data->hasFormat(format(QString::fromLatin1(kLocalReorderPasteboardType)));
    const bool foreign = data && !fromThisTree && data->hasFormat(format(QMDocument::graphicsPasteboardType()));
    // Only our own rows or graphics: anything else (a file from another program) is no drop.
    Qt::DropAction result = Qt::IgnoreAction;
    if (foreign) {
        result = Qt::CopyAction;
    } else if (local && proposedItem) {
        // An index of -1 names no place among the children, so rows cannot be dropped on an item
        // as such.
        bool refused = childIndex == -1;
        // A group may not land in itself or in a group below it, as the tree would then contain
        // itself.
        for (QMGraphic *item : m_draggedItems)
            if (const QMGroup *group = item->asGroup();
                group && (item == proposedItem || group->isTransitiveParentGroupOf(proposedItem)))
                refused = true;
        // A closed group below the root refuses index 0, a place among children that are not on
        // show.
        if (const QMGroup *group = proposedItem->asGroup();
            group && proposedItem != rootItem() && !group->isExpanded() && childIndex == 0)
            refused = true;
        if (!isExactlyGroup(proposedItem) || !isOwnGroup(proposedItem))
            refused = true;
        if (!refused) {
            result = Qt::MoveAction;
            if (m_outlineView)
                m_outlineView->refreshAndSetDropItem(indexForItem(proposedItem), childIndex);
        }
    }
    m_isDropAcceptable = result != Qt::IgnoreAction;
    return result;
}

bool QMGroupsController::acceptDrop(const QMimeData *data, bool fromThisTree, QMGraphic *item, int childIndex)
{
    m_isDragging = false;
    if (!data)
        return true;
    if (fromThisTree && data->hasFormat(format(QString::fromLatin1(kLocalReorderPasteboardType)))) {
        // The target is tested again here because the cast to QMGroup depends on it.
        if (isExactlyGroup(item) && isOwnGroup(item))
            moveDraggedItems(static_cast<QMGroup *>(item), childIndex);
    } else if (!fromThisTree && data->hasFormat(format(QMDocument::graphicsPasteboardType())) && m_document) {
        // Graphics from elsewhere go to the document, which places them; the row under the mouse
        // plays no part.
        m_document->addGraphicsWithPasteboardData(data->data(format(QMDocument::graphicsPasteboardType())), true, 10,
                                                  true);
    }
    return true;
}

// Moves the dragged graphics to the gap childIndex of group g, in one model reset and one group of
// document changes. Each graphic leaves its old list and enters the new one, and afterwards g is
// the active group with the moved graphics selected.
void QMGroupsController::moveDraggedItems(QMGroup *g, int childIndex)
{
    const std::shared_ptr<QMCanvas> canvas = m_shownCanvas;
    if (!canvas)
        return;
    // The rows are rebuilt once the graphics have moved: no index may name a moved row meanwhile.
    if (m_outlineView)
        m_outlineView->beginUpdates();
    beginResetModel();
    // The lists change below, so rows remembered for these groups would be wrong.
    m_rows.clear();
    m_cachedGroups.clear();
    if (m_document)
        m_document->beginChanges();
    const int n = int(g->shapesAndGroups().size() + g->frames().size());
    const int s = int(g->shapesAndGroups().size());
    // Turns a gap between rows into places in the two lists, which run the other way. With two
    // frames and three shapes, gap 3 gives shape place min(3, 5 - 3) = 2, between S1 and S2. Gap 1
    // gives shape place 3, the end of the list, and frame place 5 - 1 - 3 = 1, between F0 and F1.
    int insertion = std::min(s, n - childIndex);
    int frameInsertion = std::max(0, n - childIndex - s);
    QMCanvas::GraphicSet moved;
    for (QMGraphic *d : m_draggedItems) {
        QMGroup *p = groupOf(d);
        QM_ASSERT_MESSAGE(p, "Graphic is not in any layer!");
        if (!p)
            continue;
        // This reference keeps the graphic alive while it is in neither list.
        const QMGraphic::Ptr graphic = shared(d);
        moved.insert(graphic);
        // Its place in the drawing order changes what the canvas shows where it lies: the
        // canvas view redraws the changed graphics' areas.
        d->willChange();
        // Has to come before the lists change, while p is still the group that the present
        // transformation refers to.
        if (auto *rectangular = d->asRectangularGraphic())
            rectangular->changeTransformationUsingCanvasFromOldGroupTransform(p->canvasFromShapeTransform(), g);
        if (d->asFrame()) {
            int frameIndex = frameInsertion;
            // Taking the frame out moves later ones down by one. In A, B, C with A going to place
            // 2, the rest is B, C and the place becomes 1, giving B, A, C.
            if (p == g && indexIn(p->frames(), d) < frameIndex)
                --frameIndex;
            QMGroup::Graphics from = p->frames();
            from.erase(from.begin() + indexIn(from, d));
            p->setFrames(from);
            // Read only after the old list is stored: where p and g are the same group, the frame
            // is already gone from it.
            QMGroup::Graphics to = g->frames();
            to.insert(to.begin() + std::clamp(frameIndex, 0, int(to.size())), graphic);
            g->setFrames(to);
        } else if (p == g) {
            int index = insertion;
            const int old = indexIn(g->shapesAndGroups(), d);
            // The same correction as for frames: only a shape that lay before the gap shifts it.
            if (old < index)
                --index;
            QMGroup::Graphics list = g->shapesAndGroups();
            list.erase(list.begin() + old);
            list.insert(list.begin() + std::clamp(index, 0, int(list.size())), graphic);
            g->setShapesAndGroups(list);
        } else {
            QMGroup::Graphics from = p->shapesAndGroups();
            from.erase(from.begin() + indexIn(from, d));
            p->setShapesAndGroups(from);
            QMGroup::Graphics to = g->shapesAndGroups();
            // Shapes coming from other groups all enter at the same place, each pushing the one
            // before it up the list. As rows run backwards, the one dragged first is shown above
            // the next.
            to.insert(to.begin() + std::clamp(insertion, 0, int(to.size())), graphic);
            g->setShapesAndGroups(to);
        }
        d->didChange();
    }
    // The active group is set before the selection, as in selectionDidChangeInOutlineView(), so
    // the moved graphics are selected within their new group.
    canvas->setActiveGroup(g);
    canvas->setSelection(moved);
    if (m_document)
        m_document->endChanges();
    // As in refresh(), the flag covers the selection changes that the end of a reset causes.
    beginModelInitiatedSelectionChange();
    endResetModel();
    endModelInitiatedSelectionChange();
    // Asks for a full refresh even if no change reported one, and endUpdates() then runs it.
    m_needsRefresh = true;
    endUpdates();
}

// ---- QAbstractItemModel ----

QModelIndex QMGroupsController::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    // Below the invalid parent there is one row, the root, and none when no canvas is shown.
    if (!parent.isValid()) {
        QMGroup *root = rootItem();
        return row == 0 && root ? createIndex(0, column, root) : QModelIndex();
    }
    QMGraphic *child = childOfItem(itemForIndex(parent), row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex QMGroupsController::parent(const QModelIndex &child) const
{
    QMGraphic *item = itemForIndex(child);
    if (!item || item == rootItem())
        return {};
    QMGroup *group = groupOf(item);
    if (!group)
        return {};
    return indexForItem(group);
}

int QMGroupsController::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rootItem() ? 1 : 0;
    // By Qt's convention only the first column has children; the other cells of a row report none.
    if (parent.column() != 0)
        return 0;
    const QMGraphic *item = itemForIndex(parent);
    return isOwnGroup(item) ? numberOfChildrenOfItem(item) : 0;
}

int QMGroupsController::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool QMGroupsController::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rootItem() != nullptr;
    // Empty groups are expandable too: they show a triangle.
    return parent.column() == 0 && isOwnGroup(itemForIndex(parent));
}

QVariant QMGroupsController::data(const QModelIndex &index, int role) const
{
    QMGraphic *item = itemForIndex(index);
    if (!item)
        return {};
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return titleOfItem(item);
        // Tells the view whether this row is the active group of its canvas, so that it can be
        // marked.
        if (role == IsActiveGroupRole) {
            auto *owner = dynamic_cast<QMCanvas *>(item->canvas());
            return owner && owner->activeGroup() == item;
        }
        break;
    case VisibleColumn:
        if (role == Qt::DisplayRole)
            return !item->isHidden();
        // Frames and the root have no eye, though the display role still reports whether they are
        // visible.
        if (role == HasEyeRole)
            return !item->asFrame() && item != rootItem();
        break;
    case LockedColumn:
        if (role == Qt::DisplayRole)
            return false;
        break;
    default:
        break;
    }
    return {};
}

bool QMGroupsController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    QMGraphic *item = itemForIndex(index);
    if (!item || index.column() != VisibleColumn || role != Qt::EditRole)
        return false;
    // The column holds "visible" while the graphic stores "hidden", hence the negation.
    item->setIsHidden(!value.toBool());
    return true;
}

Qt::ItemFlags QMGroupsController::flags(const QModelIndex &index) const
{
    // The empty area around the rows takes drops as well: validateDrop() accepts graphics from
    // elsewhere without an item under the mouse.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions QMGroupsController::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions QMGroupsController::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}
