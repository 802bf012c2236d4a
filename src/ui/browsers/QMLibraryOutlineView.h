#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QPointer>
#include <QTreeView>

#include "library/QMLibraryItem.h"
#include "ui/QMOverlayWindowHostView.h"
#include "ui/browsers/items/QMConnectionSource.h"

class QMLibraryOutlineViewDataSource;
class QMLibrarySidebarViewController;

// One of the library lists of the sidebar (colours, gradients, shadows, images): a dark tree
// without disclosure triangles that keeps everything expanded. Its rows mirror what the data
// source answered at the last reload, changed since only by the insertions, moves and
// removals the sidebar announces between beginUpdates and endUpdates; after every update or
// reload it hands the sidebar a new snapshot. Delete keys, copy, cut, duplicate and the right
// click become library commands. Each row ends in its item's connection circle: dragging it
// onto a control of the inspector or a shape on the canvas connects the item there.
class QMLibraryOutlineView : public QTreeView, public QMOverlayWindowHostView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 24;
    static constexpr int kIndentation = 21;

    explicit QMLibraryOutlineView(QWidget *parent = nullptr);
    ~QMLibraryOutlineView() override;

    void setDataSource(QMLibraryOutlineViewDataSource *dataSource);
    QMLibraryOutlineViewDataSource *dataSource() const { return m_dataSource; }
    void setLibraryViewController(QMLibrarySidebarViewController *controller);
    QMLibrarySidebarViewController *libraryViewController() const;
    // Forgets sidebar and data source without reloading (the sidebar is going away).
    void detach();

    // Batch updates: no nesting; reloads during a batch are dropped.
    void beginUpdates();
    void endUpdates();
    bool isBeingUpdated() const { return m_isBeingUpdated; }
    void reloadData();
    // The data source already holds the new items; the rows follow (parent null: the root).
    void insertItems(const std::vector<int> &indexes, const QMLibraryItemPtr &parent);
    // One row for an item the caller already knows to be that child.
    void insertItem(int index, const QMLibraryItemPtr &parent, const QMLibraryItemPtr &item);
    void removeItems(const std::vector<int> &indexes, const QMLibraryItemPtr &parent);
    void moveItem(int fromIndex, const QMLibraryItemPtr &oldParent, int toIndex, const QMLibraryItemPtr &newParent);
    // Redraws the item's row with its current name and thumbnail.
    void reloadItem(const QMLibraryItemPtr &item);
    // Only "everything" is supported: the lists never collapse.
    void expandEverything();
    bool isItemExpanded(const QMLibraryItemPtr &item) const;

    int numberOfRows() const;
    QMLibraryItemPtr itemAtRow(int row) const;
    int rowForItem(const QMLibraryItem *item) const;
    int levelForRow(int row) const;
    // Children as shown (parent null: the root).
    std::vector<QMLibraryItemPtr> shownChildren(const QMLibraryItemPtr &parent) const;
    std::set<int> selectedRowIndexes() const;
    int selectedRow() const;
    void selectRowIndexes(const std::set<int> &rows, bool extend);
    void deselectAll();
    // The row's rectangle in the viewport (y down); empty for no row.
    QRect rectOfRow(int row) const;
    bool isValidRowUnderMouse() const;
    // The items of the selected rows.
    QMLibraryItemSet selection() const;
    // The row's connection circle: the square at its right end (viewport, y down), shown and
    // dragged only while the canvas is (not in the Stylebook).
    QRect connectionHandleRect(int row) const;
    bool isConnectionAvailable() const;
    bool isConnecting() const { return m_connectionDrag && !m_connectionDrag->isFinished(); }

    // The overlay of a connection dragged from a row, drawn in the viewport's coordinates.
    QWidget *overlayHostWidget() override;
    QRectF overlayWindowRect() override;
    void drawOverlayWindow(QPainter &painter) override;

    // Library commands.
    void deleteSelection();
    void copy();
    void cut();
    void duplicate();

    // Where a drop at that viewport point proposes to go, as a tree view proposes it: between
    // rows (a parent, null for the root, and a child index) or onto a row (index -1).
    void proposedDrop(QPoint at, QMLibraryItemPtr *item, int *childIndex) const;
    int dropRow() const { return m_dropRow; }
    int dropIndex() const { return m_dropIndex; }
    bool isDropExited() const { return m_isDropExited; }
    // The data source's verdict for this outline's kind.
    bool isValidDrop() const;
    void refreshAndSetDropItem(const QMLibraryItemPtr &item, int childIndex);
    // Where the drop indicator's line runs (viewport, y down).
    QRect dropIndicatorReferenceRect() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    class Model;
    QMLibraryItemPtr itemOfIndex(const QModelIndex &index) const;
    void drawDraggingDestination();

    Model *m_model;
    QMLibraryOutlineViewDataSource *m_dataSource = nullptr;
    QPointer<QObject> m_libraryViewController;
    bool m_isBeingUpdated = false;
    bool m_reportSelection = true;
    // What the next expandEverything opens: all after a reload, else the parents that gained rows.
    bool m_expandAll = true;
    std::set<std::uint64_t> m_gainedChildren; // item keys
    int m_dropRow = -1;
    int m_dropIndex = -1;
    bool m_isDropExited = true;
    QMLibraryItemPtr m_dropItem;
    std::unique_ptr<QMConnectionSource::Drag> m_connectionDrag;
    QRect m_connectionSourceRect;
};
