#pragma once

#include <vector>

#include "graphics/QMRectangularGraphic.h"

// What a graphic asks of its enclosing group. The group classes implement it; the root
// group of a canvas has no enclosing group.
class QMGraphicContainer : public QMRectangularGraphic {
public:
    // The group's frames in the order a graphic is offered to them.
    virtual std::vector<QMGraphic *> orderedFrames() const = 0;
    // Appends the graphic through the group's undoable list setters.
    virtual void addGraphic(const QMGraphic::Ptr &graphic) = 0;
    // Bracket every change of a member's position, size, anchor, rotation or scale.
    virtual void willChangeDimensions() = 0;
    virtual void didChangeDimensions() = 0;
    // The member that clips the others, if any.
    virtual QMGraphic *clip() const { return nullptr; }
    // The member's renderer was dropped: the container's, which holds it, goes too.
    virtual void memberRendererDidChange(QMGraphic &member)
    {
        (void)member;
        invalidateRendererCache();
    }

    // (x, -(y + height)) on a flipped canvas, (x, y) otherwise.
    qm::Point originAwareOriginOfRect(const qm::Rect &rect) const override;
    // y negated on a flipped canvas.
    qm::Point originAwarePointForPoint(qm::Point p) const;
    qm::Point pointForOriginAwarePoint(qm::Point p) const;
};
