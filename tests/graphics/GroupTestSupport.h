#pragma once

#include "GraphicTestSupport.h"
#include "common/TestViewTransformer.h"
#include "graphics/QMFrame.h"
#include "graphics/QMGroup.h"

// The identity between canvas and view, with the interaction state a test sets.
class IdentityTransformer : public TestViewTransformer {
public:
    IdentityTransformer()
    {
        zoom = 1;
        offset = {};
        visible = {0, 0, 1000, 1000};
    }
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
