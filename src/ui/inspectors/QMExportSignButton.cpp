/*
 * Paints a round plus or minus button by hand, sized to the widget, with no part of the native
 * button look.
 */
#include "ui/inspectors/QMExportSignButton.h"

#include <QPainter>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMExportSignButton::QMExportSignButton(Sign sign, QWidget *parent) : QAbstractButton(parent), m_sign(sign) {}

void QMExportSignButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = QMControlDrawing::qColor(QMStylebook::staticTextColor());
    // Multiplies the text colour's own alpha, so a theme colour that is already translucent stays
    // so.
    colour.setAlphaF(colour.alphaF() * (isDown() ? 1.0f : 0.7f));
    painter.setPen(QPen(colour, 1.2));
    // The circle shrinks with the widget, but the sign keeps a fixed arm of 3.5 on each side of
    // the centre.
    const QRectF circle = QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.drawEllipse(circle);
    const QPointF c = circle.center();
    painter.drawLine(QPointF(c.x() - 3.5, c.y()), QPointF(c.x() + 3.5, c.y()));
    if (m_sign == Sign::Plus)
        painter.drawLine(QPointF(c.x(), c.y() - 3.5), QPointF(c.x(), c.y() + 3.5));
}
