#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// A view that draws above every view of its window through an overlay window (the line of a
// connection drag): it names the rectangle to cover and draws it, both in its own coordinates.
class QMOverlayWindowHostView {
public:
    virtual ~QMOverlayWindowHostView() = default;
    virtual QWidget *overlayHostWidget() = 0;
    // The rectangle, in the host's coordinates, that the overlay must cover.
    virtual QRectF overlayWindowRect() = 0;
    // Draws the overlay's content in the host's coordinates.
    virtual void drawOverlayWindow(QPainter &painter) = 0;
    // Host coordinates run down from the widget's top edge (Qt's own), or up from its bottom edge.
    virtual bool isFlipped() const { return true; }
};
