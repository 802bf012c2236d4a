/*
 * Turns the fill, stroke, shadows and text of a path graphic into CSS declarations, and into the
 * text and class attribute of its element. The rule starts with the base writer's declarations and
 * adds the rest in sheet order, where a later declaration replaces an earlier one that the browser
 * also understands. Gradients take the longest path: their stops are scaled for the syntax in use
 * and written as an embedded SVG image, several CSS forms and, for some angles, a filter. On the
 * way the writer registers images and raises the generator's flags for the page head and the
 * high-resolution block.
 */
#include "codegen/web/QMCodeHTMLCSS_PathGraphic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QStringList>

#include "codegen/web/QMCodeHTMLCSS.h"
#include "foundation/Base64.h"
#include "foundation/BezierPathGeometry.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMPathGraphic.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMShadow.h"
#include "platform/AffineTransform.h"
#include "platform/BezierPath.h"

namespace {

using Number = QString (*)(double);
const Number cssNumber = &QMCodeHTMLCSS::expressionOfNumber;

// An exact match on the archived name, unlike the dynamic casts elsewhere here, which accept
// subclasses too.
bool isItemOfClass(const QMLibraryItemPtr &item, const char *name)
{
    return item && item->archiveClassName() == QLatin1String(name);
}

// A missing pointer and an item that reports itself null both mean that nothing is to be painted.
bool isNullItem(const QMLibraryItemPtr &item)
{
    return !item || item->isNull();
}

// Whatever is not a colour, a null item included, counts as opaque.
double alphaOfItem(const QMLibraryItemPtr &item)
{
    const auto *color = dynamic_cast<const QMColor *>(item.get());
    return color ? color->nsColor().alpha : 1;
}

// The tolerance matches expressionOfNumber(), which writes three decimals.
bool nearValue(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

// Turns counterclockwise about the origin when y points up: (1, 0) by 90 degrees gives (0, 1).
qm::Point rotatedPoint(qm::Point p, double degrees)
{
    const double t = degrees * M_PI / 180;
    return {p.x * std::cos(t) - p.y * std::sin(t), p.x * std::sin(t) + p.y * std::cos(t)};
}

// How far a/b is from 1; an empty divisor never wins a comparison.
double deviationFromOne(double a, double b)
{
    return b > 0 ? std::fabs(1 - a / b) : std::numeric_limits<double>::infinity();
}

// Each stop brings its own leading comma, so the list can follow an angle or a size directly, and
// an empty list adds nothing.
QString stopList(const QMCodeHTMLCSS_PathGraphic::Steps &steps)
{
    QString text;
    for (const auto &step : steps)
        text += QStringLiteral(", %1 %2%").arg(QMCodeHTMLCSS::expressionOfColor(step->color().get()),
                                               cssNumber(step->location() * 100));
    return text;
}

// The opacity is an attribute of its own because the hex colour has no room for alpha.
QString svgStops(const QMCodeHTMLCSS_PathGraphic::Steps &steps)
{
    QString text;
    for (const auto &step : steps)
        text += QStringLiteral("<stop offset=\"%1%\" stop-color=\"%2\" stop-opacity=\"%3\"/>")
                    .arg(cssNumber(step->location() * 100), QMCodeHTMLCSS::hexExpressionOfColor(step->color().get()),
                         cssNumber(alphaOfItem(step->color())));
    return text;
}

QString svgImageOpening()
{
    return QStringLiteral("<?xml version=\"1.0\" ?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100%\" "
                          "height=\"100%\" preserveAspectRatio=\"none\">");
}

// The rectangle refers to the gradient by the id "g", so both SVG writers below must use that id.
QString svgImageClosing(const QMPathGraphic &g)
{
    return QStringLiteral("<rect x=\"0\" y=\"0\" width=\"%1\" height=\"%2\" fill=\"url(#g)\" /></svg>")
        .arg(cssNumber(g.width()), cssNumber(g.height()));
}

} // namespace

// ---- Element --------------------------------------------------------------------------------------

QString QMCodeHTMLCSS_PathGraphic::classAttributeForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &) const
{
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    // Written for a gradient fill whatever its number of stops; the style block that uses the
    // class is added when a gradient has more than two.
    if (path && dynamic_cast<const QMGradient *>(path->fill().get()))
        return QStringLiteral(" class=\"gradient\"");
    return {};
}

