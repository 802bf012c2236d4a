/*
 * Paints a pane's header and turns a drag on it into new positions for the split view's dividers.
 * The press records where the dividers stand, each move computes the full set again from that
 * record, and the release ends the drag or, if the mouse never travelled, clicks the button.
 * Presses that cannot start a drag go to QAbstractButton.
 */
#include "ui/inspectors/QMInspectorHeaderButton.h"

#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/inspectors/QMInspectorSplitView.h"

QMInspectorHeaderButton::QMInspectorHeaderButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedHeight(kHeaderHeight);
}

QMInspectorSplitView *QMInspectorHeaderButton::splitView() const
{
    // The pointer is kept as a QPointer to QWidget, so it turns null when the split view is
    // destroyed. The cast holds because setSplitView() is the only writer.
    return static_cast<QMInspectorSplitView *>(m_splitView.data());
}

void QMInspectorHeaderButton::setSplitView(QMInspectorSplitView *splitView)
{
    // Otherwise the former split view would go on updating this header's cursor.
    if (auto *old = this->splitView())
        disconnect(old, nullptr, this, nullptr);
    m_splitView = splitView;
    if (splitView)
        connect(splitView, &QMInspectorSplitView::singleViewDidChange, this, [this] { updateCursor(); });
    updateCursor();
}

void QMInspectorHeaderButton::updateCursor()
{
    if (splitView() && !splitView()->hasSingleView())
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

// With start {100, 200, 300} and k 1, a target of 290 gives {100, 290, 312}: the lower divider is
// pushed to keep 22 points. A target of 110 gives {88, 110, 300}. Since start never changes during
// a drag, pushed dividers return when the mouse goes back.
std::vector<int> QMInspectorHeaderButton::dividerPositionsForDrag(const std::vector<int> &start, int k, int target)
{
    std::vector<int> positions = start;
    for (int i = 0; i < int(start.size()); ++i) {
        if (i < k)
            positions[size_t(i)] = std::min(start[size_t(i)], target - (k - i) * kHeaderHeight);
        else if (i == k)
            positions[size_t(i)] = target;
        else
            positions[size_t(i)] = std::max(start[size_t(i)], target + (i - k) * kHeaderHeight);
    }
    return positions;
}

void QMInspectorHeaderButton::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, true, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) {
        QMStylebook::drawInspectorHeader(c, qm::Rect(0, 0, width(), height()), text(), isDown());
    });
}

namespace {
// Screen points with y up, as the header drag reads them.
qm::Point headerDragPoint(const QMouseEvent *event)
{
    // Qt's global y grows downward, hence the minus sign.
    return {event->globalPosition().x(), -event->globalPosition().y()};
}
} // namespace

void QMInspectorHeaderButton::mousePressEvent(QMouseEvent *event)
{
    QMInspectorSplitView *split = splitView();
    if (!split || split->hasSingleView() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    m_startPositions.clear();
    for (int i = 0; i < split->numberOfDividers(); ++i)
        m_startPositions.push_back(split->positionOfDivider(i));
    // No divider belongs to this header. m_pressed stays false, so the moves and the release go to
    // the base class.
    if (m_index >= int(m_startPositions.size()))
        return;
    m_drag.press(headerDragPoint(event), m_startPositions[size_t(m_index)]);
    m_pressed = true;
    setDown(true);
}

void QMInspectorHeaderButton::mouseMoveEvent(QMouseEvent *event)
{
    QMInspectorSplitView *split = splitView();
    if (!m_pressed || !split) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    const std::optional<double> position = m_drag.move(headerDragPoint(event));
    if (!position)
        return;
    const int target = int(std::lround(*position));
    const std::vector<int> positions = dividerPositionsForDrag(m_startPositions, m_index, target);
    // Dividers ahead of the drag move first, so none is pushed through its neighbour.
    const bool movingDown = target >= split->positionOfDivider(m_index);
    const int n = int(positions.size());
    for (int step = 0; step < n; ++step) {
        // With three dividers the order is 2, 1, 0 on the way down and 0, 1, 2 on the way up.
        const int i = movingDown ? n - 1 - step : step;
        split->setPositionOfDivider(i, positions[size_t(i)]);
    }
}

void QMInspectorHeaderButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // Cleared before click(), so that whatever the click sets off finds no drag in progress.
    m_pressed = false;
    setDown(false);
    // A press that never travelled is a click.
    if (m_drag.release(rect().contains(event->position().toPoint())))
        click();
}
