/*
 * Draws a rounded rectangle about twice the button's size and shifts it so that one corner lies in
 * view, the widget's edges cutting off the rest. The checked state sets the rounding and the
 * corner's name sets the shift.
 */
#include "ui/controls/QMRoundCornerButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMRoundCornerButton::QMRoundCornerButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

void QMRoundCornerButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    const double w = frame.width(), h = frame.height();
    const double radius = isChecked() ? 6 : 0;
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    c.saveGState();
    // For a 24 × 24 button the path spans 2.5 to 41.5. "lt" moves its left edge to 4.5, and "rt"
    // moves its right edge to 19.5, the mirrored place.
    if (m_corner == QLatin1String("lt"))
        c.translateCTM(2, 2);
    else if (m_corner == QLatin1String("rt"))
        c.translateCTM(2 - w, 2);
    else if (m_corner == QLatin1String("lb"))
        c.translateCTM(2, 2 - h);
    else if (m_corner == QLatin1String("rb"))
        c.translateCTM(2 - w, 2 - h);
    qm::Rect r = frame.insetBy(2, 2);
    r.size.width *= 2;
    r.size.height *= 2;
    r = r.insetBy(0.5, 0.5);
    const qm::BezierPath path = qm::BezierPath::roundedRect(r, radius, radius);
    QMArtworkDrawing::fillWithGradient(c, path, QMStylebook::inspectorButtonGradient(), 90);
    QMArtworkDrawing::stroke(c, path, QMStylebook::borderColor());
    // The dividers lie at 21.5 before the shift: "lt" shows them at 23.5, its last pixel, while
    // "rb" has them at -0.5, out of view, so adjoining buttons share one line.
    QMArtworkDrawing::strokeLine(c, {r.minX() + 0.5, r.midY() - 0.5}, {r.maxX() - 0.5, r.midY() - 0.5},
                                 QMStylebook::borderColor());
    QMArtworkDrawing::strokeLine(c, {r.midX() - 0.5, r.minY() + 0.5}, {r.midX() - 0.5, r.maxY() - 0.5},
                                 QMStylebook::borderColor());
    if (isHighlighted()) {
        // Tints only what is already painted; restoring the state below ends this blend mode.
        c.setBlendMode(qm::BlendMode::SourceAtop);
        QMArtworkDrawing::fill(c, qm::BezierPath::rect(r), QMStylebook::darkHighlightOverlay());
    }
    c.restoreGState();
    QMControlDrawing::endEnabledLayer(c);
}