double QMCodeHTMLCSS_PathGraphic::strokeCompensationForGraphic(const QMGraphic &graphic) const
{
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    // Without a stroke colour no border is drawn, so the edges stay put whatever the stroke width
    // says.
    if (!path || isNullItem(path->strokeColor()))
        return 0;
    return path->strokeWidth() / 2;
}

QString QMCodeHTMLCSS_PathGraphic::contentTextForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &) const
{
    const auto *path = dynamic_cast<const QMPathGraphic *>(&graphic);
    if (!path || !path->supportsText())
        return {};
    return qm::sanitizedLiteralStringForHTML(path->text());
}

// ---- Rule -----------------------------------------------------------------------------------------

QString QMCodeHTMLCSS_PathGraphic::cssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    QString text = QMCodeHTMLCSS_RectangularGraphic::cssForGraphic(graphic, code);
    auto *g = dynamic_cast<QMPathGraphic *>(&graphic);
    if (!g)
        return text;
    // Asked through the generator, so that the writer registered for this graphic answers. A
    // stroke 4 wide gives 2.
    const double c = code.strokeCompensationOf(graphic);
    const QMLibraryItemPtr fill = g->fill();

    if (isNullItem(fill)) {
        text += code.line(QStringLiteral("background: none;"));
    } else if (isItemOfClass(fill, "QMColor")) {
        // A browser that cannot read rgba() ignores the second declaration and keeps this opaque
        // one, so the order of the two matters.
        if (alphaOfItem(fill) != 1)
            text += code.line(QStringLiteral("background: %1; /* fallback */")
                                  .arg(QMCodeHTMLCSS::expressionOfColor(fill.get(), true)));
        text += code.line(QStringLiteral("background: %1;").arg(QMCodeHTMLCSS::expressionOfColor(fill.get())));
    } else if (isItemOfClass(fill, "QMGradient")) {
        text += generateGradientCodeForPathGraphic(*g, code);
    } else if (isItemOfClass(fill, "QMImage")) {
        const auto image = std::dynamic_pointer_cast<QMImage>(fill);
        if (image) {
            // Registering the image here, in the first pass over the rules, is also what makes
            // cssCode() add the 2x block in time.
            code.addToResourcesImage(image);
            text += code.line(QStringLiteral("background-image: url(%1);")
                                  .arg(QMCode::urlForImage(*image, 1, code.isWebTarget())));
        }
        // CSS measures the position from the inner edge of the border, which lies half a stroke
        // inside the shape's edge, hence the subtraction. An offset of 10 with a stroke 4 wide
        // gives 8.
        const QString position = QStringLiteral("background-position: %1px %2px;")
                                     .arg(cssNumber(std::ceil(g->displayFillPatternOffsetX() - c)),
                                          cssNumber(std::ceil(g->displayFillPatternOffsetY() - c)));
        // Types 1 and 2 tile and type 0 draws the image once. Type 2 gets no position, since a
        // pattern fixed to the background has no counterpart here and is reported instead.
        switch (g->fillPatternType()) {
        case 2:
            text += code.line(QStringLiteral("background-repeat: repeat;"));
            code.addWarning(QStringLiteral("Background setting 'Fixed to background' is not supported."), graphic);
            break;
        case 1:
            text += code.line(QStringLiteral("background-repeat: repeat;"));
            text += code.line(position);
            break;
        case 0:
            text += code.line(QStringLiteral("background-repeat: no-repeat;"));
            text += code.line(position);
            break;
        default:
            text += code.line(position);
            break;
        }
    }

    if (isNullItem(g->strokeColor())) {
        text += code.line(QStringLiteral("border: none;"));
    } else {
        const double x = g->displayX();
        // The width is the distance between the rounded outer and inner positions of the left
        // edge, not the rounded stroke width. A stroke of 1.5 gives 2 at x 10 (11 - 9) but 1 at x
        // 10.5 (11 - 10).
        const double border = std::ceil(x + c - 0.5) - std::ceil(x - c - 0.5);
        text += code.line(QStringLiteral("border: %1px solid %2;")
                              .arg(cssNumber(border), QMCodeHTMLCSS::expressionOfColor(g->strokeColor().get())));
    }
    if (g->hasStroke() && !isNullItem(g->strokeShadow()))
        code.addWarning(QStringLiteral("Stroke shadows are not supported."), graphic);

    // Inner and outer shadow are collected first because box-shadow is a single property: a second
    // declaration would replace the first instead of adding to it.
    QStringList shadows;
    const auto shadowColor = [](const QMShadow &shadow) {
        return QMCodeHTMLCSS::expressionOfNSColor(shadow.nsShadow().color);
    };
    if (g->hasFill()) {
        // The vertical offset changes sign because CSS counts y downward. With c = 2, offsets 5
        // and -3 are written as 3px and 5px.
        if (const auto *inner = dynamic_cast<const QMShadow *>(g->fillInnerShadow().get()))
            shadows << QStringLiteral("%1px %2px %3px 0 %4 inset")
                           .arg(cssNumber(inner->xOffset() - c), cssNumber(c - inner->yOffset()),
                                cssNumber(inner->blurRadius()), shadowColor(*inner));
        if (const auto *outer = dynamic_cast<const QMShadow *>(g->fillOuterShadow().get())) {
            // CSS casts the shadow of the whole box however transparent its fill is, so the fill
            // is examined for a warning: the colour's alpha, the alpha of a gradient's main
            // colours, or an image file at 1x or 2x that is not solid.
            bool opaque = true;
            if (g->isFillColor()) {
                opaque = nearValue(alphaOfItem(fill), 1);
            } else if (const auto *gradient = dynamic_cast<const QMGradient *>(fill.get())) {
                for (const auto &step : gradient->sortedMainColors())
                    opaque = opaque && nearValue(alphaOfItem(step->color()), 1);
            }
            bool transparentImage = false;
            if (const auto *image = dynamic_cast<const QMImage *>(fill.get()); image && g->isFillImage())
                for (double scale : {1.0, 2.0})
                    if (image->hasImageWithScale(scale))
                        if (const auto resource = image->imageResourceWithScale(scale); resource && !resource->isSolid())
                            transparentImage = true;
            if (!opaque || transparentImage)
                code.addWarning(QStringLiteral("Outer shadow doesn't take transparency of the shape into account."),
                                graphic);
            if (c > 0)
                code.addWarning(QStringLiteral("Outer shadow of shape is not fully supported when there is a stroke set."),
                                graphic);
            const auto sign = [](double v) { return v >= 0 ? 1.0 : -1.0; };
            // The border box that casts the shadow already reaches c beyond the shape, so the
            // offset is shortened by c and stops at 0 rather than changing direction. With c = 2,
            // an xOffset of 5 gives 3 and one of 1 gives 0.
            const double xOffset = outer->xOffset(), yOffset = outer->yOffset();
            double dx = xOffset - c * sign(xOffset);
            if (sign(dx) != sign(xOffset))
                dx = 0;
            // The same shortening with y turned over, so here an equal sign means that the offset
            // was used up. With c = 2, a yOffset of -3 gives 1 and one of -1 gives 0.
            double dy = c * sign(yOffset) - yOffset;
            if (sign(dy) == sign(yOffset))
                dy = 0;
            shadows << QStringLiteral("%1px %2px %3px 0 %4")
                           .arg(cssNumber(dx), cssNumber(dy), cssNumber(outer->blurRadius()), shadowColor(*outer));
        }
    }
    if (!shadows.isEmpty()) {
        const QString joined = shadows.join(QStringLiteral(", "));
        text += code.line(QStringLiteral("-webkit-box-shadow: %1;").arg(joined));
        text += code.line(QStringLiteral("   -moz-box-shadow: %1;").arg(joined));
        text += code.line(QStringLiteral("        box-shadow: %1;").arg(joined));
        code.addWarning(QStringLiteral("Shadow is not supported by IE 8 and older."), graphic);
    }

    // What follows styles text, so a graphic without it ends here and carries no font
    // declarations.
    if (!g->hasTextContent())
        return text;
    if (const auto *shadow = dynamic_cast<const QMShadow *>(g->textOuterShadow().get())) {
        text += code.line(QStringLiteral("text-shadow: %1px %2px %3px %4;")
                              .arg(cssNumber(shadow->xOffset()), cssNumber(-shadow->yOffset()),
                                   cssNumber(shadow->blurRadius()), shadowColor(*shadow)));
        code.addWarning(QStringLiteral("Shadow of text is not supported by IE 9 and older"), graphic);
        if (!nearValue(alphaOfItem(g->fontColor()), 1))
            code.addWarning(QStringLiteral("Text shadow doesn't take text opacity into account."), graphic);
    }
    if (!isNullItem(g->textInnerShadow()))
        code.addWarning(QStringLiteral("Inner shadow of text is not supported by CSS"), graphic);
    text += code.line(QStringLiteral("font-size: %1px;").arg(cssNumber(g->fontSize())));
    QString alignment;
    switch (g->horizontalAlignment()) {
    case 1: alignment = QStringLiteral("right"); break;
    case 2: alignment = QStringLiteral("center"); break;
    case 3: alignment = QStringLiteral("justify"); break;
    case 4: alignment = QStringLiteral("!NaturaltextAlignmentCodeGenError!"); break;
    default: alignment = QStringLiteral("left"); break;
    }
    text += code.line(QStringLiteral("text-align: %1;").arg(alignment));
    QString stack, style, weight;
    if (g->font())
        g->font()->getWebFontStack(&stack, &style, &weight);
    // An empty style or weight is left out, and the element then keeps the inherited value.
    if (!style.isEmpty())
        text += code.line(QStringLiteral("font-style: %1;").arg(style));
    if (!weight.isEmpty())
        text += code.line(QStringLiteral("font-weight: %1;").arg(weight));
    text += code.line(QStringLiteral("font-family: %1;").arg(stack));
    text += code.line(QStringLiteral("color: %1;").arg(QMCodeHTMLCSS::expressionOfColor(g->fontColor().get())));
    // CSS lists the vertical padding first. Insets of 8 across and 4 down give "4px 8px", a single
    // one is paired with 0, and two zeros write nothing.
    const double insetH = g->textInsetHorizontal(), insetV = g->textInsetVertical();
    if (insetH != 0 && insetV != 0)
        text += code.line(QStringLiteral("padding: %1px %2px;").arg(cssNumber(insetV), cssNumber(insetH)));
    else if (insetH != 0)
        text += code.line(QStringLiteral("padding: 0 %1px;").arg(cssNumber(insetH)));
    else if (insetV != 0)
        text += code.line(QStringLiteral("padding: %1px 0;").arg(cssNumber(insetV)));
    return text;
}

