#include "ui/controls/QMCenterTextFieldCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

void QMCenterTextFieldCell::drawInteriorWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    const qm::Rect r = frame.offsetBy(0, 3);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = m_textColor;
    c.saveGState();
    c.clipToRect(r);
    QMControlDrawing::drawUpright(c, r, [&] { QMArtworkDrawing::drawTextFromTop(c, stringValue(), r, style); });
    c.restoreGState();
}
