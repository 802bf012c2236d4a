#pragma once

#include "codegen/core/QMCodeProcedural_Frame.h"

// Frames of the canvas script: the clip to a frame's rectangle.
class QMCodeCanvasJavaScript_Frame : public QMCodeProcedural_Frame {
public:
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const override;
};
