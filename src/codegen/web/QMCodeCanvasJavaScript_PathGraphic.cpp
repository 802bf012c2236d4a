/*
 * Writes the canvas script for path graphics: the path, then fill, stroke and text, or a clip. The
 * path is not a script variable but the context's current path, so bezierPathDeclarationOfGraphic
 * has to be written before the drawing or clipping that uses it. Where a graphic keeps its model
 * geometry, coordinates are written as numbers; where a frame or variables resize it, they become
 * expressions on a rectangle or frame variable. One template serves the different base generators,
 * with branches on the base chosen at compile time.
 */
#include "codegen/web/QMCodeSVGText.h"
#include "codegen/web/QMCodeCanvasJavaScript_PathGraphic.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/web/QMCodeCanvasJavaScript.h"
#include "codegen/web/QMCodeCanvasJavaScript_RectangularGraphic.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"
#include "platform/TextLayout.h"

namespace {

// Runs the writer with rectangles written as four numbers.
template <class F>
QString withRectsAsNumbers(QMCodeProcedural &code, F &&write)
{
    // The flag lives in the shared generator, so the earlier value is put back afterwards and
    // nested calls stay correct. Rectangle expressions must be built inside the writer; one built
    // before the call keeps the form that was set then. A generator that is not this script is
    // left untouched.
    QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
    const bool old = script && script->generateRectAsObject();
    if (script)
        script->setGenerateRectAsObject(false);
    QString text = write();
    if (script)
        script->setGenerateRectAsObject(old);
    return text;
}

// Null when the property has no variable. Callers pass that null on, and the colour, gradient,
// image or shadow is then used with its own value.
QMVariable *boundVariable(QMGraphic &graphic, const char *key)
{
    return dynamic_cast<QMVariable *>(graphic.variableForProperty(QString::fromLatin1(key)).get());
}

// A null shadow item counts as no shadow, so callers need only one test and write no shadow lines
// for it.
QMShadow *shadowOrNull(const QMLibraryItemPtr &item)
{
    auto *shadow = dynamic_cast<QMShadow *>(item.get());
    return shadow && !shadow->isNull() ? shadow : nullptr;
}

const QMCodeProcedural_Shadow *shadowClass(QMShadow &shadow, QMCodeProcedural &code)
{
    return code.codeGenClassOfObject<QMCodeProcedural_Shadow>(&shadow);
}

// Decides between literal coordinates and run-time expressions. A frame is enough, and so is a
// variable on a single one of the six display attributes, since either can move or resize the
// graphic while the script runs.
bool isResized(QMGraphic &graphic, QMCodeProcedural &code)
{
    if (code.frameOfGraphic(graphic))
        return true;
    for (const char *key : {"displayAnchorX", "displayAnchorY", "displayWidth", "displayHeight", "displayX", "displayY"})
        if (graphic.hasVariableValueForAttribute(QString::fromLatin1(key))
            || graphic.hasVariableValueForProperty(QString::fromLatin1(key)))
            return true;
    return false;
}

// e alone, "e + c" or "e - |c|".
QString offsetFrom(const QString &edge, double offset)
{
    // Offsets under 0.001 are dropped, and the sign goes into the operator: for the edge "x", 5
    // gives "x + 5", -5 gives "x - 5" and 0.0004 gives "x".
    if (std::fabs(offset) < 0.001)
        return edge;
    return offset > 0 ? QStringLiteral("%1 + %2").arg(edge, QMCodeProcedural::prettyFloat2(offset))
                      : QStringLiteral("%1 - %2").arg(edge, QMCodeProcedural::prettyFloat2(-offset));
}

// fillCall and clipCall both ask this, so an image clipped to the path covers the same area as a
// colour fill would. Winding rule 1 is even-odd; other values take the canvas default, nonzero.
bool windsEvenOdd(QMGraphic &graphic)
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    return shape && shape->windingRule() == 1;
}

QString fillCall(QMGraphic &graphic)
{
    return windsEvenOdd(graphic) ? QStringLiteral("context.fill('evenodd');") : QStringLiteral("context.fill();");
}

QString clipCall(QMGraphic &graphic)
{
    return windsEvenOdd(graphic) ? QStringLiteral("context.clip('evenodd');") : QStringLiteral("context.clip();");
}

// The frame whose identifier a bezier's gradient points are written on, as its path points
// are; none for other graphics and for a bezier resized only through variables.
QMGraphic *arbitraryPointFrame(QMGraphic &graphic, QMCodeProcedural &code)
{
    if (!dynamic_cast<QMBezier *>(&graphic) || graphic.frameCompatibility() != 2)
        return nullptr;
    // The optimized frame is returned, not the graphic's direct one, so identifiers and extents
    // taken from the result belong together.
    QMGraphic *frame = code.frameOfGraphic(graphic);
    return frame ? code.optimizedFrameForFrame(*frame) : nullptr;
}

// "e / d" of a run-time extent and the model's one; none for a model extent of zero, whose
// ratio would not be finite (and a non-finite gradient point makes the script throw).
QString extentRatio(const QString &extent, double modelExtent)
{
    // Checked as written: a tiny extent is written as 0.
    const QString written = QMCodeProcedural::prettyFloat2(modelExtent);
    if (written.toDouble() == 0)
        return {};
    // For a model width of 200 this gives "width / 200", which is 2 when the width is 400 at run
    // time.
    return QStringLiteral("%1 / %2").arg(extent, written);
}

// "mid + offset * ratio", or "mid + offset" without a ratio.
QString scaledFromMiddle(const QString &middle, double offset, const QString &ratio)
{
    // No parentheses are needed around a ratio such as "w / 200": mid + 20 * w / 200 is evaluated
    // from left to right, and for w = 400 it gives mid + 40. A negative offset is written as "mid
    // + -20", which the script accepts.
    const QString d = QMCodeProcedural::prettyFloat2(offset);
    return ratio.isEmpty() ? QStringLiteral("%1 + %2").arg(middle, d) : QStringLiteral("%1 + %2 * %3").arg(middle, d, ratio);
}

