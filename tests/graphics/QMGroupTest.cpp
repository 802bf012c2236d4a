#include <gtest/gtest.h>

#include "graphics/QMGroup.h"

namespace {

TEST(QMGroup, BoundsOfChildren)
{
    EXPECT_EQ(QMGroup::boundsOfChildRects({}), qm::Rect());
    // A single 0 × 100 child: width 0, not −2 or 2.
    EXPECT_EQ(QMGroup::boundsOfChildRects({{10, 20, 0, 100}}), qm::Rect(10, 20, 0, 100));
    EXPECT_EQ(QMGroup::boundsOfChildRects({{10, 20, 0, 100}, {30, -5, 40, 0}}), qm::Rect(10, -5, 60, 125));
    EXPECT_EQ(QMGroup::boundsOfChildRects({{0, 0, 10, 10}, {50, 50, 10, 10}}), qm::Rect(0, 0, 60, 60));
    // The zero origin does not take part: a child far from it.
    EXPECT_EQ(QMGroup::boundsOfChildRects({{100, 100, 5, 5}}), qm::Rect(100, 100, 5, 5));
}

TEST(QMGroup, ScalePointIsProportionalAndSafeOnZeroSpans)
{
    EXPECT_EQ(QMGroup::scalePoint({15, 30}, {10, 20, 10, 20}, {0, 0, 100, 40}), qm::Point(50, 20));
    // A group of zero width cannot scale on x: the point keeps its offset.
    EXPECT_EQ(QMGroup::scalePoint({12, 30}, {10, 20, 0, 20}, {0, 0, 100, 40}), qm::Point(2, 20));
}

TEST(QMGroup, BlendModesAffectingTheEntireCanvas)
{
    std::vector<int> affecting;
    for (int mode = 0; mode <= 27; ++mode)
        if (QMGroup::isAffectingEntireCanvasWithBlendMode(mode))
            affecting.push_back(mode);
    EXPECT_EQ(affecting, (std::vector<int>{16, 17, 18, 19, 22, 24}));
}

TEST(QMGroup, FramesOrderedByAreaKeepOrderOnTies)
{
    struct F {
        int id;
        double area;
    };
    const std::vector<F> frames = {{0, 100}, {1, 50}, {2, 100}, {3, 50}, {4, 10}, {5, 100}};
    const auto ordered = QMGroup::framesOrderedByArea(frames, [](const F &f) { return f.area; });
    std::vector<int> ids;
    for (const F &f : ordered)
        ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<int>{4, 1, 3, 0, 2, 5}));
}

TEST(QMGroup, ResizeSnapsToWholePointChanges)
{
    const qm::Rect start(0.5, 0.25, 10.5, 20);
    EXPECT_EQ(QMGroup::rectSnappedToWholePointChanges({3.9, -2.6, 15.4, 20.5}, start),
              qm::Rect(3.5, -2.75, 15.5, 21));  // dx 3.4→3, dy −2.85→−3, dw 4.9→5, dh 0.5→1
}

} // namespace
