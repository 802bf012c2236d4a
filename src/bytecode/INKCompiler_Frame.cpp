/*
 * Writes bytecode that recomputes a graphic's rectangle from the current size of its frame, and
 * also declares and clips to frames, which draw nothing themselves. getAutoresizingExpressions
 * measures margins, size and springs, and hands them over one axis at a time to
 * getExpressionsNewMinMargin. Width and height come back finished, while x and y come back as
 * margins to which the frame's minimum is added.
 */
#include "bytecode/INKCompiler_Frame.h"

#include <cmath>

#include "bytecode/INKCompiler.h"
#include "graphics/QMGroup.h"
#include "graphics/QMRectangularGraphic.h"

namespace {

// Using floor keeps the result from 0 up to 1 for negative input too: -0.25 gives 0.75.
double frac(double v)
{
    return v - std::floor(v);
}

// A share of a total; a zero total (a graphic and margin of zero size) gives no share rather
// than a division by zero.
double share(double part, double total)
{
    return std::fabs(total) < 1e-12 ? 0 : part / total;
}

} // namespace

INKBytecode INKCompiler_Frame::declarationOfFrame(QMGraphic &graphic, INKCompiler &code) const
{
    // The rectangle comes from the class registered for this graphic, or from this object if the
    // lookup finds none.
    const auto *element = code.elementOf<INKCompiler_RectangularGraphic>(&graphic);
    return INKCompiler::join(
        {(element ? element : this)->frameRectOfGraphic(graphic, code), code.set(graphic.identifier())});
}

INKBytecode INKCompiler_Frame::clipOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    // Reads the identifier that declarationOfFrame sets, so the declaration has to run first.
    return INKCompiler::join({code.id(graphic.identifier()), INKCompiler::op(INKInstructionContextClipRect)});
}

INKBytecode INKCompiler_Frame::drawingOfGraphic(QMGraphic &, INKCompiler &) const
{
    return {};
}

// Solves one axis for the frame dimension o. Fixed parts keep their designed size, and flexible
// parts divide what is left in proportion to theirs. Rounding subtracts a point fraction, rounds,
// then adds it back, so an edge designed at 0.5 stays on a half: 40 with fraction 0.5 becomes
// 40.5.
void INKCompiler_Frame::getExpressionsNewMinMargin(INKBytecode *newMinMargin, INKBytecode *newInnerDimension,
                                                   const Axis &axis, const INKBytecode &o)
{
    using C = INKCompiler;
    const double m = axis.minMargin, M = axis.maxMargin, s = axis.innerSize;
    const double a = axis.minPointFraction, b = axis.maxPointFraction;
    const bool fMin = axis.flexibleMin, fMax = axis.flexibleMax, fInner = axis.flexibleInner;
    if (!fInner) {
        *newInnerDimension = C::prettyFloat2(s);
        if (!fMin) {
            *newMinMargin = C::prettyFloat2(m);
        } else if (!fMax) {
            *newMinMargin = C::plus(o, -(M + s));
        } else {
            // Margins that add up to about zero have no usable ratio, so the free space is halved.
            // Otherwise, with o 200, size 40 and margins 10 and 30, the minimum margin is 160 *
            // 0.25 = 40.
            const INKBytecode x = std::fabs(m + M) < 0.001
                                      ? C::op(INKInstructionDiv, {C::plus(o, -s), C::prettyFloat2(2)})
                                      : C::op(INKInstructionMul, {C::plus(o, -s), C::float5(share(m, m + M))});
            *newMinMargin = C::plus(C::roundedMinusConstant(x, a), a);
        }
        return;
    }
    if (!fMin && !fMax) {
        *newMinMargin = C::prettyFloat2(m);
        *newInnerDimension = C::plus(o, -(m + M));
    } else if (fMin && !fMax) {
        // The inner size is what remains after the rounded margin, so the parts still add up to o.
        // With o 200, m 10, s 30, M 20 and a 0, the margin is 45 and the size 135.
        const INKBytecode r =
            C::roundedMinusConstant(C::op(INKInstructionMul, {C::plus(o, -M), C::float5(share(m, s + m))}), a);
        *newMinMargin = C::plus(r, a);
        *newInnerDimension = C::op(INKInstructionSub, {C::plus(o, -(M + a)), r});
    } else if (!fMin && fMax) {
        *newMinMargin = C::prettyFloat2(m);
        // The minimum margin is fixed, so the size must carry the fraction that puts the far edge
        // at b. With m 10.5 and b 0.25, c is -10.25; a share of 50 becomes 49.75 and the edge
        // lands on 60.25. A whole difference needs no correction.
        const double d = b - m;
        const double c = std::fabs(d - std::round(d)) < 0.001 ? 0 : d;
        *newInnerDimension = C::plus(
            C::roundedMinusConstant(C::op(INKInstructionMul, {C::plus(o, -m), C::float5(share(s, M + s))}), c), c);
    } else {
        // Both edges are scaled and rounded separately, and the size is their difference, so each
        // edge keeps its own fraction. With m 10, s 30, M 60, o 150 and zero fractions, the edges
        // are 15 and 60 and the size is 45.
        const double t = m + M + s;
        const INKBytecode r1 = C::roundedMinusConstant(C::op(INKInstructionMul, {o, C::float5(share(m, t))}), a);
        const INKBytecode r2 = C::roundedMinusConstant(C::op(INKInstructionMul, {o, C::float5(share(m + s, t))}), b);
        *newMinMargin = C::plus(r1, a);
        *newInnerDimension = C::plus(C::op(INKInstructionSub, {r2, r1}), b - a);
    }
}

