#pragma once

#include "codegen/core/QMCodeProcedural_PathGraphic.h"

// Ovals: the arc angles as expressions.
class QMCodeProcedural_Oval : public QMCodeProcedural_PathGraphic {
public:
    // "Rect" and "Transform".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // Degrees; a flipped canvas negates them.
    virtual QString usageExpressionForStartAngleOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    virtual QString usageExpressionForEndAngleOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
};
