#pragma once

#include <memory>

#include "platform/BezierPath.h"
#include "platform/Rect.h"

class QMCanvas;
class QMDesk;
class QMDeskViewSettings;
class QMGraphic;
class QMMagnet;

// The canvas view's geometry and interaction state without a widget: the desk shown, its
// zoom and offset (kept in the desk's view settings), the size of the visible area, the
// scroll position and the pointer. View coordinates are y-up, like the model's; the widget
// flips once at its edge. Transformers read it at the moment of each call.
//
// view point = zoom × desk point + margin; a canvas point is first moved by the canvas's
// position on the desk. The view's bounds start at the desk bounds origin × zoom (rounded)
// and are displayed desk size + 2 × margin large; the margin is half the visible size, so
// every desk edge can be scrolled to the centre.
class QMCanvasViewGeometry {
public:
    static constexpr double kMinimumZoom = 0.25;
    static constexpr double kMaximumZoom = 32;

    void setDesk(std::shared_ptr<QMDesk> desk, std::shared_ptr<QMDeskViewSettings> settings);
    const std::shared_ptr<QMDesk> &desk() const { return m_desk; }
    const std::shared_ptr<QMDeskViewSettings> &viewSettings() const { return m_settings; }

    // 0 until a desk is set.
    double zoom() const;
    qm::Point offset() const;
    // Clamped to [kMinimumZoom, kMaximumZoom]; nothing without a desk.
    void setZoom(double zoom);
    // Clamped into [0, desk width] × [0, desk height]; nothing without a desk.
    void setOffset(qm::Point offset);
    static double clampZoom(double zoom);

    // The union of the canvases' frames; the zero rectangle without a desk.
    qm::Rect deskBounds() const;
    qm::Size visibleSize() const { return m_visibleSize; }
    void setVisibleSize(qm::Size size) { m_visibleSize = size; }
    // The bottom-left of the visible area from the bottom-left of the frame (y up).
    qm::Point scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(qm::Point position) { m_scrollPosition = position; }

    qm::Size marginSize() const;
    qm::Size displayedDeskSize() const;
    qm::Size deskWithMarginSize() const;
    qm::Point boundsOrigin() const;
    qm::Rect viewBounds() const;
    qm::Rect visibleViewRect() const;

    // The scroll position that shows the offset, and the offset a scroll position shows; an
    // axis with nothing to scroll or a desk of no extent along it answers 0.
    qm::Point scrollPositionForOffset(qm::Point offset) const;
    // The same before its rounding to whole pixels: the inverse of offsetForScrollPosition.
    qm::Point unroundedScrollPositionForOffset(qm::Point offset) const;
    qm::Point offsetForScrollPosition(qm::Point position) const;

    // Desk coordinates.
    qm::Point viewPointForModelPoint(qm::Point point) const;
    qm::Point modelPointForViewPoint(qm::Point point) const;
    // Canvas coordinates of the canvas.
    qm::Point viewPointForModelPoint(qm::Point point, const QMCanvas &canvas) const;
    qm::Point modelPointForViewPoint(qm::Point point, const QMCanvas &canvas) const;
    qm::Rect viewRectForModelRect(const qm::Rect &rect, const QMCanvas &canvas) const;
    qm::Rect modelRectForViewRect(const qm::Rect &rect, const QMCanvas &canvas) const;
    // Without a canvas, desk coordinates. The line width follows the zoom.
    qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &path, const QMCanvas *canvas) const;
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &path, const QMCanvas *canvas) const;
    double viewLengthForModelLength(double length) const;
    double modelLengthForViewLength(double length) const;

    // The canvas nearest to the view point (distance 0 inside it), nil for an empty desk.
    QMCanvas *nearestCanvasToViewPoint(qm::Point point) const;

    // Interaction state the canvas transformer reports.
    qm::Point pointer;
    bool isModifyingGraphics = false;
    bool isCreatingGraphics = false;
    qm::Rect selectionRect;
    int tool = 0;
    QMGraphic *hoveredGraphic = nullptr;
    QMMagnet *hoveredMagnet = nullptr;

private:
    std::shared_ptr<QMDesk> m_desk;
    std::shared_ptr<QMDeskViewSettings> m_settings;
    qm::Size m_visibleSize;
    qm::Point m_scrollPosition;
};
