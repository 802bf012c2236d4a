#pragma once

#include <QPointer>
#include <QSplitter>

#include "ui/controls/QMControlButton.h"
#include "ui/controls/QMHeaderDrag.h"


// The inspector section header that doubles as the handle of a split divider: a press that
// travels more than 2 points up or down moves divider `index` of its split view with the
// pointer (no click); one released within 2 points of where it started is a click.
class QMHeaderButton : public QMControlButton {
    Q_OBJECT

public:
    explicit QMHeaderButton(QWidget *parent = nullptr);

    bool isDraggable() const { return m_draggable; }
    void setIsDraggable(bool draggable) { m_draggable = draggable; }
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    QSplitter *splitView() const { return m_splitView; }
    void setSplitView(QSplitter *splitView) { m_splitView = splitView; }
    bool isDragging() const { return m_drag.isDragging(); }

    // The divider's position: the heights of the split view's panes 0…index (dividers not counted).
    double dividerPosition() const;
    void setDividerPosition(double position);

    QSize sizeHint() const override { return {160, 24}; }
    void drawControl(qm::DrawingContext &context) const override;

signals:
    // After each move of the divider by a drag.
    void dividerMoved(double position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_draggable = true;
    int m_index = 0;
    QPointer<QSplitter> m_splitView;
    QMHeaderDrag m_drag;
    bool m_tracking = false;
};
