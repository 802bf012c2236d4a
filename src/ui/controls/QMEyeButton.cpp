/*
 * Draws the eye as one lens path and picks its form from the checked and hovered states. The
 * clickable area is separate from the drawing: hitButton accepts every point. The hover and
 * selection setters ask for a repaint, so a state change shows at once.
 */
#include "ui/controls/QMEyeButton.h"

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"
#include "ui/controls/QMControlDrawing.h"

QMEyeButton::QMEyeButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

void QMEyeButton::drawControl(qm::DrawingContext &c) const
{
    // At the size hint of 20 by 16 this gives u = -2.5 and b = 14: the lens runs from x 0 to 17
    // and y 3 to 12, about the centre (8.5, 7.5).
    const qm::Rect r = bounds().insetBy(-2, 2.5).offsetBy(-0.5, 0.5);
    const double u = r.minX(), b = r.maxY();
    qm::BezierPath path;
    path.moveTo({u + 19.5, b - 6.5});
    path.curveTo({u + 11, b - 11}, {u + 19.5, b - 6.5}, {u + 15.25, b - 11});
    path.curveTo({u + 2.5, b - 6.5}, {u + 6.75, b - 11}, {u + 2.5, b - 6.5});
    path.curveTo({u + 11, b - 2}, {u + 2.5, b - 6.5}, {u + 6.75, b - 2});
    path.curveTo({u + 19.5, b - 6.5}, {u + 15.25, b - 2}, {u + 19.5, b - 6.5});
    path.closePath();
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    const qm::Color &color = m_selected ? QMStylebook::tableTextColorSelected() : QMStylebook::buttonSymbolColor();
    if (isChecked() && m_hovered) {
        qm::BezierPath open = path;
        const qm::Point eye(u + 11, b - 6.5);
        // Lens, ring and pupil: the ring between the two circles stays open.
        open.append(qm::BezierPath::oval({eye.x - 3.5, eye.y - 3.5, 7, 7}));
        open.append(qm::BezierPath::oval({eye.x - 2, eye.y - 2, 4, 4}));
        c.setFillColor(color);
        c.fillPath(open, qm::WindingRule::EvenOdd);
    } else if (!isChecked()) {
        QMArtworkDrawing::fill(c, path, color);
    }
    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, r);
    QMControlDrawing::endEnabledLayer(c);
}
