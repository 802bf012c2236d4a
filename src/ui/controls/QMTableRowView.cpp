/*
 * Each setter stores its value, runs the rowStateChanged() hook and only then schedules a repaint,
 * so an override of the hook already sees the new state. Both happen even when the value is
 * unchanged. Painting goes through the virtual drawControl, so a subclass can replace the picture
 * and still call drawSelectionInRect for the highlight.
 */
#include "ui/controls/QMTableRowView.h"

#include <QPaintEvent>

#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMTableView.h"

QMTableRowView::QMTableRowView(QWidget *parent) : QWidget(parent) {}

void QMTableRowView::setSelected(bool selected)
{
    m_selected = selected;
    rowStateChanged();
    update();
}

void QMTableRowView::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    rowStateChanged();
    update();
}

void QMTableRowView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    m_style = style;
    rowStateChanged();
    update();
}

void QMTableRowView::drawSelectionInRect(qm::DrawingContext &context) const
{
    if (m_style == HighlightNone)
        return;
    QMTableView::drawHighlightInRect(context, qm::Rect(0, 0, width(), height()), m_emphasized);
}

void QMTableRowView::drawControl(qm::DrawingContext &context) const
{
    if (m_selected)
        drawSelectionInRect(context);
}

void QMTableRowView::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, true, event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) { drawControl(c); });
}
