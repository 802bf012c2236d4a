/*
 * Checks how a paint moves between solid colour, pattern and gradient, and what a copy shares with
 * its source. The tests build their own paints, but within a test the steps depend on each other,
 * since opacity and colour space carry over from one setter to the next. The log is shared by the
 * process, so the test that reads it clears it first.
 */
#include <cmath>

#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFPaint.h"

TEST(PDFPaint, NewPaintIsOpaqueDeviceGrayBlack)
{
    auto paint = QMPDFPaint::paint();
    EXPECT_EQ(paint->colorSpace()->kind(), QMPDFColorSpace::Kind::DeviceGray);
    ASSERT_TRUE(paint->isSolidColor());
    EXPECT_EQ(paint->solidColor()->color()->red, 0);
    EXPECT_EQ(paint->solidColor()->alpha(), 1);
    EXPECT_FALSE(paint->isPattern());
    EXPECT_FALSE(paint->isGradient());
    // The end points exist before any gradient is set, so callers can adjust them without a null
    // check.
    EXPECT_TRUE(paint->gradientStart()->isAxial());
    EXPECT_TRUE(paint->gradientEnd()->isAxial());
    EXPECT_EQ(paint->description(), "black");
    // The two frames start differently: the pattern has no area yet, while the gradient is
    // unbounded.
    EXPECT_TRUE(paint->patternFrame().isNull());
    EXPECT_TRUE(paint->gradientFrame().isInfinite());
}

TEST(PDFPaint, KindsFollowTheSetters)
{
    auto paint = QMPDFPaint::paint();
    // A colour of another space than the paint's becomes its default colour.
    paint->setOpacity(0.5);
    paint->setSolidColor(QMPDFColorSpace::deviceRGB()->colorWithComponents({1, 0, 0}));
    EXPECT_EQ(paint->solidColor()->colorSpace()->kind(), QMPDFColorSpace::Kind::DeviceGray);
    EXPECT_EQ(paint->description(), "black");
    EXPECT_EQ(paint->solidColor()->alpha(), 0.5);
    // The space has to change before the colour. The same call that fell back to black above now
    // keeps its red, and the opacity set earlier still applies.
    paint->setColorSpace(QMPDFColorSpace::deviceRGB());
    paint->setSolidColor(QMPDFColorSpace::deviceRGB()->colorWithComponents({1, 0, 0}));
    EXPECT_EQ(paint->description(), "red");
    EXPECT_EQ(paint->solidColor()->alpha(), 0.5);

    // A pattern space without base: no colour space, no colour, an empty pattern group.
    paint->setColorSpace(QMPDFColorSpace::patternColorSpaceWithBase(nullptr));
    EXPECT_FALSE(paint->colorSpace());
    EXPECT_FALSE(paint->isSolidColor());
    ASSERT_TRUE(paint->isPattern());
    EXPECT_TRUE(paint->patternLayer()->sublayers().empty());
    EXPECT_EQ(paint->patternLayer()->opacity(), 0.5);
    EXPECT_EQ(paint->description(), "pattern");
    auto cell = QMPDFGroupLayer::layer();
    auto image = QMPDFImageLayer::layer();
    cell->setSublayers({image});
    paint->setPatternLayer(cell);
    EXPECT_EQ(paint->patternImageLayer(), image);
    // The opacity is written to the group that was passed in, so the caller's own layer changes.
    EXPECT_EQ(cell->opacity(), 0.5);

    // Gradients take the paint's opacity and give it their colour space.
    qm::Gradient gradient{{qm::Color::rgb(1, 0, 0), qm::Color::rgb(0, 0, 1)}, {0, 1}};
    paint->setGradient(gradient, QMPDFColorSpace::deviceRGB());
    EXPECT_FALSE(paint->isPattern());
    ASSERT_TRUE(paint->isGradient());
    EXPECT_EQ(paint->colorSpace()->kind(), QMPDFColorSpace::Kind::DeviceRGB);
    for (const qm::Color &c : paint->gradient()->colors)
        EXPECT_EQ(c.alpha, 0.5);
    // The new opacity replaces the alpha of the stops; multiplying it in would leave them at 0.5.
    paint->setOpacity(1);
    for (const qm::Color &c : paint->gradient()->colors)
        EXPECT_EQ(c.alpha, 1);
    EXPECT_EQ(paint->description(), "red|blue");
    // Clearing the gradient brings back no earlier colour, so the paint is empty until a colour is
    // set.
    paint->clearGradient();
    EXPECT_EQ(paint->description(), "empty");
    paint->setSolidColor(std::nullopt);
    EXPECT_EQ(paint->description(), "black"); // the space's default
}

TEST(PDFPaint, CopiesShareEndPointsAndTransformThem)
{
    auto paint = QMPDFPaint::paint();
    paint->setGradient(qm::Gradient{{qm::Color::rgb(1, 1, 1), qm::Color::rgb(0, 0, 0)}, {0, 1}},
                       QMPDFColorSpace::deviceRGB());
    paint->gradientStart()->setRadius(5);
    paint->gradientEnd()->setPoint({10, 0});
    paint->setGradientFrame({0, 0, 10, 10});
    auto copy = paint->copy();
    EXPECT_TRUE(copy->isGradient());
    EXPECT_FALSE(copy->isSolidColor());
    EXPECT_EQ(copy->gradientStart(), paint->gradientStart());
    // The translation acts first and the scale second: the end point (10, 0) moves to (11, 1) and
    // then to (22, 2).
    copy->transform(qm::AffineTransform::scaling(2, 2).translated(1, 1));
    EXPECT_EQ(paint->gradientStart()->radius(), 10); // shared with the source
    EXPECT_TRUE(paint->gradientEnd()->isAxial());
    // An axial end point has NaN for a radius, and scaling must leave it so; a number here would
    // turn it radial.
    EXPECT_TRUE(std::isnan(paint->gradientEnd()->radius()));
    EXPECT_EQ(paint->gradientEnd()->point(), qm::Point(22, 2));
    EXPECT_EQ(copy->gradientFrame(), qm::Rect(2, 2, 20, 20));
    EXPECT_EQ(paint->gradientFrame(), qm::Rect(0, 0, 10, 10)); // frames are the paint's own
    EXPECT_TRUE(copy->patternFrame().isNull());
    // A mirroring transform still scales the radius by its size.
    auto end = QMPDFGradientEndpoint::endpoint();
    end->setRadius(3);
    // The radius grows by the square root of the determinant's size: sqrt(|1 * -4|) = 2, so 3
    // becomes 6. Keeping the sign would give NaN.
    end->transform(qm::AffineTransform::scaling(1, -4));
    EXPECT_EQ(end->radius(), 6);
    EXPECT_TRUE(end->copy()->isRadial());
}

TEST(PDFPaint, RotatedFramesAreLogged)
{
    auto paint = QMPDFPaint::paint();
    paint->setPatternFrame({0, 0, 10, 10});
    qm::Logger::clear();
    // A quarter turn takes the square to x from -10 to 0. The frame stays an upright rectangle
    // with positive size, which is exact here but not at odd angles, hence the log line.
    paint->transform(qm::AffineTransform::rotationDegrees(90));
    EXPECT_TRUE(pdftest::importErrors().contains("Rotating a rectangle may have unexpected result."));
    pdftest::expectRect(paint->patternFrame(), {-10, 0, 10, 10}, 1e-9);
}
