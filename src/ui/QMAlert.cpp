/*
 * Makes message boxes that take the application style's standard palette and fill their own
 * background. The static makers return an unshown box owned by the caller, and the error variant
 * adds text, warning icon and OK button.
 */
#include "ui/QMAlert.h"

#include <QApplication>
#include <QStyle>

QMAlert::QMAlert(QWidget *parent) : QMessageBox(parent)
{
    setPalette(QApplication::style()->standardPalette());
    setAutoFillBackground(true);
}

std::unique_ptr<QMAlert> QMAlert::alert(QWidget *parent)
{
    return std::make_unique<QMAlert>(parent);
}

std::unique_ptr<QMAlert> QMAlert::alertWithError(const QString &description, const QString &reason, QWidget *parent)
{
    auto alert = QMAlert::alert(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(description);
    alert->setInformativeText(reason);
    alert->addButton(QMessageBox::Ok);
    return alert;
}
