/*
 * Works out, for each point of a bezier, which graphic its generated coordinates relate to and how
 * the point is aligned along each axis. The frame is found by geometry in the group's coordinate
 * space, while both alignment methods share one helper and differ only in the axis they pass. The
 * path declaration here is only a marker text, which shows up in the output unless a subclass
 * overrides it.
 */
#include "codegen/core/QMCodeProcedural_Bezier.h"

#include <algorithm>
#include <cmath>

#include "codegen/core/QMCodeProcedural.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "graphics/QMPath.h"
#include "platform/AffineTransform.h"

QString QMCodeProcedural_Bezier::bezierPathDeclarationOfGraphic(QMGraphic &, QMCodeProcedural &) const
{
    return QStringLiteral("!BezierPathDeclarationOfBezierCodeGenError!");
}

QMGraphic *QMCodeProcedural_Bezier::frameForPointAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                         QMGraphic &graphic, QMCodeProcedural &code) const
{
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    auto *group = dynamic_cast<QMGraphic *>(graphic.group());
    // Null comes back when the graphic has no group, so callers must allow for it.
    if (!bezier || !group || !graphic.group())
        return group;
    const std::vector<QMGraphic *> ordered = graphic.group()->orderedFrames();
    if (ordered.empty() || !bezier->path())
        return group;
    // The point is moved into the group's space because the frame rectangles below are given in
    // that space.
    const qm::Point g =
        bezier->groupFromShapeTransform().apply(bezier->path()->positionOfPointAtIndex(index, contourIndex));
    const auto &frames = code.frames();
    // Absorbs rounding from the transform: with a left edge at 10, a point at 9.9995 still counts
    // as inside.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.001; };
    for (QMGraphic *frame : ordered) {
        // Only frames the generator itself lists may be chosen, compared by pointer identity.
        if (std::none_of(frames.begin(), frames.end(), [frame](const auto &f) { return f.get() == frame; }))
            continue;
        const qm::Rect r = frame->rectInGroupSpace();
        const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
        // Edges count as inside, and where frames overlap the first one in orderedFrames() wins.
        if ((g.x > x || near(x, g.x)) && (x + w > g.x || near(g.x, x + w)) && (g.y > y || near(y, g.y))
            && (y + h > g.y || near(g.y, y + h)))
            return frame;
    }
    return group;
}

int QMCodeProcedural_Bezier::alignment(std::int64_t index, std::int64_t contourIndex, QMGraphic &graphic,
                                       QMCodeProcedural &code, bool horizontal) const
{
    auto *bezier = dynamic_cast<QMBezier *>(&graphic);
    QMGraphic *frame = code.frameOfGraphic(graphic);
    if (!bezier)
        return 1;
    int value = bezier->effectiveAlignmentOfPointAtIndex(index, contourIndex, horizontal, frame);
    // In flipped output 0 and 1 trade places vertically; other values pass through unchanged.
    if (!horizontal && code.isFlipped() && (value == 0 || value == 1))
        value = 1 - value;
    // A group that cannot flex along this axis forces 1. This must follow the flip, which would
    // otherwise turn the forced 1 into 0.
    if (QMGroup *group = frame ? frame->asGroup() : nullptr)
        if (!(horizontal ? group->flexibleWidth() : group->flexibleHeight()))
            value = 1;
    return value;
}

int QMCodeProcedural_Bezier::xOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                                  QMGraphic &graphic, QMCodeProcedural &code) const
{
    return alignment(index, contourIndex, graphic, code, true);
}

int QMCodeProcedural_Bezier::yOriginAwareAlignmentForPointAtIndex(std::int64_t index, std::int64_t contourIndex,
                                                                  QMGraphic &graphic, QMCodeProcedural &code) const
{
    return alignment(index, contourIndex, graphic, code, false);
}
