/*
 * Writes the canvas statements that move a 2D context into a graphic's own coordinates, and the
 * statements that move it back. One shared test decides which of translation, rotation and scale
 * the graphic needs, so the forward and inverse lines agree on what is emitted. The expressions
 * come from the class object passed in, which lets classes outside this one's inheritance reuse
 * the static methods. beginTransform adds the saving of the graphics state in front of the forward
 * lines.
 */
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMRectangularGraphic.h"

namespace {

// Starts with nothing needed, which is also the answer for a graphic that is not rectangular.
struct Needs {
    bool translate = false, rotate = false, scale = false;
};

// A step is dropped only if it has no effect now and cannot gain one when the script runs. A
// property bound to a variable keeps its step even at a neutral value, because the variable may
// differ at run time.
Needs needsOf(QMGraphic &graphic)
{
    Needs needs;
    auto *rect = graphic.asRectangularGraphic();
    if (!rect)
        return needs;
    const qm::Point a = rect->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    // An anchor within 0.001 of the origin needs no translation: x = 0.0004 is skipped, x = 0.5 is
    // kept. A graphic with a frame is translated whatever its anchor is.
    needs.translate = std::fabs(a.x) >= 0.001 || std::fabs(a.y) >= 0.001
                      || graphic.hasVariableValueForProperty(QStringLiteral("displayAnchorX"))
                      || graphic.hasVariableValueForProperty(QStringLiteral("displayAnchorY")) || graphic.hasFrame();
    needs.rotate = std::fabs(rect->rotation()) >= 0.001 || graphic.hasVariableValueForProperty(QStringLiteral("displayRotation"));
    // The neutral scale is 1, not 0, so the distance from 1 is measured: 1.0005 is skipped and 0.5
    // or -1 is kept.
    needs.scale = std::fabs(rect->scaleX() - 1) >= 0.001 || std::fabs(rect->scaleY() - 1) >= 0.001
                  || graphic.hasVariableValueForProperty(QStringLiteral("displayScaleX"))
                  || graphic.hasVariableValueForProperty(QStringLiteral("displayScaleY"));
    return needs;
}

// Expressions arrive parenthesised unless they are a single term.
QString negatedExpression(const QString &expression)
{
    // A plain number is negated by value, so "-30" gives 30 and not a doubled minus sign. Text
    // that is no number, such as a variable's name, is negated as an expression.
    bool number = false;
    const double value = expression.toDouble(&number);
    if (number)
        return QMCodeProcedural::fullPrettyFloat(-value);
    return QMCodeProcedural_Variable::negated(expression);
}

} // namespace

// The order matters, since each canvas call works in the coordinates left by the calls before it.
// Points are therefore scaled first, then rotated, then moved: with scale 2 and anchor 10, x = 3
// lands on 16, while scaling before translating would give 26.
QString QMCodeCanvasJavaScript_RectangularGraphic::transformLines(const QMCodeProcedural_RectangularGraphic &cls,
                                                                  QMGraphic &graphic, QMCodeProcedural &code)
{
    const Needs needs = needsOf(graphic);
    QString text;
    if (needs.translate)
        text += code.line(code.translateContextByX(cls.usageExpressionForAnchorXOfGraphic(graphic, code),
                                                   cls.usageExpressionForAnchorYOfGraphic(graphic, code)));
    if (needs.rotate) {
        // This line spells out "context" itself instead of getting its text from a method of code,
        // so it has to request the context here.
        code.requestCGContext();
        // Angles are kept in degrees and canvas takes radians, so 90 becomes 90 * Math.PI / 180,
        // about 1.571.
        text += code.line(QStringLiteral("context.rotate(%1 * Math.PI / 180);").arg(cls.usageExpressionForRotationOfGraphic(graphic, code)));
    }
    if (needs.scale)
        text += code.line(code.scaleContextByX(cls.usageExpressionForScaleXOfGraphic(graphic, code),
                                               cls.usageExpressionForScaleYOfGraphic(graphic, code)));
    return text;
}

// Undoes transformLines for the same graphic, last step first. With scale 2 and anchor 10, the
// calls scale by 1 / 2 and then translate by -10, which takes 16 back to 3.
QString QMCodeCanvasJavaScript_RectangularGraphic::inverseTransformLines(const QMCodeProcedural_RectangularGraphic &cls,
                                                                         QMGraphic &graphic, QMCodeProcedural &code)
{
    const Needs needs = needsOf(graphic);
    QString text;
    if (needs.scale)
        text += code.line(code.scaleContextByX(QStringLiteral("1 / ") + cls.usageExpressionForScaleXOfGraphic(graphic, code),
                                               QStringLiteral("1 / ") + cls.usageExpressionForScaleYOfGraphic(graphic, code)));
    if (needs.rotate)
        text += code.line(QStringLiteral("context.rotate(%1 * Math.PI / 180);")
                              .arg(negatedExpression(cls.usageExpressionForRotationOfGraphic(graphic, code))));
    if (needs.translate)
        text += code.line(code.translateContextByX(negatedExpression(cls.usageExpressionForAnchorXOfGraphic(graphic, code)),
                                                   negatedExpression(cls.usageExpressionForAnchorYOfGraphic(graphic, code))));
    return text;
}

// The save precedes the transformation so that a later restore removes it. No restore is emitted
// here, so the code that follows the drawing has to supply one.
QString QMCodeCanvasJavaScript_RectangularGraphic::beginTransform(const QMCodeProcedural_RectangularGraphic &cls,
                                                                  QMGraphic &graphic, QMCodeProcedural &code)
{
    return code.line(code.saveGraphicsState()) + transformLines(cls, graphic, code) + QLatin1Char('\n');
}

QString QMCodeCanvasJavaScript_RectangularGraphic::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return beginTransform(*this, graphic, code);
}
