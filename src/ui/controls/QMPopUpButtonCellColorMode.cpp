/*
 * Shifts and widens the inherited title rectangle: a button 100 wide from x 0 gets 3 to 87 instead
 * of 8 to 80.
 */
#include "ui/controls/QMPopUpButtonCellColorMode.h"

QMPopUpButtonCellColorMode::QMPopUpButtonCellColorMode(QWidget *parent) : QMPopUpButton(parent)
{
}

qm::Rect QMPopUpButtonCellColorMode::titleRect(const qm::Rect &) const
{
    const qm::Rect standard = QMPopUpButton::titleRect(bounds());
    return {standard.minX() - 5, standard.minY(), standard.width() + 12, standard.height()};
}
