/*
 * Paints a library-style well with the current colour filled inside it, and reports a left press,
 * Space or Return through activated(). The respond flag governs focus, while acceptClick gates
 * both mouse and keys.
 */
#include "ui/controls/QMColorWell.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "artwork/QMStylebook.h"
#include "platform/DrawingContext.h"

QMColorWell::QMColorWell(QWidget *parent) : QMControlView(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void QMColorWell::setRespond(bool respond)
{
    m_respond = respond;
    setFocusPolicy(respond ? Qt::StrongFocus : Qt::NoFocus);
    // A policy change alone leaves focus already held where it is, so it is given up here.
    if (!respond && hasFocus())
        clearFocus();
}

void QMColorWell::setColor(const qm::Color &color)
{
    m_color = color;
    update();
}

void QMColorWell::mousePressEvent(QMouseEvent *event)
{
    if (m_acceptClick && event->button() == Qt::LeftButton && isEnabled())
        emit activated();
}

void QMColorWell::keyPressEvent(QKeyEvent *event)
{
    // Unused keys go on to the base class, which can leave them to the parent.
    if (m_acceptClick && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return))
        emit activated();
    else
        QMControlView::keyPressEvent(event);
}

void QMColorWell::drawControl(qm::DrawingContext &c, const qm::Rect &) const
{
    QMStylebook::drawLibraryItemWell(c, bounds(), false);
    c.setFillColor(m_color);
    c.fillRect(bounds().insetBy(6, 6));
}