// Answers with an empty text unless the fill is an image with a 2x bitmap, which tells cssCode()
// to leave the selector out as well.
QString QMCodeHTMLCSS_PathGraphic::highResCssForGraphic(QMGraphic &graphic, QMCodeHTMLCSS &code) const
{
    const auto *g = dynamic_cast<const QMPathGraphic *>(&graphic);
    if (!g || !isItemOfClass(g->fill(), "QMImage"))
        return {};
    const auto image = std::dynamic_pointer_cast<QMImage>(g->fill());
    if (!image)
        return {};
    code.addToResourcesImage(image);
    const qm::Image twice = image->nsImageWithScale(2);
    if (twice.isNull())
        return {};
    // The 2x bitmap's size in points.
    const double ratio = twice.scale() > 0 ? twice.scale() : 2;
    // Without this size the browser would show the larger bitmap at its pixel size. One of 200 by
    // 80 pixels at scale 2 is written as 100px 40px and covers the area of the plain image.
    const qm::Size size(twice.pixelsWide() / ratio, twice.pixelsHigh() / ratio);
    QString text = code.line(QStringLiteral("background-image: url(%1);").arg(QMCode::urlForImage(*image, 2, true)));
    text += code.line(QStringLiteral("background-size: %1px %2px;").arg(cssNumber(size.width), cssNumber(size.height)));
    return text;
}

