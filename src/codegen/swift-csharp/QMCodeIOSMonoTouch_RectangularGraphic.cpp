/*
 * Writes the C# text that places a graphic by translation, rotation and scale. The transform comes
 * in two forms: a CGAffineTransform local, or changes to the context between
 * beginTransformOfGraphic and endTransformInCode. Both ask QMCodeSwiftSupport which steps the
 * graphic needs and leave the others out.
 */
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_RectangularGraphic.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch.h"
#include "codegen/swift-csharp/QMCodeSwiftSupport.h"
#include "graphics/QMGraphic.h"

QString QMCodeIOSMonoTouch_RectangularGraphic::rectDeclarationOfGraphic(QMGraphic &graphic,
                                                                        QMCodeProcedural &code) const
{
    return QMCodeProcedural_RectangularGraphic::rectDeclarationOfGraphic(graphic, code);
}

// The local is named after the graphic, so box gives boxTransformation. It starts as the identity
// and stays so when no step is needed.
QString QMCodeIOSMonoTouch_RectangularGraphic::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                               QMCodeProcedural &code) const
{
    const QString name = graphic.identifier() + QStringLiteral("Transformation");
    const auto steps = QMCodeSwiftSupport::transformStepsOfGraphic(graphic, true);
    QString text = code.line(code.declarationOfVariableWithIdentifier(name, QStringLiteral("CGAffineTransform"),
                                                                      QStringLiteral("CGAffineTransform.MakeIdentity()")));
    // The bindings prepend each step: scale, rotation and translation in the reverse order.
    if (steps.scale)
        text += code.line(QStringLiteral("%1.Scale(%2, %3);")
                              .arg(name, usageExpressionForScaleXOfGraphic(graphic, code),
                                   usageExpressionForScaleYOfGraphic(graphic, code)));
    // Rotation is held in degrees and the call takes radians: 90 becomes 90 * PI / 180, a quarter
    // turn.
    if (steps.rotate)
        text += code.line(QStringLiteral("%1.Rotate((nfloat)(%2 * NMath.PI / 180));")
                              .arg(name, usageExpressionForRotationOfGraphic(graphic, code)));
    if (steps.translate)
        text += code.line(QStringLiteral("%1.Translate(%2, %3);")
                              .arg(name, usageExpressionForAnchorXOfGraphic(graphic, code),
                                   usageExpressionForAnchorYOfGraphic(graphic, code)));
    return text;
}

// The state is saved even when no step follows, so each call needs a matching endTransformInCode
// to restore it.
QString QMCodeIOSMonoTouch_RectangularGraphic::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto steps = QMCodeSwiftSupport::transformStepsOfGraphic(graphic, false);
    QString text = code.line(code.saveGraphicsState());
    // Context changes act on later drawing in reverse: points are scaled first, then rotated, then
    // moved. With scale 2 and anchor 10, x = 3 lands at 2 * 3 + 10 = 16; scaling before
    // translating would give 26.
    if (steps.translate) {
        code.requestCGContext();
        text += code.line(QStringLiteral("context.TranslateCTM(%1, %2);")
                              .arg(usageExpressionForAnchorXOfGraphic(graphic, code),
                                   usageExpressionForAnchorYOfGraphic(graphic, code)));
    }
    if (steps.rotate) {
        code.requestCGContext();
        text += code.line(QStringLiteral("context.RotateCTM(%1 * NMath.PI / %2);")
                              .arg(usageExpressionForRotationOfGraphic(graphic, code), code.formattedPrettyFloat2(180)));
    }
    if (steps.scale) {
        code.requestCGContext();
        text += code.line(QStringLiteral("context.ScaleCTM(%1, %2);")
                              .arg(usageExpressionForScaleXOfGraphic(graphic, code),
                                   usageExpressionForScaleYOfGraphic(graphic, code)));
    }
    return text + QLatin1Char('\n');
}

// Restoring the state undoes all the steps at once, so this needs no knowledge of which ones were
// written.
QString QMCodeIOSMonoTouch_RectangularGraphic::endTransformInCode(QMCodeProcedural &code) const
{
    return QLatin1Char('\n') + code.line(code.restoreGraphicsState());
}
