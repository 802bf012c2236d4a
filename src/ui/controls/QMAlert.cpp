/*
 * Makes message boxes that use the interface palette and are at least wide enough for their title.
 * The width is checked when the box is shown and again on each resize while it is visible, since
 * the base class sizes the box first in both cases.
 */
#include "ui/controls/QMAlert.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include "ui/controls/QMInterfacePalette.h"

QMAlert::QMAlert(QWidget *parent) : QMessageBox(parent)
{
    setPalette(QMInterfacePalette::palette());
    setAutoFillBackground(true);
}

int QMAlert::widthForTitle() const
{
    // Title fonts run up to a third wider than the interface's; the buttons and margins of a
    // title bar take about 150 pixels.
    const QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const QString text = windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : windowTitle();
    // A title that measures 300 pixels gives 300 * 4 / 3 + 150 = 550. Multiplying before dividing
    // keeps the integer result from losing the third.
    return QFontMetrics(title).horizontalAdvance(text) * 4 / 3 + 150;
}

void QMAlert::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    if (width() < widthForTitle())
        setFixedWidth(widthForTitle());
}

void QMAlert::resizeEvent(QResizeEvent *event)
{
    QMessageBox::resizeEvent(event);
    // Setting the width causes another resize, which ends here because the width then suffices.
    // Before the box is visible, showEvent does the check.
    if (isVisible() && width() < widthForTitle())
        setFixedWidth(widthForTitle());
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
