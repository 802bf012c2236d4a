#pragma once

#include <QImage>
#include <QWidget>

#include "platform/Point.h"

class QMCanvas;
class QMPreviewController;

// The preview's picture: the previewed canvas at its display size, only its visible part
// rendered at each redraw (or the captured web page); a click or drag scrolls the document's
// canvas view to that spot.
class QMPreviewView : public QWidget {
public:
    QMPreviewView(QMPreviewController *controller, QWidget *parent = nullptr);

    void refresh();
    // The visible part (view points, y down) of the canvas at its display size, rendered by the
    // canvas renderer with background and content, at the pixel ratio.
    static QImage renderVisiblePart(const QMCanvas &canvas, const QRect &visible, double pixelRatio);
    // The point under the position as fractions of the view's width and height.
    qm::Point normalizedPoint(QPointF position) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QMPreviewController *m_controller;
};
