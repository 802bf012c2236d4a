/*
 * Converts points, rectangles, paths and lengths between desk or canvas coordinates and the view,
 * and scroll positions to and from the saved offset. Results are computed on demand from the desk,
 * its settings, the visible size and the scroll position, so a change to one of them shows in the
 * next call. The desk bounds times the zoom give the displayed size, two margins make it the
 * frame, and the frame less the visible size is the span that can be scrolled. setDesk comes
 * first: until then setters of zoom and offset do nothing.
 */
#include "canvas/tiles/QMCanvasViewGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "document/QMDeskViewSettings.h"
#include "platform/AffineTransform.h"

using qm::Point;
using qm::Rect;
using qm::Size;

void QMCanvasViewGeometry::setDesk(std::shared_ptr<QMDesk> desk, std::shared_ptr<QMDeskViewSettings> settings)
{
    // The parameter is moved from here, so the next line must test the member. Settings without a
    // desk are dropped; a desk without settings is possible and has zoom 0.
    m_desk = std::move(desk);
    m_settings = m_desk ? std::move(settings) : nullptr;
}

double QMCanvasViewGeometry::zoom() const
{
    return m_settings ? m_settings->zoom() : 0;
}

Point QMCanvasViewGeometry::offset() const
{
    return m_settings ? m_settings->offset() : Point();
}

// NaN fails the comparison and becomes the minimum, like negative infinity, since std::clamp would
// let NaN through. Finite values are limited as usual: 100 becomes 32 and 0.1 becomes 0.25.
double QMCanvasViewGeometry::clampZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return zoom > 0 ? kMaximumZoom : kMinimumZoom;
    return std::clamp(zoom, kMinimumZoom, kMaximumZoom);
}

void QMCanvasViewGeometry::setZoom(double zoom)
{
    if (m_settings)
        m_settings->setZoom(clampZoom(zoom));
}

void QMCanvasViewGeometry::setOffset(Point offset)
{
    if (!m_settings)
        return;
    // The offset is counted from the corner of the desk bounds, so the size alone limits it: on a
    // desk 400 wide, 500 becomes 400 and -10 becomes 0. Unlike the zoom, an infinite value falls
    // back to 0, not to the far end.
    const Size size = deskBounds().size;
    const auto clampAxis = [](double v, double extent) {
        return std::isfinite(v) ? std::clamp(v, 0.0, std::max(0.0, extent)) : 0.0;
    };
    m_settings->setOffset(Point(clampAxis(offset.x, size.width), clampAxis(offset.y, size.height)));
}

Rect QMCanvasViewGeometry::deskBounds() const
{
    if (!m_desk)
        return {};
    // A null rectangle is replaced by the zero one, so its contents never enter the scaling and
    // scrolling arithmetic.
    const Rect bounds = m_desk->bounds();
    return bounds.isNull() ? Rect() : bounds;
}

Size QMCanvasViewGeometry::marginSize() const
{
    if (!m_desk)
        return {};
    // Rounding can make two margins differ from the visible size: a width of 801 gives margins of
    // 401, so the scroll span is one unit longer than the displayed desk.
    return Size(std::round(m_visibleSize.width / 2), std::round(m_visibleSize.height / 2));
}

Size QMCanvasViewGeometry::displayedDeskSize() const
{
    const Size size = deskBounds().size;
    return Size(size.width * zoom(), size.height * zoom());
}

Size QMCanvasViewGeometry::deskWithMarginSize() const
{
    const Size displayed = displayedDeskSize(), margin = marginSize();
    return Size(displayed.width + 2 * margin.width, displayed.height + 2 * margin.height);
}

Point QMCanvasViewGeometry::boundsOrigin() const
{
    const Point origin = deskBounds().origin;
    return Point(std::round(origin.x * zoom()), std::round(origin.y * zoom()));
}

Rect QMCanvasViewGeometry::viewBounds() const
{
    if (!m_desk)
        return {};
    // With desk origin 100, zoom 2 and margin 300 the bounds start at 200, while the desk's left
    // edge maps to 2 × 100 + 300 = 500, exactly one margin further in.
    return Rect(boundsOrigin(), deskWithMarginSize());
}

