/*
 * Chooses which snap target a dragged point or rectangle aligns to and returns the aligned magnet.
 * A snap collects the targets that attract the magnet, adds their crossings, sorts by priority,
 * scores what the settings and modifier keys allow, aligns to the best and then applies the pixel
 * grid. Along the way it rewrites state on the shared static magnets: their used marks,
 * compatibility caches and magnets for drawing. The public entry points differ in how targets are
 * supplied and in whether one or several moving magnets compete.
 */
#include "graphics/handles/QMMagnetController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMMagnetUserInfo.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetLineGridIntersection.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"
#include "graphics/QMFrame.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

QMMagnetController::ModifierFlagsProvider &modifierFlagsProvider()
{
    // One provider serves the whole process; being a local static, it is constructed on first use.
    static QMMagnetController::ModifierFlagsProvider provider;
    return provider;
}

bool isShiftOnlyKind(const QMStaticMagnet &magnet)
{
    return dynamic_cast<const QMStaticMagnetLineProportional *>(&magnet)
           || dynamic_cast<const QMStaticMagnetCross *>(&magnet);
}

// Priorities ordered highest first; NaN sorts last so the order stays strict.
double sortablePriority(const QMStaticMagnet &magnet)
{
    // A NaN priority affects just the order here. The score in snap uses the raw value, and a NaN
    // score fails the comparison that would make it the winner.
    const double p = magnet.priority();
    return std::isnan(p) ? -kInfinity : p;
}

} // namespace

unsigned QMMagnetController::currentModifierFlags()
{
    const ModifierFlagsProvider &provider = modifierFlagsProvider();
    // Without a provider no modifier counts as held, so the default settings decide and Shift-only
    // magnets stay suppressed unless the keyboard is ignored.
    return provider ? provider() : 0;
}

QMMagnetController::ModifierFlagsProvider QMMagnetController::setModifierFlagsProvider(ModifierFlagsProvider provider)
{
    // The old provider is moved out before it is overwritten and handed back, so a caller can
    // install one temporarily and restore the previous one afterwards.
    ModifierFlagsProvider previous = std::move(modifierFlagsProvider());
    modifierFlagsProvider() = std::move(provider);
    return previous;
}

bool QMMagnetController::shouldSuppressMagnet(QMStaticMagnet &magnet, bool usePixelGridByDefault,
                                              bool useGuidesByDefault, bool ignoreKeyboardSwitch)
{
    // Each magnet first falls into one class: pixel grid, Shift-only, or guide for the rest.
    // isGuide is fixed before the parents are examined, which is how a crossing can be a guide and
    // Shift-only at once.
    const bool isPixelGrid = dynamic_cast<const QMStaticMagnetSharpeningGrid *>(&magnet);
    bool isShiftOnly = isShiftOnlyKind(magnet);
    const bool isGuide = !isPixelGrid && !isShiftOnly;
    if (!isShiftOnly && (dynamic_cast<const QMStaticMagnetPoint *>(&magnet)
                         || dynamic_cast<const QMStaticMagnetLineGridIntersection *>(&magnet)))
        isShiftOnly = std::any_of(magnet.parents().begin(), magnet.parents().end(),
                                  [](const QMStaticMagnet::Ptr &parent) { return isShiftOnlyKind(*parent); });

    // With the keyboard ignored, the two settings alone decide, and magnets that are themselves
    // Shift-only stay available.
    if (ignoreKeyboardSwitch) {
        if (isPixelGrid)
            return !usePixelGridByDefault;
        if (isGuide)
            return !useGuidesByDefault;
        return false;
    }
    const unsigned flags = currentModifierFlags();
    // Control inverts the setting. With the grid on by default, holding Control makes both sides
    // true and suppresses it; with it off, Control makes them differ and lets it through. The bool
    // conversion matters because the masked flag need not be 1.
    if (isPixelGrid)
        return usePixelGridByDefault == bool(flags & ControlKey);
    // A crossing made from a Shift-only magnet is a guide and Shift-only at once: it needs
    // both the guides and Shift, or it would snap to a constraint line that is switched off.
    if (isGuide && useGuidesByDefault == bool(flags & CommandKey))
        return true;
    if (isShiftOnly)
        return !(flags & ShiftKey);
    return false;
}

