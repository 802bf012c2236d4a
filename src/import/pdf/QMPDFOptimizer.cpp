/*
 * Simplifies a tree of layer groups from the leaves up, changing the groups in place. A group
 * first finishes its child groups, splicing in the layers a child hands over, and then goes
 * through the rules in a fixed order where one step prepares another: a dropped clip spares the
 * merge an intersection, hidden layers go before the test for emptiness, and a clip folded into
 * its fill can leave the group without attributes, so that it dissolves. During the descent
 * m_parents holds the chain of enclosing groups, whose clips help decide whether an inner clip is
 * redundant.
 */
#include "import/pdf/QMPDFOptimizer.h"

#include <algorithm>

#include "foundation/BezierPathBoolean.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFGeometry.h"
#include "import/pdf/QMPDFGroupLayer.h"

namespace {

bool shadowShows(const std::optional<qm::Shadow> &shadow)
{
    return shadow && shadow->hasColor && shadow->color.alpha != 0;
}

// Null both when there is no clip and when the clip is another kind of layer, so a caller that
// must tell these apart has to look at clip() as well.
const QMPDFBezierLayer *bezierClipOf(const QMPDFGroupLayer &group)
{
    return dynamic_cast<const QMPDFBezierLayer *>(group.clip().get());
}

} // namespace

bool QMPDFGroupLayer::hasNoAttributes() const
{
    return m_blendMode == 0 && m_opacity == 1 && !m_mask && !shadowShows(m_shadow) && !m_clip;
}

// False means that the group stays, though the rules may already have changed it and its
// sublayers. On true the attributes are reset, because a group that was found empty can still
// carry a clip or mask, and the layers are put back, because ungroupWhenNoAttribute has taken them
// out.
bool QMPDFGroupLayer::optimizeForDocumentSize(qm::Size size)
{
    QMPDFOptimizer optimizer(size);
    std::optional<QMPDFOptimizer::Layers> layers = optimizer.optimizeGroup(*this);
    if (!layers)
        return false;
    m_clip.reset();
    m_mask.reset();
    m_shadow.reset();
    m_opacity = 1;
    m_blendMode = 0;
    m_sublayers = std::move(*layers);
    return true;
}

std::optional<QMPDFOptimizer::Layers> QMPDFOptimizer::optimizeGroup(QMPDFGroupLayer &group)
{
    optimizeSubgroups(group);
    removeRedundantClip(group);
    mergeNestedGroups(group);
    removeInvisibleLayers(group);
    // An empty list, unlike nullopt, makes the parent drop the group.
    if (removeEmptyGroup(group))
        return Layers();
    combineClipAndFill(group);
    return ungroupWhenNoAttribute(group);
}

void QMPDFOptimizer::optimizeSubgroups(QMPDFGroupLayer &group)
{
    m_parents.push_back(&group);
    for (std::size_t i = 0; i < group.sublayers().size(); ++i) {
        // A copy of the pointer, not a reference into the list: replaceSublayer erases that entry
        // while the child is still in use.
        const std::shared_ptr<QMPDFLayer> sublayer = group.sublayers()[i];
        auto *child = dynamic_cast<QMPDFGroupLayer *>(sublayer.get());
        if (!child)
            continue;
        // With three replacements at index 2, i becomes 4 and the loop goes on at 5, the first
        // layer after them. With none at index 0, the unsigned i wraps round and the loop's
        // increment brings it back to 0.
        if (std::optional<Layers> replacements = optimizeGroup(*child)) {
            replaceSublayer(sublayer, *replacements, group);
            // What the child handed over was optimized with it; an empty hand-over steps back.
            i = i + replacements->size() - 1;
        }
    }
    // The group leaves the chain before its own rules run; otherwise areParentsClippedWithin would
    // measure its clip against that same clip's bounds.
    m_parents.erase(std::find(m_parents.begin(), m_parents.end(), &group));
}

