/*
 * Draws a caption and passes mouse clicks on it to an optional button. paintEvent() hands the
 * whole widget rectangle to the virtual drawTitle(), so a subclass can change the look by
 * overriding that and isFlipped() while the click handling stays the same.
 */
#include "ui/inspectors/QMInspectorLabelText.h"

#include <QMouseEvent>
#include <QPaintEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMInspectorLabelText::QMInspectorLabelText(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {}

void QMInspectorLabelText::setText(const QString &text)
{
    m_text = text;
    update();
}

void QMInspectorLabelText::setAlignment(qm::TextAlignment alignment)
{
    m_alignment = alignment;
    update();
}

// A frame of 100 × 16 at the origin becomes a title rectangle 96 wide, starting at (2, 1).
void QMInspectorLabelText::drawLabelText(qm::DrawingContext &c, const qm::Rect &frame, const QString &title,
                                         qm::TextAlignment alignment)
{
    // A borderless text cell's title rectangle leaves 2 points each side.
    drawTitleText(c, frame.insetBy(2, 0).offsetBy(0, 1), title,
                  QMArtworkDrawing::systemFont(labelFontSize()), alignment);
}

double QMInspectorLabelText::labelFontSize()
{
    return QMControlDrawing::readableTextSize(QMArtworkDrawing::kLabelFontSize);
}

void QMInspectorLabelText::drawTitleText(qm::DrawingContext &c, const qm::Rect &r, const QString &title,
                                         const qm::Font &font, qm::TextAlignment alignment)
{
    QMArtworkDrawing::TextStyle style;
    style.font = font;
    style.color = QMStylebook::staticTextColor();
    style.alignment = alignment;
    // The text is laid out from the top of the rectangle; drawUpright() wraps the drawing because
    // views may be flipped or not.
    QMControlDrawing::drawUpright(c, r, [&] { QMArtworkDrawing::drawTextFromTop(c, title, r, style); });
}

void QMInspectorLabelText::drawTitle(qm::DrawingContext &c, const qm::Rect &frame) const
{
    drawLabelText(c, frame, m_text, m_alignment);
}

void QMInspectorLabelText::paintEvent(QPaintEvent *event)
{
    QMControlDrawing::paint(this, isFlipped(), event->rect(), [this](qm::DrawingContext &c, const qm::Rect &) {
        drawTitle(c, {0, 0, double(width()), double(height())});
    });
}

void QMInspectorLabelText::mousePressEvent(QMouseEvent *event)
{
    // Without a delegate, or with a disabled one, the press goes to QWidget, which ignores it so
    // that the parent widget can have it.
    if (!m_forwarder.press(event, m_clickDelegate))
        QWidget::mousePressEvent(event);
}

void QMInspectorLabelText::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_forwarder.release(event))
        QWidget::mouseReleaseEvent(event);
}
