// A snap through the index of a drag's targets answers exactly what the scan of every target
// answers: the same aligned magnet and the same targets marked as used, for rectangles and
// points, near and far, zoomed, with Shift, and when more than the scanned maximum attract.
#include <random>

#include <gtest/gtest.h>

#include "MagnetTestSupport.h"
#include "graphics/handles/QMDynamicMagnetRectangle.h"
#include "graphics/handles/QMStaticMagnetCircle.h"
#include "graphics/handles/QMStaticMagnetIndex.h"
#include "graphics/handles/QMStaticMagnetLineProportional.h"
#include "graphics/handles/QMStaticMagnetSharpeningGrid.h"

namespace {

using C = QMMagnetController;

struct Snap {
    qm::Point origin;
    std::vector<bool> used;
};

Snap snapped(const QMDynamicMagnet::Ptr &magnet, const QMStaticMagnet::List &magnets, const QMStaticMagnetIndex *index,
             const QMModelViewTransformer &t)
{
    // Marks left by an earlier snap must be cleared the same way by both.
    for (std::size_t i = 0; i < magnets.size(); i += 3)
        magnets[i]->setIsUsed(true);
    const auto aligned = index ? C::alignedDynamicMagnet(magnet, *index, true, true, t)
                               : C::alignedDynamicMagnet(magnet, magnets, true, true, t);
    Snap snap{aligned->origin(), {}};
    for (const auto &m : magnets)
        snap.used.push_back(m->isUsed());
    return snap;
}

TEST(QMStaticMagnetIndexTest, SnapsAsTheScanOfEveryTargetDoes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 380), size(4, 40);
    std::vector<std::shared_ptr<QMRectangularGraphic>> graphics;
    QMStaticMagnet::List magnets;
    const auto add = [&](const qm::Rect &r) {
        graphics.push_back(makeGraphic(r));
        for (const auto &m : graphics.back()->staticMagnets())
            magnets.push_back(m);
    };
    for (int i = 0; i < 120; ++i)
        add(qm::Rect(pos(rng), pos(rng), size(rng), size(rng)));
    // A row of equal heights: its top and bottom lines attract more than the scanned maximum.
    for (int i = 0; i < 60; ++i)
        add(qm::Rect(6.5 * i, 150, 5, 20));
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(0, {0, 0}, nullptr, "rect"));
    magnets.push_back(QMStaticMagnetSharpeningGrid::staticMagnetSharpeningGridWithBorderWidth(0, {0, 0}, nullptr, "point"));
    magnets.push_back(QMStaticMagnetLineProportional::staticMagnetLineWithLine({{10, 10}, {11, 11}}, true, nullptr));
    magnets.push_back(QMStaticMagnetCircle::staticMagnetCircleWithCenter({200, 150}, 60));
    magnets.push_back(QMStaticMagnetLine::staticMagnetLineWithLine({{0, 77}, {400, 77}}, true, nullptr));
    magnets = C::sortMagnets(magnets);
    const QMStaticMagnetIndex index(magnets);

    std::vector<QMDynamicMagnet::Ptr> moving;
    for (int i = 0; i < 12; ++i)
        moving.push_back(QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(
            qm::Rect(pos(rng), pos(rng), size(rng), size(rng)), nullptr));
    for (int i = 0; i < 12; ++i)
        moving.push_back(point(pos(rng), pos(rng)));
    moving.push_back(QMDynamicMagnetRectangle::dynamicMagnetRectangleWithRect(qm::Rect(30, 151, 5, 20), nullptr));
    moving.push_back(point(100, 149));
    moving.push_back(point(5000, -5000)); // out of reach of everything indexed

    for (double zoom : {1.0, 2.5}) {
        for (unsigned keys : {0u, unsigned(C::ShiftKey)}) {
            ScopedModifiers modifiers(keys);
            MagnetTestTransformer t(zoom);
            for (std::size_t i = 0; i < moving.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << " keys " << keys << " magnet " << i);
                const Snap scan = snapped(moving[i], magnets, nullptr, t);
                const Snap indexed = snapped(moving[i], magnets, &index, t);
                EXPECT_EQ(indexed.origin, scan.origin);
                EXPECT_EQ(indexed.used, scan.used);
            }
        }
    }
}

} // namespace
