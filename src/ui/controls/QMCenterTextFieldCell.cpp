#include "ui/controls/QMCenterTextFieldCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"

void QMCenterTextFieldCell::drawInteriorWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    const qm::Rect r = frame.offsetBy(0, 3);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = m_textColor;
    c.saveGState();
    c.clipToRect(r);
    // The text is laid out y up: undo the flip around the frame.
    c.translateCTM(0, 2 * r.minY() + r.height());
    c.scaleCTM(1, -1);
    QMArtworkDrawing::drawTextFromTop(c, stringValue(), r, style);
    c.restoreGState();
}
