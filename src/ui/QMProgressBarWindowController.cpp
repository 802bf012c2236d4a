/*
 * Keeps at most one reusable busy sheet per window through its two static functions. Showing finds
 * or creates the sheet among the window's direct children, and hiding leaves it there for the next
 * time.
 */
#include "ui/QMProgressBarWindowController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/QMProgressWindowController.h"

QMProgressBarWindowController::QMProgressBarWindowController(QWidget *window)
    : QDialog(window, Qt::Dialog)
{
    setObjectName(QStringLiteral("progressBarSheet"));
    setWindowTitle(QStringLiteral("Progress"));
    setFixedWidth(320);
    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(QStringLiteral("Working\u2026"), this);
    m_indicator = new QProgressBar(this);
    // An empty range animates on its own.
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    layout->addWidget(m_label);
    layout->addWidget(m_indicator);
}

QMProgressBarWindowController *QMProgressBarWindowController::showOnWindow(QWidget *window)
{
    if (!window)
        return nullptr;
    // Searched by type among direct children only, so a sheet belonging to a nested dialog is not
    // mistaken for this window's.
    auto *sheet = window->findChild<QMProgressBarWindowController *>(QString(), Qt::FindDirectChildrenOnly);
    if (!sheet)
        sheet = new QMProgressBarWindowController(window);
    // Beginning a visible sheet again would move it back to its starting place.
    if (sheet->isVisible())
        return sheet;
    QMProgressWindowController::beginSheet(sheet, window);
    return sheet;
}

void QMProgressBarWindowController::hideOnWindow(QWidget *window)
{
    if (!window)
        return;
    if (auto *sheet = window->findChild<QMProgressBarWindowController *>(QString(), Qt::FindDirectChildrenOnly))
        sheet->hide();
}

void QMProgressBarWindowController::closeEvent(QCloseEvent *event)
{
    // With reject() empty as well, neither the close box nor Escape ends the sheet; hide() goes
    // through neither and still works.
    event->ignore();
}
