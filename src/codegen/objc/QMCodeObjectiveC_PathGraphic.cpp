#include "codegen/objc/QMCodeObjectiveC_PathGraphic.h"

#include <cmath>
#include <type_traits>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

const QMCodeObjectiveC::Templates &templatesIn(QMCodeProcedural &code)
{
    return QMCodeObjectiveC::templatesOf(code);
}

QString kitClass(QMCodeProcedural &code, const char *name)
{
    return QString::fromLatin1(templatesIn(code).kit) + QString::fromLatin1(name);
}

QMVariable *boundVariable(QMGraphic &graphic, const char *key)
{
    return dynamic_cast<QMVariable *>(graphic.variableForProperty(QString::fromLatin1(key)).get());
}

QMShadow *shadowOrNull(const QMLibraryItemPtr &item)
{
    auto *shadow = dynamic_cast<QMShadow *>(item.get());
    return shadow && !shadow->isNull() ? shadow : nullptr;
}

const QMCodeProcedural_Shadow *shadowClass(QMShadow &shadow, QMCodeProcedural &code)
{
    return code.codeGenClassOfObject<QMCodeProcedural_Shadow>(&shadow);
}

QString ovalDeclaration(const QMCodeProcedural_Oval &cls, QMGraphic &graphic, QMCodeProcedural &code)
{
    auto *oval = dynamic_cast<QMOval *>(&graphic);
    if (!oval)
        return {};
    const auto &t = templatesIn(code);
    const bool ios = t.isIOS;
    const QString id = graphic.identifier();
    const QString path = id + QStringLiteral("Path");
    const QString rect = id + QStringLiteral("Rect");
    const QString pathClass = kitClass(code, "BezierPath");
    const QString pathType = code.pointerTypeFromType(pathClass);
    if (oval->isFullOval())
        return code.line(code.declarationOfVariableWithIdentifier(
            path, pathType,
            QStringLiteral("[%1 bezierPathWithOvalInRect: %2]").arg(pathClass, cls.usageExpressionForFrameRectOfGraphic(graphic, code))));
    QString text;
    if (!code.didGraphicRequestRect(graphic))
        text += code.line(code.declarationOfVariableWithIdentifier(rect, code.rectType(),
                                                                   cls.usageExpressionForFrameRectOfGraphic(graphic, code)));
    text += code.line(code.declarationOfVariableWithIdentifier(path, pathType, pathClass + QStringLiteral(".bezierPath")));
    const bool circular = oval->isCircular();
    const QString center = circular ? QStringLiteral("%1, %2").arg(code.midXFromExpression(rect), code.midYFromExpression(rect))
                                    : QStringLiteral("0, 0");
    const QString radius = QStringLiteral("%1 / 2").arg(code.widthFromExpression(rect));
    const QString start = cls.usageExpressionForStartAngleOfGraphic(graphic, code);
    const QString end = cls.usageExpressionForEndAngleOfGraphic(graphic, code);
    if (ios)
        text += code.line(QStringLiteral("[%1 addArcWithCenter: CGPointMake(%2) radius: %3 startAngle: %4 * M_PI/180 "
                                         "endAngle: %5 * M_PI/180 clockwise: %6];")
                              .arg(path, center, radius, start, end, code.isFlipped() ? QStringLiteral("YES") : QStringLiteral("NO")));
    else
        text += code.line(QStringLiteral("[%1 appendBezierPathWithArcWithCenter: NSMakePoint(%2) radius: %3 "
                                         "startAngle: %4 endAngle: %5 clockwise: %6];")
                              .arg(path, center, radius, start, end, code.isFlipped() ? QStringLiteral("NO") : QStringLiteral("YES")));
    if (oval->isClosed()) {
        text += code.line((ios ? QStringLiteral("[%1 addLineToPoint: CGPointMake(%2)];") : QStringLiteral("[%1 lineToPoint: NSMakePoint(%2)];"))
                              .arg(path, center));
        text += code.line(QStringLiteral("[%1 closePath];").arg(path));
    }
    text += QLatin1Char('\n');
    if (!circular) {
        const QString transform = id + QStringLiteral("Transform");
        if (ios) {
            text += code.line(code.declarationOfVariableWithIdentifier(
                transform, QStringLiteral("CGAffineTransform"),
                QStringLiteral("CGAffineTransformMakeTranslation(CGRectGetMidX(%1), CGRectGetMidY(%1))").arg(rect)));
            text += code.line(QStringLiteral("%1 = CGAffineTransformScale(%1, 1, CGRectGetHeight(%2) / CGRectGetWidth(%2));")
                                  .arg(transform, rect));
            text += code.line(QStringLiteral("[%1 applyTransform: %2];").arg(path, transform));
        } else {
            text += code.line(code.declarationOfVariableWithIdentifier(
                transform, code.pointerTypeFromType(QStringLiteral("NSAffineTransform")), QStringLiteral("NSAffineTransform.transform")));
            text += code.line(QStringLiteral("[%1 translateXBy: NSMidX(%2) yBy: NSMidY(%2)];").arg(transform, rect));
            text += code.line(QStringLiteral("[%1 scaleXBy: 1 yBy: NSHeight(%2) / NSWidth(%2)];").arg(transform, rect));
            text += code.line(QStringLiteral("[%1 transformUsingAffineTransform: %2];").arg(path, transform));
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString roundedRectangleDeclaration(const QMCodeProcedural_RoundedRectangle &cls, QMGraphic &graphic, QMCodeProcedural &code)
{
    auto *shape = dynamic_cast<QMRoundedRectangle *>(&graphic);
    if (!shape)
        return {};
    const bool ios = templatesIn(code).isIOS;
    const QString id = graphic.identifier();
    const QString path = id + QStringLiteral("Path");
    const QString pathClass = kitClass(code, "BezierPath");
    const QString pathType = code.pointerTypeFromType(pathClass);
    const bool tl = shape->isTopLeftCornerRounded(), tr = shape->isTopRightCornerRounded();
    const bool bl = shape->isBottomLeftCornerRounded(), br = shape->isBottomRightCornerRounded();
    const bool rounded = (shape->cornerRadius() != 0 && (tl || tr || bl || br))
                         || graphic.hasVariableValueForProperty(QStringLiteral("cornerRadius"));
    const QString frame = cls.usageExpressionForFrameRectOfGraphic(graphic, code);
    if (!rounded)
        return code.line(code.declarationOfVariableWithIdentifier(
            path, pathType, QStringLiteral("[%1 bezierPathWithRect: %2]").arg(pathClass, frame)));
    const QString radius = cls.usageExpressionForCornerRadiusOfGraphic(graphic, code);
    if (tl && tr && bl && br)
        return code.line(code.declarationOfVariableWithIdentifier(
            path, pathType,
            ios ? QStringLiteral("[UIBezierPath bezierPathWithRoundedRect: %1 cornerRadius: %2]").arg(frame, radius)
                : QStringLiteral("[NSBezierPath bezierPathWithRoundedRect: %1 xRadius: %2 yRadius: %2]").arg(frame, radius)));
    // The model's top corners lie at the larger y on a canvas that is not flipped, while UIKit's
    // top corners are at the smaller y of the coordinates the code draws in.
    const bool flipped = code.isFlipped();
    if (ios) {
        const bool minYLeft = flipped ? tl : bl, minYRight = flipped ? tr : br;
        const bool maxYLeft = flipped ? bl : tl, maxYRight = flipped ? br : tr;
        QStringList corners;
        if (minYLeft)
            corners << QStringLiteral("UIRectCornerTopLeft");
        if (minYRight)
            corners << QStringLiteral("UIRectCornerTopRight");
        if (maxYLeft)
            corners << QStringLiteral("UIRectCornerBottomLeft");
        if (maxYRight)
            corners << QStringLiteral("UIRectCornerBottomRight");
        return code.line(code.declarationOfVariableWithIdentifier(
                   path, pathType,
                   QStringLiteral("[UIBezierPath bezierPathWithRoundedRect: %1 byRoundingCorners: %2 cornerRadii: CGSizeMake(%3, %3)]")
                       .arg(frame, corners.join(QStringLiteral(" | ")), radius)))
               + code.line(QStringLiteral("[%1 closePath];").arg(path));
    }
    const QString cornerRadius = id + QStringLiteral("CornerRadius");
    const QString rect = id + QStringLiteral("Rect");
    const QString inner = id + QStringLiteral("InnerRect");
    QString text = code.line(code.declarationOfVariableWithIdentifier(cornerRadius, QStringLiteral("CGFloat"), radius));
    if (!code.didGraphicRequestRect(graphic))
        text += code.line(code.declarationOfVariableWithIdentifier(rect, QStringLiteral("NSRect"), frame));
    text += code.line(code.declarationOfVariableWithIdentifier(
        inner, QStringLiteral("NSRect"), QStringLiteral("NSInsetRect(%1, %2, %2)").arg(rect, cornerRadius)));
    text += code.line(code.declarationOfVariableWithIdentifier(path, pathType, QStringLiteral("NSBezierPath.bezierPath")));
    // Corners at (min x, min y), (max x, min y), (max x, max y), (min x, max y).
    const bool round[4] = {flipped ? tl : bl, flipped ? tr : br, flipped ? br : tr, flipped ? bl : tl};
    static const char *const arcs[4] = {
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMinX(%2), NSMinY(%2)) radius: %3 startAngle: 180 endAngle: 270];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMaxX(%2), NSMinY(%2)) radius: %3 startAngle: 270 endAngle: 360];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMaxX(%2), NSMaxY(%2)) radius: %3 startAngle: 0 endAngle: 90];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMinX(%2), NSMaxY(%2)) radius: %3 startAngle: 90 endAngle: 180];",
    };
    static const char *const segments[4] = {
        "[%1 moveToPoint: NSMakePoint(NSMinX(%2), NSMinY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMaxX(%2), NSMinY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMaxX(%2), NSMaxY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMinX(%2), NSMaxY(%2))];",
    };
    for (int i = 0; i < 4; ++i)
        text += round[i] ? code.line(QString::fromLatin1(arcs[i]).arg(path, inner, cornerRadius))
                         : code.line(QString::fromLatin1(segments[i]).arg(path, rect));
    text += code.line(QStringLiteral("[%1 closePath];").arg(path));
    return text;
}

} // namespace

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                              QMCodeProcedural &code) const
{
    return QMCodeObjectiveC_RectangularGraphic::affineTransformLines(*this, graphic, code);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::declarationOfBezierPathVariableWithIdentifier(const QString &identifier,
                                                                                           QMCodeProcedural &code) const
{
    const QString pathClass = kitClass(code, "BezierPath");
    return code.declarationOfVariableWithIdentifier(identifier, code.pointerTypeFromType(pathClass),
                                                    pathClass + QStringLiteral(".bezierPath"));
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionMoveToPoint(const QString &point, const QString &identifier,
                                                                   QMCodeProcedural &) const
{
    return QStringLiteral("[%1 moveToPoint: %2];").arg(identifier, point);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionLineToPoint(const QString &point, const QString &identifier,
                                                                   QMCodeProcedural &code) const
{
    return QString::fromLatin1(templatesIn(code).lineTo).arg(identifier, point);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionCurveToPoint(const QString &point, const QString &controlPoint1,
                                                                    const QString &controlPoint2,
                                                                    const QString &identifier,
                                                                    QMCodeProcedural &code) const
{
    return QString::fromLatin1(templatesIn(code).curveTo).arg(identifier, point, controlPoint1, controlPoint2);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionClosePathIdentifier(const QString &identifier,
                                                                           QMCodeProcedural &) const
{
    return QStringLiteral("[%1 closePath];").arg(identifier);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    return drawn ? this->declarationOfBezierPathForBezierPath(*drawn, graphic, code) : QString();
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::strokeAttributes(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    if (!bezier)
        return {};
    const bool ios = templatesIn(code).isIOS;
    const QString path = graphic.identifier() + QStringLiteral("Path");
    // The iOS statements are followed by an empty line each.
    const auto attribute = [&](const char *osx, const char *iosProperty, const QString &value) {
        return ios ? code.line(QStringLiteral("%1.%2 = %3;\n").arg(path, QString::fromLatin1(iosProperty), value))
                   : code.line(QString::fromLatin1(osx).arg(path, value));
    };
    QString text;
    if (bezier->miterLimit() != 10)
        text += attribute("[%1 setMiterLimit: %2];", "miterLimit", QMCodeProcedural::prettyFloat2(bezier->miterLimit()));
    if (bezier->lineCapStyle() == 1 || bezier->lineCapStyle() == 2)
        text += attribute("[%1 setLineCapStyle: %2];", "lineCapStyle",
                          ios ? (bezier->lineCapStyle() == 1 ? QStringLiteral("kCGLineCapRound") : QStringLiteral("kCGLineCapSquare"))
                              : (bezier->lineCapStyle() == 1 ? QStringLiteral("NSRoundLineCapStyle") : QStringLiteral("NSSquareLineCapStyle")));
    if (bezier->lineJoinStyle() == 1 || bezier->lineJoinStyle() == 2)
        text += attribute("[%1 setLineJoinStyle: %2];", "lineJoinStyle",
                          ios ? (bezier->lineJoinStyle() == 1 ? QStringLiteral("kCGLineJoinRound") : QStringLiteral("kCGLineJoinBevel"))
                              : (bezier->lineJoinStyle() == 1 ? QStringLiteral("NSRoundLineJoinStyle") : QStringLiteral("NSBevelLineJoinStyle")));
    if (bezier->windingRule() == 1)
        text += ios ? attribute("", "usesEvenOddFillRule", QStringLiteral("YES"))
                    : attribute("[%1 setWindingRule: %2];", "", QStringLiteral("NSEvenOddWindingRule"));
    return text;
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::bezierPathDeclarationOfGraphic(QMGraphic &graphic,
                                                                            QMCodeProcedural &code) const
{
    if constexpr (std::is_same_v<Base, QMCodeProcedural_Oval>)
        return ovalDeclaration(*this, graphic, code);
    else if constexpr (std::is_same_v<Base, QMCodeProcedural_RoundedRectangle>)
        return roundedRectangleDeclaration(*this, graphic, code);
    else if constexpr (std::is_same_v<Base, QMCodeProcedural_Bezier>)
        return pointsDeclaration(graphic, code) + strokeAttributes(graphic, code);
    else
        return pointsDeclaration(graphic, code);
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const bool ios = templatesIn(code).isIOS;
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString text;
    const QMLibraryItemPtr fill = shape->fill();
    if (fill && !fill->isNull()) {
        QMShadow *outer = shadowOrNull(shape->fillOuterShadow());
        const QMCodeProcedural_Shadow *outerClass = outer ? shadowClass(*outer, code) : nullptr;
        if (outerClass) {
            text += outerClass->usagePrefixOfShadow(*outer, code);
            text += outerClass->setShadow(*outer, boundVariable(graphic, "fillOuterShadow"), code);
        }
        const QString kind = fill->archiveClassName();
        if (auto *color = dynamic_cast<QMColor *>(fill.get())) {
            text += QMCodeProcedural_Color::classOfColor(*color, code).setFillOfColor(*color, boundVariable(graphic, "fill"), code);
            text += code.line(QStringLiteral("[%1 fill];").arg(path));
        } else if (kind == QLatin1String("QMGradient")) {
            if (ios) {
                code.requestCGContext();
                text += code.line(outerClass ? QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);")
                                             : code.saveGraphicsState());
                text += code.line(code.codeForPathAddClip(path));
            } else if (outerClass) {
                code.requestCGContext();
                text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
            }
            switch (shape->fillGradientType()) {
            case 0: text += this->drawingCodeForAngleGradientOfGraphic(graphic, code); break;
            case 1: text += this->drawingCodeForRadialGradientOfGraphic(graphic, code); break;
            case 2: text += this->drawingCodeForTwoPointGradientOfGraphic(graphic, code); break;
            default: break;
            }
            if (outerClass)
                text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
            else if (ios)
                text += code.line(code.restoreGraphicsState());
        } else if (kind == QLatin1String("QMImage")) {
            const bool layer = ios && outerClass;
            if (layer) {
                code.requestCGContext();
                text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
            }
            if (shape->fillPatternType() == 0)
                text += this->drawingCodeForSingleImageOfGraphic(graphic, code);
            if (layer)
                text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
        }
        if (QMShadow *inner = shadowOrNull(shape->fillInnerShadow()))
            if (const auto *innerClass = shadowClass(*inner, code))
                text += innerClass->usageOfShadowAsInnerShadowForGraphic(*inner, boundVariable(graphic, "fillInnerShadow"),
                                                                         graphic, code);
        if (outerClass) {
            text += outerClass->usageSuffixOfShadow(*outer, code);
            text += QLatin1Char('\n');
        }
    }
    auto *strokeColor = dynamic_cast<QMColor *>(shape->strokeColor().get());
    if (strokeColor && !strokeColor->isNull()) {
        QMShadow *shadow = shadowOrNull(shape->strokeShadow());
        const QMCodeProcedural_Shadow *cls = shadow ? shadowClass(*shadow, code) : nullptr;
        if (cls) {
            text += cls->usagePrefixOfShadow(*shadow, code);
            text += cls->setShadow(*shadow, boundVariable(graphic, "strokeShadow"), code);
        }
        text += QMCodeProcedural_Color::classOfColor(*strokeColor, code)
                    .setStrokeOfColor(*strokeColor, boundVariable(graphic, "strokeColor"), code);
        const QString width = this->usageExpressionForStrokeWidthOfGraphic(graphic, code);
        text += code.line((ios ? QStringLiteral("%1.lineWidth = %2;") : QStringLiteral("[%1 setLineWidth: %2];")).arg(path, width));
        if (shape->hasStrokePattern()) {
            const QString pattern = graphic.identifier() + QStringLiteral("Pattern");
            text += code.line(code.declarationOfOpenArrayVariableWithIdentifier(
                pattern, QStringLiteral("CGFloat"),
                QStringLiteral("{%1, %2}").arg(this->usageExpressionForStrokePatternDashOfGraphic(graphic, code),
                                               this->usageExpressionForStrokePatternGapOfGraphic(graphic, code))));
            text += code.line(QStringLiteral("[%1 setLineDash: %2 count: 2 phase: %3];")
                                  .arg(path, pattern, this->usageExpressionForStrokePatternPhaseOfGraphic(graphic, code)));
        }
        text += code.line(QStringLiteral("[%1 stroke];").arg(path));
        if (cls)
            text += cls->usageSuffixOfShadow(*shadow, code);
    }
    return text;
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString text = bezierPathDeclarationOfGraphic(graphic, code);
    auto *rect = graphic.asRectangularGraphic();
    if (rect && rect->needsTransformation() && !code.groupsOptimizedAway().contains(graphic.key())) {
        text += declareAffineTransformForGraphic(graphic, code);
        text += code.line(QString::fromLatin1(templatesIn(code).applyTransform)
                              .arg(path, graphic.identifier() + QStringLiteral("Transformation")));
    }
    text += code.line(code.codeForPathAddClip(path));
    return text;
}

template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_PathGraphic>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Bezier>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Oval>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Polygon>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
