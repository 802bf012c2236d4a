/*
 * Turns path-based shapes into Objective-C text that builds a bezier path, fills and strokes it,
 * clips to it and draws the shape's text. One class template sits over several procedural base
 * classes: the drawing is shared and only the path's construction depends on the base. Drawing
 * refers to the path by the graphic's identifier plus "Path", so the declaration must precede it
 * in the generated code. Many calls also register needs on the code object, such as a context, a
 * rectangle or an image declaration, so they have effects beyond the text they return.
 */
#include "codegen/objc/QMCodeObjectiveC_PathGraphic.h"

#include <cmath>
#include <tuple>
#include <type_traits>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "codegen/objc/QMCodeObjectiveC_RectangularGraphic.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPathGraphic.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMShadow.h"
#include "library/QMVariable.h"

namespace {

const QMCodeObjectiveC::Templates &templatesIn(QMCodeProcedural &code)
{
    return QMCodeObjectiveC::templatesOf(code);
}

// The name is simply appended to the kit prefix, so with the prefix UI "BezierPath" becomes
// UIBezierPath. It may carry a property access too, as in "Color.blackColor".
QString kitClass(QMCodeProcedural &code, const char *name)
{
    return QString::fromLatin1(templatesIn(code).kit) + QString::fromLatin1(name);
}

// Returns null when the property has no variable or its object is of another type. The pointer
// does not own the variable: it is usable only while something else, such as the graphic, keeps
// the variable alive.
QMVariable *boundVariable(QMGraphic &graphic, const char *key)
{
    return dynamic_cast<QMVariable *>(graphic.variableForProperty(QString::fromLatin1(key)).get());
}

// May return null. The callers then treat the shadow as absent and write neither its prefix nor
// its suffix.
const QMCodeProcedural_Shadow *shadowClass(QMShadow &shadow, QMCodeProcedural &code)
{
    return code.codeGenClassOfObject<QMCodeProcedural_Shadow>(&shadow);
}

// A generator that is not an Objective-C one yields 0, which on iOS selects the older text drawing
// calls further down.
int versionOf(QMCodeProcedural &code)
{
    auto *objc = dynamic_cast<QMCodeObjectiveC *>(&code);
    return objc ? objc->version() : 0;
}

bool hasDynamicPlacement(QMGraphic &graphic, QMCodeProcedural &code)
{
    return QMCodeProcedural_PathGraphic::hasDynamicPlacement(graphic, code);
}

// The usage expression takes account of a variable bound to the fill. For a fill that is not a
// gradient the result is a marker that is not valid Objective-C, so the mismatch shows in the
// generated source.
QString fillGradient(QMPathGraphic &shape, QMCodeProcedural &code)
{
    auto *gradient = dynamic_cast<QMGradient *>(shape.fill().get());
    if (!gradient)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    return QMCodeProcedural_Gradient::classOfGradient(*gradient, code)
        .usageExpressionOfGradient(*gradient, boundVariable(shape, "fill"), code);
}

// The Core Graphics gradient of the Stylebook's gradient object where the drawing has those.
QString cgGradientSuffix(QMCodeProcedural &code)
{
    return code.needsGradientClass() ? QStringLiteral(".CGGradient") : QString();
}

QString plusOffset(const QString &base, double offset, QMCodeProcedural &code)
{
    return QMCodeProcedural_PathGraphic::offsetSumExpression(base, offset, code);
}

// A full oval is a single constructor call. A partial one is built as a circular arc with half the
// width as its radius and, if the oval is not a circle, stretched to its height afterwards. For a
// rectangle 100 wide and 50 high, the arc has radius 50 around the origin, is scaled vertically by
// 50 / 100 = 0.5 and is then moved to the rectangle's middle.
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
    // The lines below refer to this rectangle by name several times, so it has to be a variable.
    // If the graphic's rectangle was already requested, a second declaration of the same name
    // would not compile.
    if (!code.didGraphicRequestRect(graphic))
        text += code.line(code.declarationOfVariableWithIdentifier(rect, code.rectType(),
                                                                   cls.usageExpressionForFrameRectOfGraphic(graphic, code)));
    text += code.line(code.declarationOfVariableWithIdentifier(path, pathType, pathClass + QStringLiteral(".bezierPath")));
    // A circle is drawn straight at the rectangle's middle. Other ovals are drawn around 0, 0
    // because the later scaling works from the origin and would otherwise shift the arc as well as
    // stretch it.
    const bool circular = oval->isCircular();
    const QString center = circular ? QStringLiteral("%1, %2").arg(code.midXFromExpression(rect), code.midYFromExpression(rect))
                                    : QStringLiteral("0, 0");
    const QString radius = QStringLiteral("%1 / 2").arg(code.widthFromExpression(rect));
    const QString start = cls.usageExpressionForStartAngleOfGraphic(graphic, code);
    const QString end = cls.usageExpressionForEndAngleOfGraphic(graphic, code);
    // UIKit takes radians, so the conversion is written into the generated code: 90 becomes 90 *
    // M_PI/180. AppKit takes degrees. The clockwise flags look contradictory but agree: YES in
    // UIKit and NO in AppKit both run through increasing angles, so a flipped canvas gets the same
    // sweep on either platform.
    if (ios)
        text += code.line(QStringLiteral("[%1 addArcWithCenter: CGPointMake(%2) radius: %3 startAngle: %4 * M_PI/180 "
                                         "endAngle: %5 * M_PI/180 clockwise: %6];")
                              .arg(path, center, radius, start, end, code.isFlipped() ? QStringLiteral("YES") : QStringLiteral("NO")));
    else
        text += code.line(QStringLiteral("[%1 appendBezierPathWithArcWithCenter: NSMakePoint(%2) radius: %3 "
                                         "startAngle: %4 endAngle: %5 clockwise: %6];")
                              .arg(path, center, radius, start, end, code.isFlipped() ? QStringLiteral("NO") : QStringLiteral("YES")));
    // A closed arc becomes a slice: a line to the centre, then back to the start. The centre must
    // be the same point the arc used, still before any stretching.
    if (oval->isClosed()) {
        text += code.line((ios ? QStringLiteral("[%1 addLineToPoint: CGPointMake(%2)];") : QStringLiteral("[%1 lineToPoint: NSMakePoint(%2)];"))
                              .arg(path, center));
        text += code.line(QStringLiteral("[%1 closePath];").arg(path));
    }
    text += QLatin1Char('\n');
    if (!circular) {
        const QString transform = id + QStringLiteral("Transform");
        // Each further operation on these transforms applies to the points before the earlier
        // ones. So the translation is written first and the scale second, which makes the points
        // scale around the origin and only then move to the middle. In the opposite order the
        // translation would be scaled too.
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

// Chooses the simplest form that fits: a plain rectangle, the kit's constructor for four equal
// corners, or a path with only some corners rounded. UIKit has a constructor for the last case;
// for AppKit the outline is assembled from arcs and lines.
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
    // A radius bound to a variable counts as rounded even if its present value is 0, since the
    // generated code may run with another value.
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
    // UIKit's top corners are at the smaller y of the coordinates the code draws in.
    const bool flipped = code.isFlipped();
    // The corners are mapped once, by flippedness, to minimum and maximum edges. Both platform
    // branches work from this result and need not consider the canvas orientation again.
    const auto codeCorners = QMCodeProcedural_RoundedRectangle::roundedCornersInCodeSpace(*shape, flipped);
    if (ios) {
        QStringList corners;
        if (codeCorners.minXMinY)
            corners << QStringLiteral("UIRectCornerTopLeft");
        if (codeCorners.maxXMinY)
            corners << QStringLiteral("UIRectCornerTopRight");
        if (codeCorners.minXMaxY)
            corners << QStringLiteral("UIRectCornerBottomLeft");
        if (codeCorners.maxXMaxY)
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
    // The radius expression goes into a variable because the inset rectangle and each arc use it.
    QString text = code.line(code.declarationOfVariableWithIdentifier(cornerRadius, QStringLiteral("CGFloat"), radius));
    if (!code.didGraphicRequestRect(graphic))
        text += code.line(code.declarationOfVariableWithIdentifier(rect, QStringLiteral("NSRect"), frame));
    // The corners of this inset rectangle are the arc centres. For a rectangle 0, 0, 100, 60 and
    // radius 8 it is 8, 8, 84, 44; its minimum corner 8, 8 lies 8 away from both outer edges, just
    // where a corner arc needs its centre.
    text += code.line(code.declarationOfVariableWithIdentifier(
        inner, QStringLiteral("NSRect"), QStringLiteral("NSInsetRect(%1, %2, %2)").arg(rect, cornerRadius)));
    text += code.line(code.declarationOfVariableWithIdentifier(path, pathType, QStringLiteral("NSBezierPath.bezierPath")));
    // Corners at (min x, min y), (max x, min y), (max x, max y), (min x, max y).
    const bool round[4] = {codeCorners.minXMinY, codeCorners.maxXMinY, codeCorners.maxXMaxY, codeCorners.minXMaxY};
    // Going round the rectangle in corner order, each arc sweeps 90 degrees from the edge before
    // the corner to the edge after it. AppKit joins the current point to an arc's start with a
    // line, so no separate line is needed between corners.
    static const char *const arcs[4] = {
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMinX(%2), NSMinY(%2)) radius: %3 startAngle: 180 endAngle: 270];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMaxX(%2), NSMinY(%2)) radius: %3 startAngle: 270 endAngle: 360];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMaxX(%2), NSMaxY(%2)) radius: %3 startAngle: 0 endAngle: 90];",
        "[%1 appendBezierPathWithArcWithCenter: NSMakePoint(NSMinX(%2), NSMaxY(%2)) radius: %3 startAngle: 90 endAngle: 180];",
    };
    // Used for square corners, at the same index as the arcs and the rounding flags; reordering
    // one of the three arrays means reordering all. Only the first entry is a move, since it can
    // meet an empty path, where a line has no starting point. An arc in first place starts the
    // path by itself.
    static const char *const segments[4] = {
        "[%1 moveToPoint: NSMakePoint(NSMinX(%2), NSMinY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMaxX(%2), NSMinY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMaxX(%2), NSMaxY(%2))];",
        "[%1 lineToPoint: NSMakePoint(NSMinX(%2), NSMaxY(%2))];",
    };
    // With only the second corner rounded this writes a move to the first corner, an arc at the
    // second and lines to the third and fourth. The closing statement after the loop adds the last
    // edge.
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
    return qm::stringByFillingPlaces(QLatin1StringView("[%1 moveToPoint: %2];"), {identifier, point});
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionLineToPoint(const QString &point, const QString &identifier,
                                                                   QMCodeProcedural &code) const
{
    return qm::stringByFillingPlaces(QLatin1StringView(templatesIn(code).lineTo), {identifier, point});
}

