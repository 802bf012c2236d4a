/*
 * Draws the box first and then the title over it, with colours chosen by the editable flag.
 */
#include "ui/controls/QMVariableTextCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"
#include "ui/controls/QMVariableCellStyle.h"

void QMVariableTextCell::drawWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    // The half-point inset keeps a one-point stroke inside the frame.
    const qm::BezierPath box = qm::BezierPath::roundedRect(frame.insetBy(0.5, 0.5), 3.5, 3.5);
    QMArtworkDrawing::fill(c, box, QMVariableCellStyle::fill());
    QMArtworkDrawing::stroke(c, box, QMVariableCellStyle::border(m_editable));
    c.saveGState();
    // Set after the box is drawn, so only the title fades; the restore below keeps it from later
    // drawing.
    if (!m_editable)
        c.setAlpha(0.6);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(10);
    style.color = QMVariableCellStyle::text(m_editable);
    style.alignment = qm::TextAlignment::Center;
    // 2 points lower, 3 in at the sides.
    const qm::Rect r = frame.offsetBy(0, 2).insetBy(3, 0);
    // Text would appear upside down in flipped coordinates without this.
    QMControlDrawing::drawUpright(c, r, [&] { QMArtworkDrawing::drawCenteredText(c, m_title, r, style); });
    c.restoreGState();
}