// ---- Gradients ------------------------------------------------------------------------------------

QMCodeHTMLCSS_PathGraphic::Steps QMCodeHTMLCSS_PathGraphic::gradientStepsForPathGraphic(QMPathGraphic &graphic,
                                                                                       double offset, double ratio,
                                                                                       QMCodeHTMLCSS &code)
{
    // Builds new steps from the gradient's main colours, inserts uneven midpoints and maps each
    // location to location * ratio + offset. Ratio 0.5 with offset 0.25 moves stops at 0 and 1 to
    // 0.25 and 0.75; without a gradient the list is empty.
    Steps steps;
    const auto *gradient = dynamic_cast<const QMGradient *>(graphic.fill().get());
    if (!gradient)
        return steps;
    const QMGradient::StepList main = gradient->sortedMainColors();
    // The filter written for some angles knows two colours, so more of them need the page's style
    // block. Reaching this from the rules is why the sheet is generated before the page head.
    if (main.size() > 2)
        code.requestGradientMultistopDeclaration();
    const auto &linearity = gradient->linearitySteps();
    const auto all = gradient->allGradientColors();
    // Dereferences the list, so it may be called only after all has been tested and the index
    // checked, as the condition in the loop does.
    const auto colorAt = [&all](std::size_t i) { return QMGradient::colorOfItem((*all)[i]->color()); };
    // The canvas clamps stops to the gradient's ends; CSS would place them beyond.
    const auto stepOf = [](const QMGradientStep &step) {
        return QMGradientStep::gradientColorWithColor(step.color(), std::clamp(step.location(), 0.0, 1.0));
    };
    for (std::size_t i = 0; i < main.size(); ++i) {
        steps.push_back(stepOf(*main[i]));
        // A midpoint at 0.5 is what CSS does between two stops anyway and needs no stop of its
        // own.
        if (i >= linearity.size() || !linearity[i] || std::fabs(linearity[i]->location() - 0.5) < 0.001)
            continue;
        // The full list alternates main colours and midpoints: main colour i is at 2i, the
        // midpoint after it at 2i + 1. With three main colours it has five entries, so i = 2 fails
        // the range test. Between two equal colours no midpoint is added.
        if (all && 2 * i + 2 < all->size() && !(colorAt(2 * i) == colorAt(2 * i + 2)))
            steps.push_back(stepOf(*(*all)[2 * i + 1]));
    }
    // Mapping comes after clamping, so a result may lie outside 0 to 1 when the gradient starts or
    // ends beyond the measured length. New step objects are made rather than changing those of the
    // library.
    for (auto &step : steps)
        step = QMGradientStep::gradientColorWithColor(step->color(), step->location() * ratio + offset);
    // Stops at one location keep their order, so hard edges stay where they are; a negative
    // ratio runs the gradient backwards, and its stops with it.
    if (ratio < 0)
        std::reverse(steps.begin(), steps.end());
    // The sort must be stable, or two stops at one location could change places and swap the
    // colours of a hard edge.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto &a, const auto &b) { return a->location() < b->location(); });
    return steps;
}

