/*
 * Connects the click to a tool tip shown immediately, without hover delay.
 */
#include "ui/controls/QMHelpButton.h"

#include <QCursor>
#include <QToolTip>

QMHelpButton::QMHelpButton(QWidget *parent) : QMButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] { QToolTip::showText(QCursor::pos(), toolTip(), this); });
}