// Math.min of the ratios there are; 1 without any.
QString smallerRatio(QMCodeProcedural &code, const QString &a, const QString &b)
{
    // An axis without a ratio does not take part: with only one present, that one is used alone.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? QStringLiteral("1") : b) : a;
    return code.minFromExpression1(a, b);
}

// What the graphic's rectangle variable holds at the model's own geometry (origin aware): a
// frame places the graphic's frame rectangle (the path's bounds for a polygon), variables its
// rectangle.
qm::Rect modelRectOfRectVariable(QMGraphic &graphic, QMCodeProcedural &code)
{
    // A graphic that is not rectangular gives a default rectangle.
    auto *rect = graphic.asRectangularGraphic();
    if (!rect)
        return {};
    qm::Rect r = rect->originAwareRectInOutermostUntransformedShapeSpace();
    // Position and size come from different sources: the origin from the origin-aware rectangle,
    // the extent from the graphic's width and height.
    r.size = qm::Size(rect->width(), rect->height());
    const int compatibility = graphic.frameCompatibility();
    if (code.frameOfGraphic(graphic) && (compatibility == 2 || (compatibility == 1 && graphic.isPlainGroup()))) {
        // The frame rectangle's offset from the rectangle, y down.
        const qm::Rect g = rect->rectInGroupSpace();
        const qm::Rect f = rect->rectForFrameInGroupSpace();
        // The x offset is the difference of the left edges. Group space has y upwards, so the
        // distance between the tops is the difference of the maxY values: a rectangle reaching 110
        // and a frame rectangle reaching 80 move the origin down by 30.
        r = qm::Rect(r.origin.x + f.origin.x - g.origin.x, r.origin.y + g.maxY() - f.maxY(), f.size.width, f.size.height);
    }
    return r;
}

// The gradient centres of a path graphic: absolute (origin aware) and relative to the middle of
// its rectangle (y down).
struct ScriptGradientCenters {
    qm::Point absoluteStart, absoluteEnd;
};

// The model stores both centres as offsets from the middle of the rectangle. For a rectangle at
// (10, 20) of size 100 x 50 the middle is (60, 45), so a start offset of (-50, 0) gives (10, 45),
// which is then converted to the script's origin.
ScriptGradientCenters scriptGradientCenters(QMPathGraphic &shape)
{
    const qm::Rect r = shape.rectInOutermostUntransformedGraphic_ShapeSpace();
    const qm::Point c{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    const qm::Point s = shape.fillGradientStartCenter();
    const qm::Point e = shape.fillGradientEndCenter();
    return {QMCode::originAwarePointForPoint({c.x + s.x, c.y + s.y}, true),
            QMCode::originAwarePointForPoint({c.x + e.x, c.y + e.y}, true)};
}

// Gives the name of the script function that adds the stops, or the expression of the variable
// bound to the fill. Callers put it in front of parentheses that hold a new canvas gradient.
// Asking for it also requests the gradient's declaration where that is needed.
QString gradientExpression(QMPathGraphic &shape, QMCodeProcedural &code)
{
    auto *gradient = dynamic_cast<QMGradient *>(shape.fill().get());
    if (!gradient)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    return QMCodeProcedural_Gradient::classOfGradient(*gradient, code).usageExpressionOfGradient(*gradient, boundVariable(shape, "fill"), code);
}

} // namespace

// The path of a rounded rectangle with mixed corners declares a variable named after the graphic
// with CornerRadius added, so only that base contributes this suffix.
template <class Base>
QMCodeIdentifiers QMCodeCanvasJavaScript_PathGraphicOf<Base>::allIdentifierSuffixes() const
{
    QMCodeIdentifiers suffixes = Base::allIdentifierSuffixes();
    if constexpr (std::is_same_v<Base, QMCodeProcedural_RoundedRectangle>)
        suffixes.insert(QStringLiteral("CornerRadius"));
    return suffixes;
}

// Works on the leading sign alone: "a" becomes "-a" and "-a" becomes "a". The expression must
// therefore be a single term or a product; for a sum only the first term would change its sign.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::unsafeNegate(const QString &expression)
{
    return expression.startsWith(QLatin1Char('-')) ? expression.mid(1) : QLatin1Char('-') + expression;
}

template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return QMCodeCanvasJavaScript_RectangularGraphic::beginTransform(*this, graphic, code);
}

// The canvas keeps one current path in the context, so the identifier is ignored and no variable
// is declared. beginPath empties that path; without it the segments would be added to the path of
// the graphic drawn before.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::declarationOfBezierPathVariableWithIdentifier(const QString &,
                                                                                                 QMCodeProcedural &code) const
{
    code.requestCGContext();
    return QStringLiteral("context.beginPath();");
}

// The point is one string that has to hold both coordinates, "x, y", as moveTo takes two numbers.
// The same holds for the points of lines and curves below.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::expressionMoveToPoint(const QString &point, const QString &,
                                                                         QMCodeProcedural &) const
{
    return QStringLiteral("context.moveTo(%1);").arg(point);
}

template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::expressionLineToPoint(const QString &point, const QString &,
                                                                         QMCodeProcedural &) const
{
    return QStringLiteral("context.lineTo(%1);").arg(point);
}

// The order changes on the way: the end point comes first in the parameters, but bezierCurveTo
// takes both control points before it.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::expressionCurveToPoint(const QString &point, const QString &controlPoint1,
                                                                          const QString &controlPoint2, const QString &,
                                                                          QMCodeProcedural &) const
{
    return QStringLiteral("context.bezierCurveTo(%1, %2, %3);").arg(controlPoint1, controlPoint2, point);
}

template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::expressionClosePathIdentifier(const QString &, QMCodeProcedural &) const
{
    return QStringLiteral("context.closePath();");
}

// The result is a script literal, so text from the model cannot end the string early. A graphic
// that is not a path graphic gives the literal of an empty string.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    return qm::sanitizedLiteralStringForJavaScript(shape ? shape->text() : QString());
}

