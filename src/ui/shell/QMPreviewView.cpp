/*
 * Shows either the latest page capture or a fresh rendering of the canvas, asking the controller
 * at each paint which it should be. The controller calls refresh when the content changes, which
 * resizes the view and schedules a repaint. Mouse positions go the other way, turned into
 * fractions that the controller passes to the canvas view.
 */
#include "ui/shell/QMPreviewView.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "canvas/render/QMCanvasRenderer.h"
#include "canvas/view/QMCanvasView.h"
#include "document/QMCanvas.h"
#include "platform/qt/QtImage.h"
#include "ui/shell/QMPreviewController.h"

QMPreviewView::QMPreviewView(QMPreviewController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("previewView"));
    setCursor(Qt::PointingHandCursor);
}

// Sizes are rounded up so that a fractional last row or column isn't cut off. With no active
// canvas view the old size stays and the repaint draws nothing.
void QMPreviewView::refresh()
{
    if (m_controller->isActive()) {
        const qm::Size size = m_controller->pointSize();
        setFixedSize(int(std::ceil(size.width)), int(std::ceil(size.height)));
    }
    update();
}

QImage QMPreviewView::renderVisiblePart(const QMCanvas &canvas, const QRect &visible, double pixelRatio)
{
    auto &mutableCanvas = const_cast<QMCanvas &>(canvas);
    const auto renderer = std::dynamic_pointer_cast<QMCanvasRenderer>(mutableCanvas.renderer());
    const double displayScale = canvas.displayScale();
    // The scale check also protects the division below. Callers get a null image and must test for
    // it.
    if (!renderer || visible.isEmpty() || displayScale <= 0)
        return {};
    // View points are display points: canvas points times the display scale over the pixel ratio.
    const double toCanvas = pixelRatio / displayScale;
    // Flips y, since canvas points run upwards. At scale 1 and ratio 2, toCanvas is 2 and a canvas
    // 600 high is 300 view points; the top 100 view points become canvas y 400 to 600.
    const double viewHeight = canvas.height() / toCanvas;
    const qm::Rect rect(visible.x() * toCanvas, (viewHeight - visible.y() - visible.height()) * toCanvas,
                        visible.width() * toCanvas, visible.height() * toCanvas);
    QImage image = qm::toQImage(renderer->imageForRect(rect, displayScale,
                                                       QMCanvasRenderer::kBackground | QMCanvasRenderer::kContent));
    // Tells the painter that the image holds device pixels; otherwise it would be drawn twice too
    // large at ratio 2.
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

void QMPreviewView::paintEvent(QPaintEvent *event)
{
    if (!m_controller->isActive())
        return;
    QPainter painter(this);
    if (m_controller->showWebView()) {
        painter.fillRect(rect(), Qt::white);
        const QImage page = m_controller->webViewImage();
        if (!page.isNull())
            painter.drawImage(QPointF(0, 0), page);
        return;
    }
    const auto canvas = m_controller->canvas();
    if (!canvas)
        return;
    const qm::Size display = m_controller->canvasDisplaySize();
    // Limits the work to the area being repainted, cropped to the canvas; an empty result makes
    // renderVisiblePart return a null image.
    const QRect visible = event->rect().intersected(
        QRect(0, 0, int(std::ceil(display.width)), int(std::ceil(display.height))));
    const QImage part = renderVisiblePart(*canvas, visible, devicePixelRatioF());
    if (!part.isNull())
        painter.drawImage(visible.topLeft(), part);
}

// In a view of 200 x 100, position (50, 25) gives (0.25, 0.75). An empty view answers the centre,
// avoiding a division by zero.
qm::Point QMPreviewView::normalizedPoint(QPointF position) const
{
    if (width() <= 0 || height() <= 0)
        return {0.5, 0.5};
    // Normalised canvas points run y up.
    return {position.x() / width(), 1.0 - position.y() / height()};
}

void QMPreviewView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_controller->focusOnNormalizedPoint(normalizedPoint(event->position()));
}

void QMPreviewView::mouseMoveEvent(QMouseEvent *event)
{
    // Move events report the held buttons in buttons(); button() is always NoButton for them.
    if (event->buttons() & Qt::LeftButton)
        m_controller->focusOnNormalizedPoint(normalizedPoint(event->position()));
}