QString QMCodeHTMLCSS_PathGraphic::generateGradientCodeForPathGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code)
{
    auto *g = &graphic;
    const double W = g->width(), H = g->height();
    // A box without area at the written precision has no gradient; its percentages would
    // divide by zero.
    if (!(W >= 0.001) || !(H >= 0.001))
        return {};
    const int type = g->fillGradientType();
    // Both centres are measured from the middle of the box with y up. Adding W/2 to x and taking y
    // from H/2 gives coordinates from the top-left corner: (0, 0) in a box of 100 by 60 becomes
    // (50, 30).
    const qm::Point S = g->fillGradientStartCenter(), E = g->fillGradientEndCenter();
    const double rs = g->fillGradientStartRadius(), re = g->fillGradientEndRadius();
    const std::optional<qm::BezierPath> path = g->drawingPathInShape();

    double A = g->fillGradientAngle();
    Steps base;
    // Type 2 runs between two points, whereas CSS takes an angle and spreads 0% to 100% over the
    // whole shape. The angle is therefore derived from the points, and the path is turned by it so
    // that the width of its bounds is the length along the gradient.
    if (type == 2) {
        A = std::atan2(E.y - S.y, E.x - S.x) * 180 / M_PI;
        qm::Rect bounds;
        if (path)
            bounds = path->transformed(qm::AffineTransform::rotation(-A * M_PI / 180)).bounds();
        const double bw = bounds.size.width;
        // The test is written so that NaN fails it too, and it guards the divisions by bw below.
        if (!(bw >= 0.001))
            return {};
        // Start and end are projected on the gradient's direction and expressed as parts of that
        // length. With bw 200, s -50 and e 50 the offset is 0.25 and the ratio 0.5, so the colours
        // run from 25% to 75%.
        const double s = rotatedPoint(S, -A).x, e = rotatedPoint(E, -A).x;
        base = gradientStepsForPathGraphic(*g, (s + bw / 2) / bw, (e - s) / bw, code);
    } else if (type == 0 || type == 1) {
        // The base stops of types 0 and 1 stay at their own locations; the radial branch scales a
        // second list for its CSS form.
        base = gradientStepsForPathGraphic(*g, 0, 1, code);
    }

    // Returns the word of the first table angle within 0.001 of the given one, else the fallback
    // text.
    const auto keyword = [](double angle, std::initializer_list<std::pair<double, const char *>> table,
                            const QString &otherwise) {
        for (const auto &[value, word] : table)
            if (nearValue(angle, value))
                return QString::fromLatin1(word);
        return otherwise;
    };
    // The prefixed syntax names the side where the gradient starts and counts angles
    // counterclockwise from the right, as A does, so A goes in unchanged.
    const QString legacyAngle = keyword(A, {{-90, "top"}, {0, "left"}, {90, "bottom"}, {180, "right"}},
                                        cssNumber(A) + QStringLiteral("deg"));
    const QString legacyStops = stopList(base);
    qm::Point L, R;
    if (path)
        qm::getLeftMostPoint(*path, &L, &R, A);
    // The end points come in the coordinates of the path; subtracting the graphic's origin makes
    // them relative to its box, as the percentages below require.
    L = {L.x - g->x(), L.y - g->y()};
    R = {R.x - g->x(), R.y - g->y()};
    // The percentages count from the top, so y is taken from 100: a point on the bottom edge, at
    // L.y 0, becomes 100%.
    const QString webkitPoints =
        keyword(g->fillGradientAngle(),
                {{-90, "left top, left bottom"}, {0, "left top, right top"}, {90, "left bottom, left top"},
                 {180, "right top, left top"}},
                QStringLiteral("%1% %2%, %3% %4%")
                    .arg(cssNumber(L.x * 100 / W), cssNumber(100 - L.y * 100 / H), cssNumber(R.x * 100 / W),
                         cssNumber(100 - R.y * 100 / H)));
    QString webkitStops;
    // This syntax puts the location before the colour, the reverse of stopList(), so it needs a
    // list of its own.
    for (const auto &step : base)
        webkitStops += QStringLiteral(", color-stop(%1%, %2)")
                           .arg(cssNumber(step->location() * 100), QMCodeHTMLCSS::expressionOfColor(step->color().get()));
    // The standard syntax counts clockwise from the top and names the side where the gradient
    // ends. A = 0, left to right, becomes 90 and "to right"; A = -90 becomes 180 and "to bottom".
    const QString standardAngle =
        keyword(90 - A, {{-90, "to left"}, {0, "to top"}, {90, "to right"}, {180, "to bottom"}},
                cssNumber(90 - A) + QStringLiteral("deg"));

    QString text;
    if (type == 1) {
        if (std::fabs(S.x - E.x) >= 0.001 || std::fabs(S.y - E.y) >= 0.001)
            code.addWarning(QStringLiteral("Circular gradient with dislocated centers is only supported by old "
                                           "versions of Safari"),
                            graphic);
        // The colours span the ring between the two circles, dr wide, and the larger circle
        // provides the centre. P is that centre measured from the bottom-left corner of the box.
        const double dr = std::fabs(re - rs), rmax = std::max(rs, re);
        const qm::Point C = re >= rs ? E : S;
        const qm::Point P(C.x + W / 2, C.y + H / 2);
        const double corners[] = {std::hypot(P.x, P.y), std::hypot(P.x, P.y - H), std::hypot(P.x - W, P.y - H),
                                  std::hypot(P.x - W, P.y)};
        const double dc = *std::min_element(std::begin(corners), std::end(corners));
        const double df = *std::max_element(std::begin(corners), std::end(corners));
        const double sides[] = {P.x, P.y, W - P.x, H - P.y};
        const double ds = *std::min_element(std::begin(sides), std::end(sides));
        const double dS = *std::max_element(std::begin(sides), std::end(sides));
        // CSS sizes a circle by keyword, so one is picked whose distance suits the radii. A
        // candidate replaces the current choice when it is closer to the larger radius than dr is
        // to the current distance. For a centred radius of 50 in a box of 100 by 100,
        // closest-corner (70.7, off by 0.29) holds against farthest-corner (0.41) and then yields
        // to closest-side (50, off by 0).
        QString size = QStringLiteral("closest-corner");
        double d = dc;
        if (deviationFromOne(dr, dc) > deviationFromOne(df, rmax)) {
            size = QStringLiteral("farthest-corner");
            d = df;
        }
        if (deviationFromOne(dr, d) > deviationFromOne(ds, rmax)) {
            size = QStringLiteral("closest-side");
            d = ds;
        }
        if (deviationFromOne(dr, d) > deviationFromOne(dS, rmax)) {
            size = QStringLiteral("farthest-side");
            d = dS;
        }
        // A centre on the box's edge or corner leaves no size to measure the stops in.
        if (!(d >= 0.001))
            return {};
        const double ratio = dr / d;
        const QString centre = QStringLiteral("%1% %2%").arg(cssNumber(P.x * 100 / W), cssNumber(100 - P.y * 100 / H));
        // Stops are measured in parts of the chosen distance d. Radii 10 and 50 with d = 50 give
        // offset 0.2 and ratio 0.8, so 20% to 100%. When the start circle is the larger one the
        // ratio is negative and the colours run inward: 50 to 0 gives 100% down to 0%.
        const QString radialStops = stopList(gradientStepsForPathGraphic(*g, rs / d, re > rs ? ratio : -ratio, code));
        // The shorthand resets the other background properties, so it has to come before them.
        // Browsers that understand none of the following forms keep this SVG image.
        text += code.line(QStringLiteral("background: url(data:image/svg+xml;base64,%1);")
                              .arg(svgRadialGradientForGraphic(*g, code)));
        // Holds when the smaller circle lies within the larger one. Otherwise the keyword forms,
        // which know a single centre, are left out, and the SVG and two-circle forms remain.
        if (dr >= std::hypot(E.x - S.x, E.y - S.y)) {
            for (const char *prefix : {"-webkit-", "   -moz-", "    -ms-", "     -o-"})
                text += code.line(QStringLiteral("background-image: %1radial-gradient(%2, circle %3%4);")
                                      .arg(QLatin1String(prefix), centre, size, radialStops));
            text += code.line(
                QStringLiteral("background-image: radial-gradient(circle %1 at %2%3);").arg(size, centre, radialStops));
        }
        // This form takes both circles in pixels from the top-left corner, so it uses the unscaled
        // base stops. Standing last, it wins in browsers that know it.
        text += code.line(QStringLiteral("background-image: -webkit-gradient(radial, %1 %2, %3, %4 %5, %6%7);")
                              .arg(cssNumber(S.x + W / 2), cssNumber(H / 2 - S.y), cssNumber(rs),
                                   cssNumber(E.x + W / 2), cssNumber(H / 2 - E.y), cssNumber(re), webkitStops));
    } else {
        // The order again runs from fallback to preferred form: SVG image, old WebKit syntax,
        // prefixed syntax, then the standard one, which wins wherever it is understood.
        text += code.line(QStringLiteral("background: url(data:image/svg+xml;base64,%1);")
                              .arg(svgLinearGradientForGraphic(*g, code)));
        text += code.line(QStringLiteral("background-image: -webkit-gradient(linear, %1%2);").arg(webkitPoints, webkitStops));
        for (const char *prefix : {"-webkit-", "   -moz-", "    -ms-", "     -o-"})
            text += code.line(QStringLiteral("background-image: %1linear-gradient(%2%3);")
                                  .arg(QLatin1String(prefix), legacyAngle, legacyStops));
        text += code.line(QStringLiteral("background-image:         linear-gradient(%1%2);").arg(standardAngle, legacyStops));
        // The filter draws horizontally (1) or vertically (0) and nothing in between, so a slanted
        // gradient gets none.
        int filterType = -1;
        if (nearValue(A, 0) || nearValue(A, 180))
            filterType = 1;
        else if (nearValue(A, -90) || nearValue(A, 90))
            filterType = 0;
        if (filterType >= 0 && !base.empty()) {
            QMLibraryItemPtr start = base.front()->color(), end = base.back()->color();
            // The filter starts at the left or the top. Gradients running from the right (180) or
            // the bottom (90) therefore exchange their end colours.
            if (nearValue(A, 180) || nearValue(A, 90))
                std::swap(start, end);
            text += code.line(QStringLiteral("filter: progid:DXImageTransform.Microsoft.gradient(startColorstr='%1', "
                                             "endColorstr='%2', GradientType=%3);")
                                  .arg(QMCodeHTMLCSS::hexExpressionOfColor(start.get()),
                                       QMCodeHTMLCSS::hexExpressionOfColor(end.get()))
                                  .arg(filterType));
        }
    }
    // Comes after the background shorthand, which would otherwise set the repetition back to its
    // default.
    text += code.line(QStringLiteral("background-repeat: no-repeat;"));
    return text;
}

