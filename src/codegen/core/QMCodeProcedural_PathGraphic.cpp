/*
 * Builds the generated text for shapes: bezier paths whose points may follow frames or variables,
 * and the drawing of gradients, single images, text and fonts. The arithmetic and the choice
 * between fixed and run-time forms are made here, while the wording of statements comes from the
 * language's class, found through classOfPathGraphic. A path is declared under the graphic's
 * identifier plus "Path", and the later bounds and clip code refers to it by that name. Hooks
 * without a language's own answer return an error marker as text. Some calls also request
 * declarations from the shared QMCodeProcedural object.
 */
#include "codegen/core/QMCodeProcedural_PathGraphic.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Image.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "graphics/QMBezier.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/BezierPath.h"

namespace {

// Short local name for the frame code's offset form, so that point coordinates and image positions
// are written the same way.
QString offsetForm(const QString &expression, double constant, QMCodeProcedural &code)
{
    return QMCodeProcedural_Frame::offsetExpression(expression, constant, code);
}

// Null when the property has no binding or is bound to something other than a QMVariable. The fill
// code passes that null on, and the image class then refers to the image itself.
QMVariable *boundVariable(QMGraphic &graphic, const QString &key)
{
    return dynamic_cast<QMVariable *>(graphic.variableForProperty(key).get());
}

} // namespace

QMCodeIdentifiers QMCodeProcedural_PathGraphic::allIdentifierSuffixes() const
{
    // Starts from the inherited suffixes and adds those of shapes. "Path", "Bounds" and
    // "ResizeRatio" are appended to identifiers in the code below, so a new suffix used there
    // belongs in this list too.
    QMCodeIdentifiers suffixes = QMCodeProcedural_RectangularGraphic::allIdentifierSuffixes();
    for (const char *suffix : {"Style", "FontAttributes", "Path", "Pattern", "Bounds", "ResizeRatio", "Transform",
                               "Transformation", "RotatedPath", "Inset", "Font", "OpaqueShadow", "OpaqueTextShadow"})
        suffixes.insert(QString::fromLatin1(suffix));
    return suffixes;
}

const QMCodeProcedural_PathGraphic &QMCodeProcedural_PathGraphic::classOfPathGraphic(QMGraphic &graphic,
                                                                                     QMCodeProcedural &code)
{
    // Prefers the class found for this very object and otherwise takes the one the language has
    // under the name QMPathGraphic. Methods here call hooks on the result and not on this, so that
    // the language's wording is used.
    if (const auto *element = code.codeGenClassOfObject<QMCodeProcedural_PathGraphic>(&graphic))
        return *element;
    return classInCode<QMCodeProcedural_PathGraphic>(QStringLiteral("QMPathGraphic"), code);
}

// True when the graphic has a frame, or when its anchor, size or position is bound, be it as an
// attribute or as a property. Numbers fixed at generation time could not follow such a graphic.
bool QMCodeProcedural_PathGraphic::hasDynamicPlacement(QMGraphic &graphic, QMCodeProcedural &code)
{
    if (code.frameOfGraphic(graphic))
        return true;
    static const QString names[] = {QStringLiteral("displayAnchorX"), QStringLiteral("displayAnchorY"),
                                    QStringLiteral("displayWidth"),   QStringLiteral("displayHeight"),
                                    QStringLiteral("displayX"),       QStringLiteral("displayY")};
    for (const QString &name : names)
        if (graphic.hasVariableValueForAttribute(name) || graphic.hasVariableValueForProperty(name))
            return true;
    return false;
}

QString QMCodeProcedural_PathGraphic::offsetSumExpression(const QString &base, double offset, QMCodeProcedural &code)
{
    // An offset within 0.001 of zero is dropped, so rounding noise adds no term. A negative one is
    // turned into a subtraction: base x with -3 becomes x minus 3, not x plus a negative number.
    if (std::abs(offset) < 0.001)
        return base;
    return offset > 0 ? QStringLiteral("%1 + %2").arg(base, code.formattedPrettyFloat2(offset))
                      : QStringLiteral("%1 - %2").arg(base, code.formattedPrettyFloat2(-offset));
}

// ---- Path ----------------------------------------------------------------------------------------