// Takes the drawing path in the graphic's outermost untransformed space and lets the base class
// write it segment by segment through the expression methods above. Without a path there is no
// text at all, not even beginPath.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    return drawn ? this->declarationOfBezierPathForBezierPath(*drawn, graphic, code) : QString();
}

// Leaves the graphic's outline as the context's current path, ready for fill, stroke or clip.
// Ovals and rounded rectangles call helper functions of the script, which have to be requested so
// that the script contains them. Other shapes are written point by point.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::bezierPathDeclarationOfGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    code.requestCGContext();
    if constexpr (std::is_same_v<Base, QMCodeProcedural_Oval>) {
        auto *oval = dynamic_cast<QMOval *>(&graphic);
        if (!oval)
            return {};
        QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
        // The rectangle goes into an argument list, so it has to be four numbers or expressions,
        // not an object.
        return withRectsAsNumbers(code, [&] {
            const QString rect = this->usageExpressionForFrameRectOfGraphic(graphic, code);
            if (oval->isFullOval()) {
                if (script)
                    script->requestOvalFunction();
                return code.line(QStringLiteral("oval(context, %1);").arg(rect));
            }
            // A partial oval uses another helper that also takes both angles and whether the
            // outline is closed, so only the function really called is requested.
            if (script)
                script->requestArcFunction();
            return code.line(QStringLiteral("arc(context, %1, %2, %3, %4);")
                                 .arg(rect, this->usageExpressionForStartAngleOfGraphic(graphic, code),
                                      this->usageExpressionForEndAngleOfGraphic(graphic, code),
                                      code.boolExpressionForBool(oval->isClosed())));
        });
    } else if constexpr (std::is_same_v<Base, QMCodeProcedural_RoundedRectangle>) {
        auto *shape = dynamic_cast<QMRoundedRectangle *>(&graphic);
        if (!shape)
            return {};
        QMCodeCanvasJavaScript *script = QMCodeCanvasJavaScript::scriptOf(code);
        const bool tl = shape->isTopLeftCornerRounded(), tr = shape->isTopRightCornerRounded();
        const bool bl = shape->isBottomLeftCornerRounded(), br = shape->isBottomRightCornerRounded();
        const bool variableRadius = graphic.hasVariableValueForProperty(QStringLiteral("cornerRadius"));
        // Without a radius or a rounded corner a plain rectangle is enough. A variable radius
        // rules this out even when the model's radius is 0, because its value at run time can
        // differ.
        if ((shape->cornerRadius() == 0 || !(tl || tr || bl || br)) && !variableRadius)
            return withRectsAsNumbers(code, [&] {
                return code.line(QStringLiteral("context.beginPath();"))
                       + code.line(QStringLiteral("context.rect(%1);").arg(this->usageExpressionForFrameRectOfGraphic(graphic, code)));
            });
        const QString radius = this->usageExpressionForCornerRadiusOfGraphic(graphic, code);
        // With all four corners rounded a single helper call does the work. From here on the
        // corners are mixed, and each is written on its own line.
        if (tl && tr && bl && br) {
            if (script)
                script->requestRoundedRectFunction();
            return withRectsAsNumbers(code, [&] {
                return code.line(QStringLiteral("roundedRect(context, %1, %2);")
                                     .arg(this->usageExpressionForFrameRectOfGraphic(graphic, code), radius));
            });
        }
        const QString id = graphic.identifier();
        const QString cornerRadius = id + QStringLiteral("CornerRadius");
        const QString rect = id + QStringLiteral("Rect");
        const QString inner = id + QStringLiteral("InnerRect");
        if (script)
            script->requestInsetFunction();
        // Declared first because the inset rectangle and the arcs below use it, so a radius
        // expression is written and evaluated only once.
        QString text = code.line(code.declarationOfVariableWithIdentifier(cornerRadius, code.floatType(), radius));
        // If the graphic's rectangle was already requested, the variable exists and must not be
        // declared again. Otherwise it is declared here as an object, since the corner lines read
        // its x, y, w and h; the earlier form is put back afterwards.
        if (!code.didGraphicRequestRect(graphic)) {
            const bool old = script && script->generateRectAsObject();
            if (script)
                script->setGenerateRectAsObject(true);
            text += code.line(code.declarationOfVariableWithIdentifier(rect, code.rectType(),
                                                                       this->usageExpressionForFrameRectOfGraphic(graphic, code)));
            if (script)
                script->setGenerateRectAsObject(old);
        }
        // The corners of the inset rectangle are the arc centres. For a rectangle from (0, 0) to
        // (100, 50) and a radius of 10, they lie at x 10 or 90 and y 10 or 40.
        text += code.line(code.declarationOfVariableWithIdentifier(inner, code.rectType(),
                                                                   QStringLiteral("insetRect(%1, %2)").arg(rect, cornerRadius)));
        // The outline runs clockwise from the top left. The canvas joins the current point to the
        // start of the next arc with a straight line, so no edges are written. A square corner
        // needs only its own point, on the outer rectangle. The four lines must keep this order,
        // or the edges would cross.
        text += code.line(QStringLiteral("context.beginPath();"));
        // The model's top corners are at the smaller y of the script's coordinates.
        text += code.line(tl ? QStringLiteral("context.arc(%1.x, %1.y, %2, Math.PI, 1.5*Math.PI);").arg(inner, cornerRadius)
                             : QStringLiteral("context.moveTo(%1.x, %1.y);").arg(rect));
        text += code.line(tr ? QStringLiteral("context.arc(%1.x2, %1.y, %2, 1.5*Math.PI, 2*Math.PI);").arg(inner, cornerRadius)
                             : QStringLiteral("context.lineTo(%1.x+%1.w, %1.y);").arg(rect));
        text += code.line(br ? QStringLiteral("context.arc(%1.x2, %1.y2, %2, 0, 0.5*Math.PI);").arg(inner, cornerRadius)
                             : QStringLiteral("context.lineTo(%1.x+%1.w, %1.y+%1.h);").arg(rect));
        text += code.line(bl ? QStringLiteral("context.arc(%1.x, %1.y2, %2, 0.5*Math.PI, Math.PI);").arg(inner, cornerRadius)
                             : QStringLiteral("context.lineTo(%1.x, %1.y+%1.h);").arg(rect));
        // Draws the last edge, from the bottom left corner back to the start.
        text += code.line(QStringLiteral("context.closePath();"));
        return text;
    } else if constexpr (std::is_same_v<Base, QMCodeProcedural_Bezier>) {
        QString text = pointsDeclaration(graphic, code);
        if (auto *bezier = dynamic_cast<QMBezier *>(&graphic)) {
            // Limit, cap and join are written only where they differ from the canvas defaults,
            // which are 10, butt and miter. They are context state, not part of the path, and take
            // effect at the later stroke call.
            if (bezier->miterLimit() != 10)
                text += code.line(QStringLiteral("context.miterLimit = %1;").arg(QMCodeProcedural::prettyFloat2(bezier->miterLimit())));
            if (bezier->lineCapStyle() == 1 || bezier->lineCapStyle() == 2)
                text += code.line(QStringLiteral("context.lineCap = %1;")
                                      .arg(bezier->lineCapStyle() == 1 ? QStringLiteral("'round'") : QStringLiteral("'square'")));
            if (bezier->lineJoinStyle() == 1 || bezier->lineJoinStyle() == 2)
                text += code.line(QStringLiteral("context.lineJoin = %1;")
                                      .arg(bezier->lineJoinStyle() == 1 ? QStringLiteral("'round'") : QStringLiteral("'bevel'")));
        }
        return text;
    } else {
        return pointsDeclaration(graphic, code);
    }
}