void QMPDFOptimizer::replaceSublayer(const std::shared_ptr<QMPDFLayer> &sublayer, const Layers &replacements,
                                     QMPDFGroupLayer &group)
{
    if (replacements.size() == 1 && replacements.front() == sublayer)
        return;
    auto &layers = group.mutableSublayers();
    const auto at = std::find(layers.begin(), layers.end(), sublayer);
    if (at == layers.end())
        return;
    // Kept as an index because erasing invalidates the iterator. Replacing B in A, B, C by X, Y
    // gives A, X, Y, C, so the drawing order holds.
    const auto index = at - layers.begin();
    layers.erase(at);
    layers.insert(layers.begin() + index, replacements.begin(), replacements.end());
}

bool QMPDFOptimizer::removeEmptyGroup(const QMPDFGroupLayer &group) const
{
    return should(RemoveEmptyGroups) && group.sublayers().empty();
}

std::optional<QMPDFOptimizer::Layers> QMPDFOptimizer::ungroupWhenNoAttribute(QMPDFGroupLayer &group) const
{
    if (!should(UngroupWithoutAttributes) || !group.hasNoAttributes())
        return std::nullopt;
    Layers layers = group.sublayers();
    group.setSublayers({});
    return layers;
}

// A rectangular clip cuts nothing in three cases: it equals the page exactly, the enclosing groups
// already clip within it, or the group's layers all lie inside it. Clips of other shapes are kept,
// since the containment tests look at bounds only.
bool QMPDFOptimizer::removeRedundantClip(QMPDFGroupLayer &group) const
{
    if (!should(RemoveRedundantClips))
        return false;
    const QMPDFBezierLayer *clip = bezierClipOf(group);
    if (!clip || !QMBezierPathIsRectangle(clip->path()))
        return false;
    const qm::BezierPath page = qm::BezierPath::rect(qm::Rect(qm::Point(), m_documentSize));
    const qm::Rect bounds = clip->path().bounds();
    if (QMBezierPathIsEqual(clip->path(), page, 0) || areParentsClippedWithin(bounds)
        || areLayersContainedIn(group.sublayers(), bounds)) {
        group.setClip(nullptr);
        return true;
    }
    return false;
}

bool QMPDFOptimizer::areParentsClippedWithin(const qm::Rect &rect) const
{
    if (m_parents.empty())
        return false;
    // One parent without a clip, or with a clip reaching outside the rectangle, is enough to
    // answer no.
    for (const QMPDFGroupLayer *parent : m_parents) {
        if (!parent->clip() || !isLayerContainedIn(*parent->clip(), rect))
            return false;
    }
    return true;
}

bool QMPDFOptimizer::areLayersContainedIn(const Layers &layers, const qm::Rect &rect)
{
    // Also true for an empty list, so a rectangular clip on a group without sublayers counts as
    // redundant.
    return std::all_of(layers.begin(), layers.end(),
                       [&](const std::shared_ptr<QMPDFLayer> &layer) { return isLayerContainedIn(*layer, rect); });
}

bool QMPDFOptimizer::isLayerContainedIn(const QMPDFLayer &layer, const qm::Rect &rect)
{
    return rect.containsRect(layer.frame());
}

// An absent path means no restriction, so the other one is returned. With two paths given, an
// empty result means that nothing is left, while nullopt means that the answer needs real path
// operations; callers must not mix these up.
std::optional<qm::BezierPath> QMPDFOptimizer::trivialIntersectionOfPaths(const std::optional<qm::BezierPath> &path,
                                                                         const std::optional<qm::BezierPath> &other)
{
    if (!path)
        return other;
    if (!other)
        return path;
    const qm::Rect a = path->bounds(), b = other->bounds();
    const qm::Rect common = a.intersection(b);
    // Paths that merely share an edge have an intersection of zero width or height and count as
    // disjoint.
    if (path->isEmpty() || other->isEmpty() || common.isNull() || common.width() == 0 || common.height() == 0)
        return qm::BezierPath();
    const bool pIsRect = QMBezierPathIsRectangle(*path), qIsRect = QMBezierPathIsRectangle(*other);
    // Rectangles (0, 0, 100, 100) and (50, 50, 100, 100) give (50, 50, 50, 50).
    if (pIsRect && qIsRect)
        return qm::BezierPath::rect(common);
    // A rectangle around the other path's bounds cuts nothing from it, so that path is the
    // intersection whatever its shape.
    if (pIsRect && a.containsRect(b))
        return other;
    if (qIsRect && b.containsRect(a))
        return path;
    return std::nullopt;
}

