/*
 * Holds controls in slots numbered 1 to 4; other numbers read as null and are ignored when set.
 */
#include "ui/controls/QMPlainFlippedView.h"

#include <QLineEdit>

QWidget *QMPlainFlippedView::control(int number) const
{
    return number >= 1 && number <= 4 ? m_controls[number - 1].data() : nullptr;
}

void QMPlainFlippedView::setControl(int number, QWidget *control)
{
    if (number >= 1 && number <= 4)
        m_controls[number - 1] = control;
}
