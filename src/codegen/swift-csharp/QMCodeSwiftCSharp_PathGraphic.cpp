/*
 * Builds the Swift (OS X and iOS) and C# source text that declares, fills, strokes, clips and
 * labels a path graphic. One class template is instantiated for each pairing of a shape kind,
 * given as its base, with a dialect, so a method chooses between the three APIs through the
 * compile-time dialect and a few constexpr branches on the base. Drawing goes in paint order,
 * fill, then stroke, then text, and the statements refer to generated variables by the graphic's
 * identifier plus a suffix such as Path or Rect, so a declaration has to come out before the
 * statements that name it. The elements' methods are const, and what a drawing needs from its
 * surroundings, such as the context or the frame rectangle, is requested on the generator object
 * passed along. Shadows, transparency layers, saved states and clips nest, so each opening
 * statement has a closing one under the same condition. The end of the file instantiates the
 * combinations and registers them by model class name.
 */
#include "codegen/swift-csharp/QMCodeSwiftCSharp_PathGraphic.h"

#include <cmath>
#include <tuple>
#include <type_traits>

#include "codegen/core/QMCode.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_RectangularGraphic.h"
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

namespace {

using Dialect = QMCodeSwiftDialect;

// The text of the dialect among the three.
QString pathTemplate(Dialect dialect, const char *osx, const char *ios, const char *csharp)
{
    // The argument order is OS X, iOS, C#, and whatever is neither Swift dialect gets the C# text.
    // The result still holds its %1, %2 placeholders, which the callers fill with arg.
    return QString::fromLatin1(dialect == Dialect::OSXSwift ? osx : dialect == Dialect::IOSSwift ? ios : csharp);
}

// Gives a non-owning pointer, null when the property has no variable or the object found is not a
// QMVariable. Callers pass the null on to mean that the property's fixed value is used.
QMVariable *pathBoundVariable(QMGraphic &graphic, const char *key)
{
    return dynamic_cast<QMVariable *>(graphic.variableForProperty(QString::fromLatin1(key)).get());
}

// Folds three cases into null: no item, an item that is not a shadow, and a shadow that reports
// itself as null. Callers need only one test, and the pointer they get does not own the shadow.
QMShadow *pathShadowOrNull(const QMLibraryItemPtr &item)
{
    auto *shadow = dynamic_cast<QMShadow *>(item.get());
    return shadow && !shadow->isNull() ? shadow : nullptr;
}

// The lookup can come back empty, so callers test the result as well as the shadow. Without a
// class for it, a shadow leaves no trace in the generated text.
const QMCodeProcedural_Shadow *pathShadowClass(QMShadow &shadow, QMCodeProcedural &code)
{
    return code.codeGenClassOfObject<QMCodeProcedural_Shadow>(&shadow);
}

// The marker text for a fill that is not a gradient lands in the generated source, where it will
// not compile, so the mistake shows up there. From fillDrawing this is reached only after the fill
// has been checked to be a gradient.
QString pathFillGradient(QMPathGraphic &shape, QMCodeProcedural &code)
{
    auto *gradient = dynamic_cast<QMGradient *>(shape.fill().get());
    if (!gradient)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    return QMCodeProcedural_Gradient::classOfGradient(*gradient, code)
        .usageExpressionOfGradient(*gradient, pathBoundVariable(shape, "fill"), code);
}

// The language's rectangular class, whose rectangle and transformation statements the path
// kinds keep.
const QMCodeProcedural_RectangularGraphic &rectangularClassOf(Dialect dialect)
{
    // All three objects are built on the first call, whichever dialect asks, and live until the
    // program ends, so the returned reference stays valid. They are shared by every graphic and
    // kind, which works because only const methods are called on them.
    static const QMCodeOSXSwift_RectangularGraphic osx;
    static const QMCodeIOSSwift_RectangularGraphic ios;
    static const QMCodeIOSMonoTouch_RectangularGraphic csharp;
    if (dialect == Dialect::OSXSwift)
        return osx;
    if (dialect == Dialect::IOSSwift)
        return ios;
    return csharp;
}

} // namespace

// Extends the kind's own set with suffixes of further helper variables, for example TextHeight for
// the measured height of aligned text and CornerRadius for the partly rounded rectangle on OS X. A
// helper variable with a new suffix has to be covered by this set or by the base's.
template <class Base, Dialect D>
QMCodeIdentifiers QMCodeSwiftCSharp_PathGraphicOf<Base, D>::allIdentifierSuffixes() const
{
    QMCodeIdentifiers suffixes = Base::allIdentifierSuffixes();
    for (const char *suffix : {"TextContent", "TextHeight", "TextRect", "ShadowFontAttributes",
                               "InnerShadowFontAttributes", "CornerRadius"})
        suffixes.insert(QString::fromLatin1(suffix));
    return suffixes;
}

// This method and the three after it forward to the dialect's rectangular class. The template
// takes its base from the shape kind, so the dialect's rectangle and transformation texts cannot
// be inherited along that line and are borrowed from a separate object instead.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::rectDeclarationOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return rectangularClassOf(D).rectDeclarationOfGraphic(graphic, code);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::declareAffineTransformForGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    return rectangularClassOf(D).declareAffineTransformForGraphic(graphic, code);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::beginTransformOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    return rectangularClassOf(D).beginTransformOfGraphic(graphic, code);
}

// Takes no graphic, so the closing text cannot depend on which one was transformed. It has to
// match the opening text of beginTransformOfGraphic, which is why both come from the same object.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::endTransformInCode(QMCodeProcedural &code) const
{
    return rectangularClassOf(D).endTransformInCode(code);
}

// ---- Path statements ------------------------------------------------------------------------

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::declarationOfBezierPathVariableWithIdentifier(
    const QString &identifier, QMCodeProcedural &code) const
{
    // Swift infers the type from the initial value, while the C# text names the type itself. The
    // path starts empty and is filled by the move, line and curve statements below.
    return code.declarationOfVariableWithIdentifier(identifier, pathTemplate(D, "var", "var", "UIBezierPath"),
                                                    pathTemplate(D, "NSBezierPath()", "UIBezierPath()", "new UIBezierPath()"));
}

// The four statement builders from here on return bare text without indentation or line end, which
// the caller adds with code.line. C# texts carry their own semicolon, so nothing may add a second
// one. The point is a finished expression, not a pair of numbers.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::expressionMoveToPoint(const QString &point, const QString &identifier,
                                                                       QMCodeProcedural &) const
{
    return pathTemplate(D, "%1.moveToPoint(%2)", "%1.moveToPoint(%2)", "%1.MoveTo(%2);").arg(identifier, point);
}