// The end point fills the second place of the template and the control points the third and
// fourth. The curve templates of both platforms have to number their places in that way, whatever
// order their call has.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionCurveToPoint(const QString &point, const QString &controlPoint1,
                                                                    const QString &controlPoint2,
                                                                    const QString &identifier,
                                                                    QMCodeProcedural &code) const
{
    return qm::stringByFillingPlaces(QLatin1StringView(templatesIn(code).curveTo),
                                     {identifier, point, controlPoint1, controlPoint2});
}

template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::expressionClosePathIdentifier(const QString &identifier,
                                                                           QMCodeProcedural &) const
{
    return qm::stringByFillingPlaces(QLatin1StringView("[%1 closePath];"), {identifier});
}

// The points are taken in the space of the outermost untransformed graphic and written out from
// there. A graphic with no drawing path gives empty text. The inherited method is called through
// this-> because a plain name is not looked up in a base class that is a template parameter.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    return drawn ? this->declarationOfBezierPathForBezierPath(*drawn, graphic, code) : QString();
}

// Writes only what departs from the defaults of a new path: a miter limit other than 10, cap or
// join styles 1 and 2, and the even-odd rule. Other style values produce no line. A graphic that
// is not a Bezier has none of these attributes and gets empty text.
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
        // Both platforms' spellings are passed in and only the matching one is used: iOS assigns a
        // property, OS X sends the message in the given template.
        return ios ? code.line(qm::stringByFillingPlaces(QLatin1StringView("%1.%2 = %3;\n"),
                                                         {path, QString::fromLatin1(iosProperty), value}))
                   : code.line(qm::stringByFillingPlaces(QLatin1StringView(osx), {path, value}));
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
    // The rule is a Boolean property in UIKit and an enumeration value in AppKit, so each platform
    // makes its own call. The empty argument in each belongs to the platform that is not being
    // written and is never read.
    if (bezier->windingRule() == 1)
        text += ios ? attribute("", "usesEvenOddFillRule", QStringLiteral("YES"))
                    : attribute("[%1 setWindingRule: %2];", "", QStringLiteral("NSEvenOddWindingRule"));
    return text;
}