Rect QMCanvasViewGeometry::visibleViewRect() const
{
    if (!m_desk)
        return {};
    const Point origin = boundsOrigin();
    return Rect(origin.x + m_scrollPosition.x, origin.y + m_scrollPosition.y, m_visibleSize.width,
                m_visibleSize.height);
}

namespace {
// An axis with no span scrolls nowhere: an empty desk or a frame no larger than the view
// would divide by zero, and the NaN would reach the saved view settings.
double scrollRatio(double numerator, double denominator)
{
    // The negated test also turns away a NaN denominator. The second check below catches a
    // quotient that overflows because the denominator is tiny.
    if (!(denominator > 0) || !std::isfinite(numerator))
        return 0;
    const double ratio = numerator / denominator;
    return std::isfinite(ratio) ? ratio : 0;
}
} // namespace

Point QMCanvasViewGeometry::scrollPositionForOffset(Point offset) const
{
    const Point position = unroundedScrollPositionForOffset(offset);
    return Point(std::round(position.x), std::round(position.y));
}

// The offset's share of the desk becomes the same share of the scroll span. Desk 400 wide, zoom 2,
// view 600 wide: margin 300, frame 1400, span 800, so offset 100 gives 800 × 100 / 400 = 200.
Point QMCanvasViewGeometry::unroundedScrollPositionForOffset(Point offset) const
{
    const Size desk = deskBounds().size, frame = deskWithMarginSize();
    const double spanX = frame.width - m_visibleSize.width, spanY = frame.height - m_visibleSize.height;
    return Point(std::max(0.0, spanX) * scrollRatio(offset.x, desk.width),
                 std::max(0.0, spanY) * scrollRatio(offset.y, desk.height));
}

// Runs the same proportion backwards: position 200 of span 800 on a desk 400 wide gives offset
// 100. The result isn't limited, so a position beyond the span gives an offset beyond the desk
// until setOffset clamps it.
Point QMCanvasViewGeometry::offsetForScrollPosition(Point position) const
{
    const Size desk = deskBounds().size, frame = deskWithMarginSize();
    return Point(scrollRatio(position.x, frame.width - m_visibleSize.width) * desk.width,
                 scrollRatio(position.y, frame.height - m_visibleSize.height) * desk.height);
}

Point QMCanvasViewGeometry::viewPointForModelPoint(Point point) const
{
    if (!m_desk)
        return {};
    const Size margin = marginSize();
    return Point(zoom() * point.x + margin.width, zoom() * point.y + margin.height);
}

Point QMCanvasViewGeometry::modelPointForViewPoint(Point point) const
{
    // The zoom is 0 without settings, and this keeps it out of the division below.
    if (!m_desk || !(zoom() > 0))
        return {};
    const Size margin = marginSize();
    return Point((point.x - margin.width) / zoom(), (point.y - margin.height) / zoom());
}

Point QMCanvasViewGeometry::viewPointForModelPoint(Point point, const QMCanvas &canvas) const
{
    const Point position = canvas.position();
    return viewPointForModelPoint(Point(point.x + position.x, point.y + position.y));
}

Point QMCanvasViewGeometry::modelPointForViewPoint(Point point, const QMCanvas &canvas) const
{
    // Tested here too, because the zero point from the desk overload would otherwise have the
    // canvas position subtracted and look like a real coordinate.
    if (!m_desk || !(zoom() > 0))
        return {};
    const Point desk = modelPointForViewPoint(point), position = canvas.position();
    return Point(desk.x - position.x, desk.y - position.y);
}

Rect QMCanvasViewGeometry::viewRectForModelRect(const Rect &rect, const QMCanvas &canvas) const
{
    // Puts the corners in order first, so a rectangle given with negative width or height still
    // comes out with a size that isn't negative.
    const Rect r = rect.standardized();
    const Point a = viewPointForModelPoint(r.origin, canvas);
    const Point b = viewPointForModelPoint(Point(r.maxX(), r.maxY()), canvas);
    return Rect(a, Size(b.x - a.x, b.y - a.y));
}

