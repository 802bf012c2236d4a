/*
 * Frames one child view: the child is placed 1 point inside the bounds, on adoption and on every
 * resize, which leaves the outermost pixels free for the line that paintEvent draws.
 */
#include "ui/inspectors/QMInspectorTextScrollView.h"

#include <QPainter>
#include <QResizeEvent>

#include "artwork/QMStylebook.h"
#include "ui/controls/QMControlDrawing.h"

QMInspectorTextScrollView::QMInspectorTextScrollView(QWidget *parent) : QWidget(parent) {}

void QMInspectorTextScrollView::setDocumentView(QWidget *view)
{
    m_documentView = view;
    if (!view)
        return;
    // Setting a parent hides a widget, so show() has to follow. The parent also takes ownership of
    // the view.
    view->setParent(this);
    view->setGeometry(rect().adjusted(1, 1, -1, -1));
    view->show();
}

void QMInspectorTextScrollView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QMControlDrawing::qColor(QMStylebook::borderColor()), 1));
    painter.setBrush(Qt::NoBrush);
    // The bounds inset by half a point: the line covers the outermost pixels.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void QMInspectorTextScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_documentView)
        m_documentView->setGeometry(rect().adjusted(1, 1, -1, -1));
}
