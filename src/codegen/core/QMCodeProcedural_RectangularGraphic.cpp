/*
 * Builds the source text for a graphic's rectangle, anchor, rotation and scale, and the context
 * calls that wrap its drawing. A property bound to a variable gives that variable's expression;
 * otherwise the model's number is formatted as a literal, and frames may rework the result. Calls
 * go through classOfGraphic where a language may have its own version. A rectangle is written
 * inline or, once requested from the code object, through a named variable that
 * declarationsOfGraphic declares. beginTransformOfGraphic opens a saved state that
 * endTransformInCode closes.
 */
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"

#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"
#include "library/QMVariable.h"

namespace {

// Keys by which the methods below ask a graphic whether a variable drives a property. The same key
// then fetches the expression, so the test and the fetch have to agree.
const QString kX = QStringLiteral("displayX");
const QString kY = QStringLiteral("displayY");
const QString kWidth = QStringLiteral("displayWidth");
const QString kHeight = QStringLiteral("displayHeight");
const QString kAnchorX = QStringLiteral("displayAnchorX");
const QString kAnchorY = QStringLiteral("displayAnchorY");
const QString kRotation = QStringLiteral("displayRotation");
const QString kScaleX = QStringLiteral("displayScaleX");
const QString kScaleY = QStringLiteral("displayScaleY");

} // namespace

QMCodeIdentifiers QMCodeProcedural_RectangularGraphic::allIdentifierSuffixes() const
{
    // Must match the name built in rectDeclarationOfGraphic and
    // usageExpressionForFrameRectOfGraphic: a graphic with the identifier oval uses ovalRect.
    return {QStringLiteral("Rect")};
}

const QMCodeProcedural_RectangularGraphic &QMCodeProcedural_RectangularGraphic::classOfGraphic(QMGraphic &graphic,
                                                                                               QMCodeProcedural &code)
{
    // The class registered for this very graphic wins over the language's general one. The result
    // is a reference, so callers need no null check.
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_RectangularGraphic>(&graphic))
        return *element;
    return classInCode<QMCodeProcedural_RectangularGraphic>(QStringLiteral("QMRectangularGraphic"), code);
}

// Collects x, y, width and height as separate texts, lets the frame rework them and joins them
// last. A graphic without a rectangle puts an error marker into the generated text.
QString QMCodeProcedural_RectangularGraphic::frameRectOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *rect = graphic.asRectangularGraphic();
    if (!rect)
        return QStringLiteral("!FrameRectCodeGenError!");
    const qm::Rect r = rect->originAwareRectInOutermostUntransformedShapeSpace();
    QString x = code.formattedPrettyFloat2(r.origin.x);
    QString y = code.formattedPrettyFloat2(r.origin.y);
    // With a transformation the origin is bound through displayX and displayY; without one the
    // anchor expressions stand in for it. An axis without a variable keeps its literal, so x may
    // be bound while y stays a number.
    if (rect->needsTransformation()) {
        if (graphic.hasVariableValueForProperty(kX))
            x = usageExpressionForVariableProperty(kX, graphic, code);
        if (graphic.hasVariableValueForProperty(kY))
            y = usageExpressionForVariableProperty(kY, graphic, code);
    } else {
        if (graphic.hasVariableValueForProperty(kAnchorX))
            x = usageExpressionForAnchorXOfGraphic(graphic, code);
        if (graphic.hasVariableValueForProperty(kAnchorY))
            y = usageExpressionForAnchorYOfGraphic(graphic, code);
    }
    QString width = graphic.hasVariableValueForProperty(kWidth) ? usageExpressionForVariableProperty(kWidth, graphic, code)
                                                                : code.formattedPrettyFloat2(rect->width());
    QString height = graphic.hasVariableValueForProperty(kHeight)
                         ? usageExpressionForVariableProperty(kHeight, graphic, code)
                         : code.formattedPrettyFloat2(rect->height());
    // Compatibility 2 resizes whatever the graphic is, 1 just plain groups, other values nothing,
    // and a frame is needed in either case. The call changes the four texts in place, so it has to
    // follow the variable substitution and precede the joining.
    const int compatibility = graphic.frameCompatibility();
    if (code.frameOfGraphic(graphic) && (compatibility == 2 || (compatibility == 1 && graphic.isPlainGroup())))
        classInCode<QMCodeProcedural_Frame>(QStringLiteral("QMFrame"), code)
            .getAutoresizingExpressionsX(x, y, width, height, graphic, code);
    return code.rectFromExpressionsX(x, y, width, height);
}

QString QMCodeProcedural_RectangularGraphic::rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // The value is taken from classOfGraphic and not from this object, so a language's own
    // frameRectOfGraphic also shapes the declaration.
    return code.declarationOfVariableWithIdentifier(graphic.identifier() + QStringLiteral("Rect"), code.rectType(),
                                                    classOfGraphic(graphic, code).frameRectOfGraphic(graphic, code));
}

