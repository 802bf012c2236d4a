#pragma once

#include <algorithm>
#include <vector>

#include "platform/Point.h"
#include "platform/Rect.h"

// The container of the graphic tree: shapes and subgroups drawn back to front, and apart from
// them the frames that lay out the children they cover. Its rectangle is the bounding box of
// its content.
class QMGroup {
public:
    // The content rectangle from the children's rectangles in the group's shape space: each
    // grown by 1 before the union and the union shrunk by 1 afterwards, so children of zero
    // width or height count. No children: the zero rectangle.
    static qm::Rect boundsOfChildRects(const std::vector<qm::Rect> &childRects);

    // ((p - from.origin) / from.size) * to.size + to.origin per axis; an axis of zero size
    // cannot scale, so there the point keeps its offset from the origin.
    static qm::Point scalePoint(qm::Point p, const qm::Rect &fromRect, const qm::Rect &toRect);

    // Blend modes that change pixels outside the group's own shapes: clear, copy, source in,
    // source out, destination in, destination atop.
    static bool isAffectingEntireCanvasWithBlendMode(int blendMode);

    // Frames by area of their rectangles, smaller first; equal areas keep their order in the
    // group, so the frame that owns a graphic never depends on the sort.
    template <class Frame, class Area>
    static std::vector<Frame> framesOrderedByArea(std::vector<Frame> frames, Area area)
    {
        std::stable_sort(frames.begin(), frames.end(),
                         [&](const Frame &a, const Frame &b) { return area(a) < area(b); });
        return frames;
    }

    // The resize of a group snapped to whole-point changes against its rectangle at the start:
    // each of x, y, width and height moves by a whole number (halves away from zero).
    static qm::Rect rectSnappedToWholePointChanges(const qm::Rect &proposed, const qm::Rect &start);
};
