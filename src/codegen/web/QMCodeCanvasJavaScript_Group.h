#pragma once

#include "codegen/core/QMCodeProcedural_Group.h"

// Groups of the canvas script: a group with its own state is drawn into an offscreen canvas,
// made by a function named after the group, and composited with its alpha, blend mode and
// shadow.
class QMCodeCanvasJavaScript_Group : public QMCodeProcedural_Group {
public:
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString prefixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
    QString suffixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
    QString expressionForBlendModeOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
};