void INKCompiler_Frame::getAutoresizingExpressions(INKBytecode *x, INKBytecode *y, INKBytecode *width,
                                                   INKBytecode *height, QMGraphic &graphic, INKCompiler &code)
{
    QMGraphic *frame = code.frameOfGraphic(graphic);
    QMRectangularGraphic *g = graphic.asRectangularGraphic();
    QMRectangularGraphic *f = frame ? frame->asRectangularGraphic() : nullptr;
    // The outputs stay untouched in this case, so callers must not assume they were filled.
    if (!g || !f)
        return;
    const qm::Rect gr = g->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();
    const qm::Rect fr = f->originAwareRectForFrameInFirstTransformedGroup_ShapeSpace();
    // This second pair of rectangles supplies only the point fractions; margins and sizes come
    // from the first pair.
    const qm::Rect gu = g->rectInOutermostUntransformedGraphic_ShapeSpace();
    const qm::Rect fu = f->rectInOutermostUntransformedGraphic_ShapeSpace();

    QMGraphic *element = &graphic;
    // Climbs to the last element below the frame, whose springs then apply: for a graphic in a
    // group in the frame, that is the group. The guard ends the walk after 64 steps should the
    // chain loop.
    for (int guard = 0; element && element != frame && guard < 64; ++guard) {
        QMGraphic *next = element->autoresizingFrameIgnoringAutoresizingInProgress();
        if (!next || next == frame)
            break;
        element = next;
    }
    QMRectangularGraphic *flagged = element && element->asRectangularGraphic() ? element->asRectangularGraphic() : g;
    QMRectangularGraphic::Springs springs =
        QMRectangularGraphic::effectiveFlexible(*flagged, flagged->frameCompatibility(), frame);
    if (frame->asGroup()) {
        // In a group of fixed width the graphic keeps its minimum margin and size as constants.
        if (!f->flexibleWidth()) {
            springs.minX = false;
            springs.width = false;
            springs.maxX = true;
        }
        if (!f->flexibleHeight()) {
            // Set in anticipation of the swap below: in either orientation the minimum margin ends
            // up fixed and the maximum one flexible.
            springs.minY = code.isFlipped();
            springs.height = false;
            springs.maxY = !springs.minY;
        }
    }
    const QString frameId = frame->identifier();
    Axis ax;
    ax.minMargin = gr.origin.x - fr.origin.x;
    ax.maxMargin = (fr.origin.x + fr.size.width) - (gr.origin.x + gr.size.width);
    ax.innerSize = gr.size.width;
    ax.minPointFraction = frac(gu.origin.x - fu.origin.x);
    // Measured from the frame's origin, like the minimum: a graphic at 10.5 with width 20.25 in a
    // frame at 0 gives 0.5 and 0.75.
    ax.maxPointFraction = frac(gu.origin.x + gu.size.width - fu.origin.x);
    ax.flexibleMin = springs.minX;
    ax.flexibleInner = springs.width;
    ax.flexibleMax = springs.maxX;
    INKBytecode nx;
    getExpressionsNewMinMargin(&nx, width, ax,
                               INKCompiler::op(INKInstructionRectGetWidth, {code.id(frameId)}));
    // Must follow the group override above, which relies on this swap. Only the springs change
    // places, not the margins.
    if (code.isFlipped())
        std::swap(springs.minY, springs.maxY);
    Axis ay;
    ay.minMargin = gr.origin.y - fr.origin.y;
    ay.maxMargin = (fr.origin.y + fr.size.height) - (gr.origin.y + gr.size.height);
    ay.innerSize = gr.size.height;
    ay.minPointFraction = frac(gu.origin.y - fu.origin.y);
    ay.maxPointFraction = frac(gu.origin.y + gu.size.height - fu.origin.y);
    ay.flexibleMin = springs.minY;
    ay.flexibleInner = springs.height;
    ay.flexibleMax = springs.maxY;
    INKBytecode ny;
    getExpressionsNewMinMargin(&ny, height, ay,
                               INKCompiler::op(INKInstructionRectGetHeight, {code.id(frameId)}));
    *x = INKCompiler::op(INKInstructionAdd, {INKCompiler::op(INKInstructionRectGetMinX, {code.id(frameId)}), nx});
    *y = INKCompiler::op(INKInstructionAdd, {INKCompiler::op(INKInstructionRectGetMinY, {code.id(frameId)}), ny});
}