QMStaticMagnet::List QMMagnetController::sortMagnets(const QMStaticMagnet::List &magnets)
{
    QMStaticMagnet::List sorted = magnets;
    // Snap's early exit depends on this descending order. Stability keeps equal priorities in
    // input order, so direct targets stay ahead of the crossings appended after them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QMStaticMagnet::Ptr &a, const QMStaticMagnet::Ptr &b) {
        return sortablePriority(*a) > sortablePriority(*b);
    });
    return sorted;
}

QMStaticMagnet::List QMMagnetController::intersectionsOfMagnets(const QMStaticMagnet::List &magnets)
{
    std::vector<QMStaticMagnetLine::Ptr> lines;
    std::vector<QMStaticMagnetGrid::Ptr> grids;
    std::vector<QMStaticMagnetCircle::Ptr> circles;
    std::vector<QMStaticMagnetCross::Ptr> crosses;
    // Each magnet goes into the first list whose type matches; magnets of other kinds, such as
    // points, take no part in crossings.
    for (const QMStaticMagnet::Ptr &magnet : magnets) {
        if (auto line = std::dynamic_pointer_cast<QMStaticMagnetLine>(magnet))
            lines.push_back(std::move(line));
        else if (auto grid = std::dynamic_pointer_cast<QMStaticMagnetGrid>(magnet))
            grids.push_back(std::move(grid));
        else if (auto circle = std::dynamic_pointer_cast<QMStaticMagnetCircle>(magnet))
            circles.push_back(std::move(circle));
        else if (auto cross = std::dynamic_pointer_cast<QMStaticMagnetCross>(magnet))
            crosses.push_back(std::move(cross));
    }

    QMStaticMagnet::List result;
    // The parents recorded here let shouldSuppressMagnet recognise a crossing that depends on a
    // Shift-only magnet.
    auto addPoint = [&result](qm::Point position, QMRectangularGraphic *graphic, double priority,
                              const QMStaticMagnet::Ptr &a, const QMStaticMagnet::Ptr &b) {
        auto point = QMStaticMagnetPoint::staticMagnetPointWithPosition(position, graphic);
        point->setPriority(priority);
        point->setParents({a, b});
        result.push_back(std::move(point));
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const QMStaticMagnetLine::Ptr &li = lines[i];
        // Starting at i + 1 visits each pair of lines once and keeps a line from being paired with
        // itself.
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const QMStaticMagnetLine::Ptr &lj = lines[j];
            // Lines that carry the same user info object are not crossed with each other.
            if (QMMagnetUserInfo::isSameObject(li->userInfo(), lj->userInfo()))
                continue;
            qm::Point crossing;
            // The bonus of 2 lifts a crossing above its parents when priorities are not negative:
            // lines of priority 2 and 3 give 7. The point keeps a graphic only if both lines have
            // the same one.
            if (li->intersectionWithMagnetLine(*lj, &crossing))
                addPoint(crossing, li->graphic() == lj->graphic() ? li->graphic() : nullptr,
                         li->priority() + lj->priority() + 2, li, lj);
        }
        for (const QMStaticMagnetGrid::Ptr &grid : grids) {
            // The pixel grid makes no crossings; snap applies it as a separate last step.
            if (dynamic_cast<const QMStaticMagnetSharpeningGrid *>(grid.get()))
                continue;
            auto intersection = QMStaticMagnetLineGridIntersection::staticMagnetLine(li, grid);
            // A line and grid crossing gets a bonus of 1 rather than 2, so for equal parent sums
            // it ranks below a crossing of two lines.
            intersection->setPriority(li->priority() + grid->priority() + 1);
            intersection->setParents({li, grid});
            result.push_back(std::move(intersection));
        }
        for (const QMStaticMagnetCircle::Ptr &circle : circles)
            for (qm::Point p : circle->intersectionWithMagnetLine(*li))
                addPoint(p, nullptr, li->priority() + circle->priority() + 2, li, circle);
        for (const QMStaticMagnetCross::Ptr &cross : crosses)
            for (auto &point : cross->intersectionsWithMagnetLine(li))
                result.push_back(std::move(point));
    }
    for (const QMStaticMagnetCircle::Ptr &c1 : circles)
        for (const QMStaticMagnetCircle::Ptr &c2 : circles)
            if (c1 != c2)
                for (qm::Point p : c1->intersectionWithMagnetCircle(*c2))
                    addPoint(p, nullptr, c1->priority() + c2->priority() + 2, c1, c2);
    return result;
}

