/*
 * Draws a section's title by handing the inherited title drawing a shifted frame and a bold font;
 * the widget's own drawing goes through the same static function that other callers can use.
 */
#include "ui/inspectors/QMInspectorSectionText.h"

#include "artwork/QMArtworkDrawing.h"

QMInspectorSectionText::QMInspectorSectionText(const QString &text, QWidget *parent) : QMInspectorLabelText(text, parent)
{
}

void QMInspectorSectionText::drawSectionText(qm::DrawingContext &c, const qm::Rect &frame, const QString &title,
                                             qm::TextAlignment alignment)
{
    // The width shrinks by the 6.5 shift, so the right edge stays put: 100 wide becomes 93.5.
    drawTitleText(c, {frame.minX() + 6.5, frame.minY() + 0.5, frame.width() - 6.5, frame.height()}, title,
                  QMArtworkDrawing::boldSystemFont(QMArtworkDrawing::kSystemFontSize), alignment);
}

void QMInspectorSectionText::drawTitle(qm::DrawingContext &c, const qm::Rect &frame) const
{
    drawSectionText(c, frame, text(), alignment());
}
