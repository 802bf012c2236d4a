#pragma once

#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QHash>

class QMCanvas;
class QMCanvasView;
class QMDesk;
class QMDocument;
class QMGraphic;
class QMGroup;
class QMGroupsOutlineView;
class QMimeData;

// The object browser's tree: data source of the outline view and owner of its selection
// rules. The one top-level row is the root group of the desk's single selected canvas (it
// stands for the canvas); a group's children are its frames, then its shapes and subgroups,
// each list frontmost first. Rows point at the model's graphics; the tree is reset whenever the
// document reports a change of structure, so no index outlives the graphic it names.
class QMGroupsController : public QAbstractItemModel {
    Q_OBJECT

public:
    // Marks a drag of rows of an object browser; its data is empty, the rows stay here.
    static constexpr const char *kLocalReorderPasteboardType = "Halvorin Quillmark Graphics Local Reorder Pasteboard Type";
    enum Column { NameColumn = 0, VisibleColumn = 1, LockedColumn = 2, ColumnCount = 3 };
    // Whether the row shows an eye (frames and the canvas row do not).
    static constexpr int HasEyeRole = Qt::UserRole + 1;
    // Whether the row's group is the active group of its canvas.
    static constexpr int IsActiveGroupRole = Qt::UserRole + 2;

    explicit QMGroupsController(QObject *parent = nullptr);
    ~QMGroupsController() override;

    QMDocument *document() const { return m_document; }
    void setDocument(QMDocument *document) { m_document = document; }
    const std::shared_ptr<QMDesk> &desk() const { return m_desk; }
    // Reloads the tree.
    void setDesk(const std::shared_ptr<QMDesk> &desk);
    QMCanvasView *canvasView() const { return m_canvasView; }
    void setCanvasView(QMCanvasView *view) { m_canvasView = view; }
    QMGroupsOutlineView *groupsOutlineView() const { return m_outlineView; }
    void setGroupsOutlineView(QMGroupsOutlineView *view) { m_outlineView = view; }

    // ---- Tree ----
    // The desk's single selected canvas and its root group; none without one.
    std::shared_ptr<QMCanvas> canvas() const;
    QMGroup *rootItem() const;
    static int numberOfChildrenOfItem(const QMGraphic *item);
    // Child i in tree order (frames first, frontmost first).
    static QMGraphic *childOfItem(const QMGraphic *item, int index);
    // A graphic's row under its group; -1 for the root group.
    int rowOfItem(const QMGraphic *item) const;
    QMGraphic *itemForIndex(const QModelIndex &index) const;
    QModelIndex indexForItem(const QMGraphic *item, int column = NameColumn) const;
    // The bottom row of the item's branch (none stands for the root group).
    QMGraphic *lastItemOfTree(QMGraphic *item) const;
    // "%@ (empty)" for an empty group, the canvas's name for the root group.
    QString titleOfItem(const QMGraphic *item) const;

    // ---- Model and rows ----
    void refresh();
    void refreshSelection();
    bool itemIsSelected(const QMGraphic *item) const;
    // The rows whose items are selected, in no particular order.
    QModelIndexList selectionIndexes() const;
    void beginModelInitiatedSelectionChange();
    void endModelInitiatedSelectionChange();
    bool isModelChangingSelection() const { return m_isModelChangingSelection; }
    // The outline view's rows changed selection: into the canvas.
    void selectionDidChangeInOutlineView();
    // Expands or collapses the item's child groups as the model marks them (the top level for
    // an invalid index).
    void ensureCorrectItemExpansion(const QModelIndex &item);
    void didExpandItem(const QModelIndex &item);
    void didCollapseItem(const QModelIndex &item);
    void doubleClick(const QModelIndex &index);
    // Whether a click in that column of the row may select it (the eye column only selects frames).
    bool shouldSelectItem(const QModelIndex &index, int column) const;
    void deleteSelection();
    // Ends the tree's batch of updates and runs the reload it held back.
    void endUpdates();

    // ---- Drags ----
    const std::vector<QMGraphic *> &draggedItems() const { return m_draggedItems; }
    bool isDragging() const { return m_isDragging; }
    bool isDropAcceptable() const { return m_isDropAcceptable; }
    // Keeps the rows and writes what a drag of them carries: the local mark and either the
    // canvas (the canvas row alone) or the graphics with their code as text.
    QMimeData *writeItems(const std::vector<QMGraphic *> &items);
    void draggingSessionWillBegin() { m_isDragging = true; }
    void draggingSessionEnded();
    // The operation a drop of that data at the proposed place would do (a child index of -1
    // is a drop onto the row). fromThisTree: the drag started in this controller's tree.
    Qt::DropAction validateDrop(const QMimeData *data, bool fromThisTree, QMGraphic *proposedItem, int childIndex);
    bool acceptDrop(const QMimeData *data, bool fromThisTree, QMGraphic *item, int childIndex);
    // Whether a drag carries rows of an object browser or the document's graphics.
    static bool offersRowsOrGraphics(const QMimeData *data);

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    bool isOwnGroup(const QMGraphic *item) const;
    void cacheRowsOfGroup(const QMGroup *group) const;
    void moveDraggedItems(QMGroup *target, int childIndex);

    QMDocument *m_document = nullptr;
    std::shared_ptr<QMDesk> m_desk;
    QMCanvasView *m_canvasView = nullptr;
    QMGroupsOutlineView *m_outlineView = nullptr;
    std::vector<QMGraphic *> m_draggedItems;
    // Keeps the dragged graphics alive while the drag lasts.
    std::vector<std::shared_ptr<QMGraphic>> m_draggedGraphics;
    bool m_isModelChangingSelection = false;
    bool m_isDragging = false;
    bool m_isDropAcceptable = false;
    bool m_needsRefresh = false;
    // The canvas the rows show: rows are valid only while it is the one shown.
    std::shared_ptr<QMCanvas> m_shownCanvas;
    // Rows of the children of the groups asked about since the last reset.
    mutable QHash<const QMGraphic *, int> m_rows;
    mutable QHash<const QMGroup *, bool> m_cachedGroups;
};
