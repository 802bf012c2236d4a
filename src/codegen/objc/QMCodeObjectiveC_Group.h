#pragma once

#include "codegen/core/QMCodeProcedural_Group.h"

// Groups in Objective-C: the drawing state around a group (its shadow, alpha and blend mode
// in a transparency layer) and its transformation.
class QMCodeObjectiveC_Group : public QMCodeProcedural_Group {
public:
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString prefixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
    QString suffixOfGroup(QMGraphic &group, QMCodeProcedural &code) const override;
};
