/*
 * Paints one segment of a button row and makes it latch when clicked. The side string picks the
 * bezel's rectangle, its rounded corners and its icon, while the checked and highlighted states
 * pick the fill, shadow and darkening. The event handlers turn input away once the segment is on,
 * and nextCheckState can switch it on but not off.
 */
#include "ui/controls/QMSegmentedButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMIcons.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

QMSegmentedButton::QMSegmentedButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

qm::Rect QMSegmentedButton::shapeRect(const QString &side, qm::Size size)
{
    // Sides differ by a few units. In a 34 by 24 frame, left spans x 1.5 to 34.5, right 0.5 to
    // 32.5 and middle 0.5 to 34.5; each is 21 high.
    const double w = size.width, h = size.height;
    if (side == QLatin1String("left"))
        return {1.5, 0.5, w - 1, h - 3};
    if (side == QLatin1String("right"))
        return {0.5, 0.5, w - 2, h - 3};
    return {0.5, 0.5, w, h - 3};
}

void QMSegmentedButton::drawControl(qm::DrawingContext &c) const
{
    const qm::Rect frame = bounds();
    QMControlDrawing::beginEnabledLayer(c, isEnabled());
    // The shape is laid out from the top (y down), as the button draws flipped.
    c.saveGState();
    // Moving by the height and then negating y maps y to height - y.
    c.translateCTM(0, frame.height());
    c.scaleCTM(1, -1);
    const qm::Rect r = shapeRect(m_segmentSide, frame.size);
    unsigned corners = 0;
    if (m_segmentSide == QLatin1String("left"))
        corners = QMArtworkDrawing::TopLeft | QMArtworkDrawing::BottomLeft;
    else if (m_segmentSide == QLatin1String("right"))
        corners = QMArtworkDrawing::TopRight | QMArtworkDrawing::BottomRight;
    const qm::BezierPath shape = corners ? QMArtworkDrawing::roundedRect(r, 3, corners) : qm::BezierPath::rect(r);
    if (!isHighlighted())
        QMArtworkDrawing::fillWithShadow(c, shape, QMStyle::controlButtonShadow().color, QMStyle::controlButtonShadow());
    if (isChecked()) {
        QMArtworkDrawing::fillWithGradient(c, shape, QMStyle::buttonGradientHighlighted(), 90);
        QMArtworkDrawing::drawInnerShadow(c, shape, QMStyle::buttonInnerShadow());
    } else {
        QMArtworkDrawing::fillWithGradient(c, shape, QMStyle::buttonGradient(), 90);
        QMArtworkDrawing::drawInnerShadow(c, shape, QMStyle::highlightInnerShadow());
        QMArtworkDrawing::stroke(c, shape, QMStyle::controlBorder());
    }
    QMArtworkDrawing::stroke(c, shape, QMStyle::controlBorder());
    qm::BezierPath icon;
    if (m_segmentSide == QLatin1String("left"))
        icon = QMIcons::pathForLeftAlignTextIconForRect(r);
    else if (m_segmentSide == QLatin1String("right"))
        icon = QMIcons::pathForRightAlignTextIconForRect(r);
    else if (m_segmentSide == QLatin1String("middle"))
        icon = QMIcons::pathForMiddleAlignTextIconForRect(r);
    if (!icon.isEmpty())
        QMArtworkDrawing::stroke(c, icon, isChecked() ? QMStyle::innerShadowColorLight() : QMStyle::symbolColor());
    c.restoreGState();
    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, frame);
    QMControlDrawing::endEnabledLayer(c);
}

void QMSegmentedButton::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the event passes it to the parent and keeps the button from going down.
    if (isChecked()) {
        event->ignore();
        return;
    }
    QMControlButton::mousePressEvent(event);
}

void QMSegmentedButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after a refused press is refused too. If the button was switched on while held
    // down, isDown still holds and the base class gets the release, so it can finish the press.
    if (isChecked() && !isDown()) {
        event->ignore();
        return;
    }
    QMControlButton::mouseReleaseEvent(event);
}

void QMSegmentedButton::keyPressEvent(QKeyEvent *event)
{
    // This turns away every key, not just the ones that click, so the parent gets them.
    if (isChecked()) {
        event->ignore();
        return;
    }
    QMControlButton::keyPressEvent(event);
}

void QMSegmentedButton::nextCheckState()
{
    // On stays on: only another segment of the group turns it off.
    if (!isChecked())
        setChecked(true);
}
