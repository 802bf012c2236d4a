#pragma once

#include "codegen/core/QMCodeProcedural_Frame.h"

// Frames in Objective-C: the clip to a frame's rectangle.
class QMCodeObjectiveC_Frame : public QMCodeProcedural_Frame {
public:
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &frame, QMCodeProcedural &code) const override;
};
