/*
 * Draws one line of text in a cell, shortened beforehand to the cell's width by a binary search
 * over the measured widths.
 */
#include "ui/controls/QMCenterTextFieldCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QString QMCenterTextFieldCell::titleTruncatedToWidth(const QString &title, const qm::Font &font, double width)
{
    if (QMArtworkDrawing::textWidth(title, font) <= width)
        return title;
    // The longest head that fits with the ellipsis; the ellipsis alone when nothing does.
    const QString ellipsis(QChar(0x2026));
    // The head of length fits is known to fit, or is empty; the one of length tooLong does not.
    // With 8 characters of which 5 fit, the search tries 4, 6 and 5 and stops at 5 and 6.
    qsizetype fits = 0, tooLong = title.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (QMArtworkDrawing::textWidth(title.left(middle) + ellipsis, font) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return title.left(fits) + ellipsis;
}

void QMCenterTextFieldCell::drawInteriorWithFrame(qm::DrawingContext &c, const qm::Rect &frame) const
{
    const qm::Rect r = frame.offsetBy(0, 3);
    QMArtworkDrawing::TextStyle style;
    style.font = QMArtworkDrawing::systemFont(QMArtworkDrawing::kSmallSystemFontSize);
    style.color = m_textColor;
    c.saveGState();
    // In a very narrow cell even the ellipsis alone can be too wide; the clip cuts it.
    c.clipToRect(r);
    const QString title = titleTruncatedToWidth(stringValue(), style.font, r.width());
    QMControlDrawing::drawUpright(c, r, [&] { QMArtworkDrawing::drawTextFromTop(c, title, r, style); });
    c.restoreGState();
}
