/*
 * Paints a radio button from layered fills at a fixed place at the left, with the title beside it.
 * The order matters: shadow, gradient, inner shadow and border build the ring, the dot goes on
 * top, and the pressed darkening covers them all.
 */
#include "ui/controls/QMRadioButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

QMRadioButton::QMRadioButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
    // Qt then unchecks the other auto-exclusive buttons of the same parent when this one is
    // checked.
    setAutoExclusive(true);
}

void QMRadioButton::drawControl(qm::DrawingContext &c) const
{
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    // The half coordinates put a one-point border on whole pixels.
    const qm::Rect ring(1.5, 0.5, 15, 15);
    const qm::BezierPath circle = qm::BezierPath::oval(ring);
    c.saveGState();
    if (isHighlighted())
        QMArtworkDrawing::fill(c, circle, QMStyle::controlBorder());
    else
        QMArtworkDrawing::fillWithShadow(c, circle, QMStyle::controlButtonShadow().color, QMStyle::controlButtonShadow());
    c.restoreGState();
    QMArtworkDrawing::fillWithGradient(c, circle, QMStyle::buttonGradient(), -90);
    QMArtworkDrawing::drawInnerShadow(c, circle, QMStyle::highlightInnerShadow());
    QMArtworkDrawing::stroke(c, circle, QMStyle::controlBorder());
    // Insetting 15 by 4.5 on each side leaves a dot 6 wide, from x 6 to 12.
    if (isChecked())
        QMArtworkDrawing::fill(c, qm::BezierPath::oval(ring.insetBy(4.5, 4.5)), QMStyle::symbolColor());
    // The 18 × 18 square ends before the title at x 20, which therefore keeps its brightness.
    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, {0, 0, 18, 18});
    if (!text().isEmpty()) {
        QMArtworkDrawing::TextStyle style;
        style.font = QMArtworkDrawing::systemFont(QMControlDrawing::readableTextSize(QMArtworkDrawing::kLabelFontSize));
        style.color = qm::Color::white(1);
        QMControlDrawing::drawUpright(c, bounds(), [&] {
            QMArtworkDrawing::drawCenteredText(c, text(), {20, double(height()) - 17, double(width()) - 20, 16}, style);
        });
    }
    QMControlDrawing::endEnabledLayer(c);
}
