/*
 * Exercises the angle, vector, rounding and text helpers of the shape code, then the small matrix
 * type beneath them. Angles are in radians, and several helpers snap or compare with a tolerance,
 * so the cases sit just inside and just outside it. Where no answer exists, the numeric helpers
 * return NaN and the matrix operations return false. Matrices are addressed column first, which
 * the loops that fill them from row tables depend on.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "ShapeTestSupport.h"
#include "import/shapes/PYArithmetics.h"
#include "import/shapes/PYMatrix.h"

namespace {

using shapetest::kPi;

TEST(PYArithmeticsTest, NormalizeAngle)
{
    // Just short of a full period snaps to 0, while the same 0.01 above zero is kept by the next
    // check.
    EXPECT_EQ(PYNormalizeAngle(2 * kPi - 0.01, 2 * kPi), 0);
    EXPECT_DOUBLE_EQ(PYNormalizeAngle(0.01, 2 * kPi), 0.01);
    EXPECT_DOUBLE_EQ(PYNormalizeAngle(-kPi / 2, 2 * kPi), 3 * kPi / 2);
    // 7π/2 less one turn is 3π/2, and 2e6π is a million whole turns. The wider tolerance allows
    // for the digits lost in so large an angle.
    EXPECT_NEAR(PYNormalizeAngle(7 * kPi / 2 + 2e6 * kPi, 2 * kPi), 3 * kPi / 2, 1e-6); // no long loop
    EXPECT_TRUE(std::isnan(PYNormalizeAngle(NAN, 2 * kPi)));
}

TEST(PYArithmeticsTest, RotateFoldsIntoAQuarterTurn)
{
    // The angle is passed by reference and rewritten: a quarter turn taken out of it swaps width
    // and height, a half turn does not. So 3π/4 + 0.1 becomes -π/4 + 0.1 with the size unchanged.
    double angle = kPi / 2;
    EXPECT_EQ(PYRotate({10, 4}, angle), qm::Size(4, 10));
    EXPECT_NEAR(angle, 0, 1e-12);
    angle = 3 * kPi / 4 + 0.1;
    EXPECT_EQ(PYRotate({10, 4}, angle), qm::Size(10, 4));
    EXPECT_NEAR(angle, -kPi / 4 + 0.1, 1e-12);
    angle = -0.2;
    EXPECT_EQ(PYRotate({10, 4}, angle), qm::Size(10, 4));
    EXPECT_NEAR(angle, -0.2, 1e-12);
}

TEST(PYArithmeticsTest, AngleTests)
{
    EXPECT_TRUE(PYIsRightAngle(3 * kPi / 2)); // folded
    EXPECT_FALSE(PYIsStraightAngle(3 * kPi)); // not folded
    EXPECT_TRUE(PYIsStraightAngle(kPi + 0.0149));
    EXPECT_FALSE(PYIsStraightAngle(kPi + 0.016));
    EXPECT_DOUBLE_EQ(PYAngleAtPoint({1, 0}, {0, 0}, {0, 1}), kPi / 2); // counter-clockwise
    // The same corner with its arms exchanged gives the rest of the full turn, 2π - π/2.
    EXPECT_DOUBLE_EQ(PYAngleAtPoint({0, 1}, {0, 0}, {1, 0}), 3 * kPi / 2);
    EXPECT_TRUE(PYIsPointBetween({0, 0}, {0.01, 0.01}, {10, 0})); // coincides with an end
    EXPECT_TRUE(PYIsPointBetween({0, 0}, {5, 0.03}, {10, 0}));  // 0.012 rad off straight
    // Each half now leans by 0.02 rad, 0.04 together, which is too much.
    EXPECT_FALSE(PYIsPointBetween({0, 0}, {5, 0.1}, {10, 0}));
    EXPECT_TRUE(PYIsCubicStraight({0, 0}, {3, 0}, {7, 0}, {10, 0}));
    EXPECT_FALSE(PYIsCubicStraight({0, 0}, {3, 1}, {7, 0}, {10, 0}));
    EXPECT_DOUBLE_EQ(PYAngleMagnitude(3 * kPi / 2), kPi / 2);
    EXPECT_DOUBLE_EQ(PYVectorAngle({0, -1}), 3 * kPi / 2);
}

TEST(PYArithmeticsTest, VectorsAndLines)
{
    EXPECT_EQ(PYLinesIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}), qm::Point(5, 0));
    EXPECT_TRUE(std::isnan(PYLinesIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}).x));
    EXPECT_TRUE(std::isnan(PYPointNormalize({0, 0}).x));
    // The larger root comes first: (3 + 1) / 2 = 2, then (3 - 1) / 2 = 1.
    const PYQuadraticRoots roots = PYSolveQuadratic(1, -3, 2);
    EXPECT_EQ(roots.first, 2);
    EXPECT_EQ(roots.second, 1);
    EXPECT_TRUE(std::isnan(PYSolveQuadratic(1, 0, 1).first));
    const qm::Point turned = PYRotateVector({1, 0}, kPi / 2); // by −θ
    EXPECT_NEAR(turned.x, 0, 1e-12);
    EXPECT_NEAR(turned.y, -1, 1e-12);
}

TEST(PYArithmeticsTest, Rounding)
{
    EXPECT_EQ(PYRoundToStep(2.5, 1), 3);
    EXPECT_EQ(PYRoundToStep(-2.5, 1), -3);
    // The angle is in radians but the step in degrees: 0.0305 / 0.05 = 0.61 steps, rounded to one.
    EXPECT_NEAR(PYRoundAngleToStep(0.0305 / 180 * kPi, 0.05) * 180 / kPi, 0.05, 1e-9);
    // Edges are rounded, not the size: the width 1.4 alone would round to 1, yet the result is 2
    // wide.
    const qm::Rect r = PYRoundRectToStep({0.3, 0.3, 1.4, 1.4}, 1);
    EXPECT_EQ(r, qm::Rect(0, 0, 2, 2)); // edges 0.3 → 0 and 1.7 → 2
    EXPECT_EQ(PYFloorRectToStep({0.3, 0.3, 1.4, 1.4}, 1), qm::Rect(0, 0, 1, 1));
    EXPECT_EQ(PYCeilRectToStep({0.3, 0.3, 1.4, 1.4}, 1), qm::Rect(1, 1, 1, 1));
}

TEST(PYArithmeticsTest, Descriptions)
{
    EXPECT_EQ(PYDescribeAngle(kPi), "180\u00B0");
    // Descriptions round to multiples of 0.015: 2 / 0.015 = 133.3 gives 133 steps, or 1.995, while
    // 3 is exactly 200 steps.
    EXPECT_EQ(PYDescribeSize({2, 3}), "1.995\u00D73");
    EXPECT_EQ(PYDescribeNumber(5), "4.995");
    EXPECT_EQ(PYDescribePoint({0.5, -1.2}), "{0.495, -1.2}");
    EXPECT_EQ(PYDescribeRect({0, 0, 3, 3}), "{0, 0} 3\u00D73");
    PYMatrix m = PYMatrixCreate(2, 2);
    // Column 1, row 0; the text lists rows, so the 3 ends the first line.
    m.elements[1][0] = 3;
    EXPECT_EQ(PYDescribeMatrix(m), "[0, 3]\n[0, 0]\n");
}

TEST(PYMatrixTest, DeterminantExchangesRowsAtAZeroPivot)
{
    // [[0, 1, 0], [1, 0, 0], [0, 0, 1]] has determinant −1; elimination without row exchange
    // stopped at the first zero pivot and answered 0.
    PYMatrix m = PYMatrixCreate(3, 3);
    m.elements[1][0] = 1;
    m.elements[0][1] = 1;
    m.elements[2][2] = 1;
    EXPECT_DOUBLE_EQ(PYMatrixDeterminant(m), -1);
    PYMatrix singular = PYMatrixCreate(3, 3);
    // The rows are 0 1 2, 1 2 3 and 2 3 4. The first and last add up to twice the middle one, so
    // the determinant is 0.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t r = 0; r < 3; ++r)
            singular.elements[c][r] = double(c + r);
    EXPECT_DOUBLE_EQ(PYMatrixDeterminant(singular), 0);
    PYMatrix four = PYMatrixCreate(4, 4);
    const double values[4][4] = {{0, 2, 1, 3}, {1, 0, 2, 1}, {2, 1, 0, 1}, {1, 1, 1, 0}}; // rows
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            four.elements[c][r] = values[r][c];
    EXPECT_NEAR(PYMatrixDeterminant(four), -15, 1e-9); // by cofactor expansion
    EXPECT_TRUE(std::isnan(PYMatrixDeterminant(PYMatrixCreate(3, 2))));
}

TEST(PYMatrixTest, KernelIsOrthogonalToTheRows)
{
    PYMatrix m = PYMatrixCreate(3, 2);
    const double rows[2][3] = {{1, 2, 3}, {0, 1, 4}};
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m.elements[c][r] = rows[r][c];
    std::vector<double> kernel;
    ASSERT_TRUE(PYMatrixCalculateKernel(m, kernel));
    // The cross product of the rows: 2·4 - 3·1 = 5, 3·0 - 1·4 = -4, 1·1 - 2·0 = 1. Multiples of it
    // are orthogonal too, but the exact comparison fixes this scale.
    EXPECT_EQ(kernel, (std::vector<double>{5, -4, 1}));
    EXPECT_FALSE(PYMatrixCalculateKernel(PYMatrixCreate(3, 3), kernel));
    PYMatrix square = PYMatrixCreate(3, 3);
    EXPECT_FALSE(PYMatrixCollumnCopy(m, 0, square, 0)); // heights differ
    EXPECT_FALSE(PYMatrixCollumnCopy(m, 3, square, 0)); // no such column
    EXPECT_FALSE(PYMatrixCollumnCopy(PYMatrixCreate(0, 0), 0, square, 0));
}

} // namespace
