#pragma once

#include <QPointer>

#include "library/QMLibraryItem.h"

#include "ui/controls/QMTableView.h"

class QMVariablesTableDataSource;
class QMVariablesTableOwner;

// The variables table of the library sidebar: the dark table whose rows the variables data
// source makes. It hands copy, cut, duplicate and delete of the shown variable to the document
// and the sidebar, opens the sidebar's menu on a right click, draws where a dragged row would
// land, drops reloads asked for while a batch of updates runs, and has the rows that scroll or
// resize into view made.
class QMLibraryTableView : public QMTableView {
public:
    explicit QMLibraryTableView(QWidget *parent = nullptr);
    ~QMLibraryTableView() override;

    QMVariablesTableOwner *libraryViewController() const { return m_owner; }
    void setLibraryViewController(QMVariablesTableOwner *owner) { m_owner = owner; }
    QMVariablesTableDataSource *dataSource() const;
    void setDataSource(QMVariablesTableDataSource *dataSource);

    // The variables the commands act on: the selected rows'.
    QMLibraryItemSet selection() const;
    void copy();
    void cut();
    void duplicate();
    void deleteSelection();

    bool isBeingUpdated() const { return m_isBeingUpdated; }
    // Nested calls are a programming error.
    void beginUpdates();
    void endUpdates();
    // Nothing while updates are in progress.
    void reloadData();
    // The insertion line above the drop row: a small circle and a line, in viewport coordinates.
    qm::Rect dropIndicatorRect() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    // Rows get their views as they come into view.
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    int proposedRowAt(int y) const;
    bool handleDrag(QDropEvent *event, bool drop);

    QMVariablesTableOwner *m_owner = nullptr;
    QPointer<QMVariablesTableDataSource> m_dataSource;
    bool m_isBeingUpdated = false;
};