// The choice is made at compile time, and it has to be: the oval and rounded rectangle helpers
// take a reference to their own base class, so those calls would not compile for the other
// instantiations. A base without a branch of its own falls to the plain points.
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

// Writes the fill with its shadows, then the stroke with its shadow, then the text, so that later
// parts lie over earlier ones. The path is not declared here; the statements only use its name. A
// graphic that is not a path graphic gives empty text.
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
        QMShadow *outer = QMCodeObjectiveC::shadowOrNull(shape->fillOuterShadow());
        // This pointer decides everything about the outer shadow: prefix, suffix, transparency
        // layer and the choice of saved state. Testing the same value throughout keeps each
        // opening statement matched by its closing one.
        const QMCodeProcedural_Shadow *outerClass = outer ? shadowClass(*outer, code) : nullptr;
        if (outerClass) {
            text += outerClass->usagePrefixOfShadow(*outer, code);
            text += outerClass->setShadow(*outer, boundVariable(graphic, "fillOuterShadow"), code);
        }
        const QString kind = fill->archiveClassName();
        if (auto *color = dynamic_cast<QMColor *>(fill.get())) {
            text += QMCodeProcedural_Color::classOfColor(*color, code).setFillOfColor(*color, boundVariable(graphic, "fill"), code);
            text += code.line(qm::stringByFillingPlaces(QLatin1StringView("[%1 fill];"), {path}));
        } else if (kind == QLatin1String("QMGradient")) {
            // Core Graphics paints a gradient over the whole clip area, so the path must become
            // the clip first. With an outer shadow a transparency layer takes the place of the
            // saved state: it restores the earlier clip when it ends, and the shadow is then cast
            // by the finished, clipped result. Without the layer the shadow would be cut off by
            // the clip.
            if (ios) {
                code.requestCGContext();
                text += code.line(outerClass ? QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);")
                                             : code.saveGraphicsState());
                text += code.line(code.codeForPathAddClip(path));
            } else if (outerClass) {
                code.requestCGContext();
                text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
            }
            // The three types share the bracket opened above. A type outside 0 to 2 draws nothing,
            // but the bracket is still closed below.
            switch (shape->fillGradientType()) {
            case 0: text += this->drawingCodeForAngleGradientOfGraphic(graphic, code); break;
            case 1: text += this->drawingCodeForRadialGradientOfGraphic(graphic, code); break;
            case 2: text += this->drawingCodeForTwoPointGradientOfGraphic(graphic, code); break;
            default: break;
            }
            // Mirrors the opening: on either platform a shadow means a layer was begun, and
            // without one only iOS saved the state. The OS X helpers take care of their own.
            if (outerClass)
                text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
            else if (ios)
                text += code.line(code.restoreGraphicsState());
        } else if (kind == QLatin1String("QMImage")) {
            // Only iOS opens the layer here. On OS X the helper for images fixed to the shape
            // opens one itself under a shadow, and a second would be redundant.
            const bool layer = ios && outerClass;
            if (layer) {
                code.requestCGContext();
                text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
            }
            // Type 0 draws a single image and 1 tiles from the shape. Any other value tiles from
            // the background.
            switch (shape->fillPatternType()) {
            case 0: text += this->drawingCodeForSingleImageOfGraphic(graphic, code); break;
            case 1: text += drawingCodeForImageFillOfGraphicFixedToShape(graphic, code); break;
            default: text += drawingCodeForImageFillOfGraphicFixedToBackground(graphic, code); break;
            }
            if (layer)
                text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
        }
        // The inner shadow follows the fill because it is painted over it. It also comes before
        // the outer shadow's suffix, so it is still inside that shadow's bracket.
        if (QMShadow *inner = QMCodeObjectiveC::shadowOrNull(shape->fillInnerShadow()))
            if (const auto *innerClass = shadowClass(*inner, code))
                text += innerClass->usageOfShadowAsInnerShadowForGraphic(*inner, boundVariable(graphic, "fillInnerShadow"),
                                                                         graphic, code);
        if (outerClass) {
            text += outerClass->usageSuffixOfShadow(*outer, code);
            text += QLatin1Char('\n');
        }
    }
    auto *strokeColor = dynamic_cast<QMColor *>(shape->strokeColor().get());
    // Without a stroke colour the whole stroke is left out, including its shadow, width and
    // pattern.
    if (strokeColor && !strokeColor->isNull()) {
        QMShadow *shadow = QMCodeObjectiveC::shadowOrNull(shape->strokeShadow());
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
            // The count of 2 in the dash statement has to match this array, which holds the dash
            // and the gap. A dash of 4 and a gap of 2 gives {4, 2}; the phase is a separate
            // argument.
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
    text += textDrawingOfGraphic(graphic, code);
    return text;
}

