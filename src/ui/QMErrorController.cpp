/*
 * Shows an error in a single reused panel and keeps the panel placed while the view's window moves
 * or resizes. Showing stores the error, rectangle and view; the event filter on that window passes
 * them to the panel again. Hiding keeps the panel and the filter for the next error.
 */
#include "ui/QMErrorController.h"

#include <QEvent>
#include <QLabel>

#include "ui/QMErrorPanel.h"

QMErrorController::QMErrorController(QObject *parent)
    : QObject(parent)
{
}

QMErrorController::~QMErrorController()
{
    // The panel's parent is the view's window, not this controller, so it needs its own delete.
    delete m_panel.data();
}

void QMErrorController::setErrorLabel(QLabel *label)
{
    m_errorLabel = label;
}

void QMErrorController::showError(const PLError &error, const QRect &rect, QWidget *view, Qt::Edge)
{
    if (!view)
        return;
    m_targetView = view;
    m_error = error;
    m_rect = rect;
    if (m_errorLabel)
        m_errorLabel->setText(error.message());
    QWidget *window = view->window();
    // A view in another window takes the panel along; setParent without the flags would reset
    // them.
    if (!m_panel)
        m_panel = new QMErrorPanel(window);
    else if (m_panel->parentWidget() != window)
        m_panel->setParent(window, m_panel->windowFlags());
    // A child window follows its parent: re-placed whenever the parent moves or resizes.
    if (m_followedWindow != window) {
        if (m_followedWindow)
            m_followedWindow->removeEventFilter(this);
        m_followedWindow = window;
        window->installEventFilter(this);
    }
    m_panel->showError(error, rect, view);
}

void QMErrorController::hideError()
{
    if (m_panel)
        m_panel->hide();
}

bool QMErrorController::isShown() const
{
    return m_panel && m_panel->isVisible();
}

bool QMErrorController::eventFilter(QObject *watched, QEvent *event)
{
    // Without the isShown test, moving the window would bring back a hidden error.
    if (watched == m_followedWindow && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && isShown() && m_targetView)
        m_panel->showError(m_error, m_rect, m_targetView);
    return QObject::eventFilter(watched, event);
}