Rect QMCanvasViewGeometry::modelRectForViewRect(const Rect &rect, const QMCanvas &canvas) const
{
    const Rect r = rect.standardized();
    const Point a = modelPointForViewPoint(r.origin, canvas);
    const Point b = modelPointForViewPoint(Point(r.maxX(), r.maxY()), canvas);
    return Rect(a, Size(b.x - a.x, b.y - a.y));
}

qm::BezierPath QMCanvasViewGeometry::viewBezierPathForModelBezierPath(const qm::BezierPath &path,
                                                                      const QMCanvas *canvas) const
{
    // Mapping the zero point yields the complete shift, canvas position included: position 10,
    // zoom 2 and margin 300 give 320. Scaling has to precede it, so that x = 5 becomes 10 + 320 =
    // 330, the same as viewPointForModelPoint.
    const Point origin = canvas ? viewPointForModelPoint(Point(), *canvas) : viewPointForModelPoint(Point());
    qm::BezierPath result =
        path.transformed(qm::AffineTransform::concat(qm::AffineTransform::scaling(zoom(), zoom()),
                                                     qm::AffineTransform::translation(origin.x, origin.y)));
    result.setLineWidth(path.lineWidth() * zoom());
    return result;
}

qm::BezierPath QMCanvasViewGeometry::modelBezierPathForViewBezierPath(const qm::BezierPath &path,
                                                                      const QMCanvas *canvas) const
{
    // Without a usable zoom the path comes back unchanged, where the point conversions answer the
    // zero point.
    if (!(zoom() > 0))
        return path;
    const Point origin = canvas ? viewPointForModelPoint(Point(), *canvas) : viewPointForModelPoint(Point());
    // Undoes the view mapping in reverse order: the shift is in view units, so it must go before
    // the scale is divided out.
    qm::BezierPath result =
        path.transformed(qm::AffineTransform::concat(qm::AffineTransform::translation(-origin.x, -origin.y),
                                                     qm::AffineTransform::scaling(1 / zoom(), 1 / zoom())));
    result.setLineWidth(path.lineWidth() / zoom());
    return result;
}

// Subtracting the mapped zero point cancels the margin and leaves length × zoom, sign included: 3
// at zoom 2 gives 306 - 300 = 6 with a margin of 300.
double QMCanvasViewGeometry::viewLengthForModelLength(double length) const
{
    return viewPointForModelPoint(Point(length, 0)).x - viewPointForModelPoint(Point()).x;
}

double QMCanvasViewGeometry::modelLengthForViewLength(double length) const
{
    return modelPointForViewPoint(Point(length, 0)).x - modelPointForViewPoint(Point()).x;
}

// Distances are compared in model units; one zoom applies to all canvases, so the ranking is the
// same as on screen. The pointer returned stays owned by the desk's canvas list.
QMCanvas *QMCanvasViewGeometry::nearestCanvasToViewPoint(Point point) const
{
    if (!m_desk)
        return nullptr;
    QMCanvas *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    constexpr double kSlack = 0.001;
    for (const auto &canvas : m_desk->canvases()) {
        const Point p = modelPointForViewPoint(point, *canvas);
        const Size size = canvas->size();
        double distance = 0;
        // The slack lets a point lying on an edge, or off it by a rounding error, count as inside.
        if (!(p.x > -kSlack && p.x < size.width + kSlack && p.y > -kSlack && p.y < size.height + kSlack)) {
            // The distance to the nearest point of the rectangle's outline.
            const double dx = std::max({0.0, -p.x, p.x - size.width});
            const double dy = std::max({0.0, -p.y, p.y - size.height});
            // A point 3 left of and 4 below the canvas is 5 away; one straight to its left has dy
            // 0 and counts its horizontal gap alone.
            distance = std::hypot(dx, dy);
        }
        // The strict comparison keeps the earlier canvas on a tie, so where canvases overlap the
        // first in the desk's list wins. Testing best as well means a desk with canvases always
        // yields one, even if a distance isn't finite.
        if (!best || distance < bestDistance) {
            best = canvas.get();
            bestDistance = distance;
        }
    }
    return best;
}
