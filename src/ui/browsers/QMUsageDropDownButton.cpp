/*
 * Fetches a fresh menu on each left press and installs it before the base class handles that
 * press.
 */
#include "ui/browsers/QMUsageDropDownButton.h"

#include <QMenu>
#include <QMouseEvent>

QMUsageDropDownButton::QMUsageDropDownButton(QWidget *parent) : QMDropDownButtonCell(parent)
{
}

void QMUsageDropDownButton::menuDidChangeSelection(QAction *item)
{
    // A command, not a choice to show.
    emit activated(item);
}

void QMUsageDropDownButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    QMenu *menu = m_menuProvider ? m_menuProvider() : nullptr;
    if (!menu || menu->isEmpty()) {
        // An empty menu never reaches setMenu, so it is deleted here; deleting null does nothing.
        delete menu;
        return;
    }
    menu->setMinimumWidth(width() - 12);
    setMenu(menu);
    QMDropDownButtonCell::mousePressEvent(event);
}
