#pragma once

#include "GraphicTestSupport.h"
#include "graphics/QMCanvasTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"

// The identity between canvas and view, with the interaction state a test sets.
class IdentityTransformer : public QMCanvasTransformer {
public:
    qm::Point modelPointForViewPoint(qm::Point p) const override { return p; }
    qm::Point viewPointForModelPoint(qm::Point p) const override { return p; }
    qm::Rect modelRectForViewRect(const qm::Rect &r) const override { return r; }
    qm::Rect viewRectForModelRect(const qm::Rect &r) const override { return r; }
    QMLine modelLineForViewLine(const QMLine &l) const override { return l; }
    QMLine viewLineForModelLine(const QMLine &l) const override { return l; }
    qm::BezierPath viewBezierPathForModelBezierPath(const qm::BezierPath &p) const override { return p; }
    qm::BezierPath modelBezierPathForViewBezierPath(const qm::BezierPath &p) const override { return p; }
    qm::Point viewPointForMouse() const override { return {}; }
    double modelLengthForViewLength(double l) const override { return l; }
    double viewLengthForModelLength(double l) const override { return l; }
    qm::Rect viewBounds() const override { return {0, 0, 1000, 1000}; }
    qm::Rect visibleViewRect() const override { return {0, 0, 1000, 1000}; }
    bool isModifyingGraphics() const override { return false; }
    bool isCreatingGraphics() const override { return false; }
    bool isSelectingGraphics() const override { return false; }
    QMGraphic *hoveredGraphic() const override { return nullptr; }
    bool isEditingGraphicsOrCreatingBezier() const override { return false; }
    QMMagnet *hoveredMagnet() const override { return nullptr; }
};

// A canvas whose root is a real group; the canvas locks autoresizing through the root.
struct GroupFixture {
    GroupFixture();
    std::shared_ptr<QMRectangularGraphic> makeRect(QMGroup *parent, const qm::Rect &rectInGroup);
    std::shared_ptr<QMFrame> makeFrame(QMGroup *parent, const qm::Rect &rectInGroup);
    std::shared_ptr<QMGroup> makeGroup(QMGroup *parent);
    // The end of a change batch: dirty anchors come to their default corners.
    void endBatch() { root->updateDirtyAnchors(); }

    FakeDocument document;
    FakeCanvas canvas;
    std::shared_ptr<QMGroup> root;
};
