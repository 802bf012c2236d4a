/*
 * Paints the gradient band behind the title bar and turns mouse input on it into window actions: a
 * left press starts a move, a double click switches between maximised and normal size.
 */
#include "ui/shell/QMWindowTitlebarBackgroundView.h"

#include <QMouseEvent>
#include <QWindow>

#include "artwork/QMArtworkDrawing.h"
#include "artwork/QMStylebook.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"

QMWindowTitlebarBackgroundView::QMWindowTitlebarBackgroundView(QWidget *parent) : QMControlView(parent)
{
    setObjectName(QStringLiteral("titlebarBackgroundView"));
}

void QMWindowTitlebarBackgroundView::drawControl(qm::DrawingContext &context, const qm::Rect &) const
{
    // The same path serves the fill and the inner shadow, so the highlight follows the rounded
    // corners.
    const qm::Rect b = bounds();
    // Extended 20 points down, so only the top corners show rounded.
    const qm::BezierPath band = qm::BezierPath::roundedRect(qm::Rect(b.minX(), b.minY() - 20, b.width(), b.height() + 20), 4, 4);
    QMArtworkDrawing::fillWithGradient(context, band, QMStylebook::backgroundGradient(), -90);
    QMArtworkDrawing::drawInnerShadow(context, band, QMStylebook::windowHighlight());
}

void QMWindowTitlebarBackgroundView::mousePressEvent(QMouseEvent *event)
{
    // A widget has no window handle until its native window exists. Once started, the window
    // system carries out the move, so no move handler is needed here.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
}

void QMWindowTitlebarBackgroundView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (window()->isMaximized())
        window()->showNormal();
    else
        window()->showMaximized();
}