QString QMCodeHTMLCSS_PathGraphic::svgLinearGradientForGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code)
{
    QMPathGraphic *g = &graphic;
    const double W = g->width(), H = g->height();
    // The stops keep their own locations here, because the end points of the SVG line already
    // carry the extent that the CSS form needs offset and ratio for.
    const Steps steps = gradientStepsForPathGraphic(*g, 0, 1, code);
    qm::Point p1, p2;
    if (g->fillGradientType() == 2) {
        // The centres give box coordinates already.
        const qm::Point S = g->fillGradientStartCenter(), E = g->fillGradientEndCenter();
        p1 = {S.x + W / 2, H / 2 - S.y};
        p2 = {E.x + W / 2, H / 2 - E.y};
    } else {
        // The path is turned and shifted so that the gradient runs along x; the middles of the
        // left and right edges of its bounds are then its ends. The helper back() undoes both
        // steps. A box of 100 by 100 at the origin with angle 0 gives (0, 50) to (100, 50).
        const double A = g->fillGradientAngle();
        const qm::AffineTransform t = qm::AffineTransform::concat(qm::AffineTransform::rotationDegrees(A),
                                                                  qm::AffineTransform::translation(-W / 2, -H / 2));
        qm::Rect bounds;
        if (const auto path = g->drawingPathInShape())
            bounds = path->transformed(t).bounds();
        // Turning by -A also suits SVG, where y points down: at angle 90 the direction (1, 0)
        // becomes (0, -1), which is upward in the image.
        const auto back = [&](qm::Point p) { return rotatedPoint({p.x + W / 2, p.y + H / 2}, -A); };
        p1 = back({bounds.minX(), bounds.midY()});
        p2 = back({bounds.maxX(), bounds.midY()});
        p1 = {p1.x - g->x(), p1.y - g->y()};
        p2 = {p2.x - g->x(), p2.y - g->y()};
    }
    const QString svg =
        svgImageOpening()
        + QStringLiteral("<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"%1\" y1=\"%2\" x2=\"%3\" "
                         "y2=\"%4\">")
              .arg(cssNumber(p1.x), cssNumber(p1.y), cssNumber(p2.x), cssNumber(p2.y))
        + svgStops(steps) + QStringLiteral("</linearGradient>") + svgImageClosing(*g);
    return qm::stringByEncodingBase64(svg);
}

