#pragma once

#include "graphics/QMModelViewTransformer.h"

class QMGraphic;
class QMMagnet;

// A transformer in the coordinates of one canvas (model points are canvas points) that also
// tells what the canvas view is doing, so graphics can hide handles while being created.
class QMCanvasTransformer : public QMModelViewTransformer {
public:
    virtual bool isModifyingGraphics() const = 0;
    virtual bool isCreatingGraphics() const = 0;
    virtual bool isSelectingGraphics() const = 0;
    virtual QMGraphic *hoveredGraphic() const = 0;
    virtual bool isEditingGraphicsOrCreatingBezier() const = 0;
    virtual QMMagnet *hoveredMagnet() const = 0;
};