// Writes fill, inner shadow, stroke and text in that order, so the stroke covers the edge of the
// fill and text lies on top. It does not write the path itself: fill, clip and stroke act on the
// current path, which must already be the one of this graphic.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    code.requestCGContext();
    QString text;
    const QMLibraryItemPtr fill = shape->fill();
    // A missing or null fill skips the fill's shadows as well, since both are handled inside this
    // block.
    if (fill && !fill->isNull()) {
        QMShadow *outer = shadowOrNull(shape->fillOuterShadow());
        const QMCodeProcedural_Shadow *outerClass = outer ? shadowClass(*outer, code) : nullptr;
        // The shadow is context state, so it has to be set before the fill call. Its prefix and
        // suffix bracket the whole fill, and both depend on outerClass so that neither is written
        // without the other.
        if (outerClass) {
            text += outerClass->usagePrefixOfShadow(*outer, code);
            text += outerClass->setShadow(*outer, boundVariable(graphic, "fillOuterShadow"), code);
        }
        if (auto *color = dynamic_cast<QMColor *>(fill.get())) {
            text += QMCodeProcedural_Color::classOfColor(*color, code).setFillOfColor(*color, boundVariable(graphic, "fill"), code);
            text += code.line(fillCall(graphic));
        } else if (dynamic_cast<QMGradient *>(fill.get())) {
            // Type 0 is a linear gradient at an angle, 1 is radial and 2 is linear between two
            // points. Other types write no fill.
            switch (shape->fillGradientType()) {
            case 0: text += drawingCodeForAngleGradientOfGraphic(graphic, code); break;
            case 1: text += this->drawingCodeForRadialGradientOfGraphic(graphic, code); break;
            case 2: text += this->drawingCodeForTwoPointGradientOfGraphic(graphic, code); break;
            default: break;
            }
        } else if (dynamic_cast<QMImage *>(fill.get())) {
            // Pattern type 0 draws the image once, with its rectangle written as numbers for the
            // drawing call. Other types repeat it as a canvas pattern.
            if (shape->fillPatternType() == 0)
                text += withRectsAsNumbers(code, [&] { return drawingCodeForSingleImageOfGraphic(graphic, code); });
            else
                text += drawingCodeForImageFillOfGraphic(graphic, code);
        }
        if (QMShadow *inner = shadowOrNull(shape->fillInnerShadow()))
            if (const auto *innerClass = shadowClass(*inner, code))
                text += innerClass->usageOfShadowAsInnerShadowForGraphic(*inner, boundVariable(graphic, "fillInnerShadow"), graphic, code);
        if (outerClass)
            text += outerClass->usageSuffixOfShadow(*outer, code) + QLatin1Char('\n');
    }
    auto *strokeColor = dynamic_cast<QMColor *>(shape->strokeColor().get());
    if (strokeColor && !strokeColor->isNull()) {
        QMShadow *shadow = shadowOrNull(shape->strokeShadow());
        const QMCodeProcedural_Shadow *cls = shadow ? shadowClass(*shadow, code) : nullptr;
        // As with the fill, the shadow is set before stroke is called, and the suffix after it
        // ends the bracket.
        if (cls) {
            text += cls->usagePrefixOfShadow(*shadow, code);
            text += cls->setShadow(*shadow, boundVariable(graphic, "strokeShadow"), code);
        }
        text += QMCodeProcedural_Color::classOfColor(*strokeColor, code).setStrokeOfColor(*strokeColor, boundVariable(graphic, "strokeColor"), code);
        text += code.line(QStringLiteral("context.lineWidth = %1;").arg(this->usageExpressionForStrokeWidthOfGraphic(graphic, code)));
        // The pattern only raises a warning; the stroke below is still written, as a solid line.
        if (shape->hasStrokePattern())
            code.addWarningWithMessage(QStringLiteral("HTML Canvas does not support dashed strokes"), {graphic.shared_from_this()}, true);
        text += code.line(QStringLiteral("context.stroke();"));
        if (cls)
            text += cls->usageSuffixOfShadow(*shadow, code);
    }
    // A bound text is drawn even when the model's own text is empty, because the variable may hold
    // some at run time.
    if (shape->supportsText() && (shape->hasTextContent() || graphic.hasVariableValueForProperty(QStringLiteral("text"))))
        text += drawingOfLinesOfText(graphic, code);
    return text;
}

