/*
 * Computes positions, heights and box sizes for a list of sections in three passes. The first
 * finds where boxes start and which active view ends each, the second adds margins and stacks the
 * views downward, and the third sums heights upward. The order matters: heights depend on
 * isLastInBox, and box sizes on the final heights.
 */
#include "ui/inspectors/QMInspectorLayout.h"

QMInspectorLayout::Result QMInspectorLayout::layout(const std::vector<Section> &sections)
{
    Result result;
    std::vector<Placement> &out = result.placements;
    out.resize(sections.size());

    // Boxes and their last active views.
    int lastActive = -1;
    for (size_t i = 0; i < sections.size(); ++i) {
        // Only neighbours are compared, so equal names with another section between them form two
        // boxes.
        const bool startsBox = i == 0 || sections[i].sectionName != sections[i - 1].sectionName;
        if (startsBox && i > 0) {
            out[i].drawSeparator = true;
            if (lastActive >= 0)
                out[size_t(lastActive)].isLastInBox = true;
            lastActive = -1;
        }
        if (sections[i].active)
            lastActive = int(i);
    }
    if (lastActive >= 0)
        out[size_t(lastActive)].isLastInBox = true;

    // Heights with the box margin, then the stack.
    double y = 0;
    int previousActive = -1;
    for (size_t i = 0; i < sections.size(); ++i) {
        Placement &p = out[i];
        p.alpha = sections[i].active ? 1 : 0;
        // A last view of 40 becomes 52 high, but stays 40 if it also starts a later box.
        p.height = sections[i].desiredHeight + (p.isLastInBox && !p.drawSeparator ? kBottomMargin : 0);
        double overlap = 0;
        if (!p.drawSeparator && i > 0 && previousActive >= 0 && sections[size_t(previousActive)].collapsibleHeader)
            overlap = kHeaderOverlap;
        p.y = y - overlap;
        if (sections[i].active) {
            // After an active collapsible header of 30, a view of 50 without margin starts at 26
            // and ends at 76.
            y += p.height - overlap;
            previousActive = int(i);
        }
    }
    result.height = y;

    // Each view's share of its box, from the bottom up.
    double below = 0;
    std::vector<size_t> inBox;
    for (size_t i = sections.size(); i-- > 0;) {
        Placement &p = out[i];
        // Taken before the view's own height is added, so it counts only what lies below.
        p.offset = below;
        if (sections[i].active) {
            below += p.height;
            inBox.push_back(i);
        }
        if (p.drawSeparator) {
            for (size_t j : inBox)
                out[j].boxHeight = below;
            inBox.clear();
            below = 0;
        }
    }
    // The first box has no separator to close it in the loop.
    for (size_t j : inBox)
        out[j].boxHeight = below;
    return result;
}