QString QMCodeProcedural_PathGraphic::declarationOfBezierPathForBezierPath(const qm::BezierPath &path,
                                                                           QMGraphic &graphic,
                                                                           QMCodeProcedural &code) const
{
    const QMCodeProcedural_PathGraphic &language = classOfPathGraphic(graphic, code);
    const QString identifier = graphic.identifier() + QStringLiteral("Path");
    QString text;
    // One statement per element, appended in place: line()'s temporaries were most of this
    // text's cost on large drawings. A statement takes about a hundred characters: room made
    // once spares a path's text its first growing steps (a long path's grow as before).
    text.reserve(std::min<qsizetype>(path.elementCount() + 1, 1000) * 100);
    // An empty statement is skipped, so a language can leave out a step without leaving a blank
    // line in the path.
    const auto addLine = [&](const QString &statement) {
        if (statement.isEmpty())
            return;
        text += code.indentString();
        text += statement;
        text += QLatin1Char('\n');
    };
    addLine(language.declarationOfBezierPathVariableWithIdentifier(identifier, code));
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    // Both numbers start before the first item: a move goes to the next contour and sets the point
    // to 0, and a line or curve goes one point on. Move, line, curve, move, line thus visit points
    // 0, 1 and 2 of contour 0, then 0 and 1 of contour 1. They have to agree with the numbering of
    // the bezier's point data, or bindings would land on the wrong points.
    std::int64_t contour = -1;
    std::int64_t index = -1;
    // Most paths bind no point: their points look up nothing.
    const bool hasPointData = bezier && !bezier->pathPointData().empty();
    // Takes contour by reference, so a lookup uses the contour of the latest move without being
    // told.
    const auto data = [&](std::int64_t k) {
        return hasPointData ? bezier->pathPointDataForPointAtIndex(k, contour) : QMBezierPathPointData::Ptr();
    };
    // Reads one provider out of the data through a member pointer; null when the point has no data
    // or that coordinate is not bound.
    const auto provider = [](const QMBezierPathPointData::Ptr &d, auto member) -> QMValueProvider * {
        return d ? (d.get()->*member)().get() : nullptr;
    };
    const auto point = [&](qm::Point p, QMValueProvider *x, QMValueProvider *y, std::int64_t k) {
        return language.pointExpressionForPoint(p, x, y, k, contour, graphic, code);
    };
    const bool flipped = code.isFlipped();
    using D = QMBezierPathPointData;
    for (int i = 0; i < path.elementCount(); ++i) {
        const qm::PathElement &element = path.element(i);
        // Points are converted to the target's origin before they reach the point hook, which
        // therefore works in the coordinates of the generated code.
        const qm::Point p0 = QMCode::originAwarePointForPoint(element.points[0], flipped);
        switch (element.type) {
        case qm::PathElementType::MoveTo: {
            // A trailing move draws nothing.
            if (i == path.elementCount() - 1)
                return text;
            ++contour;
            index = 0;
            const auto d = data(0);
            addLine(language.expressionMoveToPoint(
                point(p0, provider(d, &D::providerCentralX), provider(d, &D::providerCentralY), 0), identifier, code));
            break;
        }
        case qm::PathElementType::LineTo: {
            ++index;
            const auto d = data(index);
            addLine(language.expressionLineToPoint(
                point(p0, provider(d, &D::providerCentralX), provider(d, &D::providerCentralY), index), identifier,
                code));
            break;
        }
        case qm::PathElementType::CurveTo: {
            const qm::Point p1 = QMCode::originAwarePointForPoint(element.points[1], flipped);
            const qm::Point p2 = QMCode::originAwarePointForPoint(element.points[2], flipped);
            // A curve leads from point p to point q. Its first control point is the handle leaving
            // p and its second is the handle entering q, so each is looked up under the point it
            // belongs to. In the element, points[0] and points[1] are the two controls and
            // points[2] is the end.
            const std::int64_t p = index;
            const std::int64_t q = p + 1;
            const auto dp = data(p);
            const auto dq = data(q);
            // A handle without a binding of its own follows its point's central one, so it moves
            // along with the point. pointExpressionForPoint then adds the fixed distance between
            // them: a handle at x 40 beside a point bound to a variable now worth 30 is written as
            // that variable plus 10.
            const auto either = [&](const QMBezierPathPointData::Ptr &d, auto handle, auto central) {
                QMValueProvider *first = provider(d, handle);
                return first ? first : provider(d, central);
            };
            const QString end =
                point(p2, provider(dq, &D::providerCentralX), provider(dq, &D::providerCentralY), q);
            const QString control1 = point(p0, either(dp, &D::providerExitingX, &D::providerCentralX),
                                           either(dp, &D::providerExitingY, &D::providerCentralY), p);
            const QString control2 = point(p1, either(dq, &D::providerEnteringX, &D::providerCentralX),
                                           either(dq, &D::providerEnteringY, &D::providerCentralY), q);
            addLine(language.expressionCurveToPoint(end, control1, control2, identifier, code));
            index = q;
            break;
        }
        case qm::PathElementType::ClosePath:
            // Closing leaves the point number alone; the next move resets it.
            addLine(language.expressionClosePathIdentifier(identifier, code));
            break;
        }
    }
    return text;
}

