/*
 * Hangs the error balloon under a piece of text. showError gives the error to the arrow view, asks
 * it for the message size, turns that into a screen frame, and only then shapes and shows the
 * window. The steps build on each other, so their order matters.
 */
#include "ui/QMErrorPanel.h"

#include <QBitmap>
#include <QVBoxLayout>

#include "ui/QMArrowPanelView.h"

namespace {

constexpr double kBalloonMargin = 30;

} // namespace

QMErrorPanel::QMErrorPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("errorPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_panelView = new QMArrowPanelView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_panelView);
    resize(100, 100);
}

QRect QMErrorPanel::frameForAnchor(QPointF anchor, QSize errorSize)
{
    // Half of the margin falls on each side: a 200 by 40 message at anchor (500, 300) gives a 230
    // by 70 frame at (385, 300).
    const double width = errorSize.width() + kBalloonMargin, height = errorSize.height() + kBalloonMargin;
    return QRectF(anchor.x() - width / 2, anchor.y(), width, height).toAlignedRect();
}

void QMErrorPanel::showError(const PLError &error, const QRect &rect, QWidget *view)
{
    m_panelView->setError(error);
    m_panelView->setArrowPosition(QMArrowPanelView::ArrowTop);
    const QPointF anchor = view->mapToGlobal(QPointF(rect.x() + rect.width() / 2.0, rect.y() + rect.height()));
    const QRect frame = frameForAnchor(anchor, m_panelView->errorSize());
    setGeometry(frame);
    // The layout may not have run yet, and the mask below is taken from this view.
    m_panelView->resize(frame.size());
    setMask(QBitmap::fromImage(m_panelView->outlineMask().createAlphaMask()));
    m_panelView->update();
    show();
    raise();
}
