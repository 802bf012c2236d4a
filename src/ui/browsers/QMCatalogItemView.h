#pragma once

#include <QPoint>
#include <QWidget>

class QMCatalogItem;

// The view of one catalog item: draws it, hands it the mouse, and is the source of its drag.
// Pressing a draggable item and moving starts a drag; where the drag ended decides: released
// outside the grid, the item is removed.
class QMCatalogItemView : public QWidget {
    Q_OBJECT

public:
    explicit QMCatalogItemView(QMCatalogItem *item);
    ~QMCatalogItemView() override;

    QMCatalogItem *catalogItem() const { return m_item; }
    void detachItem() { m_item = nullptr; }
    void setAlpha(double alpha);
    double alpha() const { return m_alpha; }
    // The picture of the item without its selection ring.
    QImage makeImageSnapshot();
    // The drag ended at that point of the screen.
    void dragEndedAt(QPoint globalPosition);
    // Where the mouse was at the last event the view handed its item, in the view.
    QPoint mousePosition() const { return m_mousePosition; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void startDrag();

    QMCatalogItem *m_item;
    double m_alpha = 1.0;
    // Press-and-drag gesture of a draggable item: armed by the press, fired by the first move.
    bool m_dragArmed = false;
    QPoint m_mousePosition;
};
