/*
 * Draws a checkable button as an eye whose look follows the checked state. drawControl()
 * translates the widget's state into the arguments of the static drawEye(), which can thus paint
 * the same eye without a widget. eyeOutline() and drawEye() both take their coordinates from
 * eyeFrame(), so lens, iris and pupil stay centred on one point.
 */
#include "ui/shell/QMShowWarningButtonCell.h"

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

QMShowWarningButtonCell::QMShowWarningButtonCell(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
    setFixedSize(26, 20);
}

namespace {

// Moves the frame so that the lens sits in place: a 26 by 20 frame at the origin gives x 0.5, y 3,
// width 30 and height 15, and the lens centre, at minX + 11 and maxY - 6.5, lands on (11.5, 11.5).
qm::Rect eyeFrame(const qm::Rect &frame)
{
    qm::Rect f = frame.insetBy(-2, 2.5);
    f.origin.x += 2.5;
    f.origin.y += 0.5;
    return f;
}

} // namespace

qm::BezierPath QMShowWarningButtonCell::eyeOutline(const qm::Rect &frame)
{
    const qm::Rect f = eyeFrame(frame);
    const double x0 = f.minX();
    const double y1 = f.maxY();
    qm::BezierPath path;
    path.moveTo({x0 + 19.5, y1 - 6.5});
    path.curveTo({x0 + 11, y1 - 11}, {x0 + 19.5, y1 - 6.5}, {x0 + 15.25, y1 - 11});
    path.curveTo({x0 + 2.5, y1 - 6.5}, {x0 + 6.75, y1 - 11}, {x0 + 2.5, y1 - 6.5});
    path.curveTo({x0 + 11, y1 - 2}, {x0 + 2.5, y1 - 6.5}, {x0 + 6.75, y1 - 2});
    path.curveTo({x0 + 19.5, y1 - 6.5}, {x0 + 15.25, y1 - 2}, {x0 + 19.5, y1 - 6.5});
    path.closePath();
    return path;
}

void QMShowWarningButtonCell::drawEye(qm::DrawingContext &c, const qm::Rect &frame, int state, bool enabled,
                                      bool highlighted)
{
    const qm::Rect f = eyeFrame(frame);
    c.saveGState();
    c.setAlpha(enabled ? 1.0 : 0.6);
    c.beginTransparencyLayer();
    qm::BezierPath eye = eyeOutline(frame);
    const qm::Point centre(f.minX() + 11, f.maxY() - 6.5);
    if (state == 1) {
        // The iris runs against the outline and the pupil with the iris: a ring-shaped gap.
        // The outline runs clockwise (y up); counter-clockwise circles.
        qm::BezierPath circles;
        circles.appendBezierPathWithArcWithCenter(centre, 3.85, 0, 360, false);
        circles.closePath();
        qm::BezierPath pupil;
        pupil.appendBezierPathWithArcWithCenter(centre, 2.2, 0, 360, false);
        pupil.closePath();
        eye.append(circles);
        eye.append(pupil);
        // The winding sums to -1 in the lens, 0 between the circles and +1 in the pupil, so within
        // the eye the non-zero rule leaves only the band from radius 2.2 to 3.85 unfilled.
        eye.setWindingRule(qm::WindingRule::NonZero);
        QMArtworkDrawing::fill(c, eye, qm::Color{0.986, 0.629, 0.131, 1});
    } else if (state == 0) {
        QMArtworkDrawing::fillWithGradient(c, eye, QMStyle::outlineIconGradient(), -90);
    }
    if (highlighted)
        QMControlDrawing::darkenPressed(c, f);
    c.endTransparencyLayer();
    c.restoreGState();
}

void QMShowWarningButtonCell::drawControl(qm::DrawingContext &context) const
{
    drawEye(context, bounds(), isChecked() ? 1 : 0, isEnabled(), isDown());
}
