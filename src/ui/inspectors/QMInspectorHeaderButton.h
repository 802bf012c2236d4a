#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <vector>

#include "ui/controls/QMHeaderDrag.h"

class QMInspectorSplitView;

// The header of a pane of the inspector column. Dragging it moves the divider above its pane
// and pushes the other dividers ahead so every header keeps its 22 points, never pulling one
// past where it was when the drag began. While the split view is single it does not drag and
// shows no resize cursor.
class QMInspectorHeaderButton : public QAbstractButton {

public:
    explicit QMInspectorHeaderButton(QWidget *parent = nullptr);

    static constexpr int kHeaderHeight = 22;

    QMInspectorSplitView *splitView() const;
    void setSplitView(QMInspectorSplitView *splitView);
    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }

    // Where the dividers go when divider k is dragged to target, from the positions at the
    // start of the drag.
    static std::vector<int> dividerPositionsForDrag(const std::vector<int> &start, int k, int target);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateCursor();

    QPointer<QWidget> m_splitView;
    int m_index = 0;
    std::vector<int> m_startPositions;
    QMHeaderDrag m_drag;
    bool m_pressed = false;
};