QMDynamicMagnet::Ptr QMMagnetController::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet,
                                                              const QMStaticMagnet::List &staticMagnets,
                                                              bool usePixelGrid, bool useGuides,
                                                              const QMModelViewTransformer &transformer,
                                                              double *distance, QMStaticMagnet::Ptr *bestStaticMagnet)
{
    // No index is passed, so every target in the list may be scanned.
    return snap(magnet, staticMagnets, nullptr, usePixelGrid, useGuides, transformer, distance, bestStaticMagnet);
}

QMDynamicMagnet::Ptr QMMagnetController::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet,
                                                              const QMStaticMagnetIndex &index, bool usePixelGrid,
                                                              bool useGuides, const QMModelViewTransformer &transformer)
{
    QMStaticMagnet::Ptr winner;
    QMDynamicMagnet::Ptr aligned =
        snap(magnet, index.magnets(), &index, usePixelGrid, useGuides, transformer, nullptr, &winner);
    // Without a winner the caller gets back the very magnet it passed in.
    if (!winner)
        return magnet;
    // Snap can name the pixel grid as winner after its own marking is done, so the mark is set
    // here as well.
    winner->setIsUsed(true);
    return aligned;
}

// Shared core of the entry points. The index is optional and speeds up the search; its positions
// refer to entries of staticMagnets, so the two must belong together. The value written to
// distance is a score where higher is better, not a length.
QMDynamicMagnet::Ptr QMMagnetController::snap(const QMDynamicMagnet::Ptr &magnet,
                                              const QMStaticMagnet::List &staticMagnets,
                                              const QMStaticMagnetIndex *index, bool usePixelGrid, bool useGuides,
                                              const QMModelViewTransformer &transformer, double *distance,
                                              QMStaticMagnet::Ptr *bestStaticMagnet)
{
    QMStaticMagnet::Ptr winner;
    // Minus infinity means that no candidate was scored as winner. It also stays in place when the
    // pixel grid becomes winner at the end.
    double bestScore = -kInfinity;
    auto report = [&] {
        if (distance)
            *distance = bestScore;
        if (bestStaticMagnet)
            *bestStaticMagnet = winner;
    };
    // Even without a magnet the outputs are written, as minus infinity and no target, so callers
    // can read them.
    if (!magnet) {
        report();
        return magnet;
    }
    const bool isRectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(magnet.get());
    const bool isPoint = dynamicMagnetCast<QMDynamicMagnetPoint>(magnet.get());

    // With an index, only the targets near the magnet are asked; the others are reset as far
    // as the full scan would have gone.
    std::vector<std::size_t> near;
    // The index reach is a view length and is converted to model units, so the search area follows
    // the zoom. If the index cannot answer for this magnet, the full scan below takes over.
    const bool indexed =
        index && index->positionsNear(*magnet, transformer.modelLengthForViewLength(index->indexedReach()), near);
    QMStaticMagnet::List candidates;
    std::size_t scanEnd = staticMagnets.size();
    // Clears what an earlier snap left on a target, then tests it. The result tells the caller
    // whether to go on scanning: skipped targets answer true, and false comes once the list holds
    // one more than kMaximumCandidates.
    const auto visit = [&](const QMStaticMagnet::Ptr &staticMagnet) {
        staticMagnet->setIsUsed(false);
        staticMagnet->resetCompatibilityCache();
        // Pixel grids can be tagged for one kind of magnet: a grid tagged "point" is passed over
        // for rectangles, and one tagged "rect" for points.
        if (dynamic_cast<const QMStaticMagnetSharpeningGrid *>(staticMagnet.get())) {
            if ((isRectangle && QMMagnetUserInfo::isString(staticMagnet->userInfo(), "point"))
                || (isPoint && QMMagnetUserInfo::isString(staticMagnet->userInfo(), "rect")))
                return true;
        }
        if (staticMagnet->attracts(*magnet, transformer))
            candidates.push_back(staticMagnet);
        return candidates.size() <= kMaximumCandidates;
    };
    if (indexed) {
        for (std::size_t position : near) {
            if (staticMagnets[position] && !visit(staticMagnets[position])) {
                // Remembers where the scan stopped, so that targets beyond it keep their state
                // just as they would in the full scan.
                scanEnd = position + 1;
                break;
            }
        }
        // Only a target made so far can carry a mark to reset.
        auto next = near.begin();
        // Walks both position lists in step, which requires both to be ascending. With near = 2, 5
        // and made = 1, 2, 4, 5, positions 1 and 4 are reset here, since 2 and 5 were already
        // handled by visit.
        for (std::size_t position : index->madePositions()) {
            if (position >= scanEnd)
                break;
            while (next != near.end() && *next < position)
                ++next;
            if (next != near.end() && *next == position)
                continue;
            if (const QMStaticMagnet::Ptr &staticMagnet = staticMagnets[position]) {
                staticMagnet->setIsUsed(false);
                staticMagnet->resetCompatibilityCache();
            }
        }
    } else {
        for (const QMStaticMagnet::Ptr &staticMagnet : staticMagnets)
            if (staticMagnet && !visit(staticMagnet))
                break;
    }
    // Crossings come from the attracting candidates alone, so the candidate cap also bounds the
    // number of pairs to examine.
    QMStaticMagnet::List crossings = intersectionsOfMagnets(candidates);
    candidates.insert(candidates.end(), crossings.begin(), crossings.end());
    const QMStaticMagnet::List sorted = sortMagnets(candidates);

    QMStaticMagnetSharpeningGrid::Ptr pixelGrid;
    // Each match replaces the one before, so with several pixel grids the last in sorted order,
    // the one of lowest priority, is kept.
    for (const QMStaticMagnet::Ptr &candidate : sorted)
        if (auto grid = std::dynamic_pointer_cast<QMStaticMagnetSharpeningGrid>(candidate))
            pixelGrid = std::move(grid);

    // A frame's drag, or a grid tagged so, follows the pixel-grid setting only.
    auto ignoresKeyboard = [&magnet](const QMStaticMagnet &grid) {
        return QMMagnetUserInfo::isString(grid.userInfo(), "ignoreKeyboardSwitch")
               || dynamic_cast<const QMFrame *>(magnet->graphic());
    };
    auto isSuppressed = [&](QMStaticMagnet &candidate) {
        const bool isPixelGrid = dynamic_cast<const QMStaticMagnetSharpeningGrid *>(&candidate);
        // Just pixel grids can ignore the keyboard; guides in a frame's drag still respond to the
        // modifier keys.
        return shouldSuppressMagnet(candidate, usePixelGrid, useGuides, isPixelGrid && ignoresKeyboard(candidate));
    };

    double bestPriority = 0;
    for (const QMStaticMagnet::Ptr &candidate : sorted) {
        // The list is in descending order, so once a winner is found nothing of lower priority
        // needs testing. The starting value of 0 also ends the loop at the first negative
        // priority.
        if (bestPriority > candidate->priority())
            break;
        if (isSuppressed(*candidate))
            continue;
        // Crossings were added after the first scan and have not been tested for attraction yet.
        if (!candidate->attracts(*magnet, transformer))
            continue;
        // Priority outweighs distance as long as distances stay below 10000 per priority step:
        // priority 3 at 4 view points scores 29996, priority 2 at distance 0 scores 20000. Among
        // equal priorities the nearer target wins, and an exact tie keeps the earlier one.
        const double score = candidate->priority() * 10000 - candidate->viewDistanceFromDynamicMagnet(*magnet, transformer);
        if (score > bestScore) {
            winner = candidate;
            bestScore = score;
            bestPriority = candidate->priority();
        }
    }

    QMDynamicMagnet::Ptr aligned = magnet;
    if (winner) {
        // A target that cannot align this kind of magnet has logged; the magnet stays put.
        if (QMDynamicMagnet::Ptr moved = winner->alignedDynamicMagnet(magnet))
            aligned = std::move(moved);
        winner->setIsUsed();
    }

    QMDynamicMagnet::Ptr forDrawing = aligned;
    // For a rectangle the guides need the single point that snapped, not the rectangle. This is
    // null for a rectangle that has not been aligned and has none set.
    if (auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(aligned))
        forDrawing = rectangle->alignedMagnetForDrawing();
    // Losing candidates receive it too, because the marking below can make them visible as used.
    for (const QMStaticMagnet::Ptr &candidate : sorted)
        candidate->setAlignedDynamicMagnetForDrawing(forDrawing);

    // Every guide the result lies on shows, not only the winner.
    const auto markIfOn = [&aligned](const QMStaticMagnet::Ptr &staticMagnet) {
        // The distance can be signed, hence the absolute value; the tolerance of 0.001 is in model
        // units and allows for rounding in the alignment.
        if (staticMagnet && std::fabs(staticMagnet->distanceFromDynamicMagnet(*aligned)) < 0.001)
            staticMagnet->setIsUsed();
    };
    // The aligned magnet may lie elsewhere than the original, so the index is asked again with its
    // new position. If it cannot answer, all targets are checked.
    if (indexed && index->positionsNear(*aligned, 0.001, near)) {
        for (std::size_t position : near)
            markIfOn(staticMagnets[position]);
    } else {
        for (const QMStaticMagnet::Ptr &staticMagnet : staticMagnets)
            markIfOn(staticMagnet);
    }

    // The grid comes last so that the result ends on it even after a guide has won. The guides
    // were marked beforehand, against the position that they produced.
    if (pixelGrid) {
        if (!isSuppressed(*pixelGrid)) {
            if (QMDynamicMagnet::Ptr onGrid = pixelGrid->alignedDynamicMagnet(aligned))
                aligned = std::move(onGrid);
            // The grid is named as winner just when nothing else won, so a guide keeps its credit
            // although the grid adjusted the result.
            if (!winner)
                winner = pixelGrid;
        }
    }
    // Reporting waits until here because the pixel grid step can still fill in the winner.
    report();
    return aligned;
}

