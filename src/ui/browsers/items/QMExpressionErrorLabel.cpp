/*
 * Shows a clickable word in the stylebook's invalid colour, hidden until its user shows it; a left
 * press runs the stored action, and without an action the press does nothing.
 */
#include "ui/browsers/items/QMExpressionErrorLabel.h"

#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMExpressionErrorLabel::QMExpressionErrorLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("expressionErrorLabel"));
    setText(QStringLiteral("Error"));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QMControlDrawing::qColor(QMStylebook::invalidColor()));
    setPalette(colours);
    setCursor(Qt::PointingHandCursor);
    hide();
}

void QMExpressionErrorLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_action)
        m_action();
}
