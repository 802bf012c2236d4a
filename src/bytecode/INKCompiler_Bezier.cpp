/*
 * Emits a Bezier's path declaration as bytecode, then context instructions for the stroke settings
 * that differ from their usual values. It also answers, for one point of one contour, which frame
 * the point belongs to and how it is aligned in its graphic's frame on each axis. The methods keep
 * no state of their own and read frames and orientation from the compiler. A graphic that is not a
 * QMBezier still gets an answer through a fallback.
 */
#include "bytecode/INKCompiler_Bezier.h"

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "platform/BezierPath.h"

INKBytecode INKCompiler_Bezier::bezierPathDeclarationOfGraphic(QMGraphic &graphic, INKCompiler &code) const
{
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    const auto path = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(graphic);
    // Without a drawing path an empty one is declared, so a declaration is emitted either way.
    INKBytecode out = declarationOfBezierPath(path ? *path : qm::BezierPath(), graphic, code);
    if (!bezier)
        return out;
    // Nothing is written for a limit of 10, so such a path relies on the limit already in force in
    // the context.
    if (bezier->miterLimit() != 10)
        out.appendData(INKCompiler::op(INKInstructionContextSetMiterLimit, {INKCompiler::prettyFloat2(bezier->miterLimit())}));
    // Only 1 and 2 pass through. A stored style of 3 is written as 0, and the instruction is still
    // emitted because the tests below look at the raw value.
    const auto style = [](std::int64_t s) { return std::uint8_t(s == 1 || s == 2 ? s : 0); };
    if (bezier->lineCapStyle() != 0)
        out.appendData(INKCompiler::op(INKInstructionContextSetLineCap,
                                       {INKBytecodeWithInstructionAndByte(INKInstructionEnumLineCap,
                                                                          style(bezier->lineCapStyle()))}));
    if (bezier->lineJoinStyle() != 0)
        out.appendData(INKCompiler::op(INKInstructionContextSetLineJoin,
                                       {INKBytecodeWithInstructionAndByte(INKInstructionEnumLineJoin,
                                                                          style(bezier->lineJoinStyle()))}));
    return out;
}

int INKCompiler_Bezier::xOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                                      INKCompiler &code) const
{
    QMGraphic *frame = code.frameOfGraphic(graphic);
    // A group of fixed width overrides the point's own alignment.
    if (frame && frame->asGroup() && !frame->asGroup()->flexibleWidth())
        return 1;
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    return bezier ? bezier->effectiveAlignmentOfPointAtIndex(index, contour, true, frame) : 2;
}

int INKCompiler_Bezier::yOriginAwareAlignmentForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                                      INKCompiler &code) const
{
    QMGraphic *frame = code.frameOfGraphic(graphic);
    // This returns ahead of the flip below, so a group of fixed height gives 1 in both
    // orientations.
    if (frame && frame->asGroup() && !frame->asGroup()->flexibleHeight())
        return 1;
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    int k = bezier ? bezier->effectiveAlignmentOfPointAtIndex(index, contour, false, frame) : 2;
    // Flipping exchanges 0 and 1, while other values, such as the fallback 2, stay as they are.
    if (code.isFlipped() && (k == 0 || k == 1))
        k = 1 - k;
    return k;
}

// Falls back to the graphic's group, which is null for a graphic outside any group, so callers
// must allow for null.
QMGraphic *INKCompiler_Bezier::frameForPoint(std::int64_t index, std::int64_t contour, QMGraphic &graphic,
                                             INKCompiler &code) const
{
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    QMGraphicContainer *group = graphic.group();
    if (!bezier || !group)
        return group;
    const auto ordered = group->orderedFrames();
    if (ordered.empty() || !bezier->path())
        return group;
    const qm::Point position =
        bezier->groupFromShapeTransform().apply(bezier->path()->positionOfPointAtIndex(index, contour));
    // The first match wins, so the order of the frames decides between overlapping ones.
    for (QMGraphic *frame : ordered) {
        // Frames the compiler does not list are passed over, compared by pointer, so a point is
        // not bound to one of them.
        const bool known = std::any_of(code.frames().begin(), code.frames().end(),
                                       [frame](const QMCode::GraphicPtr &f) { return f.get() == frame; });
        if (!known || !frame->asRectangularGraphic())
            continue;
        const qm::Rect r = frame->asRectangularGraphic()->rectInOutermostUntransformedGraphic_ShapeSpace();
        // The tolerance keeps points on an edge inside despite rounding: a frame at 10 with width
        // 100 accepts 9.999 to 110.001.
        if (position.x >= r.origin.x - 0.001 && position.x <= r.origin.x + r.size.width + 0.001
            && position.y >= r.origin.y - 0.001 && position.y <= r.origin.y + r.size.height + 0.001)
            return frame;
    }
    return group;
}
