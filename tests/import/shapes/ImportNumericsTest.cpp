/*
 * Checks the small numeric, transform and boxing helpers against results worked out by hand.
 * Comparisons use either a default tolerance or one passed in. The transform cases build a matrix
 * from known parts and expect those parts back.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "import/shapes/ImportNumerics.h"

namespace {

TEST(ImportNumericsTest, TolerantComparisons)
{
    EXPECT_TRUE(QMFloatEqual(1.0, 1.01));
    EXPECT_FALSE(QMFloatEqual(1.0, 1.02));
    EXPECT_TRUE(QMFloatEqual(1.0, 1.015));
    EXPECT_FALSE(QMFloatEqual(NAN, NAN));
    // The difference equals the tolerance and still passes, so the limit is inclusive. All three
    // numbers are exact in binary, so rounding plays no part.
    EXPECT_TRUE(QMFloatEqualWithTolerance(1.0, 1.5, 0.5));
    EXPECT_TRUE(QMPointEqual({1, 2}, {1.01, 1.99}));
    EXPECT_FALSE(QMPointEqual({1, 2}, {1, 2.02}));
    EXPECT_FALSE(QMPointEqual({NAN, 2}, {NAN, 2}));
    EXPECT_TRUE(QMSizeEqual({3, 4}, {3.01, 4}));
    EXPECT_FALSE(QMSizeEqualWithTolerance({3, 4}, {3.01, 4}, 0.001));
    EXPECT_TRUE(QMRectEqual({0, 0, 10, 10}, {0.01, -0.01, 10.01, 9.99}));
    EXPECT_FALSE(QMRectEqual({0, 0, 10, 10}, {0, 0, 10, 10.02}));
    EXPECT_TRUE(QMRectEqualWithTolerance({0, 0, 1, 1}, {5e-5, 0, 1, 1}, 1e-4));
    EXPECT_FALSE(QMRectEqualWithTolerance({0, 0, 1, 1}, {2e-4, 0, 1, 1}, 1e-4));
}

TEST(ImportNumericsTest, NumericHelpers)
{
    EXPECT_EQ(QMRoundToMultiple(2.5, 1), 3);
    // Halves round away from zero; floor(x + 0.5) would give -2 here.
    EXPECT_EQ(QMRoundToMultiple(-2.5, 1), -3);
    EXPECT_DOUBLE_EQ(QMRoundToMultiple(7.3, 0.5), 7.5);
    EXPECT_DOUBLE_EQ(QMFloorToMultiple(7.9, 0.5), 7.5);
    EXPECT_DOUBLE_EQ(QMCeilToMultiple(7.1, 0.5), 7.5);
    // The value stands between the two ends of the range. The empty range 2 to 2 answers 0 where
    // the plain quotient would divide by zero.
    EXPECT_EQ(QMFractionBetween(2, 5, 2), 0);
    EXPECT_DOUBLE_EQ(QMFractionBetween(2, 3, 6), 0.25);
    EXPECT_DOUBLE_EQ(QMInterpolate(2, 0.25, 6), 3);
    EXPECT_EQ(QMClamp(0, 5, 1), 1);
    EXPECT_EQ(QMClamp(0, -5, 1), 0);
    EXPECT_EQ(QMClamp(2, 5, 1), 1); // max wins
    EXPECT_DOUBLE_EQ(QMRadiansToDegrees(std::numbers::pi / 2), 90);
    EXPECT_DOUBLE_EQ(QMDegreesToRadians(180), std::numbers::pi);
}

TEST(ImportNumericsTest, TransformDecomposition)
{
    const qm::AffineTransform mirror(1, 0, 0, -1, 5, 6);
    // The mirroring shows as the sign of the height and of the mean scale, which leaves the
    // rotation at 0.
    EXPECT_EQ(QMTransformScale(mirror), qm::Size(1, -1));
    EXPECT_EQ(QMTransformMeanScale(mirror), -1);
    EXPECT_EQ(QMTransformTranslation(mirror), qm::Point(5, 6));
    EXPECT_EQ(QMTransformRotation(mirror), 0);

    // Scaling applies first, then rotation; in the other order the x axis would not end up at 0.5
    // rad.
    const auto turned = qm::AffineTransform::concat(qm::AffineTransform::scaling(2, 3),
                                                    qm::AffineTransform::rotation(0.5));
    EXPECT_NEAR(QMTransformRotation(turned), 0.5, 1e-12);
    EXPECT_NEAR(QMTransformScale(turned).width, 2, 1e-12);
    EXPECT_NEAR(QMTransformScale(turned).height, 3, 1e-12);
    EXPECT_NEAR(QMTransformMeanScale(turned), std::sqrt(6.0), 1e-12);
    EXPECT_EQ(QMTransformMeanScale(qm::AffineTransform(0, 0, 0, 0, 0, 0)), 0);

    // The corners land on (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07), hence the negative
    // x.
    const qm::Rect box = QMTransformEnclosingRect(qm::AffineTransform::rotationDegrees(45), {0, 0, 10, 10});
    EXPECT_TRUE(QMRectEqualWithTolerance(box, {-7.0711, 0, 14.1421, 14.1421}, 1e-3)) << box.origin.x;
    EXPECT_TRUE(QMTransformEnclosingRect(turned, qm::Rect::null()).isNull());
    EXPECT_TRUE(QMTransformEnclosingRect(turned, qm::Rect::infinite()).isInfinite());
}

TEST(ImportNumericsTest, Boxing)
{
    EXPECT_EQ(QMPointFromValue(QMValueWithPoint({1, 2}), {9, 9}), qm::Point(1, 2));
    // A boxed size is not read as a point although both hold two numbers: the second argument
    // comes back.
    EXPECT_EQ(QMPointFromValue(QMValueWithSize({1, 2}), {9, 9}), qm::Point(9, 9));
    EXPECT_EQ(QMSizeFromValue(QMValueWithSize({1, 2}), {}), qm::Size(1, 2));
    EXPECT_EQ(QMRectFromValue(QMValueWithRect({1, 2, 3, 4}), {}), qm::Rect(1, 2, 3, 4));
    EXPECT_EQ(QMRectFromValue(QMValueWithPoint({1, 2}), {5, 5, 5, 5}), qm::Rect(5, 5, 5, 5));
}

} // namespace
