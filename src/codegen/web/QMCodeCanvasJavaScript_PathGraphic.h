#pragma once

#include "codegen/core/QMCodeProcedural_Bezier.h"
#include "codegen/core/QMCodeProcedural_Oval.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Polygon.h"
#include "codegen/core/QMCodeProcedural_RoundedRectangle.h"

// Path graphics of the canvas script over the shared class of their kind (Base): the path as
// the context's current path (points, oval and arc helpers, rounded rectangles), its fill by
// colour, gradient, image or pattern, its stroke, its lines of text, the shadows around them
// and the clip of a group by the path. One template serves the kinds, so each keeps its
// shared class's geometry and the drawing is written once.
template <class Base>
class QMCodeCanvasJavaScript_PathGraphicOf : public Base {
public:
    // A rounded rectangle with some square corners also names its radius.
    QMCodeIdentifiers allIdentifierSuffixes() const override;
    QString beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString declarationOfBezierPathVariableWithIdentifier(const QString &identifier,
                                                          QMCodeProcedural &code) const override;
    QString expressionMoveToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionLineToPoint(const QString &point, const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionCurveToPoint(const QString &point, const QString &controlPoint1, const QString &controlPoint2,
                                   const QString &identifier, QMCodeProcedural &code) const override;
    QString expressionClosePathIdentifier(const QString &identifier, QMCodeProcedural &code) const override;
    QString sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString bezierPathDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForTwoPointGradientStartCenter(const QString &startCenter, const QString &endCenter,
                                                      const QString &fill, QMGraphic &graphic,
                                                      QMCodeProcedural &code) const override;
    QString drawingCodeForRadialGradientStartCenter(const QString &startCenter, const QString &startRadius,
                                                    const QString &endCenter, const QString &endRadius,
                                                    const QString &fill, QMGraphic &graphic,
                                                    QMCodeProcedural &code) const override;
    QString drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForTwoPointGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForRadialGradientOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    // A point off the path (a gradient point, origin aware) of a bezier whose points follow a
    // frame: it moves with the path point nearest to it. wasFlexibleInEitherAxis tells whether
    // that point stretches with the frame.
    QString autoresizingPointExpressionForArbitraryPoint(qm::Point point, QMGraphic &bezier,
                                                         bool *wasFlexibleInEitherAxis, QMCodeProcedural &code) const;
    QString drawingCodeForSingleImageOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;
    QString drawingCodeForImageFillOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString drawingOfLinesOfText(QMGraphic &graphic, QMCodeProcedural &code) const;
    QString clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const override;

    // "-e" of a single term; "-5" becomes "5".
    static QString unsafeNegate(const QString &expression);

private:
    QString pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const;
};

extern template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_PathGraphic>;
extern template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Bezier>;
extern template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Oval>;
extern template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Polygon>;
extern template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;

using QMCodeCanvasJavaScript_PathGraphic = QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_PathGraphic>;