bool QMCodeProcedural_RectangularGraphic::hasGraphicFrameRectDeclaredInCode(QMGraphic &, QMCodeProcedural &) const
{
    return false;
}

bool QMCodeProcedural_RectangularGraphic::rectOfGraphicIsConnectedToSingleVariableWithoutOffsetInCode(
    QMGraphic &graphic, QMCodeProcedural &) const
{
    auto *rect = graphic.asRectangularGraphic();
    // Type 10 is the rectangle type, as in typeExpressionOfType of the variable class. The width's
    // variable is the reference the other properties are compared with.
    const QMLibraryItemPtr variable = graphic.variableForProperty(kWidth);
    if (!rect || !variable || variable->type() != 10)
        return false;
    // Width is compared with itself here so that its offset is checked too. An offset of 0.0005
    // still counts as none, one of 0.01 rules the shortcut out.
    for (const QString &key : {kWidth, kHeight, kAnchorX, kAnchorY})
        if (graphic.variableForProperty(key) != variable || std::abs(graphic.offsetOfVariableProperty(key)) >= 0.001)
            return false;
    return rect->hasDefaultOrigin();
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForFrameRectOfGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    // The order matters: a requested rectangle has its own variable, and that name wins even where
    // a bound variable could stand in. The full inline expression is the last resort.
    if (code.didGraphicRequestRect(graphic))
        return code.usageExpressionForRectWithIdentifier(graphic.identifier() + QStringLiteral("Rect"));
    if (rectOfGraphicIsConnectedToSingleVariableWithoutOffsetInCode(graphic, code))
        return graphic.variableForProperty(kWidth)->identifier();
    return classOfGraphic(graphic, code).frameRectOfGraphic(graphic, code);
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForRotationOfGraphic(QMGraphic &graphic,
                                                                                 QMCodeProcedural &code) const
{
    if (graphic.hasVariableValueForProperty(kRotation)) {
        const QString expression = usageExpressionForVariableProperty(kRotation, graphic, code);
        // A flipped canvas reverses the sense of rotation. The parentheses put the sign on the
        // whole expression: a + b becomes -(a + b).
        return code.isFlipped() ? QMCodeProcedural_Variable::negated(expression) : expression;
    }
    auto *rect = graphic.asRectangularGraphic();
    // The literal changes sign before it is formatted, so a model angle of 30 is written as -30 on
    // a flipped canvas. Without a rectangle the angle is 0.
    return code.formattedPrettyFloat2((rect ? rect->rotation() : 0) * (code.isFlipped() ? -1 : 1));
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForScaleXOfGraphic(QMGraphic &graphic,
                                                                               QMCodeProcedural &code) const
{
    // The fallback is 1, the factor that changes nothing. Unlike the rotation, neither scale
    // depends on flipping.
    if (graphic.hasVariableValueForProperty(kScaleX))
        return usageExpressionForVariableProperty(kScaleX, graphic, code);
    auto *rect = graphic.asRectangularGraphic();
    return code.formattedPrettyFloat2(rect ? rect->scaleX() : 1);
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForScaleYOfGraphic(QMGraphic &graphic,
                                                                               QMCodeProcedural &code) const
{
    if (graphic.hasVariableValueForProperty(kScaleY))
        return usageExpressionForVariableProperty(kScaleY, graphic, code);
    auto *rect = graphic.asRectangularGraphic();
    return code.formattedPrettyFloat2(rect ? rect->scaleY() : 1);
}

// Tries three sources in turn: the bound variable, a resizing expression relative to an inner
// frame, and the plain coordinate. Both axes share it so that their rules cannot drift apart.
QString QMCodeProcedural_RectangularGraphic::anchorExpression(QMRectangularGraphic &graphic, QMCodeProcedural &code,
                                                              bool horizontal) const
{
    const qm::Point a = graphic.originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    const QString &key = horizontal ? kAnchorX : kAnchorY;
    if (graphic.hasVariableValueForProperty(key))
        return usageExpressionForVariableProperty(key, graphic, code);
    QMGraphic *frame = code.frameOfGraphic(graphic);
    // The root group is left out, so an anchor placed directly in it keeps its fixed coordinate.
    if (frame && frame != code.rootGroup() && graphic.frameCompatibility() == 1) {
        const bool flexibleMax = horizontal ? graphic.flexibleMaxX() : graphic.flexibleMaxY();
        const bool flexibleMin = horizontal ? graphic.flexibleMinX() : graphic.flexibleMinY();
        // A fixed max side gives 0 whatever the min side is. With a flexible max side, a flexible
        // min side gives 2 and a fixed one 1.
        int alignment = !flexibleMax ? 0 : (flexibleMin ? 2 : 1);
        // Flipping swaps the two ends in y: 0 becomes 1 and 1 becomes 0. The value 2 is the same
        // from both ends and would turn into -1 without the exclusion.
        if (!horizontal && code.isFlipped() && alignment != 2)
            alignment = 1 - alignment;
        // A group that cannot resize along this axis forces 1. This has to stay after the swap
        // above, which would otherwise turn the forced value into 0.
        if (auto *group = frame->asGroup()) {
            auto *groupRect = group->asRectangularGraphic();
            if (groupRect && !(horizontal ? groupRect->flexibleWidth() : groupRect->flexibleHeight()))
                alignment = 1;
        }
        auto *frameRect = frame->asRectangularGraphic();
        // The frame's model rectangle supplies numbers known now, its identifier the name for the
        // generated text. A frame without a rectangle passes a default one.
        const qm::Rect old = frameRect ? frameRect->originAwareRectInOutermostUntransformedShapeSpace() : qm::Rect();
        const auto &path = classInCode<QMCodeProcedural_PathGraphic>(QStringLiteral("QMPathGraphic"), code);
        return horizontal ? path.autoresizingXExpressionForPoint(a, old, frame->identifier(), alignment, code)
                          : path.autoresizingYExpressionForPoint(a, old, frame->identifier(), alignment, code);
    }
    return code.formattedPrettyFloat2(horizontal ? a.x : a.y);
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForAnchorXOfGraphic(QMGraphic &graphic,
                                                                                QMCodeProcedural &code) const
{
    auto *rect = graphic.asRectangularGraphic();
    return rect ? anchorExpression(*rect, code, true) : code.formattedPrettyFloat2(0);
}

QString QMCodeProcedural_RectangularGraphic::usageExpressionForAnchorYOfGraphic(QMGraphic &graphic,
                                                                                QMCodeProcedural &code) const
{
    auto *rect = graphic.asRectangularGraphic();
    return rect ? anchorExpression(*rect, code, false) : code.formattedPrettyFloat2(0);
}

QString QMCodeProcedural_RectangularGraphic::declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Reads the requests recorded so far, so a rectangle requested after this call is not in the
    // returned text.
    if (!code.didGraphicRequestRect(graphic))
        return {};
    return code.line(classOfGraphic(graphic, code).rectDeclarationOfGraphic(graphic, code));
}

QString QMCodeProcedural_RectangularGraphic::declareAffineTransformForGraphic(QMGraphic &, QMCodeProcedural &) const
{
    // The shared class has no general form for this, so a language that needs the transform as a
    // value has to override it.
    return QStringLiteral("CODEGEN ERROR");
}

// The text translates, then rotates, then scales. Core Graphics applies each call within the
// coordinates left by the previous ones, so rotation and scale turn around the anchor, which the
// translation has made the origin. Another order would shift the drawing.
QString QMCodeProcedural_RectangularGraphic::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Saved even when no step follows, so that endTransformInCode can restore without knowing
    // which steps were written.
    QString text = code.line(code.saveGraphicsState());
    auto *rect = graphic.asRectangularGraphic();
    if (!rect)
        return text + QLatin1Char('\n');
    const qm::Point a = rect->originAwareAnchorInOutermostUntransformedGroup_ShapeSpace();
    // An anchor within 0.001 of zero on both axes needs no move, unless a variable or a frame can
    // shift it when the generated code runs.
    if (std::abs(a.x) >= 0.001 || std::abs(a.y) >= 0.001 || graphic.hasVariableValueForProperty(kAnchorX)
        || graphic.hasVariableValueForProperty(kAnchorY) || graphic.hasFrame()) {
        // The statement names context, so the context is requested along with it. A graphic that
        // needs none of the three steps makes no such request here.
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextTranslateCTM(context, %1, %2);")
                              .arg(usageExpressionForAnchorXOfGraphic(graphic, code),
                                   usageExpressionForAnchorYOfGraphic(graphic, code)));
    }
    // The model's angle is in degrees and is converted in the generated text, which works alike
    // for a literal and for a variable: 90 becomes 90 * M_PI / 180.
    if (std::abs(rect->rotation()) >= 0.001 || graphic.hasVariableValueForProperty(kRotation)) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextRotateCTM(context, %1 * M_PI / 180);")
                              .arg(usageExpressionForRotationOfGraphic(graphic, code)));
    }
    // One axis that differs from 1 is enough to write both factors: scales of 2 and 1 give a call
    // with 2 and 1.
    if (std::abs(rect->scaleX() - 1) >= 0.001 || std::abs(rect->scaleY() - 1) >= 0.001
        || graphic.hasVariableValueForProperty(kScaleX) || graphic.hasVariableValueForProperty(kScaleY)) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextScaleCTM(context, %1, %2);")
                              .arg(usageExpressionForScaleXOfGraphic(graphic, code),
                                   usageExpressionForScaleYOfGraphic(graphic, code)));
    }
    return text + QLatin1Char('\n');
}

QString QMCodeProcedural_RectangularGraphic::endTransformInCode(QMCodeProcedural &code) const
{
    // Takes no graphic, as it just restores the state saved by beginTransformOfGraphic. The two
    // have to be written in pairs.
    return QLatin1Char('\n') + code.line(code.restoreGraphicsState());
}

QString QMCodeProcedural_RectangularGraphic::clipOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!ClipOfGraphicCodeGenError!");
}
