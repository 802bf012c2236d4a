#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "canvas/render/QMGraphicRenderer.h"

class QMGroup;

// The snapshot of a group: its members' snapshots back to front, its transform, clip shape,
// opacity, blend mode and shadow. A simple group (the root group, and groups without opacity,
// blend mode, shadow or clip) draws its members straight into the context; any other group
// composites them in a transparency layer that takes the opacity, blend mode and shadow once.
// Holding the members' snapshots, the root group's renderer holds a consistent snapshot of a
// whole canvas while the model moves on.
//
// The members' snapshots sit in runs that successive snapshots of a group share: the snapshot
// made after a change of a few members (QMGroup::RendererReuse) copies just their runs from
// the one before, which stays as it was for whoever still draws it.
class QMGroupRenderer : public QMGraphicRenderer {
public:
    static std::shared_ptr<QMGroupRenderer> rendererWithGraphic(QMGraphic &graphic)
    {
        return make<QMGroupRenderer>(graphic);
    }

    void renderInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale) const override;
    qm::Rect reachRectInCanvasSpace() const override { return m_reachRectInCanvasSpace; }
    double leftOfRowSteppingIn(const qm::Rect &area) const override;
    bool blendsNormally() const override;
    std::size_t drawnGraphicCount() const override { return drawnGraphicCount(0, m_memberCount); }
    // Those that the members [begin, end) draw.
    std::size_t drawnGraphicCount(std::size_t begin, std::size_t end) const;
    // Draws the members [begin, end) (indexes of member) as renderInRect draws them all. Only
    // a simple group can be drawn in parts: the layer of any other takes its opacity, blend
    // mode and shadow once, over all its members.
    void renderMembersInRect(qm::DrawingContext &context, const qm::Rect &rect, double displayScale,
                             std::size_t begin, std::size_t end) const;
    // A fixed group symbol.
    qm::Image miniThumbnail() const override;

    // Draws the group as its snapshot draws it, but each member from a snapshot made just
    // before it is drawn and dropped after, kept in no cache (simple subgroups likewise, member
    // by member; a group of any other kind from one snapshot of its own): one drawing of a
    // large canvas then never holds the snapshots of all its graphics at once. On the main
    // thread only, while the model stays as it is.
    static void renderGroupMemberByMember(QMGroup &group, qm::DrawingContext &context, const qm::Rect &rect,
                                          double displayScale);

    bool isSimpleGroup() const { return m_isSimpleGroup; }
    int blendMode() const { return m_blendMode; }
    const std::optional<qm::Shadow> &shadow() const { return m_shadow; }
    qm::WindingRule clipWindingRule() const { return m_clipWindingRule; }
    // The clip graphic's outline in the group's shape space.
    const std::optional<qm::BezierPath> &clipPathInGroup() const { return m_clipPathInGroup; }
    double alpha() const { return m_alpha; }
    // The shapes' and subgroups' snapshots, back to front.
    std::size_t memberCount() const { return m_memberCount; }
    const std::shared_ptr<QMGraphicRenderer> &member(std::size_t index) const
    {
        return m_runs[index / kRunLength]->renderers[index % kRunLength];
    }
    // Whether both snapshots hold the very same member snapshots at the indexes [begin, end).
    bool hasSameMembers(const QMGroupRenderer &other, std::size_t begin, std::size_t end) const;

protected:
    friend class QMGraphicRenderer;
    QMGroupRenderer() = default;
    void initWithGraphic(QMGraphic &graphic) override;

private:
    static constexpr std::size_t kRunLength = 64;
    // Never changed once a snapshot holds it. Reach and blending cover the visible members
    // that clip nothing, which are the ones drawn.
    struct MemberRun {
        std::vector<std::shared_ptr<QMGraphicRenderer>> renderers;
        qm::Rect reach = qm::Rect::null();
        bool blendsNormally = true;
        std::size_t drawnGraphics = 0;
        void summarize();
    };

    void takeMembers(QMGroup &group);
    qm::Rect reachOfMembers() const;
    using QMGraphicRenderer::shadow;

    bool m_isSimpleGroup = true;
    int m_blendMode = 0;
    std::optional<qm::Shadow> m_shadow;
    qm::WindingRule m_clipWindingRule = qm::WindingRule::NonZero;
    std::optional<qm::BezierPath> m_clipPathInGroup;
    double m_alpha = 1;
    // What the members draw, in the group's shape space, when the layer may be cut to it.
    std::optional<qm::Rect> m_layerBoundsInShape;
    std::vector<std::shared_ptr<const MemberRun>> m_runs;
    std::size_t m_memberCount = 0;
    // The group's membersVersion when the snapshot was made, and whether every member had a
    // snapshot (member indexes are the group's then): what a later snapshot may reuse.
    std::uint64_t m_membersVersion = 0;
    bool m_hasEveryMember = false;
    qm::Rect m_reachRectInCanvasSpace = qm::Rect::null();
};
