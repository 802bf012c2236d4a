#pragma once

#include "codegen/core/QMCodeProcedural_Bezier.h"
#include "codegen/core/QMCodeProcedural_Oval.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Polygon.h"
#include "codegen/core/QMCodeProcedural_RoundedRectangle.h"

// Path graphics in Objective-C over the shared class of their kind (Base): the path
// statements, the path declaration of the kind (points, oval and arc, rounded rectangle),
// the fill and stroke drawing with their shadows, and the clip to the path. One template
// serves the kinds, so each keeps its shared class's geometry and the drawing is written once.
template <class Base>
class QMCodeObjectiveC_PathGraphicOf : public Base {
public:
    QString declareAffineTransformForGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString declarationOfBezierPathVariableWithIdentifier(const QString &identifier,
                                                          QMCodeProcedural &code) const override;
    QString expressionMoveToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionLineToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionCurveToPoint(const QString &point, const QString &controlPoint1, const QString &controlPoint2,
                                   const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionClosePathIdentifier(const QString &identifier, QMCodeProcedural &code) const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForTwoPointGradientStartCenter(const QString &startCenter, const QString &endCenter,
                                                      const QString &fill, QMGraphic &graphic,
                                                      QMCodeProcedural &code) const override;
    QString drawingCodeForRadialGradientStartCenter(const QString &startCenter, const QString &startRadius,
                                                    const QString &endCenter, const QString &endRadius,
                                                    const QString &fill, QMGraphic &graphic,
                                                    QMCodeProcedural &code) const override;
    QString drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // Image patterns that move with the shape, or stay put on the background.
    QString drawingCodeForImageFillOfGraphicFixedToShape(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString drawingCodeForImageFillOfGraphicFixedToBackground(QMGraphic &graphic, QMCodeProcedural &code) const;
    // The text laid out in the frame, with its shadows.
    QString textDrawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;

private:
    QString pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString strokeAttributes(QMGraphic &graphic, QMCodeProcedural &code) const;
};

extern template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_PathGraphic>;
extern template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Bezier>;
extern template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Oval>;
extern template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Polygon>;
extern template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;

using QMCodeObjectiveC_PathGraphic = QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_PathGraphic>;