// fillText draws a single line and does not wrap, so static text is laid out here and each line is
// written with its own position. The breaks are those of the model's width; when the graphic is
// resized, the lines move with the edge or middle they are aligned to but are not broken anew.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingOfLinesOfText(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    // Requested before the positions are written, because they are expressions on the rectangle
    // variable, which has to exist by then.
    code.requestRectForGraphic(graphic);
    const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
    QString text;
    QMShadow *outer = shadowOrNull(shape->textOuterShadow());
    const QMCodeProcedural_Shadow *outerClass = outer ? shadowClass(*outer, code) : nullptr;
    if (outerClass) {
        text += outerClass->usagePrefixOfShadow(*outer, code);
        text += outerClass->setShadow(*outer, boundVariable(graphic, "textOuterShadow"), code);
    }
    if (auto *color = dynamic_cast<QMColor *>(shape->fontColor().get()); color && !color->isNull())
        text += QMCodeProcedural_Color::classOfColor(*color, code).setFillOfColor(*color, boundVariable(graphic, "fontColor"), code);
    text += code.line(QStringLiteral("context.font = %1;").arg(this->usageExpressionForFontOfGraphic(graphic, code)));
    const int alignment = shape->horizontalAlignment();
    // textAlign decides which point of a line its x stands for: the left end, the right end or the
    // middle. The x expressions below are measured from the matching edge of the rectangle and
    // have to agree with it.
    text += code.line(QStringLiteral("context.textAlign = '%1';")
                          .arg(alignment == 1 ? QStringLiteral("right") : alignment == 2 ? QStringLiteral("center") : QStringLiteral("left")));
    // The inset counts on both sides: a width of 200 and an inset of 5 leave 190. If nothing
    // remains, static text gets no lines, while a bound text is laid out with unlimited width.
    const double containerWidth = shape->width() - 2 * shape->textInsetHorizontal();
    // Lines are placed from the top of the text as the model places them, vertical alignment
    // included.
    const double top = shape->textInsetVertical() + shape->verticalAlignmentOffset();
    const bool bound = graphic.hasVariableValueForProperty(QStringLiteral("text"));
    if (bound) {
        // A bound text is one line whose length the generator does not know.
        const qm::TextLayout layout(shape->attributedString(), containerWidth > 0 ? containerWidth : qm::TextLayout::kUnlimitedWidth);
        // The model's own text supplies the baseline of the first line, which stands in for the
        // unknown text; a layout without lines gives 0.
        const double baseline = layout.lineFragments().empty() ? 0 : layout.lineFragments().front().baseline;
        const double inset = shape->textInsetHorizontal();
        // With the inset 5, left alignment gives the left edge + 5 and right alignment the right
        // edge - 5. Centred text takes the middle, as equal insets on both sides cancel out.
        const QString x = alignment == 0 ? offsetFrom(code.minXFromExpression(R), inset)
                          : alignment == 1 ? offsetFrom(code.maxXFromExpression(R), -inset)
                                           : code.midXFromExpression(R);
        text += code.line(QStringLiteral("context.fillText(%1, %2, %3);")
                              .arg(this->usageExpressionForTextOfGraphic(graphic, code), x, offsetFrom(code.minYFromExpression(R), top + baseline)));
    } else if (containerWidth > 0) {
        const qm::TextLayout layout(shape->attributedString(), containerWidth);
        const QString all = layout.attributedString().string();
        for (const qm::LineFragment &fragment : layout.lineFragments()) {
            // Both ends are clamped to the string, and the end also to the start, so a fragment
            // reaching past the text is shortened and the length is never negative.
            const int start = std::clamp(fragment.start, 0, int(all.size()));
            int end = std::clamp(fragment.start + fragment.length, start, int(all.size()));
            // Trailing spaces would count towards the line's width and shift right-aligned and
            // centred lines to the left.
            while (end > start && QMCodeSVGText::isTrailingSpace(all.at(end - 1)))
                --end;
            const QString piece = all.mid(start, end - start);
            // A blank line can be left out without moving the others, since each line carries its
            // own y.
            if (piece.isEmpty())
                continue;
            const qm::Rect &f = fragment.rect;
            // The line's place in the model is turned into a distance from the edge it is aligned
            // to. With a width of 200 and an inset of 5, a right-aligned line at 150 that is 40
            // wide ends at 195, which gives the right edge - 5. A centred line at 75 of the same
            // width has its middle at 100, which gives the rectangle's middle alone.
            const double inset = shape->textInsetHorizontal();
            QString x;
            if (alignment == 0)
                x = offsetFrom(code.minXFromExpression(R), inset + f.origin.x);
            else if (alignment == 1)
                x = offsetFrom(code.maxXFromExpression(R), inset + f.origin.x + f.size.width - shape->width());
            else
                x = offsetFrom(code.midXFromExpression(R), inset + f.origin.x + f.size.width / 2 - shape->width() / 2);
            const QString y = offsetFrom(code.minYFromExpression(R), top + fragment.baseline);
            // The three values go through one arg call, so a text that itself contains "%2" is not
            // taken for a placeholder.
            text += code.line(QStringLiteral("context.fillText(%1, %2, %3);").arg(qm::sanitizedLiteralStringForJavaScript(piece), x, y));
        }
    }
    // Only a warning is raised; the text itself has already been written without the inner shadow.
    if (shadowOrNull(shape->textInnerShadow()))
        code.addWarningWithMessage(QStringLiteral("HTML Canvas does not support inner shadows of texts"), {graphic.shared_from_this()}, true);
    // The outer shadow lasts until all lines are drawn, so it is ended only here.
    if (outerClass)
        text += outerClass->usageSuffixOfShadow(*outer, code) + QLatin1Char('\n');
    return text;
}

// The gradient function receives the new canvas gradient, adds its stops and returns it, so the
// call can be assigned to fillStyle directly. Each centre is an "x, y" pair, which gives
// createLinearGradient its four numbers.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForTwoPointGradientStartCenter(
    const QString &startCenter, const QString &endCenter, const QString &fill, QMGraphic &graphic, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.fillStyle = %1(context.createLinearGradient(%2, %3));").arg(fill, startCenter, endCenter))
           + code.line(fillCall(graphic));
}

