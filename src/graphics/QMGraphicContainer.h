#pragma once

#include <utility>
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
    // The same bracket opened for one member about to change: a group measures that member
    // again at the end rather than every member.
    virtual void willChangeDimensionsOfMember(const QMGraphic &member)
    {
        (void)member;
        willChangeDimensions();
    }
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

    // Members whose anchor-walk marks were set since the container's last walk (a member may
    // be listed twice, or listed with its marks taken since): a walk of the marked members
    // reads these instead of every member. The list holds every marked member while the
    // container itself is not marked for a walk of all its members; a change of the members
    // marks it so and empties the list, so no graphic that left stays listed.
    void noteMarkedMember(QMGraphic &member) { m_markedMembers.push_back(&member); }
    std::vector<QMGraphic *> takeMarkedMembers() { return std::exchange(m_markedMembers, {}); }
    const std::vector<QMGraphic *> &markedMembers() const { return m_markedMembers; }

    // A member's kept frame compatibility was dropped: the container counts it again.
    void memberFrameCompatibilityDidChange(QMGraphic &member)
    {
        // A container seldom asked counts everything again rather than keep a long list.
        if (m_frameCompatibilityRecounts.size() >= kMostRecounts)
            recountFrameCompatibility();
        else
            m_frameCompatibilityRecounts.push_back(&member);
    }

protected:
    // The members changed: the next walk visits all of them, and neither the marked list nor
    // the frame compatibility counts keep a graphic that may have left.
    void membersDidChange()
    {
        markForAnchorWalk(kAnchorWalkAllMembers);
        m_markedMembers.clear();
        recountFrameCompatibility();
    }
    // How many members have each frame compatibility (none, anchor only): counted over every
    // member once, then again only for those whose kept answer was dropped since. A change of
    // the members counts them all again, so no graphic that left stays listed.
    struct FrameCompatibilityCounts {
        bool counted = false;
        qsizetype none = 0;
        qsizetype anchorOnly = 0;
    };
    static constexpr std::size_t kMostRecounts = 256;
    FrameCompatibilityCounts m_frameCompatibilityCounts;
    std::vector<QMGraphic *> m_frameCompatibilityRecounts;
    void recountFrameCompatibility()
    {
        m_frameCompatibilityCounts = {};
        m_frameCompatibilityRecounts.clear();
    }

private:
    std::vector<QMGraphic *> m_markedMembers;
};
