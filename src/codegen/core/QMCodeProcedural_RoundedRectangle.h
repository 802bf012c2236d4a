#pragma once

#include "codegen/core/QMCodeProcedural_PathGraphic.h"

// Rounded rectangles and rectangles: the corner radius as an expression.
class QMCodeProcedural_RoundedRectangle : public QMCodeProcedural_PathGraphic {
public:
    // "Rect" and "InnerRect".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    virtual QString usageExpressionForCornerRadiusOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
};