// Unlike the drawing method this one writes the path's declaration itself. A transformation is
// applied to the path and not to the context, because a changed context would also transform
// whatever is drawn inside the clip.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString text = bezierPathDeclarationOfGraphic(graphic, code);
    auto *rect = graphic.asRectangularGraphic();
    // The variable named here ends in "Transformation" and comes from the declaration just
    // written, so the two names must agree. A graphic listed among the optimized-away groups is
    // not transformed here.
    if (rect && rect->needsTransformation() && !code.groupsOptimizedAway().contains(graphic.key())) {
        text += declareAffineTransformForGraphic(graphic, code);
        text += code.line(QString::fromLatin1(templatesIn(code).applyTransform)
                              .arg(path, graphic.identifier() + QStringLiteral("Transformation")));
    }
    text += code.line(code.codeForPathAddClip(path));
    return text;
}

// On iOS the text has no clip of its own and relies on the one drawingOfGraphic has already
// written around this call. On OS X the clip is written here. The options extend the end colours
// beyond both points, so parts of the shape outside the span between them are painted too.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingCodeForTwoPointGradientStartCenter(const QString &startCenter,
                                                                                       const QString &endCenter,
                                                                                       const QString &fill,
                                                                                       QMGraphic &graphic,
                                                                                       QMCodeProcedural &code) const
{
    const QString path = graphic.identifier() + QStringLiteral("Path");
    if (templatesIn(code).isIOS) {
        code.requestCGContext();
        return code.line(QStringLiteral("CGContextDrawLinearGradient(context, %1%2,").arg(fill, cgGradientSuffix(code)))
               + code.line(QStringLiteral("    %1,").arg(startCenter)) + code.line(QStringLiteral("    %1,").arg(endCenter))
               + code.line(QStringLiteral("    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);"));
    }
    // Under a fill shadow the shadow's own state ends the clip.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // A graphic that is not a path graphic has no fill shadow to enclose it, so it also gets its
    // own save and restore.
    const bool ownState = !shape || !QMCodeObjectiveC::shadowOrNull(shape->fillOuterShadow());
    QString text;
    if (ownState)
        text += code.line(code.saveGraphicsState());
    text += code.line(code.codeForPathAddClip(path));
    text += code.line(QStringLiteral("[%1 drawFromPoint: %2").arg(fill, startCenter));
    text += code.line(QStringLiteral("    toPoint: %1").arg(endCenter));
    text += code.line(QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];"));
    if (ownState)
        text += code.line(code.restoreGraphicsState());
    return text;
}

// Follows the same split as the two-point method, with a radius added to each centre. On iOS the
// clip comes from the caller. On OS X it is written here, between its own save and restore unless
// a fill shadow already encloses the drawing.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingCodeForRadialGradientStartCenter(
    const QString &startCenter, const QString &startRadius, const QString &endCenter, const QString &endRadius,
    const QString &fill, QMGraphic &graphic, QMCodeProcedural &code) const
{
    const QString path = graphic.identifier() + QStringLiteral("Path");
    if (templatesIn(code).isIOS) {
        code.requestCGContext();
        return code.line(QStringLiteral("CGContextDrawRadialGradient(context, %1%2,").arg(fill, cgGradientSuffix(code)))
               + code.line(QStringLiteral("    %1, %2,").arg(startCenter, startRadius))
               + code.line(QStringLiteral("    %1, %2,").arg(endCenter, endRadius))
               + code.line(QStringLiteral("    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);"));
    }
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    const bool ownState = !shape || !QMCodeObjectiveC::shadowOrNull(shape->fillOuterShadow());
    QString text;
    if (ownState)
        text += code.line(code.saveGraphicsState());
    text += code.line(code.codeForPathAddClip(path));
    text += code.line(QStringLiteral("[%1 drawFromCenter: %2 radius: %3").arg(fill, startCenter, startRadius));
    text += code.line(QStringLiteral("    toCenter: %1 radius: %2").arg(endCenter, endRadius));
    text += code.line(QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];"));
    if (ownState)
        text += code.line(code.restoreGraphicsState());
    return text;
}

