#include "ui/controls/QMSegmentedButton.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "artwork/QMArtworkDrawing.h"
#include "platform/DrawingContext.h"
#include "theme/QMStyle.h"
#include "ui/controls/QMControlDrawing.h"

namespace {

// Three short lines of a text-alignment icon in the shape's rectangle (stand-in for the
// artwork's icon paths).
qm::BezierPath segmentAlignIconPath(const QString &side, const qm::Rect &r)
{
    qm::BezierPath path;
    const double mid = std::round(r.midX()), y0 = std::round(r.midY()) - 3.5;
    for (int i = 0; i < 3; ++i) {
        const double half = (i == 1) ? 3 : 5;
        double from = mid - half, to = mid + half;
        if (side == QLatin1String("left"))
            from = mid - 5, to = mid - 5 + 2 * half;
        else if (side == QLatin1String("right"))
            from = mid + 5 - 2 * half, to = mid + 5;
        path.moveTo({from, y0 + 3 * i + 0.5});
        path.lineTo({to, y0 + 3 * i + 0.5});
    }
    return path;
}

} // namespace

QMSegmentedButton::QMSegmentedButton(QWidget *parent) : QMControlButton(parent)
{
    setCheckable(true);
}

qm::Rect QMSegmentedButton::shapeRect(const QString &side, qm::Size size)
{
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
    if (m_segmentSide == QLatin1String("left") || m_segmentSide == QLatin1String("right")
        || m_segmentSide == QLatin1String("middle"))
        QMArtworkDrawing::stroke(c, segmentAlignIconPath(m_segmentSide, r),
                                 isChecked() ? QMStyle::innerShadowColorLight() : QMStyle::symbolColor());
    c.restoreGState();
    if (isHighlighted())
        QMControlDrawing::darkenPressed(c, frame);
    QMControlDrawing::endEnabledLayer(c);
}

void QMSegmentedButton::mousePressEvent(QMouseEvent *event)
{
    if (isChecked()) {
        event->ignore();
        return;
    }
    QMControlButton::mousePressEvent(event);
}

void QMSegmentedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (isChecked() && !isDown()) {
        event->ignore();
        return;
    }
    QMControlButton::mouseReleaseEvent(event);
}

void QMSegmentedButton::keyPressEvent(QKeyEvent *event)
{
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
