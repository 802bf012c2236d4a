/*
 * Builds the attribute text that the shape and text writers put into their elements. The draw type
 * decides which parts appear: shapes get id, stroke, fill and filter in that order, clip members
 * at most a winding rule, and text goes to its own method. Colours are split into an rgb value and
 * an opacity, while gradients, patterns and shadows are referenced by id. An element can carry one
 * filter attribute, so inner and outer shadows compete for it.
 */
#include "codegen/web/QMCodeSVGStyle.h"

#include "codegen/web/QMCodeSVG.h"
#include "codegen/web/QMCodeSVGColor.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMBezier.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMShadow.h"

namespace {

// Gives null for an item that is missing or not a shadow, so callers need a single check.
const QMShadow *shadowItem(const QMLibraryItemPtr &item)
{
    return dynamic_cast<const QMShadow *>(item.get());
}

// The suffix keeps the inner and outer filters apart when one shadow item serves as both.
QString filterAttribute(const QMCodeSVG &code, const QMShadow &shadow, const char *suffix)
{
    return QStringLiteral("filter=\"url(#%1%2)\" ")
        .arg(qm::sanitizedLiteralStringForSVG(code.identifierOfThing(shadow)), QLatin1String(suffix));
}

} // namespace

QString QMCodeSVGStyle::styleForGraphic(const QMGraphic &graphic, int type, const QMCodeSVG &code)
{
    if (type == 4)
        return styleForText(graphic, code);
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    if (!path)
        return {};
    // A clip keeps the graphic's even-odd winding; SVG clips non-zero unless told.
    if (type == 3)
        return path->windingRule() == 1 ? QStringLiteral("clip-rule=\"evenodd\" ") : QString();
    QString style;
    // Stroke-only elements carry no id, so a graphic written as a fill element plus a stroke
    // element does not repeat it.
    if (type == 0 || type == 2)
        style += QStringLiteral("id=\"%1\" ").arg(qm::sanitizedLiteralStringForSVG(code.identifierOfThing(graphic)));

    const auto *strokeColor = dynamic_cast<const QMColor *>(path->strokeColor().get());
    // A stroke whose item is not a colour is switched off as well.
    if (type == 2 || !strokeColor) {
        style += QStringLiteral("stroke=\"none\" ");
    } else {
        double alpha = 1;
        style += QStringLiteral("stroke=\"%1\" ").arg(QMCodeSVGColor::codeForColor(strokeColor->nsColor(), code, &alpha));
        // Opacity and width are written only when they differ from 1, which is SVG's default for
        // both.
        if (alpha != 1)
            style += QStringLiteral("stroke-opacity=\"%1\" ").arg(QMCodeSVG::prettyFloat2(alpha));
        if (path->strokeWidth() != 1)
            style += QStringLiteral("stroke-width=\"%1\" ").arg(QMCodeSVG::prettyFloat2(path->strokeWidth()));
        // Only beziers have cap and join settings; other shapes keep SVG's butt caps and mitred
        // joins, as do beziers with a value other than 1 or 2.
        if (const auto *bezier = dynamic_cast<const QMBezier *>(path)) {
            if (bezier->lineCapStyle() == 2)
                style += QStringLiteral("stroke-linecap=\"square\" ");
            else if (bezier->lineCapStyle() == 1)
                style += QStringLiteral("stroke-linecap=\"round\" ");
            if (bezier->lineJoinStyle() == 2)
                style += QStringLiteral("stroke-linejoin=\"bevel\" ");
            else if (bezier->lineJoinStyle() == 1)
                style += QStringLiteral("stroke-linejoin=\"round\" ");
            // The limit is written even when the join is not mitred; without it SVG would apply
            // its default of 4.
            style += QStringLiteral("stroke-miterlimit=\"%1\" ").arg(QMCodeSVG::prettyFloat2(bezier->miterLimit()));
        }
        if (path->hasStrokePattern())
            strokePatternWithDash(path->strokePatternDash(), path->strokePatternGap(), path->strokePatternPhase(),
                                  style, code);
    }

    // The order matters: gradients and patterns are tested before the plain colour, and any fill
    // that is neither ends as none, because SVG would otherwise paint it black.
    if (type == 1 || !path->hasFill()) {
        style += QStringLiteral("fill=\"none\" ");
    } else if (path->isFillGradient() || path->isFillPattern()) {
        // The graphic's id is the key to the name of its definition. That entry must be registered
        // before the element is written, since a missing key yields an empty name.
        style += QStringLiteral("fill=\"url(#%1)\" ")
                     .arg(qm::sanitizedLiteralStringForSVG(code.gradientsAndImages().value(code.identifierOfThing(graphic))));
    } else if (const auto *fill = dynamic_cast<const QMColor *>(path->fill().get())) {
        double alpha = 1;
        style += QStringLiteral("fill=\"%1\" ").arg(QMCodeSVGColor::codeForColor(fill->nsColor(), code, &alpha));
        if (alpha != 1)
            style += QStringLiteral("fill-opacity=\"%1\" ").arg(QMCodeSVG::prettyFloat2(alpha));
    } else {
        style += QStringLiteral("fill=\"none\" ");
    }
    // Beziers may wind even-odd; SVG fills non-zero unless told.
    if (type != 1 && path->windingRule() == 1)
        style += QStringLiteral("fill-rule=\"evenodd\" ");

    // The inner shadow wins whenever the element paints a fill. An unfilled graphic of type 0
    // ignores it and may still take its stroke's shadow.
    const QMShadow *inner = shadowItem(path->fillInnerShadow());
    if (inner && (type == 2 || (type == 0 && path->hasFill())))
        style += filterAttribute(code, *inner, "-inner");
    else if (const QMShadow *outer = outerShadowOfElement(*path, type); outer && !code.isOuterShadowOnGroup())
        style += filterAttribute(code, *outer, "-outer");
    return style;
}