QString QMCodeProcedural_PathGraphic::pointExpressionForPoint(qm::Point point, QMValueProvider *providerX,
                                                              QMValueProvider *providerY, std::int64_t index,
                                                              std::int64_t contourIndex, QMGraphic &graphic,
                                                              QMCodeProcedural &code) const
{
    // Asked of the graphic's own class (its path's declaration asks it per point).
    const QMCodeProcedural_PathGraphic &language = *this;
    // The frame comes first: with an optimized frame and a frameCompatibility of 2 the point is
    // written relative to that frame and the providers are not consulted. In other cases the
    // providers decide, even if the graphic has a frame.
    if (QMGraphic *frame = language.frameForPointAtIndex(index, contourIndex, graphic, code))
        if (QMGraphic *optimized = code.optimizedFrameForFrame(*frame); optimized && graphic.frameCompatibility() == 2)
            return language.autoresizingPointExpressionForPoint(
                point, optimized->originAwareRectForFrameInGroupSpace(), optimized->identifier(),
                language.xOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code),
                language.yOriginAwareAlignmentForPointAtIndex(index, contourIndex, graphic, code), code);
    // What remains of the coordinate after the provider's present value; it is written as a
    // constant next to the expression, so the generated drawing matches the canvas while the
    // variable keeps that value. At x 30 with a provider worth 25, dx is 5. Without a provider the
    // remainder is not used for the text, which takes the plain coordinate.
    const double dx = point.x - (providerX ? providerX->doubleValue() : 0);
    const double dy = point.y - (providerY ? providerY->doubleValue() : 0);
    // One variable may stand for the whole point only if neither coordinate has a remainder,
    // neither expression carries an offset of its own, and both use the same library items, among
    // them a variable of type 9. Otherwise x and y are written separately, since a bare reference
    // would lose the offset.
    if (code.wantsVariablePointInBezierAsSingleVariableReference() && std::abs(dx) < 0.001 && std::abs(dy) < 0.001
        && providerX && providerY && std::abs(QMGraphic::offsetOfValueProviderExpression(providerX)) < 0.001
        && std::abs(QMGraphic::offsetOfValueProviderExpression(providerY)) < 0.001) {
        const QMLibraryItemSet usedX = providerX->usedLibraryItems();
        if (usedX == providerY->usedLibraryItems())
            for (const auto &item : usedX)
                if (auto *variable = dynamic_cast<QMVariable *>(item.get()); variable && variable->type() == 9)
                    if (const auto *cls = QMCodeProcedural_Variable::classOfVariable(variable, code))
                        return cls->usageExpressionOfVariable(*variable, code);
    }
    if (!providerX && !providerY)
        return code.pointFromNumbers(point.x, point.y);
    // The coordinates are independent here: one can be an expression while the other stays a
    // number.
    const QString x = providerX ? offsetForm(usageExpressionForValueProvider(*providerX, graphic, code), dx, code)
                                : code.formattedPrettyFloat2(point.x);
    const QString y = providerY ? offsetForm(usageExpressionForValueProvider(*providerY, graphic, code), dy, code)
                                : code.formattedPrettyFloat2(point.y);
    return code.pointFromExpressionX(x, y);
}

QString QMCodeProcedural_PathGraphic::autoresizingXExpressionForPoint(qm::Point point, const qm::Rect &old,
                                                                      const QString &newFrameRect, int xAlignment,
                                                                      QMCodeProcedural &code) const
{
    // Alignment 1 keeps the distance to the minimum edge, 0 the distance to the maximum edge, and
    // other values the share of the width. For an old frame at x 10, 100 wide, and a point at 30,
    // the results are minX plus 20, maxX minus 80, or minX plus the ratio of 20 to 100 times the
    // new width.
    switch (xAlignment) {
    case 1: return offsetForm(code.minXFromExpression(newFrameRect), point.x - old.origin.x, code);
    case 0: return offsetForm(code.maxXFromExpression(newFrameRect), -(old.origin.x + old.size.width - point.x), code);
    default:
        return QStringLiteral("%1 + %2 * %3")
            .arg(code.minXFromExpression(newFrameRect),
                 code.formattedFloat5(QMCodeProcedural_Frame::ratio(point.x - old.origin.x, old.size.width)),
                 code.widthFromExpression(newFrameRect));
    }
}