// There are three ways to place the gradient. OS X passes the angle to AppKit together with the
// path. On iOS a shape with fixed placement gets end points computed now and written as numbers,
// while a dynamically placed one gets expressions that find the end points when the generated code
// runs.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const QString id = graphic.identifier();
    const QString path = id + QStringLiteral("Path");
    const QString fill = fillGradient(*shape, code);
    const double angle = QMCode::flipAwareSmallAngle(shape->fillGradientAngle(), code.isFlipped());
    if (!templatesIn(code).isIOS)
        return code.line(QStringLiteral("[%1 drawInBezierPath: %2 angle: %3];")
                             .arg(fill, path, QMCodeProcedural::prettyFloat2(angle)));
    code.requestCGContext();
    if (!hasDynamicPlacement(graphic, code)) {
        const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
        qm::Point left, right;
        if (drawn)
            qm::getLeftMostPoint(*drawn, &left, &right, shape->fillGradientAngle());
        const auto point = [&](qm::Point p) {
            const qm::Point placed = QMCode::originAwarePointForPoint(p, code.isFlipped());
            return code.pointFromExpressionX(QMCodeProcedural::prettyFloat2(placed.x),
                                             QMCodeProcedural::prettyFloat2(placed.y));
        };
        // The final 0 asks for no painting beyond the two end points.
        return code.line(QStringLiteral("CGContextDrawLinearGradient(context, %1%2, %3, %4, 0);")
                             .arg(fill, cgGradientSuffix(code), point(left), point(right)));
    }
    QString text;
    QString start, end;
    // An angle within 0.001 of an axis counts as lying on it, so 89.9995 is treated as 90. Such
    // angles need no rotated copy of the path.
    const auto near = [&](double value) { return std::abs(angle - value) < 0.001; };
    const bool rotated = !(near(0) || near(90) || near(-90) || near(180) || near(-180));
    if (!rotated) {
        QString B;
        // The rectangle that carries the gradient is either the path's bounds, declared as a
        // variable at this point, or the graphic's frame. For the frame the rectangle is requested
        // before the expression for it is built.
        if (shape->isGradientBasedOnPathBounds()) {
            B = id + QStringLiteral("Bounds");
            text += code.line(code.declarationOfVariableWithIdentifier(B, code.rectType(), code.boundsFromExpression(path)));
        } else {
            code.requestRectForGraphic(graphic);
            B = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        }
        std::tie(start, end) = QMCodeProcedural_PathGraphic::axisGradientEnds(angle, B, code);
    } else {
        // For a slanted gradient the path is turned back by the angle, so that the gradient
        // direction lies along the x axis. The middle of the left and right edges of its bounds
        // are then the end points, and the inverse transform returns them to the drawing's space.
        // With an angle of 30 the copy is rotated by 30*(-M_PI/180).
        const QString rotatedPath = id + QStringLiteral("RotatedPath");
        const QString transform = id + QStringLiteral("Transform");
        const QString bounds = id + QStringLiteral("Bounds");
        // Applying a transform changes a UIBezierPath in place. The copy keeps the original path
        // intact for the stroke and any later use.
        text += code.line(code.declarationOfVariableWithIdentifier(
            rotatedPath, code.pointerTypeFromType(QStringLiteral("UIBezierPath")), QStringLiteral("[%1 copy]").arg(path)));
        text += code.line(code.declarationOfVariableWithIdentifier(
            transform, QStringLiteral("CGAffineTransform"),
            QStringLiteral("CGAffineTransformMakeRotation(%1*(-M_PI/180))").arg(QMCodeProcedural::prettyFloat2(angle))));
        text += code.line(QStringLiteral("[%1 applyTransform: %2];").arg(rotatedPath, transform));
        text += code.line(code.declarationOfVariableWithIdentifier(bounds, QStringLiteral("CGRect"),
                                                                   code.boundsFromExpression(rotatedPath)));
        // The same variable is reused for the inverse, so this line must follow the rotation of
        // the copy and precede the two end points.
        text += code.line(QStringLiteral("%1 = CGAffineTransformInvert(%1);\n").arg(transform));
        start = QStringLiteral("CGPointApplyAffineTransform(%1, %2)")
                    .arg(code.pointFromExpressionX(code.minXFromExpression(bounds), code.midYFromExpression(bounds)), transform);
        end = QStringLiteral("CGPointApplyAffineTransform(%1, %2)")
                  .arg(code.pointFromExpressionX(code.maxXFromExpression(bounds), code.midYFromExpression(bounds)), transform);
    }
    text += code.line(QStringLiteral("CGContextDrawLinearGradient(context, %1%2,").arg(fill, cgGradientSuffix(code)));
    text += code.line(QStringLiteral("    %1,").arg(start));
    text += code.line(QStringLiteral("    %1,").arg(end));
    text += code.line(QStringLiteral("    0);"));
    // The copy made above is owned by the generated code, so without ARC it is released once its
    // bounds are no longer needed.
    if (rotated && !QMCodeObjectiveC::isARCCode(code))
        text += code.line(QStringLiteral("[%1 release];").arg(id + QStringLiteral("RotatedPath")));
    return text;
}

// Anchors a tile at the shape's minimum corner plus the pattern offset, so the pattern moves with
// the shape. The state is saved around the drawing because both the clip and the possible flip
// have to end with it.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingCodeForImageFillOfGraphicFixedToShape(QMGraphic &graphic,
                                                                                          QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const bool ios = templatesIn(code).isIOS;
    const bool flipped = code.isFlipped();
    const QString I = QMCodeProcedural_Image::classOfImage(*image, code)
                          .usageExpressionOfImage(*image, boundVariable(graphic, "fill"), code);
    const double ox = shape->displayFillPatternOffsetX();
    const double oy = shape->displayFillPatternOffsetY();
    QString x, y;
    // Dynamic placement needs expressions evaluated at run time; otherwise the position is known
    // now and is written as whole numbers.
    if (hasDynamicPlacement(graphic, code)) {
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        // On a flipped canvas, a minimum y of 20 and an offset of 5 give -(20 - 5) = -15. A sum
        // must come back from the helper in parentheses for the leading minus to cover all of it.
        x = plusOffset(code.minXFromExpression(R), ox, code);
        // Drawn in a y-negated space on a flipped canvas: minus the sum of the edge and the offset.
        y = flipped ? QLatin1Char('-') + plusOffset(code.minYFromExpression(R), -oy, code)
                    : plusOffset(code.minYFromExpression(R), oy, code);
    } else {
        const qm::Rect O = shape->originAwareRectInOutermostUntransformedShapeSpace();
        // Adding 0.5 and taking the floor rounds to the nearest whole number: an offset of 2.3 and
        // an origin of 10.4 give 12.7, hence 13. Rounding happens before the sign change so both
        // orientations get the same magnitude. 12.5 becomes 13 or -13, while negating first would
        // yield -12.
        const double tileY = std::floor(oy + O.origin.y + 0.5);
        x = QMCodeProcedural::prettyFloat2(std::floor(ox + O.origin.x + 0.5));
        y = QMCodeProcedural::prettyFloat2(flipped ? -tileY : tileY);
    }
    const QString path = graphic.identifier() + QStringLiteral("Path");
    // On iOS drawingOfGraphic has already opened the layer, so only OS X opens one here.
    const bool layer = !ios && QMCodeObjectiveC::shadowOrNull(shape->fillOuterShadow());
    QString text = code.line(code.saveGraphicsState());
    code.requestCGContext();
    // The layer begins before the clip is added. Ending it removes the clip as well, so the shadow
    // cast by the finished layer can extend outside the shape.
    if (layer)
        text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, NULL);"));
    text += code.line(code.codeForPathAddClip(path));
    // Core Graphics draws images with y pointing up, so on a flipped canvas the axis is inverted
    // to keep them upright; this is why y was negated above. The line follows the clip on purpose:
    // the path belongs to the uninverted space.
    if (flipped)
        text += code.line(QStringLiteral("CGContextScaleCTM(context, 1.0, -1.0);"));
    const QString tile = QStringLiteral("CGRectMake(%1, %2, %3.size.width, %3.size.height)").arg(x, y, I);
    if (ios) {
        text += code.line(QStringLiteral("CGContextDrawTiledImage(context, %1, %2.CGImage);").arg(tile, I));
    } else {
        text += code.line(QStringLiteral("CGContextDrawTiledImage(context,"));
        text += code.line(QStringLiteral("    %1,").arg(tile));
        // NSImage has no direct counterpart to the CGImage property used on iOS, so it is asked
        // for a bitmap suited to the current graphics context.
        text += code.line(QStringLiteral("    [%1 CGImageForProposedRect: NULL context: NSGraphicsContext.currentContext hints: nil]);").arg(I));
    }
    if (layer)
        text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context);"));
    text += code.line(code.restoreGraphicsState());
    return text;
}

