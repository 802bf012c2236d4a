/*
 * Paints the popover's gradient through a rounded clip, inside a transparency layer, with the
 * colours and margin of its appearance.
 */
#include "ui/controls/QMPopoverView.h"

#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/Gradient.h"

QMPopoverView::QMPopoverView(QWidget *parent) : QMControlView(parent)
{
}

qm::Rect QMPopoverView::backgroundRect() const
{
    return bounds().insetBy(m_appearance.margin, m_appearance.margin);
}

void QMPopoverView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    const qm::Rect b = bounds();
    const qm::BezierPath shape = qm::BezierPath::roundedRect(backgroundRect(), kDrawnCornerRadius, kDrawnCornerRadius);
    context.saveGState();
    context.beginTransparencyLayer();
    context.saveGState();
    context.clipToPath(shape);
    // The gradient spans the full bounds, not the inset shape: with a height of 126 and a margin
    // of 5 it runs from 0 to 126 and the shape shows 5 to 121.
    context.drawLinearGradient(qm::Gradient{{m_appearance.color1, m_appearance.color2}, {}}, {b.midX(), b.minY()}, {b.midX(), b.maxY()},
                               qm::GradientDrawsBeyondBothEnds);
    context.restoreGState();
    context.endTransparencyLayer();
    context.restoreGState();
}