bool QMPDFOptimizer::mergeNestedGroups(QMPDFGroupLayer &group) const
{
    if (!should(MergeNestedGroups) || group.sublayers().size() != 1)
        return false;
    // Shares ownership, because replacing the group's sublayers below drops the list entry that
    // refers to the child.
    const std::shared_ptr<QMPDFGroupLayer> child = std::dynamic_pointer_cast<QMPDFGroupLayer>(group.sublayers().front());
    if (!child)
        return false;
    // A group holds one blend mode and one mask, so two of either cannot be folded together. All
    // refusals come before the first change, so a false return leaves both groups as they were.
    if ((group.blendMode() != 0 && child->blendMode() != 0) || (group.mask() && child->mask()))
        return false;
    if (group.clip() && child->clip()) {
        auto *outerClip = dynamic_cast<QMPDFBezierLayer *>(group.clip().get());
        const QMPDFBezierLayer *innerClip = bezierClipOf(*child);
        // Text clips do not intersect by rectangles: such groups stay apart, so no clip is lost.
        if (!outerClip || !innerClip)
            return false;
        std::optional<qm::BezierPath> common = trivialIntersectionOfPaths(outerClip->path(), innerClip->path());
        if (!common)
            return false;
        // Disjoint clips show nothing: the group is emptied here, and removeEmptyGroup can then
        // take it away.
        if (common->isEmpty()) {
            group.setSublayers({});
            return true;
        }
        // The clip keeps the outer path's line attributes and winding rule.
        qm::BezierPath clipPath = outerClip->path();
        clipPath.removeAllPoints();
        clipPath.append(*common);
        outerClip->setPath(clipPath);
    } else if (child->clip()) {
        group.setClip(child->clip());
    }
    if (child->blendMode() != 0)
        group.setBlendMode(child->blendMode());
    if (child->mask())
        group.setMask(child->mask());
    // Nested opacities multiply: 0.5 inside 0.5 shows as 0.25.
    group.setOpacity(group.opacity() * child->opacity());
    group.setSublayers(child->sublayers());
    child->setSublayers({});
    return true;
}

bool QMPDFOptimizer::combineClipAndFill(QMPDFGroupLayer &group) const
{
    if (!should(CombineClipAndFill) || group.sublayers().size() != 1)
        return false;
    const QMPDFBezierLayer *clip = bezierClipOf(group);
    auto *fill = dynamic_cast<QMPDFBezierLayer *>(group.sublayers().front().get());
    // A stroke or a visible shadow reaches beyond the filled area and is cut by the clip as well;
    // reshaping the path would draw it along the new outline instead.
    if (!clip || !fill || !fill->fill() || fill->stroke() || shadowShows(fill->shadow())
        || !QMBezierPathIsRectangle(fill->path()))
        return false;
    // Emptying a copy of the path keeps its other attributes for the new outline.
    qm::BezierPath shape = fill->path();
    shape.removeAllPoints();
    // When the filled rectangle covers the clip's bounds, the visible area is the clip's own shape
    // and no boolean operation is needed.
    if (fill->path().bounds().containsRect(clip->path().bounds())) {
        // The clip's winding rule decides what the shape covers.
        shape.append(clip->path());
        shape.setWindingRule(clip->path().windingRule());
    } else {
        const std::optional<qm::BezierPath> common =
            qm::bezierPathByApplyingOperation(fill->path(), qm::QMBooleanOperationIntersection, clip->path());
        if (common)
            shape.append(*common);
        shape.setWindingRule(qm::WindingRule::NonZero);
    }
    fill->setPath(shape);
    group.setClip(nullptr);
    return true;
}

bool QMPDFOptimizer::removeInvisibleLayers(QMPDFGroupLayer &group) const
{
    if (!should(RemoveInvisibleLayers))
        return false;
    auto &layers = group.mutableSublayers();
    // remove_if moves the kept layers forward in their order, and the erase then cuts off the
    // leftover tail.
    const auto kept = std::remove_if(layers.begin(), layers.end(),
                                     [](const std::shared_ptr<QMPDFLayer> &layer) { return !layer->detectVisibility(); });
    const bool removed = kept != layers.end();
    layers.erase(kept, layers.end());
    return removed;
}