// AppKit calls this lineToPoint and UIKit addLineToPoint, so the two Swift dialects differ here
// although their move and close statements are the same.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::expressionLineToPoint(const QString &point, const QString &identifier,
                                                                       QMCodeProcedural &) const
{
    return pathTemplate(D, "%1.lineToPoint(%2)", "%1.addLineToPoint(%2)", "%1.AddLineTo(%2);").arg(identifier, point);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::expressionCurveToPoint(const QString &point,
                                                                        const QString &controlPoint1,
                                                                        const QString &controlPoint2,
                                                                        const QString &identifier,
                                                                        QMCodeProcedural &) const
{
    // The end point comes first and the control points after it in all three languages. C# passes
    // them by position only, so swapping the two would still compile and bend the curve the wrong
    // way.
    return pathTemplate(D, "%1.curveToPoint(%2, controlPoint1: %3, controlPoint2: %4)",
                        "%1.addCurveToPoint(%2, controlPoint1: %3, controlPoint2: %4)", "%1.AddCurveToPoint(%2, %3, %4);")
        .arg(identifier, point, controlPoint1, controlPoint2);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::expressionClosePathIdentifier(const QString &identifier,
                                                                               QMCodeProcedural &) const
{
    return pathTemplate(D, "%1.closePath()", "%1.closePath()", "%1.ClosePath();").arg(identifier);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::pointsDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const
{
    const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    // The name must be reached through this-> because the base depends on the template parameter,
    // and unqualified names are not looked up there. When no drawing path can be had for the
    // graphic, the result is empty text rather than an empty path.
    return drawn ? this->declarationOfBezierPathForBezierPath(*drawn, graphic, code) : QString();
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::strokeAttributes(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Only QMBezier is asked for these attributes, and the ones left at the path classes' own
    // defaults produce no text. A path with miter limit 10, cap 0, join 0 and winding rule 0
    // therefore adds nothing, while one that differs just in cap 2 adds a single square-cap line.
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    if (!bezier)
        return {};
    const QString path = graphic.identifier() + QStringLiteral("Path");
    // The iOS statements are followed by an empty line each.
    const auto attribute = [&](const char *osx, const char *ios, const char *csharp, const QString &value) {
        // The two-argument form of arg replaces both placeholders in one pass, so a percent sign
        // inside the path name or the value is not taken for a placeholder.
        return code.line(pathTemplate(D, osx, ios, csharp).arg(path, value));
    };
    QString text;
    // 10 is the miter limit a new NSBezierPath or UIBezierPath starts with, so writing it out
    // would change nothing.
    if (bezier->miterLimit() != 10)
        text += attribute("%1.miterLimit = %2", "%1.miterLimit = %2;\n", "%1.MiterLimit = %2;\n",
                          code.formattedPrettyFloat2(bezier->miterLimit()));
    // Cap 1 is round and 2 square, join 1 is round and 2 bevel. Zero, like other values, leaves
    // the butt cap or miter join that a new path has.
    const int cap = bezier->lineCapStyle(), join = bezier->lineJoinStyle();
    if (cap == 1 || cap == 2)
        text += attribute("%1.lineCapStyle = %2", "%1.lineCapStyle = %2;\n", "%1.LineCapStyle = %2;\n",
                          cap == 1 ? pathTemplate(D, "NSLineCapStyle.RoundLineCapStyle", "kCGLineCapRound", "CGLineCap.Round")
                                   : pathTemplate(D, "NSLineCapStyle.SquareLineCapStyle", "kCGLineCapSquare", "CGLineCap.Square"));
    if (join == 1 || join == 2)
        text += attribute("%1.lineJoinStyle = %2", "%1.lineJoinStyle = %2;\n", "%1.LineJoinStyle = %2;\n",
                          join == 1 ? pathTemplate(D, "NSLineJoinStyle.RoundLineJoinStyle", "kCGLineJoinRound", "CGLineJoin.Round")
                                    : pathTemplate(D, "NSLineJoinStyle.BevelLineJoinStyle", "kCGLineJoinBevel", "CGLineJoin.Bevel"));
    // AppKit selects the winding rule through an enumeration, UIKit through a boolean property, so
    // the value differs along with the property name. The other rule, non-zero, is what a new path
    // uses.
    if (bezier->windingRule() == 1)
        text += attribute("%1.windingRule = %2", "%1.usesEvenOddFillRule = %2;\n", "%1.UsesEvenOddFillRule = %2;\n",
                          pathTemplate(D, "NSWindingRule.EvenOddWindingRule", "true", "true"));
    return text;
}

// Produces one statement for a full oval. Otherwise it builds an arc, with its two straight sides
// if the oval is closed, and for an elliptical one adds a transform that stretches the finished
// path into place. Kinds other than the oval get empty text.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::ovalDeclaration(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Only the kind has the angle and radius expressions.
    if constexpr (!std::is_same_v<Base, QMCodeProcedural_Oval>) {
        return {};
    } else {
        auto *oval = dynamic_cast<QMOval *>(&graphic);
        if (!oval)
            return {};
        const QString id = graphic.identifier();
        const QString path = id + QStringLiteral("Path");
        const QString rect = id + QStringLiteral("Rect");
        // Swift's let suffices on OS X, where the path and NSAffineTransform are both objects
        // changed through method calls. On iOS CGAffineTransform is a struct that is reassigned
        // further down, which needs var.
        const QString keyword = pathTemplate(D, "let", "var", "var");
        // A complete oval has neither angles nor wedge sides, so the ready-made constructor does
        // and no rectangle variable is needed.
        if (oval->isFullOval())
            return code.line(code.declarationOfVariableWithIdentifier(
                path, keyword,
                pathTemplate(D, "NSBezierPath(ovalInRect: %1)", "UIBezierPath(ovalInRect: %1)", "UIBezierPath.FromOval(%1)")
                    .arg(this->usageExpressionForFrameRectOfGraphic(graphic, code))));
        QString text;
        // The arc statements name the rectangle several times, so it must exist as a variable. If
        // the graphic's rectangle has already been requested, a declaration here would introduce
        // the same name a second time.
        if (!code.didGraphicRequestRect(graphic))
            text += code.line(code.declarationOfVariableWithIdentifier(rect, keyword,
                                                                       this->usageExpressionForFrameRectOfGraphic(graphic, code)));
        text += code.line(code.declarationOfVariableWithIdentifier(
            path, keyword, pathTemplate(D, "NSBezierPath()", "UIBezierPath()", "new UIBezierPath()")));
        const bool circular = oval->isCircular();
        // A circle that is not circular is built around the origin and moved afterwards.
        const QString center = circular ? QStringLiteral("%1, %2").arg(code.midXFromExpression(rect), code.midYFromExpression(rect))
                                        : pathTemplate(D, "0, 0", "0.0, 0.0", "0.0f, 0.0f");
        // The radius is half the width even for an ellipse, since the height is put right later by
        // scaling. For a rectangle at (10, 20) of size 100 by 50 the arc is built around (0, 0)
        // with radius 50.
        const QString radius = QStringLiteral("%1 / %2").arg(code.widthFromExpression(rect), pathTemplate(D, "2", "2", "2.0f"));
        const QString start = this->usageExpressionForStartAngleOfGraphic(graphic, code);
        const QString end = this->usageExpressionForEndAngleOfGraphic(graphic, code);
        const bool flipped = code.isFlipped();
        // The sense depends on both the dialect and the canvas: OS X gives true when not flipped
        // and false when flipped, while iOS and C# give false when not flipped and true when
        // flipped. A change to one side of the comparison mirrors the arc.
        const QString clockwise = (D == Dialect::OSXSwift) != flipped ? QStringLiteral("true") : QStringLiteral("false");
        // AppKit takes the angles in degrees, UIKit in radians, hence the factor of pi over 180 in
        // the other two texts. An angle expression of 180 thus stays 180 on OS X and evaluates to
        // pi elsewhere.
        text += code.line(pathTemplate(D,
                                       "%1.appendBezierPathWithArcWithCenter(NSMakePoint(%2), radius: %3, startAngle: %4, "
                                       "endAngle: %5, clockwise: %6)",
                                       "%1.addArcWithCenter(CGPointMake(%2), radius: %3, startAngle: %4 * CGFloat(M_PI)/180, "
                                       "endAngle: %5 * CGFloat(M_PI)/180, clockwise: %6)",
                                       "%1.AddArc(new CGPoint(%2), %3, (nfloat)(%4 * NMath.PI/180), "
                                       "(nfloat)(%5 * NMath.PI/180.0f), %6);")
                              .arg(path, center, radius, start, end, clockwise));
        // Going to the centre before closing makes a pie wedge, where closing alone would only
        // draw the chord between the arc's ends. For an ellipse the centre is still the origin
        // here, so the wedge's sides are carried along by the transform below.
        if (oval->isClosed()) {
            text += code.line(pathTemplate(D, "%1.lineToPoint(NSMakePoint(%2))", "%1.addLineToPoint(CGPointMake(%2))",
                                           "%1.AddLineTo(new CGPoint(%2));")
                                  .arg(path, center));
            text += code.line(expressionClosePathIdentifier(path, code));
        }
        text += QLatin1Char('\n');
        // The effect wanted in each language is to scale about the origin first and move second.
        // With the rectangle at (10, 20) of size 100 by 50, the arc point (0, 50) is scaled by 50
        // / 100 to (0, 25) and then moved by the centre (60, 45) to (60, 70).
        if (!circular) {
            const QString transform = id + QStringLiteral("Transform");
            if (D == Dialect::OSXSwift) {
                text += code.line(code.declarationOfVariableWithIdentifier(transform, keyword, QStringLiteral("NSAffineTransform()")));
                // Each NSAffineTransform call puts its step in front of the earlier ones, so the
                // translation is written first although points go through it last. Swapping this
                // line with the next would scale the translation too.
                text += code.line(QStringLiteral("%1.translateXBy(NSMidX(%2), yBy: NSMidY(%2))").arg(transform, rect));
                text += code.line(QStringLiteral("%1.scaleXBy(1, yBy: NSHeight(%2) / NSWidth(%2))").arg(transform, rect));
                text += code.line(QStringLiteral("%1.transformUsingAffineTransform(%2)").arg(path, transform));
            } else if (D == Dialect::IOSSwift) {
                text += code.line(code.declarationOfVariableWithIdentifier(
                    transform, keyword, QStringLiteral("CGAffineTransformMakeTranslation(CGRectGetMidX(%1), CGRectGetMidY(%1))").arg(rect)));
                // CGAffineTransformScale likewise applies the new scale before the transform it is
                // given, so starting from the translation is what leaves the centre unscaled. The
                // transform is overwritten in place, which is why it was declared with var.
                text += code.line(QStringLiteral("%1 = CGAffineTransformScale(%1, 1, %2 / %3)")
                                      .arg(transform, code.heightFromExpression(rect), code.widthFromExpression(rect)));
                text += code.line(QStringLiteral("%1.applyTransform(%2)").arg(path, transform));
            } else {
                text += code.line(code.declarationOfVariableWithIdentifier(
                    transform, keyword, QStringLiteral("CGAffineTransform.MakeScale(1.0f, %1.Height / %1.Width)").arg(rect)));
                // The instance method Translate appends its step, so C# writes the scale first and
                // the movement second, the reverse of the two Swift texts.
                text += code.line(QStringLiteral("%1.Translate(%2.GetMidX(), %2.GetMidY());").arg(transform, rect));
                text += code.line(QStringLiteral("%1.ApplyTransform(%2);").arg(path, transform));
            }
            text += QLatin1Char('\n');
        }
        return text;
    }
}

// Chooses the simplest form that can express the corners: a plain rectangle, a uniformly rounded
// one, UIKit's constructor with a corner mask, or on OS X a path put together from arcs and lines.
// Kinds other than the rounded rectangle get empty text.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::roundedRectangleDeclaration(QMGraphic &graphic,
                                                                             QMCodeProcedural &code) const
{
    // Only the kind has the angle and radius expressions.
    if constexpr (!std::is_same_v<Base, QMCodeProcedural_RoundedRectangle>) {
        return {};
    } else {
        auto *shape = dynamic_cast<QMRoundedRectangle *>(&graphic);
        if (!shape)
            return {};
        const QString id = graphic.identifier();
        const QString path = id + QStringLiteral("Path");
        const bool tl = shape->isTopLeftCornerRounded(), tr = shape->isTopRightCornerRounded();
        const bool bl = shape->isBottomLeftCornerRounded(), br = shape->isBottomRightCornerRounded();
        // A radius bound to a variable counts as rounded even if the stored radius is 0, because
        // its value is only known when the generated code runs. With a fixed radius, at least one
        // corner must be marked as well.
        const bool rounded = (shape->cornerRadius() != 0 && (tl || tr || bl || br))
                             || graphic.hasVariableValueForProperty(QStringLiteral("cornerRadius"));
        const QString frame = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        const QString keyword = pathTemplate(D, "let", "let", "var");
        if (!rounded)
            return code.line(code.declarationOfVariableWithIdentifier(
                path, keyword, pathTemplate(D, "NSBezierPath(rect: %1)", "UIBezierPath(rect: %1)", "UIBezierPath.FromRect(%1)").arg(frame)));
        const QString radius = this->usageExpressionForCornerRadiusOfGraphic(graphic, code);
        // With all four corners round a single call does the work, and the corner positions need
        // not be converted for a flipped canvas.
        if (tl && tr && bl && br)
            return code.line(code.declarationOfVariableWithIdentifier(
                path, keyword,
                pathTemplate(D, "NSBezierPath(roundedRect: %1, xRadius: %2, yRadius: %2)",
                             "UIBezierPath(roundedRect: %1, cornerRadius: %2)", "UIBezierPath.FromRoundedRect(%1, %2)")
                    .arg(frame, radius)));
        // UIKit's top corners are at the smaller y of the coordinates the code draws in.
        const auto corners = QMCodeProcedural_RoundedRectangle::roundedCornersInCodeSpace(*shape, code.isFlipped());
        // UIKit takes a mask of corners. If just the two corners at the smaller y are round and
        // the radius is 5, the mask is UIRectCorner.TopLeft | UIRectCorner.TopRight and the radii
        // are a size of 5 by 5.
        if (D != Dialect::OSXSwift) {
            QStringList names;
            const QString prefix = QStringLiteral("UIRectCorner.");
            if (corners.minXMinY)
                names << prefix + QStringLiteral("TopLeft");
            if (corners.maxXMinY)
                names << prefix + QStringLiteral("TopRight");
            if (corners.minXMaxY)
                names << prefix + QStringLiteral("BottomLeft");
            if (corners.maxXMaxY)
                names << prefix + QStringLiteral("BottomRight");
            // The first text is empty because this branch excludes OS X. The path is closed
            // explicitly on a second line.
            return code.line(code.declarationOfVariableWithIdentifier(
                       path, QStringLiteral("var"),
                       pathTemplate(D, "", "UIBezierPath(roundedRect: %1, byRoundingCorners: %2, cornerRadii: CGSizeMake(%3, %3))",
                                    "UIBezierPath.FromRoundedRect(%1, %2, new CGSize(%3, %3))")
                           .arg(frame, names.join(QStringLiteral(" | ")), radius)))
                   + code.line(expressionClosePathIdentifier(path, code));
        }
        // AppKit offers no corner mask, so the outline is put together by hand. The radius and
        // both rectangles become variables since the eight possible statements below use them
        // repeatedly.
        const QString cornerRadius = id + QStringLiteral("CornerRadius");
        const QString rect = id + QStringLiteral("Rect");
        const QString inner = id + QStringLiteral("InnerRect");
        QString text = code.line(code.declarationOfVariableWithIdentifier(cornerRadius, QStringLiteral("CGFloat"), radius));
        if (!code.didGraphicRequestRect(graphic))
            text += code.line(code.declarationOfVariableWithIdentifier(rect, QStringLiteral("let"), frame));
        // Insetting by the radius puts the corners of the inner rectangle exactly on the centres
        // of the corner arcs. For a rectangle (0, 0, 100, 60) and radius 10 it is (10, 10, 80,
        // 40), and the arc around (10, 10) from 180 to 270 degrees runs from (0, 10) to (10, 0).
        text += code.line(code.declarationOfVariableWithIdentifier(
            inner, QStringLiteral("let"), QStringLiteral("NSInsetRect(%1, %2, %2)").arg(rect, cornerRadius)));
        text += code.line(code.declarationOfVariableWithIdentifier(path, QStringLiteral("let"), QStringLiteral("NSBezierPath()")));
        // Corners at (min x, min y), (max x, min y), (max x, max y), (min x, max y).
        const bool round[4] = {corners.minXMinY, corners.maxXMinY, corners.maxXMaxY, corners.minXMaxY};
        // The entries follow the same corner order as the flags above and the segments below,
        // since one index walks all three. An arc joins itself to the current point with a
        // straight line, so the edges between corners need no statements of their own.
        static const char *const arcs[4] = {
            "%1.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(%2), NSMinY(%2)), radius: %3, startAngle: 180, endAngle: 270)",
            "%1.appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(%2), NSMinY(%2)), radius: %3, startAngle: 270, endAngle: 360)",
            "%1.appendBezierPathWithArcWithCenter(NSMakePoint(NSMaxX(%2), NSMaxY(%2)), radius: %3, startAngle: 0, endAngle: 90)",
            "%1.appendBezierPathWithArcWithCenter(NSMakePoint(NSMinX(%2), NSMaxY(%2)), radius: %3, startAngle: 90, endAngle: 180)",
        };
        // The first entry moves instead of drawing a line because the path has no current point
        // yet. An arc in first place needs no move, as it starts the path itself.
        static const char *const segments[4] = {
            "%1.moveToPoint(NSMakePoint(NSMinX(%2), NSMinY(%2)))",
            "%1.lineToPoint(NSMakePoint(NSMaxX(%2), NSMinY(%2)))",
            "%1.lineToPoint(NSMakePoint(NSMaxX(%2), NSMaxY(%2)))",
            "%1.lineToPoint(NSMakePoint(NSMinX(%2), NSMaxY(%2)))",
        };
        // Round corners are measured from the inner rectangle, square ones from the full
        // rectangle. With only the first corner round, the output is one arc, three lines to the
        // other corners and the closing line back to the arc's start.
        for (int i = 0; i < 4; ++i)
            text += round[i] ? code.line(QString::fromLatin1(arcs[i]).arg(path, inner, cornerRadius))
                             : code.line(QString::fromLatin1(segments[i]).arg(path, rect));
        text += code.line(QStringLiteral("%1.closePath()").arg(path));
        return text;
    }
}

// Picks the declaration at compile time from the base class. Polygons and general paths share the
// plain point list, and a bezier adds its attributes after the points, since those statements name
// the path variable just declared.
template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::bezierPathDeclarationOfGraphic(QMGraphic &graphic,
                                                                                QMCodeProcedural &code) const
{
    if constexpr (std::is_same_v<Base, QMCodeProcedural_Oval>)
        return ovalDeclaration(graphic, code);
    else if constexpr (std::is_same_v<Base, QMCodeProcedural_RoundedRectangle>)
        return roundedRectangleDeclaration(graphic, code);
    else if constexpr (std::is_same_v<Base, QMCodeProcedural_Bezier>)
        return pointsDeclaration(graphic, code) + strokeAttributes(graphic, code);
    else
        return pointsDeclaration(graphic, code);
}

// ---- Drawing --------------------------------------------------------------------------------

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Later statements paint over earlier ones, so fill, stroke and text come in that order. The
    // two helpers for fill and stroke do not repeat the checks made here and must not be called
    // without them. Text makes its own checks and can appear on a shape with neither fill nor
    // stroke.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    QString text;
    const QMLibraryItemPtr fill = shape->fill();
    if (fill && !fill->isNull())
        text += fillDrawing(graphic, code);
    auto *strokeColor = dynamic_cast<QMColor *>(shape->strokeColor().get());
    if (strokeColor && !strokeColor->isNull())
        text += strokeDrawing(graphic, code);
    text += textDrawingOfGraphic(graphic, code);
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::fillDrawing(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Expects a path graphic with a usable fill, as drawingOfGraphic has established. The nesting
    // from the outside in is outer shadow, layer or saved state, clip, paint, and the inner shadow
    // is drawn after the paint but before the outer shadow ends.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    const QMLibraryItemPtr fill = shape->fill();
    const QString path = graphic.identifier() + QStringLiteral("Path");
    const QString beginLayer = pathTemplate(D, "CGContextBeginTransparencyLayer(context, nil)",
                                            "CGContextBeginTransparencyLayer(context, nil)",
                                            "context.BeginTransparencyLayer(null);");
    const QString endLayer = pathTemplate(D, "CGContextEndTransparencyLayer(context)", "CGContextEndTransparencyLayer(context)",
                                          "context.EndTransparencyLayer();");
    QString text;
    QMShadow *outer = pathShadowOrNull(shape->fillOuterShadow());
    const QMCodeProcedural_Shadow *outerClass = outer ? pathShadowClass(*outer, code) : nullptr;
    // The prefix must precede setShadow so that the shadow applies only up to the suffix at the
    // end of this method. Both ends test outerClass, which keeps the pair complete.
    if (outerClass) {
        text += outerClass->usagePrefixOfShadow(*outer, code);
        text += outerClass->setShadow(*outer, pathBoundVariable(graphic, "fillOuterShadow"), code);
    }
    // One solid fill casts a single shadow by itself, so no layer is needed. The colour is set
    // immediately before the fill that uses it.
    if (auto *color = dynamic_cast<QMColor *>(fill.get())) {
        text += QMCodeProcedural_Color::classOfColor(*color, code).setFillOfColor(*color, pathBoundVariable(graphic, "fill"), code);
        text += code.line(pathTemplate(D, "%1.fill()", "%1.fill()", "%1.Fill();").arg(path));
    } else if (dynamic_cast<QMGradient *>(fill.get())) {
        if (D == Dialect::OSXSwift) {
            // The radial and two-point drawings clip and save for themselves.
            if (outerClass) {
                // Inside a transparency layer the painting is collected without a shadow, and the
                // shadow then falls from the finished result. Without it the gradient, clipped to
                // the path, would have to cast the shadow through its own clip.
                code.requestCGContext();
                text += code.line(beginLayer);
            }
        } else {
            // The texts that follow name the context variable, and the request tells the generator
            // that this drawing uses it. Statements using that name are paired with such a request
            // throughout.
            code.requestCGContext();
            // Either opening also bounds the clip on the next line, because ending a transparency
            // layer brings back the state from before it just as a restore does. That is why a
            // shadowed gradient needs no additional save.
            text += code.line(outerClass ? beginLayer : code.saveGraphicsState());
            text += code.line(code.codeForPathAddClip(path));
        }
        // Type 0 is the gradient at an angle, 1 the radial and 2 the two-point one. For another
        // value no gradient is painted, yet the surrounding layer or state is still closed below.
        switch (shape->fillGradientType()) {
        case 0: text += this->drawingCodeForAngleGradientOfGraphic(graphic, code); break;
        case 1: text += this->drawingCodeForRadialGradientOfGraphic(graphic, code); break;
        case 2: text += this->drawingCodeForTwoPointGradientOfGraphic(graphic, code); break;
        default: break;
        }
        // Mirrors the opening: a layer for a shadowed fill, a restore for iOS and C# without a
        // shadow, and nothing for OS X without a shadow, where nothing was opened here.
        if (outerClass)
            text += code.line(endLayer);
        else if (D != Dialect::OSXSwift)
            text += code.line(code.restoreGraphicsState());
    } else if (dynamic_cast<QMImage *>(fill.get())) {
        // OS X begins its layer inside the tiled drawing.
        const bool layer = D != Dialect::OSXSwift && outerClass;
        if (layer) {
            code.requestCGContext();
            text += code.line(beginLayer);
        }
        // Pattern type 0 draws the image once, 1 tiles it from the shape's own origin, and other
        // values tile it from the background's origin, so the pattern does not follow the shape.
        switch (shape->fillPatternType()) {
        case 0: text += this->drawingCodeForSingleImageOfGraphic(graphic, code); break;
        case 1: text += drawingCodeForImageFillOfGraphicFixedToShape(graphic, code); break;
        default: text += drawingCodeForImageFillOfGraphicFixedToBackground(graphic, code); break;
        }
        if (layer) {
            code.requestCGContext();
            text += code.line(endLayer);
        }
    }
    // Comes after the fill so that it lies on top of it. The class is tested along with the
    // shadow, since a shadow without one is skipped.
    if (QMShadow *inner = pathShadowOrNull(shape->fillInnerShadow()))
        if (const auto *innerClass = pathShadowClass(*inner, code))
            text += innerClass->usageOfShadowAsInnerShadowForGraphic(*inner, pathBoundVariable(graphic, "fillInnerShadow"),
                                                                     graphic, code);
    if (outerClass) {
        text += outerClass->usageSuffixOfShadow(*outer, code);
        text += QLatin1Char('\n');
    }
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::strokeDrawing(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Relies on drawingOfGraphic having found a path graphic with a stroke colour that is not
    // null. Both pointers are used without another test.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *strokeColor = dynamic_cast<QMColor *>(shape->strokeColor().get());
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString text;
    QMShadow *shadow = pathShadowOrNull(shape->strokeShadow());
    const QMCodeProcedural_Shadow *cls = shadow ? pathShadowClass(*shadow, code) : nullptr;
    if (cls) {
        text += cls->usagePrefixOfShadow(*shadow, code);
        text += cls->setShadow(*shadow, pathBoundVariable(graphic, "strokeShadow"), code);
    }
    text += QMCodeProcedural_Color::classOfColor(*strokeColor, code)
                .setStrokeOfColor(*strokeColor, pathBoundVariable(graphic, "strokeColor"), code);
    // The width belongs to the path object rather than to the context, so it needs no saving and
    // restoring.
    text += code.line(pathTemplate(D, "%1.lineWidth = %2", "%1.lineWidth = %2", "%1.LineWidth = %2;")
                          .arg(path, this->usageExpressionForStrokeWidthOfGraphic(graphic, code)));
    // On OS X the dash is stored in the path. The other two dialects set it on the context, where
    // it would stay in force for later strokes, so they wrap the stroke in a saved state. The
    // phase comes last in the AppKit call and first in the Core Graphics ones.
    const bool dashed = shape->hasStrokePattern();
    if (dashed) {
        const QString dash = this->usageExpressionForStrokePatternDashOfGraphic(graphic, code);
        const QString gap = this->usageExpressionForStrokePatternGapOfGraphic(graphic, code);
        const QString phase = this->usageExpressionForStrokePatternPhaseOfGraphic(graphic, code);
        if (D == Dialect::OSXSwift) {
            text += code.line(QStringLiteral("%1.setLineDash([%2, %3], count: 2, phase: %4)").arg(path, dash, gap, phase));
        } else if (D == Dialect::IOSSwift) {
            code.requestCGContext();
            text += code.line(code.saveGraphicsState());
            text += code.line(QStringLiteral("CGContextSetLineDash(context, %1, [%2, %3], 2)").arg(phase, dash, gap));
        } else {
            // C# puts the two lengths into an array variable of their own. With a dash of 4 and a
            // gap of 2 it holds 4 and 2, and the phase is passed separately.
            const QString pattern = graphic.identifier() + QStringLiteral("Pattern");
            text += code.line(code.saveGraphicsState());
            text += code.line(code.declarationOfVariableWithIdentifier(
                pattern, QStringLiteral("var"), QStringLiteral("new nfloat [] {%1, %2}").arg(dash, gap)));
            code.requestCGContext();
            text += code.line(QStringLiteral("context.SetLineDash(%1, %2);").arg(phase, pattern));
        }
    }
    text += code.line(pathTemplate(D, "%1.stroke()", "%1.stroke()", "%1.Stroke();").arg(path));
    // The state is restored before the shadow's suffix because it was saved after the shadow's
    // prefix. The condition must stay the same as the one that opened it.
    if (dashed && D != Dialect::OSXSwift)
        text += code.line(code.restoreGraphicsState());
    if (cls)
        text += cls->usageSuffixOfShadow(*shadow, code);
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::clipOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Makes the graphic's outline the current clip and leaves saving the state to the caller. The
    // path is declared here in full, so the text does not depend on the graphic having been drawn
    // before.
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString text = bezierPathDeclarationOfGraphic(graphic, code);
    auto *rect = graphic.asRectangularGraphic();
    // The transformation is applied to the path's points and not to the context. Restoring a
    // context transformation would take the clip away with it, whereas a moved path leaves a clip
    // that lasts. Graphics listed as optimized away get no transformation, and those that do not
    // need one skip it too.
    if (rect && rect->needsTransformation() && !code.groupsOptimizedAway().contains(graphic.key())) {
        text += declareAffineTransformForGraphic(graphic, code);
        // The Transformation variable named here comes from the declaration emitted one line
        // earlier, so the two must keep the same suffix.
        text += code.line(pathTemplate(D, "%1.transformUsingAffineTransform(%2)", "%1.applyTransform(%2)",
                                       "%1.ApplyTransform(%2);")
                              .arg(path, graphic.identifier() + QStringLiteral("Transformation")));
    }
    text += code.line(code.codeForPathAddClip(path));
    return text;
}

// ---- Gradients --------------------------------------------------------------------------------

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingCodeForTwoPointGradientStartCenter(const QString &startCenter,
                                                                                           const QString &endCenter,
                                                                                           const QString &fill,
                                                                                           QMGraphic &graphic,
                                                                                           QMCodeProcedural &code) const
{
    // iOS and C# draw without clipping, since fillDrawing has already set the clip in the state or
    // layer it opened. The two options extend the end colours beyond both points, so parts of the
    // shape outside the span are painted as well.
    if (D == Dialect::IOSSwift) {
        code.requestCGContext();
        return code.line(QStringLiteral("CGContextDrawLinearGradient(context, %1,").arg(fill))
               + code.line(QStringLiteral("    %1,").arg(startCenter)) + code.line(QStringLiteral("    %1,").arg(endCenter))
               + code.line(QStringLiteral("    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))"));
    }
    if (D == Dialect::CSharp) {
        code.requestCGContext();
        return code.line(QStringLiteral("context.DrawLinearGradient(%1,").arg(fill))
               + code.line(QStringLiteral("    %1,").arg(startCenter)) + code.line(QStringLiteral("    %1,").arg(endCenter))
               + code.line(QStringLiteral("    CGGradientDrawingOptions.DrawsBeforeStartLocation | "
                                          "CGGradientDrawingOptions.DrawsAfterEndLocation);"));
    }
    // Under a fill shadow the shadow's own state ends the clip.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // Without a shadow, the save and restore around the drawing keep the clip from reaching later
    // drawings. A graphic that is not a path graphic counts as having no shadow and gets its own
    // state.
    const bool ownState = !shape || !pathShadowOrNull(shape->fillOuterShadow());
    QString text;
    if (ownState)
        text += code.line(code.saveGraphicsState());
    text += code.line(code.codeForPathAddClip(graphic.identifier() + QStringLiteral("Path")));
    text += code.line(QStringLiteral("%1.drawFromPoint(%2,").arg(fill, startCenter));
    text += code.line(QStringLiteral("    toPoint: %1,").arg(endCenter));
    text += code.line(QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)"));
    if (ownState)
        text += code.line(code.restoreGraphicsState());
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingCodeForRadialGradientStartCenter(
    const QString &startCenter, const QString &startRadius, const QString &endCenter, const QString &endRadius,
    const QString &fill, QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Works like the two-point version, with a radius added to each centre. The options fill the
    // area inside the first circle and outside the second with the end colours, as far as the clip
    // allows.
    if (D == Dialect::IOSSwift) {
        code.requestCGContext();
        return code.line(QStringLiteral("CGContextDrawRadialGradient(context, %1,").arg(fill))
               + code.line(QStringLiteral("    %1, %2,").arg(startCenter, startRadius))
               + code.line(QStringLiteral("    %1, %2,").arg(endCenter, endRadius))
               + code.line(QStringLiteral("    UInt32(kCGGradientDrawsBeforeStartLocation) | UInt32(kCGGradientDrawsAfterEndLocation))"));
    }
    if (D == Dialect::CSharp) {
        code.requestCGContext();
        return code.line(QStringLiteral("context.DrawRadialGradient(%1,").arg(fill))
               + code.line(QStringLiteral("    %1, %2,").arg(startCenter, startRadius))
               + code.line(QStringLiteral("    %1, %2,").arg(endCenter, endRadius))
               + code.line(QStringLiteral("    CGGradientDrawingOptions.DrawsBeforeStartLocation | "
                                          "CGGradientDrawingOptions.DrawsAfterEndLocation);"));
    }
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // The same rule as for the two-point gradient: a state is saved here only if no outer shadow
    // surrounds the fill. The save and the restore test one flag and so cannot get out of step.
    const bool ownState = !shape || !pathShadowOrNull(shape->fillOuterShadow());
    QString text;
    if (ownState)
        text += code.line(code.saveGraphicsState());
    text += code.line(code.codeForPathAddClip(graphic.identifier() + QStringLiteral("Path")));
    text += code.line(QStringLiteral("%1.drawFromCenter(%2, radius: %3,").arg(fill, startCenter, startRadius));
    text += code.line(QStringLiteral("    toCenter: %1, radius: %2,").arg(endCenter, endRadius));
    text += code.line(QStringLiteral("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation)"));
    if (ownState)
        text += code.line(code.restoreGraphicsState());
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingCodeForAngleGradientOfGraphic(QMGraphic &graphic,
                                                                                      QMCodeProcedural &code) const
{
    // Turns an angle into drawing text in one of three ways. OS X hands the angle to AppKit, a
    // placement known now gives two literal points, and a placement known only at run time gives
    // expressions that work the points out in the generated code.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const QString id = graphic.identifier();
    const QString path = id + QStringLiteral("Path");
    const QString fill = pathFillGradient(*shape, code);
    const double angle = QMCode::flipAwareSmallAngle(shape->fillGradientAngle(), code.isFlipped());
    // drawInBezierPath confines the gradient to the path and fits it to the angle itself, so this
    // form needs neither a clip nor the context.
    if (D == Dialect::OSXSwift)
        return code.line(QStringLiteral("%1.drawInBezierPath(%2, angle: %3)").arg(fill, path, code.formattedPrettyFloat2(angle)));
    const bool csharp = D == Dialect::CSharp;
    code.requestCGContext();
    // With fixed placement the end points are worked out here and written as plain numbers. The
    // unadjusted model angle is used because the path is still in model coordinates, and the flip
    // is applied to the resulting points instead. Using the flip-aware angle too would apply the
    // flip twice.
    if (!QMCodeProcedural_PathGraphic::hasDynamicPlacement(graphic, code)) {
        const auto drawn = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
        qm::Point left, right;
        if (drawn)
            qm::getLeftMostPoint(*drawn, &left, &right, shape->fillGradientAngle());
        const auto point = [&](qm::Point p) {
            const qm::Point placed = QMCode::originAwarePointForPoint(p, code.isFlipped());
            return code.pointFromExpressionX(code.formattedPrettyFloat2(placed.x), code.formattedPrettyFloat2(placed.y));
        };
        // The options are 0 because nothing is painted beyond the end points. The fill gradient is
        // the first argument and both points follow as complete expressions.
        return code.line((csharp ? QStringLiteral("context.DrawLinearGradient(%1, %2, %3, 0);")
                                 : QStringLiteral("CGContextDrawLinearGradient(context, %1, %2, %3, 0)"))
                             .arg(fill, point(left), point(right)));
    }
    QString text;
    QString start, end;
    // An angle within 0.001 of an axis direction counts as lying on it, so 90.0004 is treated as
    // 90 and 45 takes the longer route below. Both signs are listed for 90 and 180.
    const auto near = [&](double value) { return std::abs(angle - value) < 0.001; };
    const bool rotated = !(near(0) || near(90) || near(-90) || near(180) || near(-180));
    if (!rotated) {
        QString B;
        // For axis directions the ends lie on the edges of a rectangle, so no rotation is needed.
        // That rectangle is either the path's bounds, computed into a variable, or the graphic's
        // frame, which has to be requested before its name can be used.
        if (shape->isGradientBasedOnPathBounds()) {
            B = id + QStringLiteral("Bounds");
            text += code.line(code.declarationOfVariableWithIdentifier(B, csharp ? code.rectType() : QStringLiteral("let"),
                                                                       code.boundsFromExpression(path)));
        } else {
            code.requestRectForGraphic(graphic);
            B = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        }
        std::tie(start, end) = QMCodeProcedural_PathGraphic::axisGradientEnds(angle, B, code);
    } else {
        // Finds the gradient's extent by turning the shape until the gradient is horizontal. A
        // copy of the path is rotated by minus the angle, the middles of its left and right bounds
        // are taken, and both are turned back. For a square from (-10, -10) to (10, 10) at 45
        // degrees, the bounds reach from -14.14 to 14.14 and the ends come out at (-10, -10) and
        // (10, 10).
        const QString rotatedPath = id + QStringLiteral("RotatedPath");
        const QString transform = id + QStringLiteral("Transform");
        const QString bounds = id + QStringLiteral("Bounds");
        const QString a = code.formattedPrettyFloat2(angle);
        text += code.line(code.declarationOfVariableWithIdentifier(
            rotatedPath, csharp ? QStringLiteral("var") : QStringLiteral("let"),
            csharp ? QStringLiteral("new UIBezierPath()") : QStringLiteral("UIBezierPath()")));
        // The points are copied into a fresh path because the original is still needed unrotated,
        // for instance by a stroke that follows the fill.
        text += code.line((csharp ? QStringLiteral("%1.AppendPath(%2);") : QStringLiteral("%1.appendPath(%2)")).arg(rotatedPath, path));
        text += code.line(code.declarationOfVariableWithIdentifier(
            transform, QStringLiteral("var"),
            (csharp ? QStringLiteral("CGAffineTransform.MakeRotation((nfloat)(%1*(-NMath.PI/180)))")
                    : QStringLiteral("CGAffineTransformMakeRotation(%1*(-CGFloat(M_PI)/180))"))
                .arg(a)));
        text += code.line((csharp ? QStringLiteral("%1.ApplyTransform(%2);") : QStringLiteral("%1.applyTransform(%2)"))
                              .arg(rotatedPath, transform));
        text += code.line(code.declarationOfVariableWithIdentifier(bounds, QStringLiteral("var"),
                                                                   code.boundsFromExpression(rotatedPath)));
        // The inverse may replace the rotation only after the rotation has been applied to the
        // copy. From here on the variable turns points back to the shape's own direction, which
        // the two end expressions rely on.
        text += code.line((csharp ? QStringLiteral("%1 = CGAffineTransform.CGAffineTransformInvert(%1);\n")
                                  : QStringLiteral("%1 = CGAffineTransformInvert(%1)\n"))
                              .arg(transform));
        const QString minPoint = code.pointFromExpressionX(code.minXFromExpression(bounds), code.midYFromExpression(bounds));
        const QString maxPoint = code.pointFromExpressionX(code.maxXFromExpression(bounds), code.midYFromExpression(bounds));
        // Only the notation differs: C# calls a method on the transform, Swift passes the point
        // and the transform to a function.
        if (csharp) {
            start = QStringLiteral("%1.TransformPoint(%2)").arg(transform, minPoint);
            end = QStringLiteral("%1.TransformPoint(%2)").arg(transform, maxPoint);
        } else {
            start = QStringLiteral("CGPointApplyAffineTransform(%1, %2)").arg(minPoint, transform);
            end = QStringLiteral("CGPointApplyAffineTransform(%1, %2)").arg(maxPoint, transform);
        }
    }
    // The call is spread over four lines with the options last. They are 0 as in the literal
    // version, since the ends already lie at the extremes of the bounds.
    text += code.line((csharp ? QStringLiteral("context.DrawLinearGradient(%1,") : QStringLiteral("CGContextDrawLinearGradient(context, %1,"))
                          .arg(fill));
    text += code.line(QStringLiteral("    %1,").arg(start));
    text += code.line(QStringLiteral("    %1,").arg(end));
    text += code.line(csharp ? QStringLiteral("    0);") : QStringLiteral("    0)"));
    return text;
}

// ---- Images ------------------------------------------------------------------------------------

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingCodeForImageFillOfGraphicFixedToShape(QMGraphic &graphic,
                                                                                              QMCodeProcedural &code) const
{
    // Tiles the image over the clip area, with one tile anchored at the shape's origin plus the
    // pattern offset. It yields empty text unless the graphic is a path graphic filled with an
    // image.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const bool flipped = code.isFlipped();
    const QString I = QMCodeProcedural_Image::classOfImage(*image, code)
                          .usageExpressionOfImage(*image, pathBoundVariable(graphic, "fill"), code);
    const double ox = shape->displayFillPatternOffsetX();
    const double oy = shape->displayFillPatternOffsetY();
    QString x, y;
    // When the frame is known only at run time, the offset is added within the generated
    // expression. The frame is requested first because the expression refers to its variable.
    if (QMCodeProcedural_PathGraphic::hasDynamicPlacement(graphic, code)) {
        code.requestRectForGraphic(graphic);
        const QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
        x = QMCodeProcedural_PathGraphic::offsetSumExpression(code.minXFromExpression(R), ox, code);
        // Drawn in a y-negated space on a flipped canvas: minus the sum of the edge and the offset.
        y = flipped ? QLatin1Char('-') + QMCodeProcedural_PathGraphic::offsetSumExpression(code.minYFromExpression(R), -oy, code)
                    : QMCodeProcedural_PathGraphic::offsetSumExpression(code.minYFromExpression(R), oy, code);
    } else {
        // With a fixed placement the anchor is rounded to whole units here, halves going up. An
        // offset of 2.3 and an origin of 10.4 give 12.7, and floor(13.2) is 13. On a flipped
        // canvas the y value is rounded first and negated afterwards, so 7.5 becomes 8 and then
        // -8.
        const qm::Rect O = shape->originAwareRectInOutermostUntransformedShapeSpace();
        const double tileY = std::floor(oy + O.origin.y + 0.5);
        x = code.formattedPrettyFloat2(std::floor(ox + O.origin.x + 0.5));
        y = code.formattedPrettyFloat2(flipped ? -tileY : tileY);
    }
    const QString path = graphic.identifier() + QStringLiteral("Path");
    // Only OS X opens a layer at this point, because for the other dialects fillDrawing has
    // already put one around this text. The layer lets the tiles cast one common shadow from their
    // clipped result.
    const bool layer = D == Dialect::OSXSwift && pathShadowOrNull(shape->fillOuterShadow());
    QString text = code.line(code.saveGraphicsState());
    code.requestCGContext();
    if (layer) {
        code.requestCGContext();
        text += code.line(QStringLiteral("CGContextBeginTransparencyLayer(context, nil)"));
    }
    // The clip must be set before the axis is turned over, as the path is in the normal
    // coordinates. After the scaling the same path would clip a mirrored area.
    text += code.line(code.codeForPathAddClip(path));
    // Core Graphics draws images with y pointing up, so on a flipped canvas they would appear
    // upside down. Reversing the axis corrects the image, and the negated y from above puts it
    // back in the right place.
    if (flipped)
        text += code.line(pathTemplate(D, "CGContextScaleCTM(context, 1.0, -1.0)", "CGContextScaleCTM(context, 1, -1)",
                                       "context.ScaleCTM(1.0f, -1.0f);"));
    if (D == Dialect::OSXSwift) {
        text += code.line(QStringLiteral("CGContextDrawTiledImage(context,"));
        text += code.line(QStringLiteral("    CGRectMake(%1, %2, %3.size.width, %3.size.height),").arg(x, y, I));
        // An NSImage must first be turned into a CGImage for the current context, which takes a
        // long expression and therefore a line of its own. A UIImage offers its CGImage as a
        // property, so the other dialects fit on one line.
        text += code.line(QStringLiteral("    %1.CGImageForProposedRect(nil, context: NSGraphicsContext.currentContext()!, "
                                         "hints: nil)!.takeUnretainedValue())")
                              .arg(I));
    } else if (D == Dialect::IOSSwift) {
        text += code.line(QStringLiteral("CGContextDrawTiledImage(context, CGRectMake(%1, %2, %3.size.width, %3.size.height), %3.CGImage)")
                              .arg(x, y, I));
    } else {
        text += code.line(QStringLiteral("context.DrawTiledImage(new CGRect(%1, %2, %3.Size.Width, %3.Size.Height), %3.CGImage);")
                              .arg(x, y, I));
    }
    // The layer is closed inside the saved state, in the reverse order of the openings. The
    // restore then also removes the clip and the reversed axis.
    if (layer)
        text += code.line(QStringLiteral("CGContextEndTransparencyLayer(context)"));
    text += code.line(code.restoreGraphicsState());
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::drawingCodeForImageFillOfGraphicFixedToBackground(
    QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Fills the path with a pattern colour made from the image and shifts the pattern by its
    // phase, so no clip is needed. Like the shape version, it gives empty text without an image
    // fill.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    if (!image)
        return {};
    const bool flipped = code.isFlipped();
    // The pattern expression names the image directly by its identifier rather than through a
    // usage expression, so the declaration has to be asked for explicitly.
    code.setImageNeedsDeclaration(shape->fill());
    const QString pattern = pathTemplate(D, "NSColor(patternImage: %1)", "UIColor(patternImage: %1)",
                                         "UIColor.FromPatternImage(%1)")
                                .arg(image->identifier());
    const double ox = std::floor(shape->displayFillPatternOffsetX() + 0.5);
    const double oy = std::floor(shape->displayFillPatternOffsetY() + 0.5);
    const QString path = graphic.identifier() + QStringLiteral("Path");
    QString phase;
    QString text = code.line(code.saveGraphicsState());
    code.requestCGContext();
    // The pattern phase is not affected by the context's transformation, so the translation has to
    // be added by hand. On OS X it is read from the affineTransform variable, which must be
    // requested for the name to exist.
    if (D == Dialect::OSXSwift) {
        code.requestCGAffineTransform();
        phase = code.sizeFromExpressionX(
            QMCodeProcedural_PathGraphic::offsetSumExpression(QStringLiteral("affineTransform.tx"), ox, code),
            QMCodeProcedural_PathGraphic::offsetSumExpression(QStringLiteral("affineTransform.ty"), flipped ? -oy : oy, code));
    } else {
        // The phase runs against the flipped y axis, so the vertical offset keeps its sign on a
        // flipped canvas and changes it otherwise. Offsets of 3.2 and 4.6 round to 3 and 5.
        // Flipped, the phase is 3 by 5; not flipped, it is 3 and -5, each with the matching part
        // of userSpaceOffset added.
        QString px = code.formattedPrettyFloat2(ox);
        QString py = code.formattedPrettyFloat2(flipped ? oy : -oy);
        if (!flipped) {
            code.requestUserSpaceOffset();
            px = QStringLiteral("%1 + %2").arg(px, pathTemplate(D, "", "userSpaceOffset.x", "userSpaceOffset.X"));
            py = QStringLiteral("%1 + %2").arg(py, pathTemplate(D, "", "userSpaceOffset.y", "userSpaceOffset.Y"));
        }
        phase = code.sizeFromExpressionX(px, py);
    }
    code.requestCGContext();
    // The phase has to be in force when the path is filled, so it is set ahead of the colour and
    // the fill. The restore at the end takes back both the phase and the pattern colour.
    text += code.line(pathTemplate(D, "CGContextSetPatternPhase(context, %1)", "CGContextSetPatternPhase(context, %1)",
                                   "context.SetPatternPhase(%1);")
                          .arg(phase));
    text += code.line(pathTemplate(D, "%1.setFill()", "%1.setFill()", "%1.SetFill();").arg(pattern));
    text += code.line(pathTemplate(D, "%1.fill()", "%1.fill()", "%1.Fill();").arg(path));
    text += code.line(code.restoreGraphicsState());
    return text;
}

// ---- Text ---------------------------------------------------------------------------------------

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::sanitizedStringOfText(QMGraphic &graphic, QMCodeProcedural &) const
{
    // The two languages have different escape rules, so each has its own function to produce the
    // literal. A graphic that is not a path graphic is treated as having an empty text.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    const QString text = shape ? shape->text() : QString();
    return D == Dialect::CSharp ? qm::sanitizedLiteralStringForCSharp(text) : qm::sanitizedLiteralStringForSwift(text);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::usageExpressionForTextOfGraphic(QMGraphic &graphic,
                                                                                 QMCodeProcedural &code) const
{
    // The base's expression is used as it is for C#. Swift changes it in two cases: a bound text
    // is wrapped, because the measuring and drawing calls are NSString methods, and the common
    // name textContent becomes a name of the graphic's own. Two Swift texts in one function can
    // then coexist, which C# achieves with a block instead.
    const QString shared = Base::usageExpressionForTextOfGraphic(graphic, code);
    if (D == Dialect::CSharp)
        return shared;
    // Swift draws through NSString, and each text has its own declared content.
    if (graphic.hasVariableValueForProperty(QStringLiteral("text")))
        return QStringLiteral("NSString(string: %1)").arg(shared);
    if (shared == QLatin1String("textContent"))
        return graphic.identifier() + QStringLiteral("TextContent");
    return shared;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::textDrawingOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // A bound text is drawn even if the stored text is empty, since the variable may supply one at
    // run time. On iOS and in C# the graphic that serves as the control's template text is left
    // out, while OS X draws it.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape || !shape->supportsText())
        return {};
    const bool bound = graphic.hasVariableValueForProperty(QStringLiteral("text"));
    if (!shape->hasTextContent() && !bound)
        return {};
    if (D != Dialect::OSXSwift && code.templateTextGraphicForControl().get() == &graphic)
        return {};
    return D == Dialect::CSharp ? csharpTextDrawing(graphic, code) : swiftTextDrawing(graphic, code);
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::swiftTextDrawing(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Expects a path graphic, as textDrawingOfGraphic has checked. Vertical alignment 0 draws
    // straight into the frame. With 1, centred, or another value, bottom, the text is measured
    // first, then placed by its height and clipped.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    const bool osx = D == Dialect::OSXSwift;
    const bool bound = graphic.hasVariableValueForProperty(QStringLiteral("text"));
    const int vertical = shape->verticalAlignment();
    const bool flipped = code.isFlipped();
    const QString id = graphic.identifier();
    const QString style = id + QStringLiteral("Style");
    const QString attributes = id + QStringLiteral("FontAttributes");
    const QString inset = id + QStringLiteral("Inset");
    const QString textHeight = id + QStringLiteral("TextHeight");
    const QString textRect = id + QStringLiteral("TextRect");
    QString text;
    // An aligned text is named twice, once to measure and once to draw, so its literal goes into a
    // variable. A bound text already has a variable. This declaration must come before the
    // statements that use the name.
    if (vertical != 0 && !bound)
        text += code.line(code.declarationOfVariableWithIdentifier(
            id + QStringLiteral("TextContent"), osx ? QStringLiteral("let") : QStringLiteral("var"),
            QStringLiteral("NSString(string: %1)").arg(sanitizedStringOfText(graphic, code))));
    // Several statements below refer to the frame by its variable name, among them the clip when
    // there are no insets, so the rectangle has to be requested in any case.
    code.requestRectForGraphic(graphic);
    QMShadow *outer = pathShadowOrNull(shape->textOuterShadow());
    const QMCodeProcedural_Shadow *outerClass = outer ? pathShadowClass(*outer, code) : nullptr;
    if (outerClass) {
        text += outerClass->usagePrefixOfShadow(*outer, code);
        text += outerClass->setShadow(*outer, pathBoundVariable(graphic, "textOuterShadow"), code);
    }
    const QString string = usageExpressionForTextOfGraphic(graphic, code);
    text += code.line(code.declarationOfVariableWithIdentifier(
        style, QStringLiteral("let"), QStringLiteral("NSParagraphStyle.defaultParagraphStyle().mutableCopy() as! NSMutableParagraphStyle")));
    const int alignment = shape->horizontalAlignment();
    // Alignment 1 is right, 2 is centre and anything else left. The third text is empty because C#
    // text is produced by csharpTextDrawing, yet this member is still compiled for the C# dialect
    // and needs an argument there.
    const QString alignmentName =
        alignment == 1 ? pathTemplate(D, "NSTextAlignment.RightTextAlignment", "NSTextAlignment.Right", "")
        : alignment == 2 ? pathTemplate(D, "NSTextAlignment.CenterTextAlignment", "NSTextAlignment.Center", "")
                         : pathTemplate(D, "NSTextAlignment.LeftTextAlignment", "NSTextAlignment.Left", "");
    text += code.line(QStringLiteral("%1.alignment = %2\n").arg(style, alignmentName));
    auto *fontColor = dynamic_cast<QMColor *>(shape->fontColor().get());
    const QString color = fontColor ? QMCodeProcedural_Color::classOfColor(*fontColor, code)
                                          .usageExpressionOfColor(*fontColor, pathBoundVariable(graphic, "fontColor"), code)
                                    : pathTemplate(D, "NSColor.blackColor()", "UIColor.blackColor()", "");
    text += code.line(code.declarationOfVariableWithIdentifier(
        attributes, QStringLiteral("let"),
        QStringLiteral("[NSFontAttributeName: %1, NSForegroundColorAttributeName: %2, NSParagraphStyleAttributeName: %3]")
            .arg(this->usageExpressionForFontOfGraphic(graphic, code), color, style)));
    text += QLatin1Char('\n');

    QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
    const double dh = shape->textInsetHorizontal(), dv = shape->textInsetVertical();
    // Insets below 0.001 in both directions count as none, which avoids writing an inset by what
    // would print as zero.
    const bool insets = std::abs(dh) >= 0.001 || std::abs(dv) >= 0.001;
    const bool hasInnerShadow = pathShadowOrNull(shape->textInnerShadow()) != nullptr;
    const QString clip = insets ? inset : id + QStringLiteral("Rect");
    if (insets) {
        const QString insetText = (osx ? QStringLiteral("NSInsetRect(%1, %2, %3)") : QStringLiteral("CGRectInset(%1, %2, %3)"))
                                      .arg(R, code.formattedPrettyFloat2(dh), code.formattedPrettyFloat2(dv));
        // The inset rectangle becomes a variable when it is needed more than once, and otherwise
        // is written into the draw call. The clip name chosen above may refer to it because
        // clipping occurs only with a vertical alignment, a case in which the variable is
        // declared.
        if (vertical != 0 || hasInnerShadow) {
            text += code.line(code.declarationOfVariableWithIdentifier(inset, QStringLiteral("CGRect"), insetText));
            R = inset;
        } else {
            R = insetText;
        }
    }
    QString drawRect = R;
    if (vertical != 0) {
        // The text is measured at the rectangle's width with unlimited height, so it wraps as it
        // will when drawn. Just the height of the result is kept.
        text += code.line(code.declarationOfVariableWithIdentifier(
            textHeight, QStringLiteral("CGFloat"),
            (osx ? QStringLiteral("%1.boundingRectWithSize(NSMakeSize(%2.width, CGFloat.infinity), options: "
                                  "NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: %3).size.height")
                 : QStringLiteral("%1.boundingRectWithSize(CGSizeMake(%2.width, CGFloat.infinity), options: "
                                  "NSStringDrawingOptions.UsesLineFragmentOrigin, attributes: %3, context: nil).size.height"))
                .arg(string, R, attributes)));
        const QString H = code.heightFromExpression(R);
        const QString two = code.formattedPrettyFloat2(2);
        QString offset;
        // The offset from the smaller y depends on which way y runs. With a frame height of 100
        // and a text height of 40, centring gives (100 - 40) / 2 = 30, and the bottom of a flipped
        // canvas 100 - 40 = 60. On an unflipped OS X canvas the bottom is the smaller y itself, so
        // the offset stays empty. Unflipped iOS uses the negative values, -30 and -60.
        if (flipped || osx) {
            if (vertical == 1)
                offset = QStringLiteral("(%1 - %2) / %3").arg(H, textHeight, two);
            else if (flipped)
                offset = QStringLiteral("%1 - %2").arg(H, textHeight);
        } else {
            offset = QStringLiteral("%1 - %2").arg(textHeight, H);
            if (vertical == 1)
                offset = QStringLiteral("(%1) / %2").arg(offset, two);
        }
        const QString minY = code.minYFromExpression(R);
        const QString y = offset.isEmpty() ? minY : QStringLiteral("%1 + %2").arg(minY, offset);
        if (osx) {
            text += code.line(code.declarationOfVariableWithIdentifier(
                textRect, QStringLiteral("NSRect"),
                code.rectFromExpressionsX(code.minXFromExpression(R), y, code.widthFromExpression(R), textHeight)));
            // One typesetter lays the text out for both behaviours, so the correction is zero.
            drawRect = QStringLiteral("NSOffsetRect(%1, %2, %3)")
                           .arg(textRect, code.formattedPrettyFloat2(0), code.formattedPrettyFloat2(0));
        } else {
            drawRect = QStringLiteral("CGRectMake(%1, %2, %3, %4)")
                           .arg(code.minXFromExpression(R), y, code.widthFromExpression(R), textHeight);
            // With an inner shadow the rectangle gets a variable and the draw call uses its name.
            // Without one the expression is written directly into the draw call.
            if (hasInnerShadow) {
                text += code.line(code.declarationOfVariableWithIdentifier(textRect, QStringLiteral("CGRect"), drawRect));
                drawRect = textRect;
            }
        }
        // Text taller than the frame would run over its edge, so the clip cuts it off at the frame
        // or the inset. The save and the restore below both depend on the vertical alignment.
        text += code.line(code.saveGraphicsState());
        code.requestCGContext();
        text += code.line((osx ? QStringLiteral("NSRectClip(%1)") : QStringLiteral("CGContextClipToRect(context, %1);")).arg(clip));
    }
    // All three values are filled in at once, so a percent sequence within the text literal stays
    // untouched.
    text += code.line(QStringLiteral("%1.drawInRect(%2, withAttributes: %3)").arg(string, drawRect, attributes));
    if (vertical != 0)
        text += code.line(code.restoreGraphicsState());
    // Drawn after the text and outside its clip, but still before the outer shadow's suffix. The
    // result is passed through code.line, unlike the fill's inner shadow, which is appended as it
    // comes.
    if (QMShadow *inner = pathShadowOrNull(shape->textInnerShadow()))
        if (const auto *innerClass = pathShadowClass(*inner, code))
            text += code.line(innerClass->usageOfShadowAsInnerShadowForTextInGraphic(
                *inner, pathBoundVariable(graphic, "textInnerShadow"), graphic, code));
    if (outerClass) {
        text += outerClass->usageSuffixOfShadow(*outer, code);
        text += QLatin1Char('\n');
    }
    return text;
}

template <class Base, Dialect D>
QString QMCodeSwiftCSharp_PathGraphicOf<Base, D>::csharpTextDrawing(QMGraphic &graphic, QMCodeProcedural &code) const
{
    // Follows the same plan as the Swift version with two differences: the drawing call takes a
    // font and an alignment instead of attributes, and the paragraph style and attributes are
    // written only when the text has to be measured.
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    const bool bound = graphic.hasVariableValueForProperty(QStringLiteral("text"));
    const int vertical = shape->verticalAlignment();
    const QString id = graphic.identifier();
    const QString style = id + QStringLiteral("Style");
    const QString attributes = id + QStringLiteral("FontAttributes");
    const QString inset = id + QStringLiteral("Inset");
    const QString textHeight = id + QStringLiteral("TextHeight");
    const QString textRect = id + QStringLiteral("TextRect");
    code.requestRectForGraphic(graphic);
    QString text;
    // Each aligned literal text has its own block-local content.
    const bool block = vertical != 0 && !bound;
    // The braces let every aligned text declare a variable called textContent without clashing
    // with another one in the same method. The indent must be matched by the dedent at the end of
    // this method, or the code after it shifts to the right.
    if (block) {
        text += code.line(QStringLiteral("{"));
        code.indent();
        text += code.line(code.declarationOfVariableWithIdentifier(QStringLiteral("textContent"), QStringLiteral("var"),
                                                                   sanitizedStringOfText(graphic, code)));
    }
    QMShadow *outer = pathShadowOrNull(shape->textOuterShadow());
    const QMCodeProcedural_Shadow *outerClass = outer ? pathShadowClass(*outer, code) : nullptr;
    if (outerClass) {
        text += outerClass->usagePrefixOfShadow(*outer, code);
        text += outerClass->setShadow(*outer, pathBoundVariable(graphic, "textOuterShadow"), code);
    }
    const int alignment = shape->horizontalAlignment();
    const QString alignmentName = alignment == 1   ? QStringLiteral("UITextAlignment.Right")
                                  : alignment == 2 ? QStringLiteral("UITextAlignment.Center")
                                                   : QStringLiteral("UITextAlignment.Left");
    auto *fontColor = dynamic_cast<QMColor *>(shape->fontColor().get());
    // Kept in a variable because the colour is needed twice, for the fill colour and, with a
    // vertical alignment, for the attributes.
    QMVariable *colorVariable = pathBoundVariable(graphic, "fontColor");
    // DrawString paints with the current fill colour, so the font colour is set on the context
    // side. The attributes further down serve the measuring only.
    if (fontColor)
        text += QMCodeProcedural_Color::classOfColor(*fontColor, code)
                    .setFillOfColor(*fontColor, colorVariable, code);
    const QString string = usageExpressionForTextOfGraphic(graphic, code);
    const QString font = this->usageExpressionForFontOfGraphic(graphic, code);
    QString R = this->usageExpressionForFrameRectOfGraphic(graphic, code);
    const double dh = shape->textInsetHorizontal(), dv = shape->textInsetVertical();
    const bool insets = std::abs(dh) >= 0.001 || std::abs(dv) >= 0.001;
    const bool hasInnerShadow = pathShadowOrNull(shape->textInnerShadow()) != nullptr;
    const QString clip = insets ? inset : id + QStringLiteral("Rect");
    if (insets) {
        // Inflate enlarges, so the insets are negated. A frame of 100 by 60 with insets of 8 and 4
        // becomes 84 by 52. The expression replaces the frame even when no variable is declared
        // for it.
        R = QStringLiteral("CGRect.Inflate(%1, %2, %3)").arg(R, code.formattedPrettyFloat2(-dh), code.formattedPrettyFloat2(-dv));
        if (vertical != 0 || hasInnerShadow) {
            text += code.line(code.declarationOfVariableWithIdentifier(inset, QStringLiteral("var"), R));
            R = inset;
        }
    }
    QString drawRect = R;
    if (vertical != 0) {
        text += code.line(code.declarationOfVariableWithIdentifier(style, QStringLiteral("var"),
                                                                   QStringLiteral("new NSMutableParagraphStyle ()")));
        text += code.line(QStringLiteral("%1.Alignment = %2;\n").arg(style, alignmentName));
        const QString color = fontColor ? QMCodeProcedural_Color::classOfColor(*fontColor, code)
                                              .usageExpressionOfColor(*fontColor, colorVariable, code)
                                        : QStringLiteral("UIColor.Black");
        text += code.line(code.declarationOfVariableWithIdentifier(
            attributes, QStringLiteral("var"),
            QStringLiteral("new UIStringAttributes () {Font = %1, ForegroundColor = %2, ParagraphStyle = %3}").arg(font, color, style)));
        // Measures at the available width with the largest possible height, which gives the
        // wrapped text's full height. The literal or variable is wrapped in an NSString for the
        // call.
        text += code.line(code.declarationOfVariableWithIdentifier(
            textHeight, QStringLiteral("var"),
            QStringLiteral("new NSString(%1).GetBoundingRect(new CGSize(%2.Width, nfloat.MaxValue), "
                           "NSStringDrawingOptions.UsesLineFragmentOrigin, %3, null).Height")
                .arg(string, R, attributes)));
        const QString H = code.heightFromExpression(R);
        // The difference is taken the other way round on an unflipped canvas. For a frame height
        // of 100 and a text height of 40, the bottom offset is 60 flipped and -60 otherwise, and
        // centring halves it to 30 or -30.
        QString offset = code.isFlipped() ? QStringLiteral("%1 - %2").arg(H, textHeight) : QStringLiteral("%1 - %2").arg(textHeight, H);
        if (vertical == 1)
            offset = QStringLiteral("(%1) / %2").arg(offset, code.formattedPrettyFloat2(2));
        // The offset is added to the smaller y, and the measured height replaces the frame's, so
        // the draw call gets a rectangle just as tall as the text.
        drawRect = QStringLiteral("new CGRect(%1, %2 + %3, %4, %5)")
                       .arg(code.minXFromExpression(R), code.minYFromExpression(R), offset, code.widthFromExpression(R), textHeight);
        if (hasInnerShadow) {
            text += code.line(code.declarationOfVariableWithIdentifier(textRect, QStringLiteral("var"), drawRect));
            drawRect = textRect;
        }
        text += code.line(code.saveGraphicsState());
        code.requestCGContext();
        text += code.line(QStringLiteral("context.ClipToRect(%1);").arg(clip));
    }
    // The font and the alignment go straight into the call. Word wrapping matches the measurement,
    // which also wraps at the rectangle's width.
    text += code.line(QStringLiteral("new NSString(%1).DrawString(%2, %3, UILineBreakMode.WordWrap, %4);")
                          .arg(string, drawRect, font, alignmentName));
    if (vertical != 0)
        text += code.line(code.restoreGraphicsState());
    if (QMShadow *inner = pathShadowOrNull(shape->textInnerShadow()))
        if (const auto *innerClass = pathShadowClass(*inner, code))
            text += code.line(innerClass->usageOfShadowAsInnerShadowForTextInGraphic(
                *inner, pathBoundVariable(graphic, "textInnerShadow"), graphic, code));
    if (outerClass) {
        text += outerClass->usageSuffixOfShadow(*outer, code);
        text += QLatin1Char('\n');
    }
    // The indentation is taken back before the closing brace is written, so that the brace lines
    // up with the opening one. The outer shadow's suffix is already out, which keeps it inside the
    // block like its prefix.
    if (block) {
        code.dedent();
        text += code.line(QStringLiteral("}"));
    }
    return text;
}

// The member bodies are in this source file, so users that see only the declarations need these
// explicit instantiations to link. The macro names five base kinds and is expanded for three
// dialects, which makes fifteen classes. A new kind needs a line here and an entry in
// registerPathKinds.
#define QM_SWIFT_CSHARP_PATH_INSTANCES(DIALECT)                                                                           \
    template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_PathGraphic, DIALECT>;                            \
    template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Bezier, DIALECT>;                                 \
    template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Oval, DIALECT>;                                   \
    template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Polygon, DIALECT>;                                \
    template class QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_RoundedRectangle, DIALECT>;
QM_SWIFT_CSHARP_PATH_INSTANCES(QMCodeSwiftDialect::OSXSwift)
QM_SWIFT_CSHARP_PATH_INSTANCES(QMCodeSwiftDialect::IOSSwift)
QM_SWIFT_CSHARP_PATH_INSTANCES(QMCodeSwiftDialect::CSharp)
#undef QM_SWIFT_CSHARP_PATH_INSTANCES

namespace {

// Enters one element per kind under the model class name that it draws, all for a single generator
// class. The dialect is fixed by the template argument.
template <Dialect D>
void registerPathKinds(const QString &generatorClass)
{
    const auto add = [&](const char *modelClass, QMCodeElement::Ptr element) {
        // The pointer is taken by value and moved on, so the registry gets a share in the element.
        // An element passed under two names is therefore one object owned by both entries.
        QMCodeElement::registerElement(generatorClass, QString::fromLatin1(modelClass), std::move(element));
    };
    add("QMPathGraphic", std::make_shared<QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_PathGraphic, D>>());
    add("QMBezier", std::make_shared<QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Bezier, D>>());
    add("QMOval", std::make_shared<QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Oval, D>>());
    // Polygons and stars are both drawn from their list of points, so one object serves the two
    // names. Sharing it is possible because the drawing methods are const.
    const auto polygon = std::make_shared<QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_Polygon, D>>();
    add("QMPolygon", polygon);
    add("QMStar", polygon);
    // Plain rectangles use the rounded kind, which writes a simple rectangle path when no rounding
    // applies. The graphic must be convertible to QMRoundedRectangle, as the declaration comes out
    // empty otherwise.
    const auto rounded = std::make_shared<QMCodeSwiftCSharp_PathGraphicOf<QMCodeProcedural_RoundedRectangle, D>>();
    add("QMRoundedRectangle", rounded);
    add("QMRectangle", rounded);
}

} // namespace

// Turns the dialect known at run time into the template argument the classes need. It is to be
// called once for each generator class that should draw path graphics, before that class looks up
// its elements.
void registerSwiftCSharpPathGraphics(const QString &generatorClass, QMCodeSwiftDialect dialect)
{
    switch (dialect) {
    case Dialect::OSXSwift: registerPathKinds<Dialect::OSXSwift>(generatorClass); break;
    case Dialect::IOSSwift: registerPathKinds<Dialect::IOSSwift>(generatorClass); break;
    case Dialect::CSharp: registerPathKinds<Dialect::CSharp>(generatorClass); break;
    }
}
