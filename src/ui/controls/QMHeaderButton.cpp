/*
 * Draws an inspector header that also serves as the handle of a splitter's divider. A press
 * records the pointer and the divider's position, moves turn the pointer's travel into new
 * positions, and the release decides whether the gesture was a click. The three mouse handlers
 * replace the base class's own, so they keep the down state themselves. Without a splitter the
 * position reads as 0 and setting it does nothing.
 */
#include "ui/controls/QMHeaderButton.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QSplitter>

#include "artwork/QMIcons.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlCursors.h"
#include "ui/controls/QMCursorConversion.h"
#include "ui/controls/QMControlDrawing.h"

QMHeaderButton::QMHeaderButton(QWidget *parent) : QMControlButton(parent) {}

// The sum of the pane sizes up to and including m_index, without handle widths: sizes 100, 200,
// 300 and index 1 give 300.
double QMHeaderButton::dividerPosition() const
{
    if (!m_splitView)
        return 0;
    const QList<int> sizes = m_splitView->sizes();
    double position = 0;
    for (int i = 0; i <= m_index && i < sizes.size(); ++i)
        position += sizes[i];
    return position;
}

void QMHeaderButton::setDividerPosition(double position)
{
    if (!m_splitView)
        return;
    QList<int> sizes = m_splitView->sizes();
    // A pane must follow the indexed one to take up what it gains or loses.
    if (m_index < 0 || m_index + 1 >= sizes.size())
        return;
    double before = 0;
    for (int i = 0; i < m_index; ++i)
        before += sizes[i];
    // Only the two panes beside the divider change, and their sum stays the same. With sizes 100,
    // 200, 300 and index 1, position 350 gives 100, 250, 250; position 50 is clamped and gives
    // 100, 0, 500.
    const int pair = sizes[m_index] + sizes[m_index + 1];
    const int upper = std::clamp(int(std::lround(position - before)), 0, pair);
    sizes[m_index] = upper;
    sizes[m_index + 1] = pair - upper;
    m_splitView->setSizes(sizes);
}

void QMHeaderButton::drawControl(qm::DrawingContext &c) const
{
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    QMStylebook::drawInspectorHeader(c, bounds(), QString(), isHighlighted());
    QMControlDrawing::endEnabledLayer(c);
}

void QMHeaderButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    m_tracking = true;
    // Screen points stay comparable between events even if moving the divider moves the button.
    m_drag.press(QMControlDrawing::screenPoint(event), dividerPosition());
    setDown(true);
}

void QMHeaderButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking)
        return;
    if (const std::optional<double> position = m_drag.move(QMControlDrawing::screenPoint(event))) {
        setDividerPosition(*position);
        // The position is read back, since clamping or the panes' minimum sizes can make it differ
        // from the one asked for.
        emit dividerMoved(dividerPosition());
        if (m_draggable)
            setCursor(cursorFromArtwork(QMIcons::cursorUpDown(devicePixelRatioF()), devicePixelRatioF()));
        setDown(true);
        update();
    }
}

void QMHeaderButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    // The gesture is ended in full before click(), so its slots find the button at rest.
    m_tracking = false;
    setDown(false);
    unsetCursor();
    if (m_drag.release(rect().contains(event->position().toPoint())))
        click();
    update();
}
