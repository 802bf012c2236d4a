#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

class QMOverlayWindowHostView;

// A transparent, mouse-transparent widget over the host's window that lets the host draw above
// every other view of it, in the host's own coordinates. A child widget rather than a window of
// its own: translucent top-level windows need a compositor, and some platforms do not let a
// program place its windows. It covers the rectangle the host asks for, with its top edge kept
// inside the screen's available area.
class QMOverlayWindow : public QWidget {

public:
    // A new overlay for the host, not yet visible; its host's window owns it.
    static QMOverlayWindow *overlayWindowWithHostView(QMOverlayWindowHostView *hostView);
    explicit QMOverlayWindow(QMOverlayWindowHostView *hostView);

    QMOverlayWindowHostView *hostView() const;
    // Follows the host's rectangle: moves and resizes the overlay, redraws it and shows it.
    void refreshOverlay();
    // Where the overlay lies on the screen after the last refresh.
    QRectF overlayFrame() const { return m_frame; }

    // The screen rectangle of the overlay for a rectangle in screen coordinates: only its top
    // edge is lowered into the available area, the bottom stays; other edges are not clipped.
    static QRectF frameForRect(const QRectF &screenRect, const QRect &availableArea);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMOverlayWindowHostView *m_hostView;
    QPointer<QWidget> m_hostWidget;
    QRectF m_frame;
};
