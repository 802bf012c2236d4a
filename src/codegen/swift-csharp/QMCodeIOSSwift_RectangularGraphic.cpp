/*
 * Writes the Swift text that places a graphic with an anchor, rotation and scale, either as a
 * CGAffineTransform variable or as changes to the context's matrix. Both forms ask
 * QMCodeSwiftSupport which steps are needed and emit them in the order translate, rotate, scale.
 * The context form is a pair: beginTransformOfGraphic saves the graphics state and
 * endTransformInCode restores it.
 */
#include "codegen/swift-csharp/QMCodeIOSSwift_RectangularGraphic.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeIOSSwift.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "graphics/QMGraphic.h"

QString QMCodeIOSSwift_RectangularGraphic::rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // The declaration is returned bare, not passed through code.line(), unlike the texts of the
    // transform methods below.
    return code.declarationOfVariableWithIdentifier(graphic.identifier() + QStringLiteral("Rect"), QStringLiteral("let"),
                                                    classOfGraphic(graphic, code).frameRectOfGraphic(graphic, code));
}

// Each CGAffineTransform call puts its step before those already in the matrix, so points are
// scaled first, then rotated, then moved. With an anchor of 10, 20, a rotation of 90 and a scale
// of 2, the point (1, 0) becomes (2, 0), then (0, 2), then (10, 22). Reordering the steps would
// change the result.
QString QMCodeIOSSwift_RectangularGraphic::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                           QMCodeProcedural &code) const
{
    const QString name = graphic.identifier() + QStringLiteral("Transformation");
    const auto steps = QMCodeSwiftSupport::transformStepsOfGraphic(graphic, true);
    // Declared with var because the steps below reassign it; with no steps it stays the identity.
    QString text = code.line(code.declarationOfVariableWithIdentifier(name, QStringLiteral("var"),
                                                                      QStringLiteral("CGAffineTransformIdentity")));
    if (steps.translate)
        text += code.line(QStringLiteral("%1 = CGAffineTransformTranslate(%1, %2, %3)")
                              .arg(name, usageExpressionForAnchorXOfGraphic(graphic, code),
                                   usageExpressionForAnchorYOfGraphic(graphic, code)));
    if (steps.rotate)
        text += code.line(QStringLiteral("%1 = CGAffineTransformRotate(%1, %2 * CGFloat(M_PI) / 180)")
                              .arg(name, usageExpressionForRotationOfGraphic(graphic, code)));
    if (steps.scale)
        text += code.line(QStringLiteral("%1 = CGAffineTransformScale(%1, %2, %3)")
                              .arg(name, usageExpressionForScaleXOfGraphic(graphic, code),
                                   usageExpressionForScaleYOfGraphic(graphic, code)));
    return text;
}

QString QMCodeIOSSwift_RectangularGraphic::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto steps = QMCodeSwiftSupport::transformStepsOfGraphic(graphic, false);
    // Saved even when no step follows, because endTransformInCode restores without knowing which
    // steps were written.
    QString text = code.line(code.saveGraphicsState());
    if (steps.translate) {
        // The context is requested only in branches whose text names it, so an untransformed
        // graphic asks for none here.
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextTranslateCTM(context, %1, %2)")
                              .arg(usageExpressionForAnchorXOfGraphic(graphic, code),
                                   usageExpressionForAnchorYOfGraphic(graphic, code)));
    }
    if (steps.rotate) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextRotateCTM(context, %1 * CGFloat(M_PI) / %2)")
                              .arg(usageExpressionForRotationOfGraphic(graphic, code), code.formattedPrettyFloat2(180)));
    }
    if (steps.scale) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextScaleCTM(context, %1, %2)")
                              .arg(usageExpressionForScaleXOfGraphic(graphic, code),
                                   usageExpressionForScaleYOfGraphic(graphic, code)));
    }
    return text + QLatin1Char('\n');
}

QString QMCodeIOSSwift_RectangularGraphic::endTransformInCode(QMCodeProcedural &code) const
{
    return QLatin1Char('\n') + code.line(code.restoreGraphicsState());
}
