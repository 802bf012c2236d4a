// Random snaps checked against what every snap must satisfy, whatever the targets.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/handles/QMDynamicMagnetPointSide.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetCross.h"
#include "graphics/handles/QMStaticMagnetGrid.h"
#include "graphics/handles/QMStaticMagnetLineCustom.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetLineSide.h"
#include "graphics/handles/QMStaticMagnetPoint.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"

namespace {

using qm::Point;

// One random snap: targets, the moving magnet and the circumstances.
struct SnapCase {
    // Declared before the magnets and so destroyed after them, because edge lines are given a raw
    // pointer to their graphic.
    std::vector<std::shared_ptr<QMRectangularGraphic>> graphics;
    QMStaticMagnet::List magnets;
    QMDynamicMagnet::Ptr moving;
    unsigned modifiers = 0;
    double zoom = 1;
    bool usePixelGrid = false;
    bool useGuides = true;

    // Spells out the whole case for a failure message, so that it can be read without running the
    // seed again.
    std::string describe() const
    {
        std::ostringstream out;
        out << "modifiers " << modifiers << ", zoom " << zoom << ", pixel grid " << usePixelGrid << ", guides "
            << useGuides << "\nmoving " << moving->description().toStdString() << "\n";
        for (const auto &m : magnets)
            out << "  " << m->description().toStdString() << " priority " << m->priority() << "\n";
        return out.str();
    }
};

// Builds a case from one random engine, so the seed alone determines it. The sequence of draws is
// part of that: adding, removing or moving a draw changes what an existing seed stands for.
class SnapCaseMaker {
public:
    explicit SnapCaseMaker(std::uint64_t seed) : m_random(seed) {}

    SnapCase make()
    {
        SnapCase c;
        c.zoom = pick({0.25, 0.5, 1, 2, 3, 8});
        c.modifiers = unsigned(uniformInt(0, 15));
        c.usePixelGrid = coin();
        c.useGuides = coin();
        // n is drawn once, in the initialiser; drawing it in the condition would give a new limit
        // on every pass.
        for (int i = 0, n = uniformInt(0, 3); i < n; ++i)
            c.graphics.push_back(makeGraphic({coordinate(), coordinate(), uniform(1, 80), uniform(1, 80)}));
        // Crowded cases pass the candidate cap.
        const int count = uniformInt(0, 5) == 0 ? uniformInt(90, 130) : uniformInt(0, 12);
        // At most one pixel grid per case. A second draw of that kind is skipped, so a case can
        // end up with fewer targets than count.
        bool hasPixelGrid = false;
        for (int i = 0; i < count; ++i) {
            QMStaticMagnet::Ptr m;
            switch (uniformInt(0, 9)) {
            case 0:
                m = QMStaticMagnetLine::staticMagnetLineWithLine(line(), coin(), nullptr);
                break;
            case 1:
                m = QMStaticMagnetLineSide::staticMagnetLineWithLine(line(), coin(), std::int32_t(pick({1, 2, 4, 8})), nullptr);
                break;
            case 2:
                m = QMStaticMagnetLineCustom::staticMagnetLineWithLine(line(), true, nullptr);
                break;
            case 3:
                m = QMStaticMagnetLineProportional::staticMagnetLineWithLine(line(), coin(), nullptr);
                break;
            case 4:
                m = QMStaticMagnetGrid::staticMagnetGridWithSize({uniform(2, 40), uniform(2, 40)}, point(), nullptr);
                break;
            case 5:
                if (hasPixelGrid)
                    continue;
                hasPixelGrid = true;
                m = QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(pick({0.5, 1, 2, 3}), {},
                                                                                           nullptr);
                break;
            case 6:
                m = QMStaticMagnetPoint::staticMagnetPointWithPosition(point(), nullptr);
                break;
            case 7:
                m = QMStaticMagnetCircle::staticMagnetCircleWithCenter(point(), uniform(1, 60));
                break;
            case 8:
                m = QMStaticMagnetCross::staticMagnetCrossWithCenter(point(), nullptr);
                break;
            default: {
                // An edge of a graphic.
                if (c.graphics.empty())
                    continue;
                // The index is taken only after the empty check above, since the upper bound would
                // otherwise be -1.
                QMRectangularGraphic *g = c.graphics[std::size_t(uniformInt(0, int(c.graphics.size()) - 1))].get();
                const qm::Rect r = g->boundaryInCanvasSpace().bounds();
                const bool vertical = coin();
                const QMLine edge = vertical ? QMLine{{r.minX(), r.minY()}, {r.minX(), r.maxY()}}
                                             : QMLine{{r.minX(), r.minY()}, {r.maxX(), r.minY()}};
                // The type has to agree with the edge: 2 for a vertical line, 1 for a horizontal
                // one. The graphic goes along as the line's owner.
                m = QMStaticMagnetLineSide::staticMagnetLineWithLine(edge, coin(), vertical ? 2 : 1, g);
                break;
            }
            }
            // About one target in six gets another priority, so that kinds meet in an order their
            // defaults would not give. With priority 0 a target scores 0 minus its distance, never
            // above 0, and so cannot beat having no winner.
            if (uniformInt(0, 5) == 0)
                m->setPriority(pick({0, 1, 2, 3, 5}));
            c.magnets.push_back(std::move(m));
        }
        switch (uniformInt(0, 2)) {
        case 0:
            // The leading :: picks the helper that makes a magnet; the plain name would find the
            // member below, which returns bare coordinates.
            c.moving = ::point(coordinate(), coordinate());
            break;
        case 1:
            // Type 3 is among the choices although no side line accepts it.
            c.moving = QMDynamicMagnetPointSide::dynamicMagnetPointWithPosition(point(), std::int32_t(pick({1, 2, 3, 4, 8})),
                                                                                nullptr);
            break;
        default:
            // Width and height start at 0, so very thin rectangles can occur, with their points
            // close together.
            c.moving = QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
                {coordinate(), coordinate(), uniform(0, 60), uniform(0, 60)}, nullptr);
            break;
        }
        return c;
    }

private:
    // The standard fixes the engine's numbers but not how the distributions use them, so a seed
    // gives the same case only with the same standard library.
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_random); }
    int uniformInt(int a, int b) { return std::uniform_int_distribution<int>(a, b)(m_random); }
    bool coin() { return uniformInt(0, 1) == 1; }
    double pick(std::initializer_list<double> values)
    {
        // Both bounds of uniformInt are inclusive, hence the - 1.
        return *(values.begin() + uniformInt(0, int(values.size()) - 1));
    }
    // Half the coordinates on whole numbers, so that targets coincide now and then.
    double coordinate() { return coin() ? double(uniformInt(0, 200)) : uniform(0, 200); }
    Point point() { return {coordinate(), coordinate()}; }
    QMLine line()
    {
        const Point a = point();
        Point b = point();
        if (uniformInt(0, 2) == 0)
            b.y = a.y; // axis-parallel lines are the common case
        return {a, b};
    }

    std::mt19937_64 m_random;
};