QString QMCodeProcedural_PathGraphic::autoresizingYExpressionForPoint(qm::Point point, const qm::Rect &old,
                                                                      const QString &newFrameRect, int yAlignment,
                                                                      QMCodeProcedural &code) const
{
    // The same three cases for the height. The point and the old frame must use the same origin,
    // as they do when pointExpressionForPoint calls, because otherwise the distance would be
    // measured from the opposite edge.
    switch (yAlignment) {
    case 1: return offsetForm(code.minYFromExpression(newFrameRect), point.y - old.origin.y, code);
    case 0: return offsetForm(code.maxYFromExpression(newFrameRect), -(old.origin.y + old.size.height - point.y), code);
    default:
        return QStringLiteral("%1 + %2 * %3")
            .arg(code.minYFromExpression(newFrameRect),
                 code.formattedFloat5(QMCodeProcedural_Frame::ratio(point.y - old.origin.y, old.size.height)),
                 code.heightFromExpression(newFrameRect));
    }
}

QString QMCodeProcedural_PathGraphic::autoresizingPointExpressionForPoint(qm::Point point, const qm::Rect &old,
                                                                          const QString &newFrameRect, int xAlignment,
                                                                          int yAlignment, QMCodeProcedural &code) const
{
    return code.pointFromExpressionX(autoresizingXExpressionForPoint(point, old, newFrameRect, xAlignment, code),
                                     autoresizingYExpressionForPoint(point, old, newFrameRect, yAlignment, code));
}

QMGraphic *QMCodeProcedural_PathGraphic::frameForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &graphic,
                                                              QMCodeProcedural &code) const
{
    // Index and contour are ignored at this level, so the points of a graphic share one frame.
    return code.frameOfGraphic(graphic);
}

int QMCodeProcedural_PathGraphic::xOriginAwareAlignmentForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &,
                                                                       QMCodeProcedural &) const
{
    // Ties the point to the minimum edge of the frame. Together with the same answer for y, a
    // shape moves with its frame but keeps its size unless a class answers otherwise.
    return 1;
}

int QMCodeProcedural_PathGraphic::yOriginAwareAlignmentForPointAtIndex(std::int64_t, std::int64_t, QMGraphic &,
                                                                       QMCodeProcedural &) const
{
    return 1;
}

