#pragma once

#include <QString>

#include "codegen/core/QMCodeElement.h"

class QMCodeProcedural;
class QMGraphic;

// The root of the shared per-element classes of graphics in the procedural generators. The
// main text asks the class of the root group for the drawing and the class of each needed
// frame or group for its declaration; the graphic kinds override what they write.
class QMCodeProcedural_Graphic : public QMCodeElement {
public:
    // Lines the graphic needs before its drawing.
    virtual QString declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // Lines that draw the graphic.
    virtual QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The line declaring the rectangle variable of a frame, or of a group that stands for one;
    // nothing for other graphics.
    virtual QString declarationOfFrame(QMGraphic &frame, QMCodeProcedural &code) const;
};
