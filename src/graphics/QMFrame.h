#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"
#include "platform/Size.h"

// An invisible rectangle of a group that lays out the graphics it covers. The class methods
// here are the autoresizing rule shared by frames, groups, beziers, the code generators and
// the bytecode compiler: pure functions, deterministic to the last bit.
class QMFrame {
public:
    // The one-axis rule. The old frame spans [O, O + S] and the graphic [g, g + innerSize]:
    // minMargin = g - O, maxMargin = O + S - (g + innerSize). Answers the graphic's new
    // margin from the new frame's min edge and its new size for the new outer dimension.
    // Flexible parts share the change in proportion to their old sizes, rounded so their
    // edges keep the fractional parts minPointFraction and maxPointFraction. A zero span
    // between flexible parts means no scaling: those parts keep their sizes.
    static void getNewMinMargin(double *newMinMargin, double *newInnerDimension, double minMargin,
                                double maxMargin, double innerSize, double newOuterDimension,
                                bool flexibleMin, bool flexibleMax, bool flexibleInner,
                                double minPointFraction, double maxPointFraction);

    // The rule on both axes. The result's origin is relative to the new frame's origin.
    static qm::Rect rectForGraphicRect(const qm::Rect &graphicRect, const qm::Rect &oldFrameRect,
                                       const qm::Rect &newFrameRect, bool flexibleMinX,
                                       bool flexibleMaxX, bool flexibleMinY, bool flexibleMaxY,
                                       bool flexibleWidth, bool flexibleHeight);

    // Point alignment per axis: 0 keeps the distance to the max edge, 1 to the min edge,
    // anything else the relative position (a frame of zero size on that axis: the distance
    // to the min edge). No rounding.
    static qm::Point newPointForOldPoint(qm::Point p, const qm::Rect &oldFrameRect,
                                         const qm::Rect &newFrameRect, int xAlignment, int yAlignment);

    // The smallest outer dimension at which a graphic's inner part reaches innerMinimum,
    // flexible margins shrinking with it. 0.001 (no minimum) when the inner part does not
    // shrink: not flexible, or of zero size beside a flexible margin.
    static double minimalDimensionForInnerMinimum(double innerMinimum, double minMargin,
                                                  double innerSize, double maxMargin, bool flexibleMin,
                                                  bool flexibleInner, bool flexibleMax);


    // Whether a frame with rectangle frameRect (group space) takes a graphic with rectangle
    // graphicRect and anchor graphicAnchor (group space) of the given frame compatibility.
    // A strict frame takes only what lies inside it; a non-strict one also what overlaps it,
    // except a graphic covering the whole frame. A frame takes only smaller frames.
    static bool isValidForGraphicRect(const qm::Rect &frameRect, bool frameIsStrict, bool frameIsBeingCreated,
                                      const qm::Rect &graphicRect, qm::Point graphicAnchor,
                                      int graphicFrameCompatibility, bool graphicIsFrame);
};
