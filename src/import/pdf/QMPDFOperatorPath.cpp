/*
 * Carries out the operators that build the current path, paint it or clip with it. Construction
 * operators pop points and extend the path held by the content. Painting operators finalize and
 * discard that path, then turn it into layers carrying copies of the current paints. A stroke
 * joins the layer of the fill before it where it can, so the order in which layers are added
 * matters: several functions here look at the last one. Malformed input is logged, reported as a
 * parse failure and skipped, and import goes on.
 */
#include <cmath>

#include "foundation/PolygonClipper.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFBridge.h"
#include "import/pdf/QMPDFContent.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFOperator.h"
#include "import/pdf/QMPDFPage.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFShading.h"
#include "import/pdf/QMPDFTilingPattern.h"

namespace {

bool pointIsFinite(qm::Point p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Skips what file data got wrong, and says so.
void pathOperatorFailed(QMPDFContent &content, const QString &message)
{
    QMPDFLogImportError(message);
    content.reportParseFailure();
}

// l, c, v and y need a current point; numbers out of range leave the path as it is.
bool canExtendPath(QMPDFContent &content, std::initializer_list<qm::Point> points)
{
    // Callers have popped their operands already, so a refusal leaves none behind. One bad point
    // rejects the whole segment.
    for (qm::Point p : points) {
        if (!pointIsFinite(p)) {
            pathOperatorFailed(content, QStringLiteral("Path point out of range ignored."));
            return false;
        }
    }
    if (!content.hasCurrentPoint()) {
        pathOperatorFailed(content, QStringLiteral("Path segment without a current point ignored."));
        return false;
    }
    return true;
}

void pathMoveTo(QMPDFContent &content)
{
    qm::Point p = content.popPoint();
    if (pointIsFinite(p))
        content.currentPath().moveTo(p);
    else
        pathOperatorFailed(content, QStringLiteral("Path point out of range ignored."));
}

void pathLineTo(QMPDFContent &content)
{
    qm::Point p = content.popPoint();
    if (canExtendPath(content, {p}))
        content.currentPath().lineTo(p);
}

void pathCurveTo(QMPDFContent &content)
{
    // Points come off the stack in reverse order, and the declarators run left to right, so the
    // end point is read first. curveTo also takes the end point first, then the two control
    // points.
    qm::Point p3 = content.popPoint(), p2 = content.popPoint(), p1 = content.popPoint();
    if (canExtendPath(content, {p1, p2, p3}))
        content.currentPath().curveTo(p3, p1, p2);
}

void pathCurveFirstStraightTo(QMPDFContent &content)
{
    qm::Point p3 = content.popPoint(), p2 = content.popPoint();
    // v gives no first control point; the current point serves as one. It is read only after
    // canExtendPath has made sure that it exists.
    if (canExtendPath(content, {p2, p3}))
        content.currentPath().curveTo(p3, content.currentPath().currentPoint(), p2);
}

void pathCurveLastStraightTo(QMPDFContent &content)
{
    qm::Point p3 = content.popPoint(), p1 = content.popPoint();
    // y gives no second control point, so the end point is used twice.
    if (canExtendPath(content, {p1, p3}))
        content.currentPath().curveTo(p3, p1, p3);
}

void pathClose(QMPDFContent &content)
{
    // Unlike l or c, closing without a current point is ignored silently.
    if (content.hasCurrentPoint())
        content.currentPath().closePath();
}

void pathRect(QMPDFContent &content)
{
    qm::Rect r = content.popRect();
    // The far corner is checked too, since finite parts can overflow when added: 1e308 + 1e308 is
    // infinite.
    if (!pointIsFinite(r.origin) || !std::isfinite(r.size.width) || !std::isfinite(r.size.height) ||
        !std::isfinite(r.origin.x + r.size.width) || !std::isfinite(r.origin.y + r.size.height)) {
        pathOperatorFailed(content, QStringLiteral("Rectangle out of range ignored."));
        return;
    }
    qm::BezierPath &path = content.currentPath();
    // Starting with moveTo means that re needs no current point. For 0 0 10 5 re the corners are
    // (0,0), (10,0), (10,5) and (0,5), and then the subpath is closed.
    path.moveTo(r.origin);
    path.lineTo({r.origin.x + r.size.width, r.origin.y});
    path.lineTo({r.origin.x + r.size.width, r.origin.y + r.size.height});
    path.lineTo({r.origin.x, r.origin.y + r.size.height});
    path.closePath();
}

// The path as filled, before a mesh's average colour is kept to the mesh's outline.
std::optional<qm::BezierPath> fillWithRule(QMPDFContent &content, qm::WindingRule rule)
{
    if (!content.isCurrentPathDefined()) {
        pathOperatorFailed(content, QStringLiteral("Fill without a current path ignored."));
        return std::nullopt;
    }
    auto layer = QMPDFBezierLayer::layer();
    std::optional<qm::BezierPath> path = content.finalizeCurrentPathAndDiscard(true);
    // A copy, because the layer keeps it and the code below may change its opacity and colour. The
    // state's own fill must stay as it is for the next path.
    std::shared_ptr<QMPDFPaint> fill = content.graphicsState()->fill()->copy();
    // A tiling pattern of shapes: its cells repeated over the area, or their average colour
    // where the page cannot hold that many graphics. A cell of one image stays an image fill.
    if (path && fill->isPattern() && !fill->patternImageLayer() && !fill->patternFrame().isNull()) {
        // Set before tiledLayer, which is handed this path as the area to cover.
        path->setWindingRule(rule);
        if (std::shared_ptr<QMPDFGroupLayer> tiled = QMPDFTilingPattern::tiledLayer(content, *fill, *path)) {
            tiled->setShadow(content.shadow());
            content.addLayer(std::move(tiled));
            return path;
        }
        if (content.page())
            content.page()->reportLimitedSupport(QStringLiteral("Tiling Patterns"));
        // Taken while the copy still has its pattern colour space, which is replaced two lines on.
        // The average's alpha goes into the opacity, so the colour itself gets alpha 1: opacity
        // 0.8 and alpha 0.5 give 0.4. Without an average the opacity becomes 0 and nothing shows.
        // The ordinary fill below then places the layer.
        std::optional<qm::Color> average = QMPDFTilingPattern::averageColor(*fill);
        fill->setOpacity(fill->opacity() * (average ? average->alpha : 0));
        fill->setColorSpace(QMPDFColorSpace::deviceRGB());
        if (average)
            fill->setSolidColor(QMPDFColor(QMPDFColorSpace::deviceRGB(), {average->red, average->green, average->blue}, 1));
    }
    if (path) {
        path->setWindingRule(rule);
        // A fill alone has no line. The stroke operators put the real width in when they take over
        // this layer.
        path->setLineWidth(0);
        if (const std::optional<qm::BezierPath> &outline = fill->shadingOutline()) {
            // Where path and outline do not meet, an empty path is used rather than the whole one,
            // which would spread the colour outside the mesh. The result is a new path, so its
            // width has to be cleared again.
            qm::BezierPath covered = qm::pathFromIntersectionWithPath(*path, *outline).value_or(qm::BezierPath());
            covered.setLineWidth(0);
            if (std::shared_ptr<QMPDFGroupLayer> picture = QMPDFShading::meshLayer(*fill, covered)) {
                picture->setShadow(content.shadow());
                content.addLayer(std::move(picture));
                // Returns the whole path and not the covered part, so that a stroke follows the
                // full shape.
                return path;
            }
            layer->setPath(std::move(covered));
        } else {
            layer->setPath(*path);
        }
    }
    layer->setFill(std::move(fill));
    layer->setShadow(content.shadow());
    content.addLayer(std::move(layer));
    return path;
}

void pathFill(QMPDFContent &content)
{
    fillWithRule(content, qm::WindingRule::NonZero);
}

void pathFillEvenOdd(QMPDFContent &content)
{
    fillWithRule(content, qm::WindingRule::EvenOdd);
}

// A width of 0 asks for the thinnest line the device draws: one pixel of the canvas at its
// natural size, a point. Thinner positive widths draw that wide too, as readers draw them.
constexpr double kHairlineWidth = 1;

// Gives the target its stroke, and adds it to the content unless placed says that it is there
// already; adding it again would draw it twice. A path width of 0.25 becomes 1, and 3 stays 3. A
// path that is empty, or still has width 0, gets no stroke.
void strokeTarget(QMPDFContent &content, const std::shared_ptr<QMPDFBezierLayer> &target, bool placed)
{
    const double width = target->path().lineWidth();
    if ((content.graphicsState()->lineWidth() == 0 || (width > 0 && width < kHairlineWidth)) &&
        !target->path().isEmpty()) {
        qm::BezierPath path = target->path();
        path.setLineWidth(kHairlineWidth);
        target->setPath(std::move(path));
    }
    if (target->path().lineWidth() > 0 && !target->path().isEmpty())
        target->setStroke(content.graphicsState()->stroke()->copy());
    // Added only now, when its path and stroke are complete.
    if (!placed)
        content.addLayer(target);
}

void pathStroke(QMPDFContent &content)
{
    if (!content.isCurrentPathDefined()) {
        pathOperatorFailed(content, QStringLiteral("Stroke without a current path ignored."));
        return;
    }
    // Fetched before this stroke adds a layer of its own, so it is whatever was drawn last.
    auto previous = std::dynamic_pointer_cast<QMPDFBezierLayer>(content.lastLayer());
    std::optional<qm::BezierPath> path = content.finalizeCurrentPathAndDiscard(true);
    if (previous && !previous->stroke() && path && QMBezierPathIsEqual(*path, previous->path(), 0)) {
        // The fill of the same path takes the stroke: one layer for both.
        qm::BezierPath merged = previous->path();
        // The rule belongs to the fill. It is saved and put back around the attribute copy, so
        // that a shape filled with f* keeps its even-odd holes once stroked.
        qm::WindingRule rule = merged.windingRule();
        merged.copyAttributesFrom(*path);
        merged.setWindingRule(rule);
        previous->setPath(std::move(merged));
        strokeTarget(content, previous, true);
        return;
    }
    auto target = QMPDFBezierLayer::layer();
    if (path)
        target->setPath(std::move(*path));
    target->setShadow(content.shadow());
    strokeTarget(content, target, false);
}

// The stroke half of B, B*, b and b*: the layer the fill just placed takes the stroke, at the
// same scaled width as S would give; a fill kept to a mesh's outline leaves the stroke to a
// layer of its own.
void strokeFilledLayer(QMPDFContent &content, const qm::BezierPath &filledPath)
{
    // Tiled patterns are groups.
    auto filled = std::dynamic_pointer_cast<QMPDFBezierLayer>(content.lastLayer());
    // A layer of its own is needed when the last layer is no bezier layer, as with tiles or a mesh
    // picture, or when its path was cut down to a mesh outline. Stroking the cut path would draw
    // along the cut.
    const bool own = !filled || (filled->fill() && filled->fill()->shadingOutline());
    qm::BezierPath path = own ? filledPath : filled->path();
    qm::WindingRule rule = path.windingRule();
    // The filled path has width 0 at this point, and strokeTarget skips such a path, so the line
    // attributes must be applied first.
    content.applyLineAttributes(path, content.currentScale());
    path.setWindingRule(rule);
    if (own) {
        auto target = QMPDFBezierLayer::layer();
        target->setPath(std::move(path));
        target->setShadow(content.shadow());
        strokeTarget(content, target, false);
        return;
    }
    filled->setPath(std::move(path));
    strokeTarget(content, filled, true);
}

// Fill and stroke share one finalized path. Running f and then S would not do, because the fill
// discards the current path and S would find none. If the fill yields no path, nothing is stroked.
void fillAndStroke(QMPDFContent &content, qm::WindingRule rule)
{
    if (!content.isCurrentPathDefined()) {
        pathOperatorFailed(content, QStringLiteral("Fill without a current path ignored."));
        return;
    }
    if (std::optional<qm::BezierPath> path = fillWithRule(content, rule))
        strokeFilledLayer(content, *path);
}

// Runs the two operators by symbol, so s behaves exactly as h followed by S, errors included.
void pathCloseAndStroke(QMPDFContent &content)
{
    content.invokeOperators({"h", "S"});
}

void pathFillLegacy(QMPDFContent &content)
{
    content.invokeOperators({"f"});
}

void pathFillAndStroke(QMPDFContent &content)
{
    fillAndStroke(content, qm::WindingRule::NonZero);
}

void pathFillEvenOddAndStroke(QMPDFContent &content)
{
    fillAndStroke(content, qm::WindingRule::EvenOdd);
}

void pathCloseFillAndStroke(QMPDFContent &content)
{
    content.invokeOperators({"h", "B"});
}

void pathCloseFillEvenOddAndStroke(QMPDFContent &content)
{
    content.invokeOperators({"h", "B*"});
}

// Drops the path without painting it. This is how a path used only for clipping ends, as in 0 0 10
// 10 re W n.
void pathEnd(QMPDFContent &content)
{
    if (!content.isCurrentPathDefined()) {
        pathOperatorFailed(content, QStringLiteral("End of a path without one ignored."));
        return;
    }
    content.finalizeCurrentPathAndDiscard(true);
}

void clipWithRule(QMPDFContent &content, qm::WindingRule rule)
{
    if (!content.isCurrentPathDefined()) {
        pathOperatorFailed(content, QStringLiteral("Clip without a current path ignored."));
        return;
    }
    auto layer = QMPDFBezierLayer::layer();
    // Passing false keeps the current path, since a painting operator or n follows W and still
    // needs it. The painting functions pass true.
    if (std::optional<qm::BezierPath> path = content.finalizeCurrentPathAndDiscard(false)) {
        path->setWindingRule(rule);
        layer->setPath(std::move(*path));
    }
    // The group begins even when finalizing gave no path; its clip layer then has none set.
    content.beginGroupWithClip(std::move(layer));
}

void pathClip(QMPDFContent &content)
{
    clipWithRule(content, qm::WindingRule::NonZero);
}

void pathClipEvenOdd(QMPDFContent &content)
{
    clipWithRule(content, qm::WindingRule::EvenOdd);
}

} // namespace

std::vector<QMPDFOperator> QMPDFOperator::buildPathConstructionOperators()
{
    return {{"Move To", "m", "moveTo", pathMoveTo},
            {"Line To", "l", "lineTo", pathLineTo},
            {"Curve To", "c", "curveTo", pathCurveTo},
            {"Curve (From Sharp) To", "v", "curveFirstStraightTo", pathCurveFirstStraightTo},
            {"Curve (To Sharp) To", "y", "curveLastStraightTo", pathCurveLastStraightTo},
            {"Close", "h", "close", pathClose},
            {"Rectangle", "re", "rect", pathRect}};
}

// The handlers of s, F, b and b* call S, f, B and B* by symbol, and h from the construction list.
// Changing one of those symbols means changing the calls as well.
std::vector<QMPDFOperator> QMPDFOperator::buildPathPaintingOperators()
{
    return {{"Stroke", "S", "stroke", pathStroke},
            {"Close and Stroke", "s", "closeAndStroke", pathCloseAndStroke},
            {"Fill", "f", "fill", pathFill},
            {"Fill (Legacy)", "F", "fillLegacy", pathFillLegacy},
            {"Fill Even-Odd", "f*", "fillEvenOdd", pathFillEvenOdd},
            {"Fill and Stroke", "B", "fillAndStroke", pathFillAndStroke},
            {"Fill Even-Odd and Stroke", "B*", "fillEvenOddAndStroke", pathFillEvenOddAndStroke},
            {"Close, Fill and Stroke", "b", "closeAndFillAndStroke", pathCloseFillAndStroke},
            {"Close, Fill Even-Odd and Stroke", "b*", "closeAndFillEvenOddAndStroke", pathCloseFillEvenOddAndStroke},
            {"End Path", "n", "endPath", pathEnd}};
}

std::vector<QMPDFOperator> QMPDFOperator::buildClippingPathOperators()
{
    return {{"Clip", "W", "clip", pathClip}, {"Clip Even-Odd", "W*", "clipEvenOdd", pathClipEvenOdd}};
}