// Fills the path with a pattern colour instead of tiling the image itself. The position of the
// tiles then depends on the pattern phase and not on the shape's corner, so shapes with the same
// image and offset share one continuous pattern.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::drawingCodeForImageFillOfGraphicFixedToBackground(
    QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const bool ios = templatesIn(code).isIOS;
    const bool flipped = code.isFlipped();
    // The pattern expression names the image by its identifier directly, so its declaration has to
    // be asked for here.
    code.setImageNeedsDeclaration(shape->fill());
    const QString pattern =
        QStringLiteral("[%1 colorWithPatternImage: %2]").arg(kitClass(code, "Color"), image->identifier());
    const double ox = std::floor(shape->displayFillPatternOffsetX() + 0.5);
    const double oy = std::floor(shape->displayFillPatternOffsetY() + 0.5);
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString phase;
    QString text = code.line(code.saveGraphicsState());
    code.requestCGContext();
    // Core Graphics positions patterns in the context's base space, which does not follow later
    // changes of the user space. The phase therefore has to include the drawing's own
    // displacement: userSpaceOffset on an unflipped iOS canvas, the translation of affineTransform
    // on OS X. Each is requested just before the expression that names it.
    if (ios) {
        QString px = QMCodeProcedural::prettyFloat2(ox);
        // An offset of 4 gives 4 on a flipped canvas and "-4 + userSpaceOffset.y" on an unflipped
        // one. The OS X branch uses the opposite sign for the offset itself.
        QString py = QMCodeProcedural::prettyFloat2(flipped ? oy : -oy);
        if (!flipped) {
            code.requestUserSpaceOffset();
            px = QStringLiteral("%1 + userSpaceOffset.x").arg(px);
            py = QStringLiteral("%1 + userSpaceOffset.y").arg(py);
        }
        phase = code.sizeFromExpressionX(px, py);
    } else {
        code.requestCGAffineTransform();
        phase = code.sizeFromExpressionX(plusOffset(QStringLiteral("affineTransform.tx"), ox, code),
                                         plusOffset(QStringLiteral("affineTransform.ty"), flipped ? -oy : oy, code));
    }
    // The phase has to be in place before the path is filled. It belongs to the graphics state, so
    // the restore below keeps it from affecting other patterns.
    text += code.line(QStringLiteral("CGContextSetPatternPhase(context, %1);").arg(phase));
    text += code.line(QStringLiteral("[%1 setFill];").arg(pattern));
    text += code.line(QStringLiteral("[%1 fill];").arg(path));
    text += code.line(code.restoreGraphicsState());
    return text;
}

// The text becomes a string literal in the generated source, so characters such as quotation marks
// need escaping or they would end the literal early.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    return qm::sanitizedLiteralStringForObjectiveC(shape ? shape->text() : QString());
}

