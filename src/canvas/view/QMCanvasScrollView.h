#pragma once

#include <QWidget>

class QComboBox;
class QScrollBar;
class QToolButton;
class QMCanvasView;

// The canvas view with its scroll bars and zoom controls (a pop-up of zoom levels, zoom out,
// zoom in) below it. The desk with its margins is scrolled virtually: the scroll bars span
// the view's frame and the view draws the part they show.
class QMCanvasScrollView : public QWidget {
public:
    explicit QMCanvasScrollView(QWidget *parent = nullptr);

    QMCanvasView *canvasView() const { return m_view; }
    QScrollBar *horizontalScrollBar() const { return m_horizontal; }
    QScrollBar *verticalScrollBar() const { return m_vertical; }
    QComboBox *zoomPopUpButton() const { return m_zoomPopUp; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    // A window with its own zoom controls hides these, so that one zoom shows.
    void setShowsZoomControls(bool shows);

protected:
    // Only wheel events over the visible part of the desk scroll it.
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateScrollBars();
    void updateZoomButtons();
    void scrollBarsMoved();

    QMCanvasView *m_view;
    QScrollBar *m_horizontal;
    QScrollBar *m_vertical;
    QComboBox *m_zoomPopUp;
    QToolButton *m_zoomOut;
    QToolButton *m_zoomIn;
    bool m_isUpdating = false;
};
