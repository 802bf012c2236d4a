#pragma once

#include "codegen/core/QMCodeProcedural_PathGraphic.h"

class QMRoundedRectangle;

// Rounded rectangles and rectangles: the corner radius as an expression.
class QMCodeProcedural_RoundedRectangle : public QMCodeProcedural_PathGraphic {
public:
    // "Rect" and "InnerRect".
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    virtual QString usageExpressionForCornerRadiusOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

    // The rounded corners named by the coordinates the code draws in. The model's top corners
    // lie at the larger y on a canvas that is not flipped, at the smaller y on a flipped one.
    struct CodeCorners {
        bool minXMinY = false;
        bool maxXMinY = false;
        bool maxXMaxY = false;
        bool minXMaxY = false;
    };
    static CodeCorners roundedCornersInCodeSpace(const QMRoundedRectangle &shape, bool flipped);
};