QString QMCodeHTMLCSS_PathGraphic::svgRadialGradientForGraphic(QMPathGraphic &graphic, QMCodeHTMLCSS &code)
{
    QMPathGraphic *g = &graphic;
    const double W = g->width(), H = g->height();
    const qm::Point S = g->fillGradientStartCenter(), E = g->fillGradientEndCenter();
    const double rs = g->fillGradientStartRadius(), re = g->fillGradientEndRadius();
    const qm::Point s(S.x + W / 2, H / 2 - S.y), e(E.x + W / 2, H / 2 - E.y);
    // SVG paints from a focal point out to one circle, so the larger circle becomes that circle
    // and the centre of the smaller one the focus.
    const bool reversed = re < rs;
    const qm::Point centre = reversed ? s : e, focal = reversed ? e : s;
    // With the roles exchanged the colours must run the other way: offset 1 and ratio -1 move a
    // stop at 0 to 1 and one at 0.25 to 0.75.
    const Steps steps = reversed ? gradientStepsForPathGraphic(*g, 1, -1, code) : gradientStepsForPathGraphic(*g, 0, 1, code);
    const QString svg =
        svgImageOpening()
        + QStringLiteral("<radialGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" cx=\"%1\" cy=\"%2\" fx=\"%3\" "
                         "fy=\"%4\"  r=\"%5\">")
              .arg(cssNumber(centre.x), cssNumber(centre.y), cssNumber(focal.x), cssNumber(focal.y),
                   cssNumber(reversed ? rs : re))
        + svgStops(steps) + QStringLiteral("</radialGradient>") + svgImageClosing(*g);
    return qm::stringByEncodingBase64(svg);
}
