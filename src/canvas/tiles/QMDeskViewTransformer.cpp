/*
 * Offers the view geometry's mapping for the desk as a whole, without a canvas position. Points
 * and paths use the geometry's desk variants, and rectangles and lines are assembled here from the
 * point conversions. The geometry is shared and read-only here, and must not be null because no
 * method checks it.
 */
#include "canvas/tiles/QMDeskViewTransformer.h"

#include "canvas/tiles/QMCanvasViewGeometry.h"

QMDeskViewTransformer::QMDeskViewTransformer(std::shared_ptr<const QMCanvasViewGeometry> geometry)
    : m_geometry(std::move(geometry))
{
}

// Answers the zero point while there is no desk or the zoom is 0, which also collapses the
// rectangles and lines built on it.
qm::Point QMDeskViewTransformer::modelPointForViewPoint(qm::Point point) const
{
    return m_geometry->modelPointForViewPoint(point);
}

qm::Point QMDeskViewTransformer::viewPointForModelPoint(qm::Point point) const
{
    return m_geometry->viewPointForModelPoint(point);
}

// Corner-wise: with a positive zoom the size stays positive.
qm::Rect QMDeskViewTransformer::modelRectForViewRect(const qm::Rect &rect) const
{
    // At zoom 2 and margin 300, a view rectangle from x = 320 with width 40 has its corners at 10
    // and 30, so its width becomes 20. The corners are taken as given, so the sign of a size
    // carries over.
    const qm::Point a = modelPointForViewPoint(rect.origin);
    const qm::Point b = modelPointForViewPoint(qm::Point(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height));
    return qm::Rect(a, qm::Size(b.x - a.x, b.y - a.y));
}

qm::Rect QMDeskViewTransformer::viewRectForModelRect(const qm::Rect &rect) const
{
    // Both corners gain the same margin, which cancels in the subtraction and leaves the size
    // times the zoom.
    const qm::Point a = viewPointForModelPoint(rect.origin);
    const qm::Point b = viewPointForModelPoint(qm::Point(rect.origin.x + rect.size.width, rect.origin.y + rect.size.height));
    return qm::Rect(a, qm::Size(b.x - a.x, b.y - a.y));
}

QMLine QMDeskViewTransformer::modelLineForViewLine(const QMLine &line) const
{
    return {modelPointForViewPoint(line.start), modelPointForViewPoint(line.end)};
}

QMLine QMDeskViewTransformer::viewLineForModelLine(const QMLine &line) const
{
    return {viewPointForModelPoint(line.start), viewPointForModelPoint(line.end)};
}

qm::BezierPath QMDeskViewTransformer::viewBezierPathForModelBezierPath(const qm::BezierPath &path) const
{
    // The null canvas selects desk coordinates, so the path is scaled by the zoom and shifted by
    // the margin alone.
    return m_geometry->viewBezierPathForModelBezierPath(path, nullptr);
}

qm::BezierPath QMDeskViewTransformer::modelBezierPathForViewBezierPath(const qm::BezierPath &path) const
{
    return m_geometry->modelBezierPathForViewBezierPath(path, nullptr);
}

qm::Point QMDeskViewTransformer::viewPointForMouse() const
{
    return m_geometry->pointer;
}

// Depends on the zoom alone, so it agrees with the canvas transformer on the same geometry.
double QMDeskViewTransformer::modelLengthForViewLength(double length) const
{
    return m_geometry->modelLengthForViewLength(length);
}

double QMDeskViewTransformer::viewLengthForModelLength(double length) const
{
    return m_geometry->viewLengthForModelLength(length);
}

qm::Rect QMDeskViewTransformer::viewBounds() const
{
    return m_geometry->viewBounds();
}

qm::Rect QMDeskViewTransformer::visibleViewRect() const
{
    return m_geometry->visibleViewRect();
}
