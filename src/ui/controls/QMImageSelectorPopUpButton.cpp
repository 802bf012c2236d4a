/*
 * Forwards the parent to the standard pop-up and sets nothing up.
 */
#include "ui/controls/QMImageSelectorPopUpButton.h"

QMImageSelectorPopUpButton::QMImageSelectorPopUpButton(QWidget *parent) : QMPopUpButton(parent)
{
}
