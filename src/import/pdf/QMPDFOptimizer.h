#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/BezierPath.h"
#include "platform/Size.h"

class QMPDFGroupLayer;
class QMPDFLayer;

// Rewrites a page's layer tree in place before it is imported: removes empty groups,
// invisible layers and clips that cut nothing, merges a group into its only child group,
// turns a rectangle filled under a clip into the clipped shape, and dissolves groups without
// attributes into their parents. Each rule runs when its flag is set.
class QMPDFOptimizer {
public:
    enum Optimization : std::uint64_t {
        RemoveEmptyGroups = 1,
        UngroupWithoutAttributes = 2,
        RemoveRedundantClips = 4,
        MergeNestedGroups = 8,
        CombineClipAndFill = 16,
        RemoveInvisibleLayers = 32,
        All = ~std::uint64_t(0),
    };
    using Layers = std::vector<std::shared_ptr<QMPDFLayer>>;

    explicit QMPDFOptimizer(qm::Size documentSize = {}, std::uint64_t optimizations = All)
        : m_documentSize(documentSize), m_optimizations(optimizations)
    {
    }

    std::uint64_t optimizations() const { return m_optimizations; }
    qm::Size documentSize() const { return m_documentSize; }
    bool should(std::uint64_t flags) const { return (m_optimizations & flags) == flags; }

    // None keeps the group; otherwise the layers that replace it in its parent.
    std::optional<Layers> optimizeGroup(QMPDFGroupLayer &group);
    void optimizeSubgroups(QMPDFGroupLayer &group);
    static void replaceSublayer(const std::shared_ptr<QMPDFLayer> &sublayer, const Layers &replacements,
                                QMPDFGroupLayer &group);

    // True when the group is to go.
    bool removeEmptyGroup(const QMPDFGroupLayer &group) const;
    std::optional<Layers> ungroupWhenNoAttribute(QMPDFGroupLayer &group) const;
    bool removeRedundantClip(QMPDFGroupLayer &group) const;
    bool mergeNestedGroups(QMPDFGroupLayer &group) const;
    bool combineClipAndFill(QMPDFGroupLayer &group) const;
    bool removeInvisibleLayers(QMPDFGroupLayer &group) const;

    // Every group being optimized around the current one has a clip within the rectangle.
    bool areParentsClippedWithin(const qm::Rect &rect) const;
    static bool areLayersContainedIn(const Layers &layers, const qm::Rect &rect);
    static bool isLayerContainedIn(const QMPDFLayer &layer, const qm::Rect &rect);
    // The intersection when rectangles and containment give it without path operations; none
    // when it is not that simple.
    static std::optional<qm::BezierPath> trivialIntersectionOfPaths(const std::optional<qm::BezierPath> &path,
                                                                    const std::optional<qm::BezierPath> &other);

private:
    qm::Size m_documentSize;
    std::uint64_t m_optimizations;
    std::vector<QMPDFGroupLayer *> m_parents;
};