// Picks the shadow by what the element paints. For type 0 with a fill, an inner shadow rules out
// any outer one; otherwise the fill's outer shadow goes before the stroke's, which needs a visible
// stroke. Type 1 looks at the stroke's shadow alone, type 2 at the fill's alone, and clip members
// and text get none.
const QMShadow *QMCodeSVGStyle::outerShadowOfElement(const QMPathGraphic &path, int type)
{
    const QMShadow *inner = shadowItem(path.fillInnerShadow());
    const QMShadow *outer = shadowItem(path.fillOuterShadow());
    const QMShadow *stroke = shadowItem(path.strokeShadow());
    switch (type) {
    case 0:
        if (path.hasFill())
            return inner ? nullptr : outer ? outer : path.hasStroke() ? stroke : nullptr;
        return path.hasStroke() ? stroke : nullptr;
    case 1:
        return stroke;
    case 2:
        return inner ? nullptr : outer;
    default:
        return nullptr;
    }
}

QString QMCodeSVGStyle::styleForText(const QMGraphic &graphic, const QMCodeSVG &code)
{
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    if (!path)
        return {};
    QString style = QStringLiteral(" fill=");
    if (const auto *color = dynamic_cast<const QMColor *>(path->fontColor().get())) {
        double alpha = 1;
        style += QStringLiteral("\"%1\" ").arg(QMCodeSVGColor::codeForColor(color->nsColor(), code, &alpha));
        if (alpha != 1)
            style += QStringLiteral("fill-opacity=\"%1\" ").arg(QMCodeSVG::prettyFloat2(alpha));
    } else {
        // Text without a colour is still written but not painted.
        style += QStringLiteral("\"none\" ");
    }
    // One filter per element: the inner one here, the outer one on a wrapping group when both.
    if (const QMShadow *inner = shadowItem(path->textInnerShadow()))
        style += filterAttribute(code, *inner, "-inner");
    else if (const QMShadow *outer = shadowItem(path->textOuterShadow()))
        style += filterAttribute(code, *outer, "-outer");
    // The preset family stays when the graphic has no font, while an empty style or weight leaves
    // its attribute out.
    QString stack = QStringLiteral("Helvetica"), fontStyle, weight;
    if (path->font())
        path->font()->getWebFontStack(&stack, &fontStyle, &weight);
    // Double quotes delimit the attribute itself, so quoted family names switch to single ones.
    stack.replace(QLatin1Char('"'), QLatin1Char('\''));
    style += QStringLiteral("font-family=\"%1\" ").arg(qm::sanitizedLiteralStringForSVG(stack));
    if (!fontStyle.isEmpty())
        style += QStringLiteral("font-style=\"%1\" ").arg(qm::sanitizedLiteralStringForSVG(fontStyle));
    if (!weight.isEmpty())
        style += QStringLiteral("font-weight=\"%1\" ").arg(qm::sanitizedLiteralStringForSVG(weight));
    // There is no blank after the size: the text writer starts each attribute it adds with its
    // own.
    style += QStringLiteral("font-size=\"%1\"").arg(QMCodeSVG::prettyFloat2(path->fontSize()));
    return style;
}

// Appends to the string, which must already end with a blank. With dash 4, gap 2 and phase 1 the
// stroke starts one unit into the pattern: 3 painted, 2 empty, then 4 painted.
void QMCodeSVGStyle::strokePatternWithDash(double dash, double gap, double phase, QString &string, const QMCodeSVG &)
{
    string += QStringLiteral("stroke-dasharray=\"");
    string += QMCodeSVG::prettyFloat2(dash);
    string += QLatin1Char(',');
    string += QMCodeSVG::prettyFloat2(gap);
    string += QStringLiteral("\" stroke-dashoffset=\"%1\" ").arg(QMCodeSVG::prettyFloat2(phase));
}