QString QMCodeProcedural_PathGraphic::declarationOfBezierPathVariableWithIdentifier(const QString &,
                                                                                    QMCodeProcedural &) const
{
    // The marker is returned as ordinary text, as in the hooks that follow. Nothing stops the
    // generation, so it ends up as a line of the generated path, where a search for "CodeGenError"
    // finds it.
    return QStringLiteral("!BezierPathVariableDeclarationCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::expressionMoveToPoint(const QString &, const QString &, QMCodeProcedural &) const
{
    return QStringLiteral("!MoveToExpressionCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::expressionLineToPoint(const QString &, const QString &, QMCodeProcedural &) const
{
    return QStringLiteral("!LineToExpressionCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::expressionCurveToPoint(const QString &, const QString &, const QString &,
                                                             const QString &, QMCodeProcedural &) const
{
    return QStringLiteral("!CurveToExpressionCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::expressionClosePathIdentifier(const QString &, QMCodeProcedural &) const
{
    return QStringLiteral("!ClosePathExpressionCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::bezierPathDeclarationOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!BezierPathDeclarationCodeGenError!");
}

// ---- Fill, stroke and text ---------------------------------------------------------------------

QString QMCodeProcedural_PathGraphic::propertyExpression(QMGraphic &graphic, const QString &key,
                                                         double (QMPathGraphic::*value)() const,
                                                         QMCodeProcedural &code) const
{
    // A binding wins over the stored number. The key and the member pointer must name the same
    // property, since nothing checks the pair, and a mistyped key would quietly give the constant.
    // A graphic that is not a QMPathGraphic is written as 0.
    if (graphic.hasVariableValueForProperty(key))
        return usageExpressionForVariableProperty(key, graphic, code);
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    return code.formattedPrettyFloat2(shape ? (shape->*value)() : 0);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForStrokeWidthOfGraphic(QMGraphic &graphic,
                                                                             QMCodeProcedural &code) const
{
    return propertyExpression(graphic, QStringLiteral("strokeWidth"), &QMPathGraphic::strokeWidth, code);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForFontSizeOfGraphic(QMGraphic &graphic,
                                                                          QMCodeProcedural &code) const
{
    return propertyExpression(graphic, QStringLiteral("fontSize"), &QMPathGraphic::fontSize, code);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForStrokePatternPhaseOfGraphic(QMGraphic &graphic,
                                                                                    QMCodeProcedural &code) const
{
    return propertyExpression(graphic, QStringLiteral("strokePatternPhase"), &QMPathGraphic::strokePatternPhase, code);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForStrokePatternDashOfGraphic(QMGraphic &graphic,
                                                                                   QMCodeProcedural &code) const
{
    return propertyExpression(graphic, QStringLiteral("strokePatternDash"), &QMPathGraphic::strokePatternDash, code);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForStrokePatternGapOfGraphic(QMGraphic &graphic,
                                                                                  QMCodeProcedural &code) const
{
    return propertyExpression(graphic, QStringLiteral("strokePatternGap"), &QMPathGraphic::strokePatternGap, code);
}

bool QMCodeProcedural_PathGraphic::hasDynamicGeometry(QMGraphic &graphic, QMCodeProcedural &code,
                                                      bool forImage) const
{
    // Having a frame is enough; the bindings need not be looked at.
    if (code.frameOfGraphic(graphic))
        return true;
    // The position first; an image keeps its size.
    static const QString names[] = {QStringLiteral("displayAnchorX"), QStringLiteral("displayAnchorY"),
                                    QStringLiteral("displayX"),       QStringLiteral("displayY"),
                                    QStringLiteral("displayWidth"),   QStringLiteral("displayHeight")};
    // The order of the names matters, because an image checks just the first four. A bound
    // displayWidth therefore makes a gradient dynamic but not an image. A new name for the
    // position must go before the two sizes, and both counts must be adjusted with it.
    for (const QString &name : std::span(names).first(forImage ? 4 : 6))
        if (graphic.hasVariableValueForAttribute(name) || graphic.hasVariableValueForProperty(name))
            return true;
    return false;
}

QString QMCodeProcedural_PathGraphic::gradientReferenceRect(QMPathGraphic &graphic, QMCodeProcedural &code,
                                                            QString &prefix) const
{
    // The bounds are computed at run time from the path variable, so the path must already be
    // declared in the generated code. The declaration is appended to prefix, which the caller has
    // to emit before the first use of the returned name.
    if (graphic.isGradientBasedOnPathBounds()) {
        const QString bounds = graphic.identifier() + QStringLiteral("Bounds");
        prefix += code.line(code.declarationOfVariableWithIdentifier(
            bounds, code.rectType(), code.boundsFromExpression(graphic.identifier() + QStringLiteral("Path"))));
        return bounds;
    }
    // Without path bounds the graphic's frame rectangle serves. It is requested from the shared
    // code object, and prefix stays as it was.
    code.requestRectForGraphic(graphic);
    return classOfGraphic(graphic, code).usageExpressionForFrameRectOfGraphic(graphic, code);
}

namespace {

// The fill's gradient reference, through the gradient's class (or the bound variable).
QString fillGradientExpression(QMPathGraphic &graphic, QMCodeProcedural &code)
{
    // An absent fill or one of another kind yields the marker and not an empty string, so it shows
    // up as the gradient argument in the drawing.
    auto *gradient = dynamic_cast<QMGradient *>(graphic.fill().get());
    if (!gradient)
        return QStringLiteral("!UsageExpressionCodeGenError!");
    return QMCodeProcedural_Gradient::classOfGradient(*gradient, code)
        .usageExpressionOfGradient(*gradient, boundVariable(graphic, QStringLiteral("fill")), code);
}

// Both ends of a gradient in two forms: absolute points for a drawing with fixed numbers, and
// offsets from the rectangle's centre for one that is scaled at run time.
struct GradientCenters {
    qm::Point absoluteStart, absoluteEnd, relativeStart, relativeEnd;
};

GradientCenters gradientCenters(QMPathGraphic &graphic, bool flipped)
{
    const qm::Rect r = graphic.rectInOutermostUntransformedGraphic_ShapeSpace();
    // The graphic stores its gradient ends as offsets from this centre. A rectangle at (10, 20),
    // 100 by 40, has its centre at (60, 40), so on an unflipped canvas a start of (-50, 0) is (10,
    // 40) in absolute form and stays (-50, 0) in relative form.
    const qm::Point c{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    const qm::Point s = graphic.fillGradientStartCenter();
    const qm::Point e = graphic.fillGradientEndCenter();
    GradientCenters centers;
    centers.absoluteStart = QMCode::originAwarePointForPoint({c.x + s.x, c.y + s.y}, flipped);
    centers.absoluteEnd = QMCode::originAwarePointForPoint({c.x + e.x, c.y + e.y}, flipped);
    // An offset has a direction but no place, so a flip only changes the sign of y: (0, 15)
    // becomes (0, -15).
    centers.relativeStart = {s.x, flipped ? -s.y : s.y};
    centers.relativeEnd = {e.x, flipped ? -e.y : e.y};
    return centers;
}

QString absolutePoint(QMCodeProcedural &code, qm::Point p)
{
    return code.pointFromExpressionX(code.formattedPrettyFloat2(p.x), code.formattedPrettyFloat2(p.y));
}

} // namespace

QString QMCodeProcedural_PathGraphic::drawingCodeForTwoPointGradientOfGraphic(QMGraphic &graphic,
                                                                              QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // A graphic of another kind gives no code at all, not even a marker.
    if (!shape)
        return {};
    const GradientCenters centers = gradientCenters(*shape, code.isFlipped());
    const QString fill = fillGradientExpression(*shape, code);
    QString text;
    QString start, end;
    if (hasDynamicGeometry(graphic, code, false)) {
        const QString R = gradientReferenceRect(*shape, code, text);
        const auto P = [&code](double v) { return code.formattedPrettyFloat2(v); };
        // The scale is the size at run time over the size at generation time, kept as text. An end
        // 50 to the left of the middle of a shape 100 wide becomes midX + -50 * width / 100, which
        // is 100 to the left once the width is 200. Multiplication and division run from left to
        // right, so no brackets are needed. Both axes have their own scale, and the ends follow a
        // shape stretched one way.
        const QString xScale = QStringLiteral("%1 / %2").arg(code.widthFromExpression(R), P(shape->width()));
        const QString yScale = QStringLiteral("%1 / %2").arg(code.heightFromExpression(R), P(shape->height()));
        // Handing the three texts to one arg call replaces the markers in a single pass, so a
        // percent sign with a digit inside an inserted expression is not taken for another marker.
        const auto point = [&](qm::Point relative) {
            return code.pointFromExpressionX(
                QStringLiteral("%1 + %2 * %3").arg(code.midXFromExpression(R), P(relative.x), xScale),
                QStringLiteral("%1 + %2 * %3").arg(code.midYFromExpression(R), P(relative.y), yScale));
        };
        start = point(centers.relativeStart);
        end = point(centers.relativeEnd);
    } else {
        start = absolutePoint(code, centers.absoluteStart);
        end = absolutePoint(code, centers.absoluteEnd);
    }
    // The text may hold the declaration of the bounds, which has to stand before the drawing code
    // that names them.
    return text
           + classOfPathGraphic(graphic, code).drawingCodeForTwoPointGradientStartCenter(start, end, fill, graphic, code);
}

QString QMCodeProcedural_PathGraphic::drawingCodeForRadialGradientOfGraphic(QMGraphic &graphic,
                                                                            QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!shape)
        return {};
    const GradientCenters centers = gradientCenters(*shape, code.isFlipped());
    const QString fill = fillGradientExpression(*shape, code);
    const auto P = [&code](double v) { return code.formattedPrettyFloat2(v); };
    QString text;
    QString start, end, startRadius, endRadius;
    if (hasDynamicGeometry(graphic, code, false)) {
        const QString R = gradientReferenceRect(*shape, code, text);
        const QString ratio = graphic.identifier() + QStringLiteral("ResizeRatio");
        // One ratio, the smaller of the two, scales centres and radii alike. A shape of 100 by 50
        // drawn at 300 by 100 has the ratios 3 and 2, so 2 is used and a radius of 40 becomes 80.
        // Two separate scales would give a radius no single value. The ratio gets a variable
        // because six expressions use it, and it follows the bounds declaration since it may refer
        // to them.
        text += code.line(code.declarationOfVariableWithIdentifier(
            ratio, code.floatType(),
            code.minFromExpression1(QStringLiteral("%1 / %2").arg(code.widthFromExpression(R), P(shape->width())),
                                    QStringLiteral("%1 / %2").arg(code.heightFromExpression(R), P(shape->height())))));
        const auto point = [&](qm::Point relative) {
            return code.pointFromExpressionX(
                QStringLiteral("%1 + %2 * %3").arg(code.midXFromExpression(R), P(relative.x), ratio),
                QStringLiteral("%1 + %2 * %3").arg(code.midYFromExpression(R), P(relative.y), ratio));
        };
        start = point(centers.relativeStart);
        end = point(centers.relativeEnd);
        startRadius = QStringLiteral("%1 * %2").arg(P(shape->fillGradientStartRadius()), ratio);
        endRadius = QStringLiteral("%1 * %2").arg(P(shape->fillGradientEndRadius()), ratio);
    } else {
        // Nothing can move or resize the shape here, so the present centres and radii are written
        // as plain numbers and no variable is declared.
        start = absolutePoint(code, centers.absoluteStart);
        end = absolutePoint(code, centers.absoluteEnd);
        startRadius = P(shape->fillGradientStartRadius());
        endRadius = P(shape->fillGradientEndRadius());
    }
    return text
           + classOfPathGraphic(graphic, code)
                 .drawingCodeForRadialGradientStartCenter(start, startRadius, end, endRadius, fill, graphic, code);
}

QString QMCodeProcedural_PathGraphic::drawingCodeForSingleImageOfGraphic(QMGraphic &graphic,
                                                                         QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    auto *image = shape ? dynamic_cast<QMImage *>(shape->fill().get()) : nullptr;
    // No shape, no fill or a fill of another kind means there is nothing to draw, and the result
    // is empty.
    if (!image)
        return {};
    // Has an effect beyond its text: when no variable supplies the image, naming it also marks it
    // for declaration.
    const QString I = QMCodeProcedural_Image::classOfImage(*image, code)
                          .usageExpressionOfImage(*image, boundVariable(graphic, QStringLiteral("fill")), code);
    const double ox = shape->displayFillPatternOffsetX();
    const double oy = shape->displayFillPatternOffsetY();
    const QString half = code.formattedPrettyFloat2(0.5);
    QString x, y;
    // Passing true asks about the frame and the position only, as the size of the destination is
    // taken from the image.
    if (hasDynamicGeometry(graphic, code, true)) {
        code.requestRectForGraphic(graphic);
        const QString R = classOfGraphic(graphic, code).usageExpressionForFrameRectOfGraphic(graphic, code);
        const QString x0 = offsetForm(code.minXFromExpression(R), ox, code);
        const QString y0 = offsetForm(code.minYFromExpression(R), oy, code);
        x = QStringLiteral("%1 + %2").arg(code.floorFromExpression(x0), half);
        y = code.isFlipped() ? QStringLiteral("%1 + %2").arg(code.floorFromExpression(y0), half)
                             : QStringLiteral("%1 - %2").arg(code.ceilFromExpression(y0), half);
    } else {
        const qm::Rect r = shape->originAwareRectInOutermostUntransformedShapeSpace();
        // Rounds to the nearest whole number with halves going up: 10.4 gives 10 and 10.5 gives
        // 11.
        x = code.formattedPrettyFloat2(std::floor(ox + r.origin.x + 0.5));
        // On an unflipped canvas halves go down instead: 10.5 gives 10 and 10.6 gives 11.
        y = code.formattedPrettyFloat2(code.isFlipped() ? std::floor(r.origin.y + oy + 0.5)
                                                            : std::ceil(oy + r.origin.y - 0.5));
    }
    // Width and height are those of the image, so it is not scaled to the shape; the clip below
    // cuts off what reaches beyond the path.
    const QString destination =
        code.rectFromExpressionsX(x, y, code.codeForWidthOfImage(I), code.codeForHeightOfImage(I));
    // The clip stays in force until the state is restored, so saving and restoring must enclose
    // it, or whatever is drawn next would be clipped as well. The path variable named here comes
    // from declarationsOfGraphic and must be declared earlier.
    return code.line(code.saveGraphicsState())
           + code.line(code.codeForPathAddClip(graphic.identifier() + QStringLiteral("Path")))
           + code.line(code.codeForDrawingImage(I, destination)) + code.line(code.restoreGraphicsState());
}

QString QMCodeProcedural_PathGraphic::declarationsOfGraphic(QMGraphic &graphic, QMCodeProcedural &code) const
{
    QString text = QMCodeProcedural_RectangularGraphic::declarationsOfGraphic(graphic, code);
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // An absent item and a null item both count as no paint.
    const auto isNull = [](const QMLibraryItemPtr &item) { return !item || item->isNull(); };
    // The path is left out only if fill and stroke are both missing; one of them is enough to
    // declare it. Code that names the path variable depends on this condition. The inherited
    // declarations come first in the text.
    if (shape && !(isNull(shape->fill()) && isNull(shape->strokeColor())))
        text += classOfPathGraphic(graphic, code).bezierPathDeclarationOfGraphic(graphic, code);
    return text;
}

QString QMCodeProcedural_PathGraphic::usageExpressionForTextOfGraphic(QMGraphic &graphic,
                                                                      QMCodeProcedural &code) const
{
    // The binding is tested before the alignment, so bound text is referred to by its variable
    // even when it is aligned vertically.
    if (graphic.hasVariableValueForProperty(QStringLiteral("text")))
        return usageExpressionForVariableProperty(QStringLiteral("text"), graphic, code);
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    // Text with a vertical alignment other than 0 is referred to by a fixed variable name, so the
    // drawing that uses this expression has to declare textContent beforehand.
    if (shape && shape->verticalAlignment() != 0)
        return QStringLiteral("textContent");
    return classOfPathGraphic(graphic, code).sanitizedStringOfText(graphic, code);
}

QString QMCodeProcedural_PathGraphic::usageExpressionForFontOfGraphic(QMGraphic &graphic,
                                                                      QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&graphic);
    QMFont *font = shape ? shape->font().get() : nullptr;
    // The size goes through the language's class and may itself be a variable's expression, which
    // is why the font receives it as text and not as a number.
    const QString size = classOfPathGraphic(graphic, code).usageExpressionForFontSizeOfGraphic(graphic, code);
    if (!font)
        return QStringLiteral("!UsageExpressionForFontSizeCodeGenError!");
    const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Font>(font);
    // Serves fonts for which the language has no class of its own.
    static const QMCodeProcedural_Font shared;
    return (cls ? cls : &shared)->usageExpressionForSizeExpression(size, *font, code);
}

QString QMCodeProcedural_PathGraphic::drawingCodeForTwoPointGradientStartCenter(const QString &, const QString &,
                                                                                const QString &, QMGraphic &,
                                                                                QMCodeProcedural &) const
{
    // Callers pass finished expressions: the ends and the fill are already text, in the target's
    // coordinates, so a language only has to put its own gradient call around them.
    return QStringLiteral("!TwoPointGradientCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::drawingCodeForRadialGradientStartCenter(const QString &, const QString &,
                                                                              const QString &, const QString &,
                                                                              const QString &, QMGraphic &,
                                                                              QMCodeProcedural &) const
{
    // The texts arrive as start centre, start radius, end centre, end radius and fill. All are
    // strings, so the compiler would not notice two of them being swapped.
    return QStringLiteral("!RadialGradientCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::drawingCodeForAngleGradientOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    // No shared arithmetic precedes this hook in this class; it receives the whole graphic and not
    // prepared centres.
    return QStringLiteral("!AngleGradientDrawingCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::drawingOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!DrawingOfGraphicCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::clipOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!ClipOfGraphicCodeGenError!");
}

QString QMCodeProcedural_PathGraphic::sanitizedStringOfText(QMGraphic &, QMCodeProcedural &) const
{
    // usageExpressionForTextOfGraphic asks for this only when the text is unbound and its vertical
    // alignment is 0, or the graphic is not a shape.
    return QStringLiteral("!SanitizedStringOfTextCodeGenError!");
}

std::pair<QString, QString> QMCodeProcedural_PathGraphic::axisGradientEnds(double angle, const QString &rect,
                                                                          QMCodeProcedural &code)
{
    // Angles match within 0.001, so a slightly inexact value still finds its axis. 0 runs from
    // minX to maxX, 90 from minY to maxY and -90 back from maxY to minY, each through the middle
    // of the rectangle.
    const auto near = [angle](double value) { return std::abs(angle - value) < 0.001; };
    const QString minX = code.minXFromExpression(rect), maxX = code.maxXFromExpression(rect);
    const QString minY = code.minYFromExpression(rect), maxY = code.maxYFromExpression(rect);
    const QString midX = code.midXFromExpression(rect), midY = code.midYFromExpression(rect);
    if (near(0))
        return {code.pointFromExpressionX(minX, midY), code.pointFromExpressionX(maxX, midY)};
    if (near(90))
        return {code.pointFromExpressionX(midX, minY), code.pointFromExpressionX(midX, maxY)};
    if (near(-90))
        return {code.pointFromExpressionX(midX, maxY), code.pointFromExpressionX(midX, minY)};
    // Taken for 180 and -180, but also for whatever matched nothing above: 45 would come out
    // horizontal, and 270 is not treated as -90. Callers must pass only angles along an axis, in
    // the range from -180 to 180.
    return {code.pointFromExpressionX(maxX, midY), code.pointFromExpressionX(minX, midY)};
}
