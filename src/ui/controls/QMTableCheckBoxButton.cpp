/*
 * Draws a checkable box in three layers: border, fill, then the check mark. Press, editability and
 * check state decide colours and mark; the widget's size plays no part.
 */
#include "ui/controls/QMTableCheckBoxButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMVariableCellStyle.h"

QMTableCheckBoxButton::QMTableCheckBoxButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

void QMTableCheckBoxButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Color fill = isHighlighted() ? QMVariableCellStyle::pressedFill() : QMVariableCellStyle::fill();
    const qm::Color border = QMVariableCellStyle::border(m_editable);
    QMArtworkDrawing::stroke(c, qm::BezierPath::roundedRect({2.5, 3.5, 12, 12}, 3, 3), border);
    QMArtworkDrawing::fill(c, qm::BezierPath::roundedRect({3, 4, 11, 11}, 3.5, 3.5), fill);
    // The mark's tip at (16, 1.5) reaches past the box, whose border path ends at x 14.5 and
    // starts at y 3.5.
    if (isChecked())
        QMArtworkDrawing::stroke(c, QMArtworkDrawing::polyline({{6, 8}, {8.5, 11.5}, {16, 1.5}}), border, 1.5,
                                 qm::LineCap::Butt, qm::LineJoin::Round);
}
