/*
 * Keeps a child widget aligned with a rectangle that its host names, and lets the host paint into
 * it. refreshOverlay converts the rectangle from host to screen coordinates, trims its top and
 * converts it again to the parent window's. paintEvent sets up the painter so that the host's
 * coordinates fall where they do in the host itself. A host counts as gone once its widget is
 * destroyed.
 */
#include "ui/QMOverlayWindow.h"

#include <algorithm>

#include <QPainter>
#include <QScreen>

#include "ui/QMOverlayWindowHostView.h"

QMOverlayWindow *QMOverlayWindow::overlayWindowWithHostView(QMOverlayWindowHostView *hostView)
{
    return new QMOverlayWindow(hostView);
}

// The host is asked for its widget during construction, so it must already be able to answer. The
// parent is the window that widget is in at this moment.
QMOverlayWindow::QMOverlayWindow(QMOverlayWindowHostView *hostView)
    : QWidget(hostView && hostView->overlayHostWidget() ? hostView->overlayHostWidget()->window() : nullptr),
      m_hostView(hostView), m_hostWidget(hostView ? hostView->overlayHostWidget() : nullptr)
{
    setObjectName(QStringLiteral("overlayWindow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QMOverlayWindowHostView *QMOverlayWindow::hostView() const
{
    // The host is held by a plain pointer, so the guarded widget pointer stands in for its
    // lifetime.
    return m_hostWidget ? m_hostView : nullptr;
}

QRectF QMOverlayWindow::frameForRect(const QRectF &screenRect, const QRect &availableArea)
{
    // How far the rectangle rises above the available area.
    const double excess = std::max(0.0, double(availableArea.top()) - screenRect.top());
    // With the area's top at 25, a rectangle at y 10 and 100 high becomes y 25 and 85 high, its
    // bottom still at 110. One wholly above the area gets height 0, not a negative one.
    return QRectF(screenRect.x(), screenRect.y() + excess, screenRect.width(),
                  std::max(0.0, screenRect.height() - excess));
}

void QMOverlayWindow::refreshOverlay()
{
    QMOverlayWindowHostView *host = hostView();
    QRectF screenRect;
    if (host) {
        // In an unflipped host, bottom() is the upper edge on screen: in a widget 300 high, y 50
        // and height 20 give a top of 230.
        const QRectF r = host->overlayWindowRect();
        // Host coordinates to the host widget's own (y down), then to the screen.
        const QPointF topLeft = host->isFlipped() ? r.topLeft() : QPointF(r.x(), m_hostWidget->height() - r.bottom());
        screenRect = QRectF(m_hostWidget->mapToGlobal(topLeft), r.size());
    }
    const QScreen *screen = m_hostWidget ? m_hostWidget->screen() : this->screen();
    m_frame = frameForRect(screenRect, screen ? screen->availableGeometry() : QRect());
    if (QWidget *window = parentWidget()) {
        const QPointF origin = window->mapFromGlobal(m_frame.topLeft());
        setGeometry(QRectF(origin, m_frame.size()).toAlignedRect());
    }
    raise();
    update();
    if (!isVisible())
        show();
}

void QMOverlayWindow::paintEvent(QPaintEvent *)
{
    QMOverlayWindowHostView *host = hostView();
    if (!host)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Host coordinates land on the same screen positions as in the host.
    const QPointF hostOrigin = mapFromGlobal(m_hostWidget->mapToGlobal(QPointF(0, 0)));
    if (host->isFlipped()) {
        painter.translate(hostOrigin);
    } else {
        // The origin moves to the host's lower left corner before y is turned upwards; scaling
        // first would reverse the vertical shift.
        painter.translate(hostOrigin.x(), hostOrigin.y() + m_hostWidget->height());
        painter.scale(1, -1);
    }
    host->drawOverlayWindow(painter);
}
