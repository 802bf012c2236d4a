/*
 * Draws one section's slice of its box, keeps the section's shown and active states in step, and
 * passes clicks on. A closed box and a section that does not apply both go through showOrHide,
 * which ends in setIsActive; that wraps the change in the panel's begin and end calls. A press
 * posts the close-popovers notice before any click is forwarded.
 */
#include "ui/inspectors/QMInspectorView.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPaintEvent>

#include "artwork/QMStylebook.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/QMClosePopovers.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/inspectors/QMInspectorViewController.h"

QMInspectorView::QMInspectorView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background first, so paintEvent has to cover the whole view.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMInspectorViewController *QMInspectorView::inspectorController() const
{
    return static_cast<QMInspectorViewController *>(m_inspectorController.data());
}

void QMInspectorView::setInspectorController(QMInspectorViewController *panel)
{
    m_inspectorController = panel;
}

void QMInspectorView::setIsActive(bool active)
{
    if (active == m_isActive)
        return;
    QPointer<QMInspectorViewController> panel = inspectorController();
    if (panel)
        panel->beginInspectorRefresh();
    // Changed between the two calls, so that a layout brought on by the end call reads the new
    // state.
    m_isActive = active;
    if (panel)
        panel->endInspectorRefresh();
}

void QMInspectorView::setSectionHidden(bool hidden)
{
    m_sectionHidden = hidden;
    showOrHide();
}

void QMInspectorView::setApplies(bool applies)
{
    m_applies = applies;
    showOrHide();
}

void QMInspectorView::showOrHide()
{
    const bool hidden = m_sectionHidden || !m_applies;
    // Out of the column a shown view would become a window of its own; the layout shows it.
    if (hidden || parentWidget())
        setHidden(hidden);
    setIsActive(!hidden);
}

void QMInspectorView::setOffset(double offset)
{
    // update() merely schedules a paint, so the new offset is in place by the time it runs.
    if (offset != m_offset)
        update();
    m_offset = offset;
}

void QMInspectorView::setBoxHeight(double height)
{
    if (height != m_boxHeight)
        update();
    m_boxHeight = height;
}

void QMInspectorView::paintEvent(QPaintEvent *event)
{
    // Not flipped: the box's frame starts `offset` below the view's bottom.
    QMControlDrawing::paint(this, false, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) {
        // With offset 20 and box height 100 the box spans -20 to 80 here; the view shows its own
        // part.
        QMStylebook::drawInspectorBox(c, qm::Rect(0, -m_offset, width(), m_boxHeight));
    });
}

void QMInspectorView::mousePressEvent(QMouseEvent *event)
{
    qm::NotificationCenter::defaultCenter().post(QMClosePopoversNotification(), window());
    if (event->position().x() < width() / 2.0 && m_forwarder.press(event, m_clickDelegate))
        return;
    QWidget::mousePressEvent(event);
}

void QMInspectorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_forwarder.release(event))
        QWidget::mouseReleaseEvent(event);
}
