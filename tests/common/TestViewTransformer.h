/*
 * Gives tests fixed, settable conversions between model and view coordinates. The two point
 * conversions carry the mapping; rectangles and lines go through them, and paths use the
 * equivalent matrix from viewFromModel. The mouse, bounds and interaction state are public members
 * that the overrides read at each call, so a change shows at once.
 */
#pragma once

#include <optional>

#include "graphics/QMCanvasTransformer.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

// A canvas view in miniature for tests: view = zoom · canvas + offset (y up, as the view works
// inside), with the interaction state a test sets.
class TestViewTransformer : public QMCanvasTransformer {
public:
    // Must not be 0, since the conversions to model space divide by it.
    double zoom = 2;
    qm::Point offset{20, 20};
    qm::Rect visible{0, 0, 300, 200};
    std::optional<qm::Rect> bounds; // the visible rect when unset
    qm::Point mouse;
    bool modifying = false;
    bool creating = false;
    bool editingBezier = false;
    // Whether converted paths carry their line width through the zoom.
    bool scalesLineWidths = true;

    qm::AffineTransform viewFromModel() const
    {
        // Applied to points: scale first, then move by the offset.
        return qm::AffineTransform::concat(qm::AffineTransform::scaling(zoom, zoom),
                                           qm::AffineTransform::translation(offset.x, offset.y));
    }
    qm::Point modelPointForViewPoint(qm::Point p) const override
    {
        // Takes the offset off before dividing, undoing viewPointForModelPoint in reverse order:
        // with the defaults, view (60, 40) gives (40, 20) and then model (20, 10).
        return {(p.x - offset.x) / zoom, (p.y - offset.y) / zoom};
    }
    qm::Point viewPointForModelPoint(qm::Point p) const override { return {p.x * zoom + offset.x, p.y * zoom + offset.y}; }
    qm::Rect modelRectForViewRect(const qm::Rect &r) const override
    {
        // The offset moves only the origin, the size is just scaled: the default visible rect
        // becomes origin (-10, -10), size 150 × 100.
        return {modelPointForViewPoint(r.origin), qm::Size{r.size.width / zoom, r.size.height / zoom}};
    }
    qm::Rect viewRectForModelRect(const qm::Rect &r) const override
    {
        return {viewPointForModelPoint(r.origin), qm::Size{r.size.width * zoom, r.size.height * zoom}};
    }
    QMLine modelLineForViewLine(const QMLine &l) const override
    {
        return {modelPointForViewPoint(l.start), modelPointForViewPoint(l.end)};
    }
    QMLine viewLineForModelLine(const QMLine &l) const override
    {
        return {viewPointForModelPoint(l.start), viewPointForModelPoint(l.end)};
    }
    qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &p) const override
    {
        qm::BezierPath v = p.transformed(viewFromModel());
        // Computed from the source path's width, so the zoom counts exactly once: 1.5 becomes 3 at
        // zoom 2.
        if (scalesLineWidths)
            v.setLineWidth(p.lineWidth() * zoom);
        return v;
    }
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &p) const override
    {
        // Inverts the matrix of the other direction, so both stay in step if the mapping changes.
        qm::BezierPath m = p.transformed(*viewFromModel().inverted());
        if (scalesLineWidths)
            m.setLineWidth(p.lineWidth() / zoom);
        return m;
    }
    qm::Point viewPointForMouse() const override { return mouse; }
    double modelLengthForViewLength(double l) const override { return l / zoom; }
    double viewLengthForModelLength(double l) const override { return l * zoom; }
    qm::Rect viewBounds() const override { return bounds ? *bounds : visible; }
    qm::Rect visibleViewRect() const override { return visible; }
    bool isModifyingGraphics() const override { return modifying; }
    bool isCreatingGraphics() const override { return creating; }
    bool isSelectingGraphics() const override { return false; }
    QMGraphic *hoveredGraphic() const override { return nullptr; }
    bool isEditingGraphicsOrCreatingBezier() const override { return editingBezier; }
    QMMagnet *hoveredMagnet() const override { return nullptr; }
};
