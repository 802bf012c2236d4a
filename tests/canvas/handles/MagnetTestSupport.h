/*
 * Gives magnet tests a view transformer and graphics without a real canvas. Conversions between
 * model and view rest on the same zoom and margin, and the remaining queries return fixed answers.
 * The fields are public and read on each call, so a test can change them between calls.
 * makeGraphic() supplies the rectangles to work with.
 */
#pragma once

#include <memory>
#include <vector>

#include "canvas/handles/QMMagnetController.h"
#include "common/ScopedModifiers.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"

// A canvas view in miniature: view = zoom × model + margin, bounds (0, 0) to size.
class MagnetTestTransformer : public QMCanvasTransformer {
public:
    // The zoom must not be 0, as the way back to the model divides by it. With zoom 2 and margin
    // (10, 20), model (5, 5) becomes view (20, 30), and (20 - 10) / 2 leads back to 5.
    explicit MagnetTestTransformer(double zoom = 1, qm::Point margin = {}, qm::Size size = {400, 300})
        : zoom(zoom), margin(margin), size(size), visible(0, 0, size.width, size.height)
    {
    }

    qm::Point modelPointForViewPoint(qm::Point p) const override { return (p - margin) * (1 / zoom); }
    qm::Point viewPointForModelPoint(qm::Point p) const override { return p * zoom + margin; }
    // Only the origin takes part in the margin; width and height are just scaled.
    qm::Rect modelRectForViewRect(const qm::Rect &r) const override
    {
        return {modelPointForViewPoint(r.origin), {r.size.width / zoom, r.size.height / zoom}};
    }
    qm::Rect viewRectForModelRect(const qm::Rect &r) const override
    {
        return {viewPointForModelPoint(r.origin), {r.size.width * zoom, r.size.height * zoom}};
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
        // The width is set separately from the points: a line of width 1 is 2 wide at zoom 2.
        v.setLineWidth(p.lineWidth() * zoom);
        return v;
    }
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &p) const override
    {
        // The inverse exists only while zoom is not 0.
        qm::BezierPath m = p.transformed(*viewFromModel().inverted());
        m.setLineWidth(p.lineWidth() / zoom);
        return m;
    }
    qm::Point viewPointForMouse() const override { return {}; }
    double modelLengthForViewLength(double l) const override { return l / zoom; }
    double viewLengthForModelLength(double l) const override { return l * zoom; }
    qm::Rect viewBounds() const override { return {0, 0, size.width, size.height}; }
    qm::Rect visibleViewRect() const override { return visible; }
    // The answers from here on describe a view in the middle of changing graphics, with nothing
    // hovered, selected or being created.
    bool isModifyingGraphics() const override { return true; }
    bool isCreatingGraphics() const override { return false; }
    bool isSelectingGraphics() const override { return false; }
    QMGraphic *hoveredGraphic() const override { return nullptr; }
    bool isEditingGraphicsOrCreatingBezier() const override { return false; }
    QMMagnet *hoveredMagnet() const override { return nullptr; }

    // The same mapping as viewPointForModelPoint(), as a matrix for whole paths; the two must stay
    // in step.
    qm::AffineTransform viewFromModel() const
    {
        // Applied to points: scale first, then move by the margin.
        return qm::AffineTransform::concat(qm::AffineTransform::scaling(zoom, zoom),
                                           qm::AffineTransform::translation(margin.x, margin.y));
    }

    double zoom;
    qm::Point margin;
    qm::Size size;
    // Starts as the full bounds but does not follow later changes of size, while viewBounds()
    // does.
    qm::Rect visible;
};


// Graphics without a canvas: geometry only, no undo and no reports.
inline std::shared_ptr<QMRectangularGraphic> makeGraphic(const qm::Rect &r)
{
    auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(nullptr);
    // The frame carries only the size and the anchor the position: {30, 40, 10, 10} becomes frame
    // {0, 0, 10, 10} with anchor (30, 40).
    g->setFrame({0, 0, r.size.width, r.size.height});
    g->setAnchor(r.origin);
    return g;
}
