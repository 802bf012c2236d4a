/*
 * Lays the text out to the rectangle's width and turns that layout into one outline path.
 */
#include "platform/BezierPathText.h"

#include "platform/TextLayout.h"

namespace qm {

std::optional<BezierPath> bezierPathWithAttributedString(const AttributedString &text, const Rect &rect,
                                                         int typesetterBehavior)
{
    if (text.length() == 0)
        return std::nullopt;
    const TextLayout layout(text, rect.size.width);
    // With y up, adding the height gives the top edge.
    return layout.outlinePath({rect.origin.x, rect.origin.y + rect.size.height});
}

} // namespace qm
