#pragma once

#include <optional>

#include <QPersistentModelIndex>
#include <QTreeView>

class QItemSelection;
class QMEmptyCell;
class QMGraphic;
class QMGroupsController;

// The object browser's tree in the dark interface: its own background, selection and drop
// indicator, the eye column with a hovered row, Delete, double clicks, and drags of rows, whose
// drops it proposes as (group, child index) the way the controller reads them. Coordinates are
// the viewport's, y down, as the rows run.
class QMGroupsOutlineView : public QTreeView {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 24;
    static constexpr int kIndentation = 16;
    static constexpr int kEyeColumnWidth = 24;

    explicit QMGroupsOutlineView(QWidget *parent = nullptr);
    ~QMGroupsOutlineView() override;

    QMGroupsController *groupsController() const { return m_controller; }
    // Becomes the view's model too.
    void setGroupsController(QMGroupsController *controller);

    // Batches: the controller's own changes happen between these.
    void beginUpdates() { m_isBeingUpdated = true; }
    void endUpdates() { m_isBeingUpdated = false; }
    bool isBeingUpdated() const { return m_isBeingUpdated; }
    // After every reset of the rows: the model's expansion comes back, from the top.
    void didReloadData();
    void selectRowIndexes(const QItemSelection &selection);
    void refreshAndSetDropItem(const QModelIndex &item, int childIndex);
    const QPersistentModelIndex &dropItem() const { return m_dropItem; }
    int dropChildIndex() const { return m_dropIndex; }

    // Where a drop at that viewport point would go: the group and the child index among its
    // rows (-1: onto the row); no item for the empty area and the level above the canvas row.
    struct DropProposal {
        QMGraphic *item = nullptr;
        int childIndex = -1;
    };
    DropProposal proposedDropAt(QPoint point) const;
    // The cell's frame: leaves use the room of the missing disclosure triangle, 16 points left.
    QRect frameOfCell(const QModelIndex &index) const;
    // The insertion line of the pending drop (its y and left x), or none.
    std::optional<QPoint> dropIndicatorOrigin() const;

    // Frames and the canvas row have no eye: their eye column gets an empty cell.
    QAbstractItemDelegate *itemDelegateForIndex(const QModelIndex &index) const override;

    const QPersistentModelIndex &hoveredRow() const { return m_hoveredRow; }
    void setHoveredRow(const QModelIndex &row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isFromThisTree(const QDropEvent *event) const;

    QMGroupsController *m_controller = nullptr;
    QMEmptyCell *m_emptyCell = nullptr;
    QPersistentModelIndex m_hoveredRow;
    QPersistentModelIndex m_dropItem;
    int m_dropIndex = -1;
    bool m_isBeingUpdated = false;
};