// createRadialGradient takes each centre followed by its radius, start circle first. The fill call
// then uses the current path with the graphic's winding rule.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForRadialGradientStartCenter(
    const QString &startCenter, const QString &startRadius, const QString &endCenter, const QString &endRadius,
    const QString &fill, QMGraphic &graphic, QMCodeProcedural &code) const
{
    return code.line(QStringLiteral("context.fillStyle = %1(context.createRadialGradient(%2, %3, %4, %5));")
                         .arg(fill, startCenter, startRadius, endCenter, endRadius))
           + code.line(fillCall(graphic));
}

// Finds the two outermost points of the path along the gradient's angle and writes a linear
// gradient between them. The points are literal numbers for a fixed graphic, follow the frame for
// a bezier inside one, and are otherwise expressed through the rectangle variable.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic,
                                                                                        QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const QString fill = gradientExpression(*shape, code);
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    QString start, end;
    const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    qm::Point left, right;
    if (drawn)
        qm::getLeftMostPoint(*drawn, &left, &right, shape->fillGradientAngle());
    // The points were searched with the model's angle in the model's coordinates, so they are
    // converted to the script's origin only afterwards.
    left = QMCode::originAwarePointForPoint(left, true);
    right = QMCode::originAwarePointForPoint(right, true);
    if (!isResized(graphic, code)) {
        start = code.pointFromExpressionX(P(left.x), P(left.y));
        end = code.pointFromExpressionX(P(right.x), P(right.y));
    } else if (arbitraryPointFrame(graphic, code)) {
        start = autoresizingPointExpressionForArbitraryPoint(left, graphic, nullptr, code);
        end = autoresizingPointExpressionForArbitraryPoint(right, graphic, nullptr, code);
    } else {
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        // The angle is converted for the script's downward y axis before it is compared. At 90 the
        // gradient therefore runs from minY to maxY, which is from top to bottom on the canvas.
        const double a = QMCode::flipAwareSmallAngle(shape->fillGradientAngle(), true);
        const auto near = [a](double v) { return std::fabs(a - v) < 0.001; };
        const QString minX = code.minXFromExpression(R), maxX = code.maxXFromExpression(R);
        const QString minY = code.minYFromExpression(R), maxY = code.maxYFromExpression(R);
        // For multiples of 90 degrees the ends lie on the rectangle's edges, so they follow any
        // resize without a ratio. The coordinate across the gradient does not affect the colours;
        // it only has to be the same at both ends.
        if (near(0)) {
            start = code.pointFromExpressionX(minX, minY);
            end = code.pointFromExpressionX(maxX, minY);
        } else if (near(180) || near(-180)) {
            start = code.pointFromExpressionX(maxX, minY);
            end = code.pointFromExpressionX(minX, minY);
        } else if (near(90)) {
            start = code.pointFromExpressionX(minX, minY);
            end = code.pointFromExpressionX(minX, maxY);
        } else if (near(-90)) {
            start = code.pointFromExpressionX(minX, maxY);
            end = code.pointFromExpressionX(minX, minY);
        } else {
            // Other angles keep each point's offset from the middle, scaled separately by width
            // and height. In a model 200 wide with its middle at 100, a point at x = 30 becomes
            // mid + -70 * width / 200, which is mid - 140 for a width of 400.
            const qm::Rect R0 = modelRectOfRectVariable(graphic, code);
            const qm::Point c = R0.center();
            const QString xScale = extentRatio(code.widthFromExpression(R), R0.size.width);
            const QString yScale = extentRatio(code.heightFromExpression(R), R0.size.height);
            const auto point = [&](qm::Point p) {
                return code.pointFromExpressionX(scaledFromMiddle(code.midXFromExpression(R), p.x - c.x, xScale),
                                                 scaledFromMiddle(code.midYFromExpression(R), p.y - c.y, yScale));
            };
            start = point(left);
            end = point(right);
        }
    }
    return drawingCodeForTwoPointGradientStartCenter(start, end, fill, graphic, code);
}

// Lets a gradient point move with a bezier's frame as the bezier's own points do. It looks up a
// point of the path for the given location, takes over that point's horizontal and vertical
// alignment and writes the location as an expression on the frame. The two alignments are asked
// for separately, so a point can follow one edge in x and scale in y.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::autoresizingPointExpressionForArbitraryPoint(
    qm::Point point, QMGraphic &graphic, bool *wasFlexibleInEitherAxis, QMCodeProcedural &code) const
{
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    QMGraphic *frame = arbitraryPointFrame(graphic, code);
    // Optional result, set before the early return so that callers can read it in either case.
    if (wasFlexibleInEitherAxis)
        *wasFlexibleInEitherAxis = false;
    // Without a bezier path or a suitable frame the point is written as fixed numbers.
    if (!bezier || !bezier->path() || !frame)
        return code.pointFromExpressionX(P(point.x), P(point.y));
    // The path's points are kept in shape space; the point is where the path writer places
    // them (the graphic's untransformed outer space, origin aware).
    const qm::Point outer = QMCode::originAwarePointForPoint(point, true);
    // The same rectangle has a different origin in each space, and the difference carries the
    // point over. With origins (0, 0) in shape space and (30, 40) in outer space the shift is
    // (-30, -40), so (50, 60) becomes (20, 20).
    const qm::Point shift = bezier->rectInShapeSpace().origin - bezier->rectInOutermostUntransformedGraphic_ShapeSpace().origin;
    std::int64_t index = 0, contour = 0;
    bezier->path()->getIndex(&index, &contour, outer + shift);
    const QMCodeProcedural_PathGraphic &language = QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, code);
    const int xAlignment = language.xOriginAwareAlignmentForPointAtIndex(index, contour, graphic, code);
    const int yAlignment = language.yOriginAwareAlignmentForPointAtIndex(index, contour, graphic, code);
    // Alignment 2 on either axis counts as flexible. The radial gradient uses this to decide
    // whether a circle's radius is scaled.
    if (wasFlexibleInEitherAxis)
        *wasFlexibleInEitherAxis = xAlignment == 2 || yAlignment == 2;
    // The point is passed as it came in, not the converted one used for the lookup, because the
    // frame's rectangle is origin aware too.
    return language.autoresizingPointExpressionForPoint(point, frame->originAwareRectForFrameInGroupSpace(),
                                                        frame->identifier(), xAlignment, yAlignment, code);
}

