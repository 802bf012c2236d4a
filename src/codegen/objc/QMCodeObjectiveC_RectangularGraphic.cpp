/*
 * Writes the lines that build a graphic's transformation as a variable named after the graphic
 * with "Transformation" appended. The declaration comes first, then a translate, a rotate and a
 * scale line, each added only when it would change something or when a variable drives its value.
 * The work sits in a static function that takes the class object as a parameter, so classes with
 * another base can share it while their own overrides still supply the expressions.
 */
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"

#include <cmath>

#include "codegen/objc/QMCodeObjectiveC.h"
#include "graphics/QMRectangularGraphic.h"

QString QMCodeObjectiveC_RectangularGraphic::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                             QMCodeProcedural &code) const
{
    return affineTransformLines(*this, graphic, code);
}

QString QMCodeObjectiveC_RectangularGraphic::affineTransformLines(const QMCodeProcedural_RectangularGraphic &cls,
                                                                  QMGraphic &graphic, QMCodeProcedural &code)
{
    const auto &t = QMCodeObjectiveC::templatesOf(code);
    const QString name = graphic.identifier() + QStringLiteral("Transformation");
    // The iOS transform type is used as a plain value, the OS X one through a pointer.
    const QString type = t.isIOS ? QString::fromLatin1(t.transformType)
                                 : code.pointerTypeFromType(QString::fromLatin1(t.transformType));
    QString text = code.line(code.declarationOfVariableWithIdentifier(name, type, QString::fromLatin1(t.transformValue)));
    auto *rect = graphic.asRectangularGraphic();
    // A graphic that is not rectangular keeps just the declaration, so code naming the variable
    // still compiles.
    if (!rect)
        return text;
    const qm::Point a = rect->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    if (std::abs(a.x) >= 0.001 || std::abs(a.y) >= 0.001
        || graphic.hasVariableValueForProperty(QStringLiteral("displayAnchorX"))
        || graphic.hasVariableValueForProperty(QStringLiteral("displayAnchorY")) || graphic.hasFrame())
        text += code.line(QString::fromLatin1(t.transformTranslate)
                              .arg(name, cls.usageExpressionForAnchorXOfGraphic(graphic, code),
                                   cls.usageExpressionForAnchorYOfGraphic(graphic, code)));
    // The rotation expression comes parenthesised unless it is a single term, so the
    // conversion to radians applies to all of it.
    if (std::abs(rect->rotation()) >= 0.001 || graphic.hasVariableValueForProperty(QStringLiteral("displayRotation")))
        text += code.line(QString::fromLatin1(t.transformRotate)
                              .arg(name, cls.usageExpressionForRotationOfGraphic(graphic, code)));
    // A scale of 1.0005 is within the tolerance and writes nothing, but a bound scale is written
    // even if it is 1 now, since it can change at run time.
    if (std::abs(rect->scaleX() - 1) >= 0.001 || std::abs(rect->scaleY() - 1) >= 0.001
        || graphic.hasVariableValueForProperty(QStringLiteral("displayScaleX"))
        || graphic.hasVariableValueForProperty(QStringLiteral("displayScaleY")))
        text += code.line(QString::fromLatin1(t.transformScale)
                              .arg(name, cls.usageExpressionForScaleXOfGraphic(graphic, code),
                                   cls.usageExpressionForScaleYOfGraphic(graphic, code)));
    return text;
}
