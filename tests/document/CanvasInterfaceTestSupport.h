#pragma once

#include <cstdint>
#include <memory>

#include "CanvasTestSupport.h"
#include "graphics/QMCanvasTransformer.h"
#include "platform/AffineTransform.h"
#include "platform/DrawingContext.h"

// View = zoom · canvas + offset (y up, as the view works inside), with the interaction state
// a test sets.
class CanvasViewTransformer : public QMCanvasTransformer {
public:
    double zoom = 2;
    qm::Point offset{20, 20};
    qm::Rect visible{0, 0, 300, 200};
    qm::Point mouse;
    QMMagnet *hovered = nullptr;
    bool editingBezier = false;

    qm::AffineTransform viewFromModel() const
    {
        return qm::AffineTransform::concat(qm::AffineTransform::scaling(zoom, zoom),
                                           qm::AffineTransform::translation(offset.x, offset.y));
    }
    qm::Point modelPointForViewPoint(qm::Point p) const override
    {
        return {(p.x - offset.x) / zoom, (p.y - offset.y) / zoom};
    }
    qm::Point viewPointForModelPoint(qm::Point p) const override { return {p.x * zoom + offset.x, p.y * zoom + offset.y}; }
    qm::Rect modelRectForViewRect(const qm::Rect &r) const override
    {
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
        return p.transformed(viewFromModel());
    }
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &p) const override
    {
        return p.transformed(*viewFromModel().inverted());
    }
    qm::Point viewPointForMouse() const override { return mouse; }
    double modelLengthForViewLength(double l) const override { return l / zoom; }
    double viewLengthForModelLength(double l) const override { return l * zoom; }
    qm::Rect viewBounds() const override { return visible; }
    qm::Rect visibleViewRect() const override { return visible; }
    bool isModifyingGraphics() const override { return false; }
    bool isCreatingGraphics() const override { return false; }
    bool isSelectingGraphics() const override { return false; }
    QMGraphic *hoveredGraphic() const override { return nullptr; }
    bool isEditingGraphicsOrCreatingBezier() const override { return editingBezier; }
    QMMagnet *hoveredMagnet() const override { return hovered; }
};

// A canvas test with a transformer and a bitmap as large as the visible view.
class CanvasInterfaceTest : public CanvasTest {
protected:
    std::unique_ptr<qm::DrawingContext> bitmap() const
    {
        return qm::DrawingContext::makeBitmap(int(transformer.visible.size.width), int(transformer.visible.size.height));
    }
    // Premultiplied ARGB of the pixel covering view point (x, y), y counted up from the bottom.
    static uint32_t pixel(const qm::DrawingContext &c, double x, double y)
    {
        return c.pixelAt(int(x), c.pixelHeight() - 1 - int(y));
    }
    static int alpha(uint32_t argb) { return int(argb >> 24); }
    static int red(uint32_t argb) { return int((argb >> 16) & 0xff); }
    static int green(uint32_t argb) { return int((argb >> 8) & 0xff); }
    static int blue(uint32_t argb) { return int(argb & 0xff); }
    // Pixels with any coverage.
    static int paintedPixels(const qm::DrawingContext &c)
    {
        int count = 0;
        for (int y = 0; y < c.pixelHeight(); ++y)
            for (int x = 0; x < c.pixelWidth(); ++x)
                count += alpha(c.pixelAt(x, y)) != 0;
        return count;
    }
    void selectCanvas() { desk->setSelectedCanvases(QMDesk::CanvasSet({canvas})); }

    CanvasViewTransformer transformer;
};