// Works out the font, colour and layout rectangle, measures the text if it is not aligned to the
// top, and writes the drawing call for the platform. Shadows are written around and after that
// call. OS X and newer iOS versions draw with an attribute dictionary, while older iOS versions
// pass the font and alignment directly and take the colour from the current fill.
template <class Base>
QString QMCodeObjectiveC_PathGraphicOf<Base>::textDrawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape || !shape->supportsText())
        return {};
    // Text bound to a variable is handled even if the shape has no text now, because the variable
    // may supply some at run time.
    const bool bound = graphic.hasVariableValueForProperty(QStringLiteral("text"));
    if (!shape->hasTextContent() && !bound)
        return {};
    const bool ios = templatesIn(code).isIOS;
    // On iOS the one graphic registered as the control's text is left out. The comparison is by
    // identity, so another graphic with equal text is still drawn.
    if (ios && code.templateTextGraphicForControl().get() == &graphic)
        return {};
    const int version = versionOf(code);
    // For iOS, version 69 still takes the older calls and 70 the attribute dictionary. OS X uses
    // the dictionary whatever its version.
    const bool modern = !ios || version > 69;
    const bool vertical = shape->verticalAlignment() != 0;
    const bool flipped = code.isFlipped();
    const QString id = graphic.identifier();
    const QString style = id + QStringLiteral("Style");
    const QString attributes = id + QStringLiteral("FontAttributes");
    const QString fontName = id + QStringLiteral("Font");
    const QString inset = id + QStringLiteral("Inset");
    const QString textHeight = id + QStringLiteral("TextHeight");
    const QString textRect = id + QStringLiteral("TextRect");
    QString text;
    // Text that is not top-aligned is used twice, for measuring and for drawing, so the literal is
    // put in a variable. That variable always has the same name, and the braces limit its scope so
    // several shapes can each declare one. Bound text already has a name and needs neither. The
    // closing brace further down depends on this same condition.
    if (vertical && !bound) {
        text += code.line(QStringLiteral("{"));
        code.indent();
        text += code.line(code.declarationOfVariableWithIdentifier(
            QStringLiteral("textContent"), code.pointerTypeFromType(QStringLiteral("NSString")),
            sanitizedStringOfText(graphic, code)));
    }
    // The clip statements below use the graphic's rectangle by its variable name, so it must be
    // requested even where the frame expression would not need it.
    code.requestRectForGraphic(graphic);
    QMShadow *outer = QMCodeObjectiveC::shadowOrNull(shape->textOuterShadow());
    const QMCodeProcedural_Shadow *outerClass = outer ? shadowClass(*outer, code) : nullptr;
    if (outerClass) {
        text += outerClass->usagePrefixOfShadow(*outer, code);
        text += outerClass->setShadow(*outer, boundVariable(graphic, "textOuterShadow"), code);
    }
    const bool hasInnerShadow = QMCodeObjectiveC::shadowOrNull(shape->textInnerShadow()) != nullptr;
    const QString string = this->usageExpressionForTextOfGraphic(graphic, code);
    const QString font = this->usageExpressionForFontOfGraphic(graphic, code);
    const QString frame = this->usageExpressionForFrameRectOfGraphic(graphic, code);
    auto *fontColor = dynamic_cast<QMColor *>(shape->fontColor().get());
    const QString color = fontColor ? QMCodeProcedural_Color::classOfColor(*fontColor, code)
                                          .usageExpressionOfColor(*fontColor, boundVariable(graphic, "fontColor"), code)
                                    : kitClass(code, "Color.blackColor");
    const int alignment = shape->horizontalAlignment();
    const double dh = shape->textInsetHorizontal(), dv = shape->textInsetVertical();
    // Insets below 0.001 in both directions count as none, and the frame is then used unchanged.
    const bool insets = std::abs(dh) >= 0.001 || std::abs(dv) >= 0.001;
    const QString rectType = ios ? QStringLiteral("CGRect") : QStringLiteral("NSRect");
    const QString rectName = id + QStringLiteral("Rect");

    // The rectangle the text is laid out in.
    QString R = frame;
    bool insetDeclared = false;
    // Returns the declaration, if one is needed, and also changes R, so it must run before R is
    // read. With insets 8 and 4 on OS X the expression is NSInsetRect(frame, 8, 4). It becomes a
    // variable for text that is measured or has an inner shadow; otherwise it goes inline into the
    // drawing call.
    const auto declareRect = [&]() -> QString {
        if (!insets)
            return {};
        const QString insetExpression = QStringLiteral("%1(%2, %3, %4)")
                                            .arg(ios ? QStringLiteral("CGRectInset") : QStringLiteral("NSInsetRect"), frame,
                                                 QMCodeProcedural::prettyFloat2(dh), QMCodeProcedural::prettyFloat2(dv));
        if (vertical || hasInnerShadow) {
            R = inset;
            insetDeclared = true;
            return code.line(code.declarationOfVariableWithIdentifier(inset, rectType, insetExpression));
        }
        R = insetExpression;
        return {};
    };
    const auto declareStyle = [&](const char *left, const char *right, const char *center) {
        // One predicate for the option: 1 is automatic reference counting, anything else manual.
        const QString copy = QStringLiteral("NSMutableParagraphStyle.defaultParagraphStyle.mutableCopy");
        // mutableCopy returns an object the caller owns. Without ARC it is autoreleased here, so
        // no release has to be written after the text.
        QString lines = code.line(code.declarationOfVariableWithIdentifier(
            style, code.pointerTypeFromType(QStringLiteral("NSMutableParagraphStyle")),
            QMCodeObjectiveC::isARCCode(code) ? copy : QStringLiteral("[%1 autorelease]").arg(copy)));
        // Alignment 1 is right and 2 is centre; any other value falls back to left.
        const char *constant = alignment == 1 ? right : alignment == 2 ? center : left;
        lines += code.line(QStringLiteral("%1.alignment = %2;\n").arg(style, QString::fromLatin1(constant)));
        lines += code.line(code.declarationOfVariableWithIdentifier(
            attributes, code.pointerTypeFromType(QStringLiteral("NSDictionary")),
            QStringLiteral("@{NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, NSParagraphStyleAttributeName: %3}")
                .arg(font, color, style)));
        return lines + QLatin1Char('\n');
    };

    if (!ios) {
        text += declareStyle("NSLeftTextAlignment", "NSRightTextAlignment", "NSCenterTextAlignment");
        // There is one typesetter, so the behaviours of AppKit's typesetters lay text out alike
        // here and the offset between them is always zero.
        const QString dx = QStringLiteral("0"), dy = QStringLiteral("0");
        text += declareRect();
        // This name is used only for vertically aligned text. In that case an inset rectangle has
        // been declared as a variable by the call above, so the name exists.
        const QString clip = insets ? inset : rectName;
        if (vertical) {
            // The measurement uses the same attributes as the drawing call and so has to come
            // after the style. A different font or paragraph style would give a height that does
            // not match the drawn text.
            text += code.line(code.declarationOfVariableWithIdentifier(
                textHeight, QStringLiteral("CGFloat"),
                code.heightFromExpression(
                    QStringLiteral("[%1 boundingRectWithSize: %2.size options: NSStringDrawingUsesLineFragmentOrigin attributes: %3]")
                        .arg(string, R, attributes))));
            QString offset;
            const int v = shape->verticalAlignment();
            // The offset moves the text from the rectangle's minimum y. With a rectangle 100 high
            // and text 40 high, alignment 2 on a flipped canvas gives 60 and alignment 1 gives 30.
            // On an unflipped canvas the minimum y is already the bottom, so alignment 2 leaves
            // the offset empty and no sum is written.
            if (v == 2) {
                if (flipped)
                    offset = QStringLiteral("%1 - %2").arg(code.heightFromExpression(R), textHeight);
            } else if (v == 1) {
                offset = QStringLiteral("(%1 - %2) / %3").arg(code.heightFromExpression(R), textHeight,
                                                             QMCodeProcedural::prettyFloat2(2));
            } else {
                offset = QStringLiteral("CODEGEN_ERROR");
            }
            const QString minY = code.minYFromExpression(R);
            text += code.line(code.declarationOfVariableWithIdentifier(
                textRect, QStringLiteral("NSRect"),
                code.rectFromExpressionsX(code.minXFromExpression(R),
                                          offset.isEmpty() ? minY : QStringLiteral("%1 + %2").arg(minY, offset),
                                          code.widthFromExpression(R), textHeight)));
            text += code.line(code.saveGraphicsState());
            // Text taller than its rectangle would spill over, so drawing is clipped to the layout
            // rectangle. The save and restore around it end the clip with the text.
            text += code.line(QStringLiteral("NSRectClip(%1);").arg(clip));
            text += code.line(QStringLiteral("[%1 drawInRect: NSOffsetRect(%2, %3, %4) withAttributes: %5];")
                                  .arg(string, textRect, dx, dy, attributes));
            text += code.line(code.restoreGraphicsState());
        } else {
            text += code.line(QStringLiteral("[%1 drawInRect: NSOffsetRect(%2, %3, %4) withAttributes: %5];")
                                  .arg(string, R, dx, dy, attributes));
        }
    } else {
        text += declareRect();
        const QString lineBreak = QMCodeObjectiveC::oldIOSLineBreakMode(version);
        QString alignmentConstant;
        if (modern) {
            text += declareStyle("NSTextAlignmentLeft", "NSTextAlignmentRight", "NSTextAlignmentCenter");
        } else {
            // The font is put in a variable because measuring and drawing both need it.
            text += code.line(code.declarationOfVariableWithIdentifier(fontName, code.pointerTypeFromType(QStringLiteral("UIFont")), font));
            alignmentConstant = QMCodeObjectiveC::oldIOSTextAlignment(alignment, version);
            // These older drawing calls have no colour argument; the text takes the current fill
            // colour, which must therefore be set before them.
            if (fontColor)
                text += QMCodeProcedural_Color::classOfColor(*fontColor, code)
                            .setFillOfColor(*fontColor, boundVariable(graphic, "fontColor"), code);
        }
        if (vertical) {
            // The width is limited to the layout rectangle and the height is left unbounded, so
            // the result is the full height of the wrapped text, even if it exceeds the rectangle.
            const QString height =
                modern ? QStringLiteral("[%1 boundingRectWithSize: CGSizeMake(%2.size.width, INFINITY)  options: "
                                        "NSStringDrawingUsesLineFragmentOrigin attributes: %3 context: nil].size.height")
                             .arg(string, R, attributes)
                       : QStringLiteral("[%1 sizeWithFont: %2 constrainedToSize: %3 lineBreakMode: UILineBreakModeWordWrap].height")
                             .arg(string, fontName, code.sizeFromExpressionX(code.widthFromExpression(R), QStringLiteral("INFINITY")));
            text += code.line(code.declarationOfVariableWithIdentifier(textHeight, QStringLiteral("CGFloat"), height));
            QString offset = flipped ? QStringLiteral("%1 - %2").arg(code.heightFromExpression(R), textHeight)
                                     : QStringLiteral("%1 - %2").arg(textHeight, code.heightFromExpression(R));
            // Alignment 1 takes half of the free space and any other non-zero alignment all of it:
            // on a flipped canvas with height 100 and text height 40, that is 30 or 60.
            if (shape->verticalAlignment() == 1)
                offset = QStringLiteral("(%1) / %2").arg(offset, QMCodeProcedural::prettyFloat2(2));
            QString placed = QStringLiteral("CGRectMake(%1, %2, %3, %4)")
                                 .arg(code.minXFromExpression(R),
                                      QStringLiteral("%1 + %2").arg(code.minYFromExpression(R), offset),
                                      code.widthFromExpression(R), textHeight);
            // The placed rectangle gets a name only when there is an inner shadow; without one the
            // expression goes straight into the drawing call.
            if (hasInnerShadow) {
                text += code.line(code.declarationOfVariableWithIdentifier(textRect, QStringLiteral("CGRect"), placed));
                placed = textRect;
            }
            text += code.line(code.saveGraphicsState());
            // The clip is the layout rectangle and not the moved one. R is switched to the text's
            // position only after this, because the height and offset above are calculated from
            // the layout rectangle.
            text += code.line(QStringLiteral("CGContextClipToRect(context, %1);").arg(insetDeclared ? inset : rectName));
            R = placed;
        }
        if (modern)
            text += code.line(QStringLiteral("[%1 drawInRect: %2 withAttributes: %3];").arg(string, R, attributes));
        else
            text += code.line(QStringLiteral("[%1 drawInRect: %2 withFont: %3 lineBreakMode: %4 alignment: %5];")
                                  .arg(string, R, fontName, lineBreak, alignmentConstant));
        // Ends the clip, under the same condition that wrote the save.
        if (vertical)
            text += code.line(code.restoreGraphicsState());
    }
    // Comes after the text because the inner shadow is painted over the glyphs, and before the
    // outer shadow's suffix so that it stays within that bracket.
    if (QMShadow *inner = QMCodeObjectiveC::shadowOrNull(shape->textInnerShadow()))
        if (const auto *innerClass = shadowClass(*inner, code))
            text += code.line(innerClass->usageOfShadowAsInnerShadowForTextInGraphic(
                *inner, boundVariable(graphic, "textInnerShadow"), graphic, code));
    if (outerClass) {
        text += outerClass->usageSuffixOfShadow(*outer, code);
        text += QLatin1Char('\n');
    }
    // Closes the scope last, after the shadows, since their statements may still use the variables
    // declared inside it. The dedent comes before the brace so that it lines up with the opening
    // one.
    if (vertical && !bound) {
        code.dedent();
        text += code.line(QStringLiteral("}"));
    }
    return text;
}

// The template's methods are defined in this source file, so other sources can link only to the
// instantiations listed here. A further base class needs its own line, and also a branch in
// bezierPathDeclarationOfGraphic if its path is not just a list of points.
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_PathGraphic>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Bezier>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Oval>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_Polygon>;
template class QMCodeObjectiveC_PathGraphicOf<QMCodeProcedural_RoundedRectangle>;
