/*
 * Hands a placeholder's size rules, position and visibility to the controller's view, then retires
 * the placeholder.
 */
#include "ui/controls/QMViewController.h"

#include <QLayout>

QMViewController::QMViewController(QObject *parent) : QObject(parent)
{
}

QMViewController::~QMViewController() = default;

void QMViewController::awakeFromNib()
{
    QWidget *placeholder = m_placeholder;
    // Cleared before the checks, so a second call finds no placeholder and does nothing.
    m_placeholder = nullptr;
    if (!placeholder || !m_view)
        return;
    QWidget *parent = placeholder->parentWidget();
    m_view->setSizePolicy(placeholder->sizePolicy());
    m_view->setMinimumSize(placeholder->minimumSize());
    m_view->setMaximumSize(placeholder->maximumSize());
    if (parent && parent->layout() && parent->layout()->indexOf(placeholder) >= 0) {
        // replaceWidget hands back the old layout item, which the caller must delete.
        delete parent->layout()->replaceWidget(placeholder, m_view);
    } else {
        m_view->setParent(parent);
        m_view->setGeometry(placeholder->geometry());
        // The same place among the siblings: right above the placeholder.
        m_view->stackUnder(placeholder);
    }
    // isHidden() reads the explicit hide flag, so it works before the window is shown.
    if (!placeholder->isHidden())
        m_view->show();
    placeholder->hide();
    placeholder->deleteLater();
}