// Writes a linear gradient between the two stored centres, with the same three cases as the
// gradient at an angle: literal numbers, points that follow a frame, or offsets from the middle of
// the rectangle variable.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForTwoPointGradientOfGraphic(QMGraphic &graphic,
                                                                                           QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const QString fill = gradientExpression(*shape, code);
    const ScriptGradientCenters centers = scriptGradientCenters(*shape);
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    QString start, end;
    if (!isResized(graphic, code)) {
        start = code.pointFromExpressionX(P(centers.absoluteStart.x), P(centers.absoluteStart.y));
        end = code.pointFromExpressionX(P(centers.absoluteEnd.x), P(centers.absoluteEnd.y));
    } else if (arbitraryPointFrame(graphic, code)) {
        start = autoresizingPointExpressionForArbitraryPoint(centers.absoluteStart, graphic, nullptr, code);
        end = autoresizingPointExpressionForArbitraryPoint(centers.absoluteEnd, graphic, nullptr, code);
    } else {
        // Relative to the middle of the rectangle variable, scaled as it is.
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        const qm::Rect R0 = modelRectOfRectVariable(graphic, code);
        // Each axis has its own ratio, so the gradient line stretches with the rectangle. If the
        // model's width is 0, the ratio is empty and the x offset is kept unscaled.
        const QString xRatio = extentRatio(code.widthFromExpression(R), R0.size.width);
        const QString yRatio = extentRatio(code.heightFromExpression(R), R0.size.height);
        const auto point = [&](qm::Point p) {
            return code.pointFromExpressionX(scaledFromMiddle(code.midXFromExpression(R), p.x - R0.center().x, xRatio),
                                             scaledFromMiddle(code.midYFromExpression(R), p.y - R0.center().y, yRatio));
        };
        start = point(centers.absoluteStart);
        end = point(centers.absoluteEnd);
    }
    return drawingCodeForTwoPointGradientStartCenter(start, end, fill, graphic, code);
}

// A canvas radial gradient is made of circles, so radii cannot be stretched differently in x and
// y. Resizing therefore uses one ratio, the smaller of the width and height ratios, kept in a
// script variable named after the graphic with ResizeRatio added.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForRadialGradientOfGraphic(QMGraphic &graphic,
                                                                                         QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const QString fill = gradientExpression(*shape, code);
    const ScriptGradientCenters centers = scriptGradientCenters(*shape);
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    const double r0 = shape->fillGradientStartRadius();
    const double r1 = shape->fillGradientEndRadius();
    const QString ratio = graphic.identifier() + QStringLiteral("ResizeRatio");
    QString text, start, end, startRadius = P(r0), endRadius = P(r1);
    if (!isResized(graphic, code)) {
        start = code.pointFromExpressionX(P(centers.absoluteStart.x), P(centers.absoluteStart.y));
        end = code.pointFromExpressionX(P(centers.absoluteEnd.x), P(centers.absoluteEnd.y));
    } else if (QMGraphic *frame = arbitraryPointFrame(graphic, code)) {
        bool startMoves = false, endMoves = false;
        start = autoresizingPointExpressionForArbitraryPoint(centers.absoluteStart, graphic, &startMoves, code);
        end = autoresizingPointExpressionForArbitraryPoint(centers.absoluteEnd, graphic, &endMoves, code);
        // The ratio is declared only when a centre is flexible. The radius of a centre that is not
        // keeps its model value, so the two circles can be treated differently.
        if (startMoves || endMoves) {
            const qm::Size size = frame->originAwareRectForFrameInGroupSpace().size;
            const QString F = frame->identifier();
            text += code.line(code.declarationOfVariableWithIdentifier(
                ratio, code.floatType(),
                smallerRatio(code, extentRatio(code.widthFromExpression(F), size.width),
                             extentRatio(code.heightFromExpression(F), size.height))));
        }
        if (startMoves)
            startRadius = QStringLiteral("%1 * %2").arg(P(r0), ratio);
        if (endMoves)
            endRadius = QStringLiteral("%1 * %2").arg(P(r1), ratio);
    } else {
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        const qm::Rect R0 = modelRectOfRectVariable(graphic, code);
        // Scales the radii and the offsets of both centres alike, which keeps the gradient's
        // proportions. For a model of 200 x 100 shown at 400 x 150 the ratios are 2 and 1.5; with
        // 1.5, a radius of 40 becomes 60 and an offset of 20 becomes 30.
        text += code.line(code.declarationOfVariableWithIdentifier(
            ratio, code.floatType(),
            smallerRatio(code, extentRatio(code.widthFromExpression(R), R0.size.width),
                         extentRatio(code.heightFromExpression(R), R0.size.height))));
        const auto point = [&](qm::Point p) {
            return code.pointFromExpressionX(scaledFromMiddle(code.midXFromExpression(R), p.x - R0.center().x, ratio),
                                             scaledFromMiddle(code.midYFromExpression(R), p.y - R0.center().y, ratio));
        };
        start = point(centers.absoluteStart);
        end = point(centers.absoluteEnd);
        startRadius = QStringLiteral("%1 * %2").arg(P(r0), ratio);
        endRadius = QStringLiteral("%1 * %2").arg(P(r1), ratio);
    }
    // The collected text goes first, because the gradient line uses the ratio variable declared in
    // it.
    return text + drawingCodeForRadialGradientStartCenter(start, startRadius, end, endRadius, fill, graphic, code);
}