QMDynamicMagnet::Ptr QMMagnetController::alignedDynamicMagnet(const QMDynamicMagnet::Ptr &magnet,
                                                              const QMStaticMagnet::List &staticMagnets,
                                                              bool usePixelGrid, bool useGuides,
                                                              const QMModelViewTransformer &transformer)
{
    QMStaticMagnet::Ptr winner;
    QMDynamicMagnet::Ptr aligned =
        alignedDynamicMagnet(magnet, staticMagnets, usePixelGrid, useGuides, transformer, nullptr, &winner);
    // As with the index overload, no winner means the original magnet is returned.
    if (!winner)
        return magnet;
    winner->setIsUsed(true);
    return aligned;
}

bool QMMagnetController::alignDynamicMagnets(const std::vector<QMDynamicMagnet::Ptr> &dynamicMagnets,
                                             const QMStaticMagnet::List &staticMagnets, bool usePixelGrid,
                                             bool useGuides, const QMModelViewTransformer &transformer,
                                             QMDynamicMagnet::Ptr *originalMagnet, QMDynamicMagnet::Ptr *alignedMagnet)
{
    // This early return leaves both output pointers untouched; past it they are cleared, so a
    // failed search yields null in both.
    if (dynamicMagnets.empty() || staticMagnets.empty())
        return false;
    if (originalMagnet)
        *originalMagnet = nullptr;
    if (alignedMagnet)
        *alignedMagnet = nullptr;
    QMDynamicMagnet::Ptr bestOriginal, bestAligned;
    QMStaticMagnet::Ptr bestWinner;
    double bestScore = -kInfinity;
    // Every moving magnet is snapped on its own and the highest score wins, with ties going to the
    // earlier magnet. One moved by the final pixel grid step alone still scores minus infinity and
    // cannot be chosen.
    for (const QMDynamicMagnet::Ptr &magnet : dynamicMagnets) {
        double score = -kInfinity;
        QMStaticMagnet::Ptr winner;
        QMDynamicMagnet::Ptr aligned =
            alignedDynamicMagnet(magnet, staticMagnets, usePixelGrid, useGuides, transformer, &score, &winner);
        if (score > bestScore) {
            bestScore = score;
            bestOriginal = magnet;
            bestAligned = std::move(aligned);
            bestWinner = std::move(winner);
        }
    }
    if (!bestOriginal)
        return false;
    // Each run clears the marks of the targets it visits, so a later magnet's run may have
    // unmarked the best winner; it is marked again here.
    if (bestWinner)
        bestWinner->setIsUsed(true);
    if (originalMagnet)
        *originalMagnet = bestOriginal;
    if (alignedMagnet)
        *alignedMagnet = bestAligned;
    return true;
}