// Climbs through the parents of a magnet, so that a target behind a crossing is found at any
// depth. A magnet does not count as its own ancestor.
bool isAncestor(const QMStaticMagnet &magnet, const QMStaticMagnet &of)
{
    for (const auto &parent : of.parents())
        if (parent.get() == &magnet || isAncestor(magnet, *parent))
            return true;
    return false;
}

// The point the result is measured by: the point itself, or for a rectangle the point that
// snapped, which must be one of the aligned rectangle's points. It is measured as a bare point:
// an aligned point may carry the target's graphic, which its own target then ignores.
std::optional<Point> snappedPosition(const QMDynamicMagnet::Ptr &aligned)
{
    auto rectangle = dynamicMagnetCast<QMDynamicMagnetRectangle>(aligned);
    if (!rectangle)
        return aligned->origin();
    const QMDynamicMagnet::Ptr &drawn = rectangle->alignedMagnetForDrawing();
    if (!drawn)
        return std::nullopt;
    // Compared with a tolerance, because the moved points are computed by adding a shift and need
    // not match to the last bit.
    for (const auto &p : rectangle->pointMagnets())
        if (p->origin().distanceTo(drawn->origin()) < 1e-9)
            return drawn->origin();
    return std::nullopt;
}

// Checks one case; an empty answer when it holds.
std::string checkSnap(SnapCase &c)
{
    // Held until the function returns: the later questions about suppression and attraction depend
    // on the same keys as the snap itself.
    ScopedModifiers modifiers(c.modifiers);
    const MagnetTestTransformer transformer(c.zoom, {10, 10}, {800, 600});
    // Stays 0 when nothing wins, so the score check below then reports every candidate that scores
    // above 0.
    double score = 0;
    QMStaticMagnet::Ptr winner;
    const QMDynamicMagnet::Ptr aligned = QMMagnetController::alignedDynamicMagnet(
        c.moving, c.magnets, c.usePixelGrid, c.useGuides, transformer, &score, &winner);
    std::ostringstream fault;

    // The marks first: everything below asks the magnets again.
    std::vector<QMStaticMagnet *> used;
    for (const auto &m : c.magnets)
        if (m->isUsed())
            used.push_back(m.get());

    // What the engine scans: attracting targets up to the cap, and their crossings.
    QMStaticMagnet::List scanned;
    // The size is tested after the push, so the list can hold one target more than
    // kMaximumCandidates. This has to follow the engine's own scan, or targets it never looked at
    // would be reported as missed.
    for (const auto &m : c.magnets) {
        if (m->attracts(*c.moving, transformer))
            scanned.push_back(m);
        if (scanned.size() > QMMagnetController::kMaximumCandidates)
            break;
    }
    const QMStaticMagnet::List crossings = QMMagnetController::intersectionsOfMagnets(scanned);
    QMStaticMagnet::List all = scanned;
    all.insert(all.end(), crossings.begin(), crossings.end());
    QMStaticMagnetSharpeningGrid::Ptr pixelGrid;
    for (const auto &m : QMMagnetController::sortMagnets(all))
        if (auto grid = std::dynamic_pointer_cast<QMStaticMagnetSharpeningGrid>(m))
            pixelGrid = grid;
    // Asks the controller instead of reading usePixelGrid, so that whatever it weighs besides the
    // switch is included.
    const bool gridInForce = pixelGrid && !QMMagnetController::shouldSuppressMagnet(*pixelGrid, c.usePixelGrid,
                                                                                     c.useGuides);

    for (const auto &m : all) {
        if (QMMagnetController::shouldSuppressMagnet(*m, c.usePixelGrid, c.useGuides)
            || !m->attracts(*c.moving, transformer))
            continue;
        // One step of priority outweighs 10000 units of view distance. Priority 2 at distance 300
        // scores 19700 and beats priority 1 at distance 0 with 10000. An infinite distance gives
        // minus infinity and never wins.
        const double s = m->priority() * 10000 - m->viewDistanceFromDynamicMagnet(*c.moving, transformer);
        if (s > score + 1e-9)
            fault << "a candidate scores " << s << " over the winner's " << score << ": "
                  << m->description().toStdString() << "\n";
    }

    if (!winner) {
        // Compares pointers: without a winner the caller must get back the very magnet it passed
        // in.
        if (aligned != c.moving)
            fault << "nothing in reach, yet the magnet moved\n";
        return fault.str();
    }
    const std::optional<Point> snappedAt = snappedPosition(aligned);
    if (!snappedAt) {
        fault << "the aligned rectangle has no point at its snapped position\n";
        return fault.str();
    }
    const QMDynamicMagnet::Ptr snapped = ::point(snappedAt->x, snappedAt->y);
    const Point result = aligned->origin();
    // For a rectangle it is the origin that must sit on a node, not the point that snapped. If the
    // grid is in force but does not fit the moving magnet, neither of the two position checks
    // applies.
    if (gridInForce && pixelGrid->isCompatibleWith(*c.moving)) {
        Point node;
        if (!pixelGrid->nodeForPoint(result, false, &node) || node.distanceTo(result) > 0.001)
            fault << "the result (" << result.x << ", " << result.y << ") is off the pixel grid\n";
    } else if (!gridInForce) {
        const double d = winner->distanceFromDynamicMagnet(*snapped);
        // Written as a negated comparison so that a distance that is not a number fails as well;
        // every comparison with it is false.
        if (!(std::abs(d) < 0.001))
            fault << "the snapped point lies " << d << " from the winner " << winner->description().toStdString()
                  << "\n";
    }

    // With the pixel grid the marks were made before the result moved onto a node: the same
    // snap with the grid switched off gives that earlier result (it re-marks, so it comes last).
    QMDynamicMagnet::Ptr beforeGrid = aligned;
    // The switch is inverted, not set to false, because the grid can be in force through more than
    // this one argument. The list of used magnets was copied earlier, so the new marks do not
    // disturb it.
    if (gridInForce)
        beforeGrid = QMMagnetController::alignedDynamicMagnet(c.moving, c.magnets, !c.usePixelGrid, c.useGuides,
                                                              transformer, nullptr, nullptr);
    // Each mark needs a reason. The winner has one, and so have the targets whose crossing won.
    // Any other target must pass within 0.001 of the result, of the result before the grid, or of
    // the bare snapped point.
    for (QMStaticMagnet *m : used) {
        if (m == winner.get() || isAncestor(*m, *winner))
            continue;
        if (std::abs(m->distanceFromDynamicMagnet(*aligned)) < 0.001
            || std::abs(m->distanceFromDynamicMagnet(*beforeGrid)) < 0.001
            || std::abs(m->distanceFromDynamicMagnet(*snapped)) < 0.001)
            continue;
        fault << "marked used without reason: " << m->description().toStdString() << "\n";
    }
    // Faults found on the way are collected, so one run can report several for the same case.
    return fault.str();
}

TEST(QMMagnetPropertyTest, RandomSnapsKeepTheEnginesPromises)
{
    // QM_SNAP_SEED replays a reported case.
    std::uint64_t base = 20261214;
    int cases = 3000;
    if (const char *seed = std::getenv("QM_SNAP_SEED")) {
        base = std::strtoull(seed, nullptr, 10);
        // A replay runs just the given seed, not the ones after it.
        cases = 1;
    }
    for (int i = 0; i < cases; ++i) {
        // Each case has its own seed and a new maker, so it does not depend on the cases before
        // it. If the case at i = 41 fails, base + 41 alone brings it back.
        const std::uint64_t seed = base + std::uint64_t(i);
        SnapCase c = SnapCaseMaker(seed).make();
        const std::string fault = checkSnap(c);
        if (!fault.empty()) {
            ADD_FAILURE() << "seed " << seed << " (QM_SNAP_SEED=" << seed << ")\n" << fault << c.describe();
            // Stops at the first failing case, as one broken rule would probably fail many others
            // and bury the seed.
            return;
        }
    }
}

} // namespace