// Draws the image once at its own size, clipped to the current path. The position is the
// rectangle's origin plus the pattern offset, rounded to a whole number, either here or by the
// script when the graphic is resized.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForSingleImageOfGraphic(QMGraphic &graphic,
                                                                                      QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const QString I = QMCodeProcedural_Image::classOfImage(*image, code).usageExpressionOfImage(*image, boundVariable(graphic, "fill"), code);
    const double ox = shape->displayFillPatternOffsetX();
    const double oy = shape->displayFillPatternOffsetY();
    QString x, y;
    if (isResized(graphic, code)) {
        code.requestRectForGraphic(graphic);
        const QString V = graphic.identifier() + QStringLiteral("Rect");
        const QString half = QMCodeProcedural::prettyFloat2(0.5);
        // The rectangle variable of a polygon holds its path's bounds, not its rectangle.
        const qm::Point shift = shape->originAwareRectInOutermostUntransformedShapeSpace().origin
                                - modelRectOfRectVariable(graphic, code).origin;
        // The script adds 0.5 and takes the floor, which matches the rounding of the fixed case
        // below: 10.4 gives 10 and 10.5 gives 11.
        x = code.floorFromExpression(QStringLiteral("%1 + %2").arg(offsetFrom(code.minXFromExpression(V), ox + shift.x), half));
        y = code.floorFromExpression(QStringLiteral("%1 + %2").arg(offsetFrom(code.minYFromExpression(V), oy + shift.y), half));
    } else {
        const qm::Rect r = shape->originAwareRectInOutermostUntransformedShapeSpace();
        x = QMCodeProcedural::prettyFloat2(std::floor(r.origin.x + ox + 0.5));
        y = QMCodeProcedural::prettyFloat2(std::floor(r.origin.y + oy + 0.5));
    }
    // The clip has to lie between save and restore, or it would also cut off later drawing such as
    // the stroke. The current path is not part of the saved state, so after the restore it is
    // still there to be stroked.
    return code.line(code.saveGraphicsState())
           + code.line(clipCall(graphic))
           + code.line(code.codeForDrawingImage(I, code.rectFromExpressionsX(x, y, code.codeForWidthOfImage(I), code.codeForHeightOfImage(I))))
           + code.line(code.restoreGraphicsState());
}

// Fills the current path with the image repeated in both directions. A canvas pattern starts at
// the context's origin, so the context is moved to where the first tile belongs.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::drawingCodeForImageFillOfGraphic(QMGraphic &graphic,
                                                                                    QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const QString I = QMCodeProcedural_Image::classOfImage(*image, code).usageExpressionOfImage(*image, boundVariable(graphic, "fill"), code);
    const double ox = shape->displayFillPatternOffsetX();
    const double oy = shape->displayFillPatternOffsetY();
    QString x, y;
    // Type 2 ties the tiles to the context's origin and uses the offset alone, so neither the
    // rectangle nor resizing has a part in it. Other types start the tiles at the graphic's
    // rectangle.
    if (shape->fillPatternType() == 2) {
        x = QMCodeProcedural::prettyFloat2(std::floor(ox + 0.5));
        y = QMCodeProcedural::prettyFloat2(std::floor(oy + 0.5));
    } else if (isResized(graphic, code)) {
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        const QString half = QMCodeProcedural::prettyFloat2(0.5);
        // The same correction as for the single image: the rectangle variable can hold the frame
        // rectangle, so the distance to the graphic's own origin is added back.
        const qm::Point shift = shape->originAwareRectInOutermostUntransformedShapeSpace().origin
                                - modelRectOfRectVariable(graphic, code).origin;
        x = code.floorFromExpression(QStringLiteral("%1 + %2").arg(offsetFrom(code.minXFromExpression(R), ox + shift.x), half));
        y = code.floorFromExpression(QStringLiteral("%1 + %2").arg(offsetFrom(code.minYFromExpression(R), oy + shift.y), half));
    } else {
        const qm::Rect r = shape->originAwareRectInOutermostUntransformedShapeSpace();
        x = QMCodeProcedural::prettyFloat2(std::floor(r.origin.x + ox + 0.5));
        y = QMCodeProcedural::prettyFloat2(std::floor(r.origin.y + oy + 0.5));
    }
    // The path's points were fixed when the path was built, so translate moves only the pattern
    // and not the outline. The restore takes back both the translation and the fill style.
    return code.line(code.saveGraphicsState())
           + code.line(QStringLiteral("context.fillStyle = context.createPattern(%1, 'repeat');").arg(I))
           + code.line(QStringLiteral("context.translate(%1, %2);").arg(x, y)) + code.line(fillCall(graphic))
           + code.line(code.restoreGraphicsState());
}

// Writes transformation, path, clip and inverse transformation, in that order. The transformation
// is undone by inverse lines because restoring a saved state would remove the clip too. The clip
// region stays where it was set when the transformation changes afterwards.
template <class Base>
QString QMCodeCanvasJavaScript_PathGraphicOf<Base>::clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    code.requestCGContext();
    // Only a graphic with a transformation of its own has its path in its own space.
    auto *rect = graphic.asRectangularGraphic();
    // Both the transformation and its inverse depend on this one flag, so they are written as a
    // pair or not at all.
    const bool transformed = rect && rect->needsTransformation() && !code.groupsOptimizedAway().contains(graphic.key());
    QString text = transformed ? QMCodeCanvasJavaScript_RectangularGraphic::transformLines(*this, graphic, code) : QString();
    text += QLatin1Char('\n');
    text += bezierPathDeclarationOfGraphic(graphic, code);
    text += code.line(clipCall(graphic));
    text += QLatin1Char('\n');
    if (transformed)
        text += QMCodeCanvasJavaScript_RectangularGraphic::inverseTransformLines(*this, graphic, code);
    return text;
}

// The method templates are defined in this source file, so each base that other sources use has to
// be instantiated here. A new base without such a line would fail at link time.
template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_PathGraphic>;
template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Bezier>;
template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Oval>;
template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_Polygon>;
template class QMCodeCanvasJavaScript_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
