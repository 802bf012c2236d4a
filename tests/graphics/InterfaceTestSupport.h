#pragma once

#include <memory>
#include <vector>

#include "GraphicTestSupport.h"
#include "PixelTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"
#include "platform/DrawingContext.h"

// The test view with a hovered graphic.
class ZoomTransformer : public TestViewTransformer {
public:
    QMGraphic *hovered = nullptr;
    QMGraphic *hoveredGraphic() const override { return hovered; }
};

class InterfaceDocument : public FakeDocument {
public:
    bool drawOutlinesOnly() const override { return outlinesOnly; }
    bool outlinesOnly = false;
};

class InterfaceCanvas : public FakeCanvas {
public:
    explicit InterfaceCanvas(QMGraphicDocument *document) : FakeCanvas(document) {}
    bool isUniquelySelected() const override { return uniquelySelected; }
    bool isInSelection() const override { return inSelection; }
    qm::Size size() const override { return canvasSize; }
    QMGraphicContainer *activeGroup() const override { return active ? active : rootGroup(); }

    bool uniquelySelected = true;
    bool inSelection = true;
    qm::Size canvasSize{60, 60};
    QMGraphicContainer *active = nullptr;
};

// A canvas with a real root group, a transformer and a bitmap as large as the view.
struct InterfaceFixture {
    InterfaceFixture() : canvas(&document)
    {
        QMLibrary::registerArchiveClasses();
        QMGroup::registerArchiveClasses();
        root = QMGroup::groupWithCanvas(&canvas);
        canvas.m_root = root.get();
        canvas.graphics.push_back(root.get());
    }
    std::shared_ptr<QMRectangularGraphic> makeRect(QMGroup *parent, const qm::Rect &rectInGroup)
    {
        auto g = QMRectangularGraphic::rectangularGraphicWithCanvas(&canvas);
        g->setFrame({0, 0, rectInGroup.size.width, rectInGroup.size.height});
        g->setAnchor(rectInGroup.origin);
        (parent ? parent : root.get())->addGraphic(g);
        return g;
    }
    std::shared_ptr<QMFrame> makeFrame(QMGroup *parent, const qm::Rect &rectInGroup)
    {
        auto f = QMFrame::frameWithCanvas(&canvas);
        f->setFrame({0, 0, rectInGroup.size.width, rectInGroup.size.height});
        f->setAnchor(rectInGroup.origin);
        (parent ? parent : root.get())->addGraphic(f);
        return f;
    }
    std::shared_ptr<QMGroup> makeGroup(QMGroup *parent)
    {
        auto g = QMGroup::groupWithCanvas(&canvas);
        (parent ? parent : root.get())->addGraphic(g);
        return g;
    }
    // The end of a change batch: dirty anchors come to their default corners.
    void endBatch() { root->updateDirtyAnchors(); }
    void select(std::initializer_list<const QMGraphic *> graphics)
    {
        canvas.selection.clear();
        canvas.selection.insert(graphics.begin(), graphics.end());
    }
    // A fresh bitmap of the visible view rectangle, one pixel per view point.
    std::unique_ptr<qm::DrawingContext> bitmap() const
    {
        return qm::DrawingContext::makeBitmap(int(transformer.visible.size.width),
                                              int(transformer.visible.size.height));
    }
    // The pixel covering view point (x, y), y counted up from the bottom.
    static uint32_t pixel(const qm::DrawingContext &c, double x, double y) { return pixelUp(c, x, y); }

    InterfaceDocument document;
    InterfaceCanvas canvas;
    std::shared_ptr<QMGroup> root;
    ZoomTransformer transformer;
};

// Premultiplied ARGB of opaque colours.
constexpr uint32_t kOutlineBlue = 0xff0eaef0; // 14, 174, 240
constexpr uint32_t kOpaqueBlack = 0xff000000;
constexpr uint32_t kOpaqueWhite = 0xffffffff;
constexpr uint32_t kOpaqueRed = 0xffff0000;
