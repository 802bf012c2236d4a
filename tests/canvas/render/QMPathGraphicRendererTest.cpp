// Path graphics drawn through their snapshots: shadows at display scales, fills, strokes and
// text, probed pixel by pixel.
#include "RenderTestSupport.h"

#include "canvas/render/QMPathGraphicRenderer.h"
#include "graphics/QMRoundedRectangle.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;
using qm::Shadow;
using qm::Size;

namespace {

// One row of the table: a shadow in points and a display scale, then the shadow expected in device
// pixels, with offset and blur multiplied by the scale.
struct ShadowScaleCase {
    Size offset;
    double blur;
    double scale;
    std::optional<Size> expectedOffset; // none: dropped
    // Compared only when expectedOffset holds a value; the row for a dropped shadow just fills it
    // with 0.
    double expectedBlur;
};

class ShadowScaleTest : public ::testing::TestWithParam<ShadowScaleCase> {};

TEST_P(ShadowScaleTest, ScalesOffsetAndBlurIntoDevicePixels)
{
    const ShadowScaleCase &c = GetParam();
    const Shadow shadow{c.offset, c.blur, qm::Color::rgb(0, 0, 0, 0.5)};
    // The last argument is the largest blur, in device pixels, that is still drawn. The rows with
    // a blur of 50 are chosen around this 100.
    const std::optional<Shadow> scaled = QMGraphicRenderer::shadow(shadow, c.scale, 100);
    // Both sides must agree on whether a shadow remains before either optional is dereferenced, so
    // a mismatch ends the case here.
    ASSERT_EQ(scaled.has_value(), c.expectedOffset.has_value());
    if (!scaled)
        return;
    EXPECT_EQ(scaled->offset, *c.expectedOffset);
    EXPECT_EQ(scaled->blurRadius, c.expectedBlur);
    EXPECT_EQ(scaled->color, shadow.color);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadowScaleTest,
    ::testing::Values(ShadowScaleCase{{3, -4}, 5, 2, Size(6, -8), 10},
                      // Within 0.001 of 1 the shadow is used as it is.
                      ShadowScaleCase{{3, -4}, 5, 1.0005, Size(3, -4), 5},
                      // A product equal to the limit is drawn, above it dropped.
                      ShadowScaleCase{{0, 0}, 50, 2, Size(0, 0), 100}, ShadowScaleCase{{0, 0}, 50, 2.5, {}, 0}));

class PathGraphicRendererTest : public RenderTest {};

TEST_F(PathGraphicRendererTest, ShadowOffsetFollowsTheDisplayScale)
{
    auto square = addRect(Rect(20, 50, 20, 20), color(0, 0, 0));
    // Blur 0 keeps the edges sharp, so single pixels can be probed. Moved by (30, -30), the shadow
    // covers x 50 to 70 and y 20 to 40.
    square->setFillOuterShadow(shadow(color(1, 0, 0), 30, -30, 0));
    commit();
    for (double scale : {1.0, 2.0}) {
        // An offset left in device pixels would be only 15 points at scale 2. The shadow would
        // then cover 35 to 55 both ways, colouring (45, 45) and missing (65, 35).
        const QImage image = render(scale, 2);
        // The shadow lies 30 points right and down, whatever the scale.
        EXPECT_TRUE(at(image, 65, 35, scale).isClose(kRed)) << scale;
        EXPECT_EQ(at(image, 45, 45, scale), kTransparent) << scale;
        EXPECT_TRUE(at(image, 30, 60, scale).isClose(kBlack)) << scale;
    }
}

TEST_F(PathGraphicRendererTest, WideBlurIsDrawnUpToTheLimitAndDroppedBeyond)
{
    auto square = addRect(Rect(40, 40, 20, 20), color(0, 0, 0));
    square->setFillOuterShadow(shadow(color(1, 0, 0), 0, 0, 50));
    commit();
    // The probe lies 5 points left of the square and the offset is zero, so only the blur can
    // reach it. At scale 2 the blur is exactly 100 device pixels.
    EXPECT_GT(at(render(2, 2), 35, 50, 2).a, 0);
    // 50 times 2.5 is 125, so the shadow vanishes altogether instead of being drawn with its blur
    // cut down to 100.
    EXPECT_EQ(at(render(2.5, 2), 35, 50, 2.5), kTransparent);
}

TEST_F(PathGraphicRendererTest, InnerShadowNeedsAFill)
{
    auto square = addRect(Rect(20, 20, 60, 60), none());
    square->setFillInnerShadow(shadow(color(1, 0, 0), 5, -5, 0));
    commit();
    const QImage empty = render(1, 2);
    // Every pixel is read because a stray shadow could miss a few probes; ASSERT stops at the
    // first coloured one instead of reporting thousands.
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(pixelOf(empty, x, y), kTransparent) << x << ", " << y;

    square->setFill(color(1, 1, 1));
    commit();
    // The fill spans 20 to 80 both ways, so the offset (5, -5) leaves bands at y 75 to 80 and x 20
    // to 25, and the other two probes lie clear of them.
    const QImage filled = render(1, 2);
    // The band along the edges facing away from the offset (top and left) is shadowed.
    EXPECT_TRUE(at(filled, 50, 77).isClose(kRed));
    EXPECT_TRUE(at(filled, 22, 50).isClose(kRed));
    EXPECT_TRUE(at(filled, 50, 22).isClose(kWhite));
    EXPECT_TRUE(at(filled, 50, 50).isClose(kWhite));
}

TEST_F(PathGraphicRendererTest, GradientCastsOneShadowOutsideItsPath)
{
    // Same geometry as the plain colour test above, so the same probes tell the shadow from the
    // gap between it and the square.
    auto square = addRect(Rect(20, 50, 20, 20), gradient(color(0, 0, 0), color(0, 0, 1)));
    square->setFillOuterShadow(shadow(color(1, 0, 0), 30, -30, 0));
    commit();
    const QImage image = render(2, 2);
    // The gradient is clipped to its path, but its shadow is not.
    EXPECT_TRUE(at(image, 65, 35, 2).isClose(kRed));
    EXPECT_EQ(at(image, 45, 45, 2), kTransparent);
}

TEST_F(PathGraphicRendererTest, AngleGradientSpansThePathAlongTheAngle)
{
    const qm::BezierPath path = qm::BezierPath::rect(Rect(10, 20, 100, 40));
    // The line passes through the centre of the bounds, (60, 40), and ends on their edges: 100
    // points long at 0 degrees, 40 points long and pointing up at 90.
    EXPECT_EQ(QMPathGraphicRenderer::angleGradientPoints(path, 0), std::make_pair(Point(10, 40), Point(110, 40)));
    EXPECT_EQ(QMPathGraphicRenderer::angleGradientPoints(path, 90), std::make_pair(Point(60, 20), Point(60, 60)));

    auto square = addRect(Rect(10, 10, 80, 80), gradient(color(1, 0, 0), color(0, 0, 1)));
    for (double angle : {0.0, 90.0}) {
        square->setFillGradientAngle(angle);
        square->setFillGradientType(0);
        commit();
        const QImage image = render(1, 2);
        // Probes sit on the centres of the outermost pixels. Half a point into 80 is already 1/160
        // of the way to the other colour, hence a tolerance around the pure end colours.
        const Rgba start = angle == 0 ? at(image, 10.5, 50) : at(image, 50, 10.5);
        const Rgba end = angle == 0 ? at(image, 89.5, 50) : at(image, 50, 89.5);
        const Rgba across = angle == 0 ? at(image, 50, 10.5) : at(image, 10.5, 50);
        EXPECT_TRUE(start.isClose(kRed, 5)) << angle << " " << start;
        EXPECT_TRUE(end.isClose(kBlue, 5)) << angle << " " << end;
        // Across the direction the colour does not change.
        EXPECT_TRUE(across.isClose(angle == 0 ? at(image, 50, 89.5) : at(image, 89.5, 50), 1)) << angle;
    }
}

TEST_F(PathGraphicRendererTest, TextBeingEditedLeavesOutTheTextAndItsShadows)
{
    auto box = addRect(Rect(10, 10, 80, 80), color(1, 1, 1));
    box->setStrokeColor(color(0, 0, 1));
    box->setText(QStringLiteral("MMMM MMMM MMMM"));
    box->setFontSize(24);
    box->setTextOuterShadow(shadow(color(1, 0, 0), 2, -2, 0));
    commit();
    const QImage withText = render(1, 2);

    box->setIsTextBeingEdited(true);
    commit();
    // The commit renews the snapshot, so it is fetched only now. Looking into it shows that the
    // text is left out of the snapshot itself, not just skipped while drawing.
    const auto snapshot = std::dynamic_pointer_cast<QMPathGraphicRenderer>(box->renderer());
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->attributedString());
    const QImage editing = render(1, 2);

    // The reference is the same box with fill, stroke and text shadow settings intact but no text,
    // so any trace of text or its shadow in the editing image breaks the equality.
    box->setIsTextBeingEdited(false);
    box->setText(QString());
    commit();
    EXPECT_EQ(editing, render(1, 2));
    // Guards against a false pass: had the text never been drawn at all, the equality above would
    // hold too.
    EXPECT_NE(withText, editing);
}

TEST_F(PathGraphicRendererTest, TextStaysInsideTheShapeWhateverTheInsets)
{
    auto box = addRect(Rect(30, 30, 40, 40), none());
    box->setText(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"));
    box->setFontSize(30);
    // Negative insets let the text area reach beyond the box, and the long word at size 30 cannot
    // fit in 40 points, so clipping to the shape has to hold it in.
    box->setTextInsetHorizontal(-30);
    box->setTextInsetVertical(-30);
    commit();
    const QImage image = render(1, 2);
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Image rows run down while canvas y runs up, but the box is centred, 30 to 70 of 100,
            // so one range serves both.
            const bool isInside = x >= 30 && x < 70 && y >= 30 && y < 70;
            if (isInside)
                inside += pixelOf(image, x, y).a > 0;
            else
                ASSERT_EQ(pixelOf(image, x, y), kTransparent) << x << ", " << y;
        }
    // An empty image would pass the loop, so a fair number of glyph pixels must show inside.
    EXPECT_GT(inside, 100);
}

TEST_F(PathGraphicRendererTest, DashedStrokeLeavesGaps)
{
    qm::BezierPath segment;
    segment.moveTo(Point(10, 50));
    segment.lineTo(Point(90, 50));
    auto line = QMBezier::bezierWithBezierPath(segment, canvas.get());
    line->setFill(none());
    canvas->rootGroup()->addGraphic(line);
    line->setStrokeColor(color(0, 0, 0));
    // Two points wide and centred on y 50, the line fills whole pixel rows on both sides, so a
    // dash is fully black at scale 1.
    line->setStrokeWidth(2);
    line->setHasStrokePattern(true);
    line->setStrokePatternDash(10);
    line->setStrokePatternGap(10);
    line->setStrokePatternPhase(0);
    commit();
    const QImage image = render(1, 2);
    // From (10, 50): a dash, a gap, a dash.
    EXPECT_TRUE(at(image, 15, 50).isClose(kBlack));
    EXPECT_EQ(at(image, 25, 50), kTransparent);
    EXPECT_TRUE(at(image, 35, 50).isClose(kBlack));
}

// An image fill fixed to the background stays where it is on the canvas when the shape moves;
// one fixed to the shape moves with it.
TEST_F(PathGraphicRendererTest, BackgroundPatternStaysWhileTheShapeMoves)
{
    QImage checker(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.setPixel(x, y, (x < 4) != (y < 4) ? 0xffff0000 : 0xff0000ff);
    auto square = addRect(Rect(20, 20, 40, 40), image({{checker, 1}}));
    square->setFillPatternType(2);
    commit();
    const QImage before = render(1, 2);
    // The shift (3, 5) does not map the 4 pixel checks onto themselves, so a pattern carried along
    // with the shape would show up as differing pixels.
    square->moveByOffset(Point(3, 5));
    commit();
    const QImage after = render(1, 2);
    // Where both lie: canvas x 23…60, y 25…60.
    for (int y = 40; y < 75; ++y)
        for (int x = 23; x < 60; ++x)
            ASSERT_EQ(pixelOf(before, x, y), pixelOf(after, x, y)) << x << ", " << y;

    square->setFillPatternType(1);
    commit();
    const QImage moving = render(1, 2);
    square->moveByOffset(Point(3, 5));
    commit();
    const QImage moved = render(1, 2);
    // The probe moves by the same (3, 5) as the shape, so both read the same spot of the pattern
    // relative to the shape.
    EXPECT_EQ(at(moving, 30, 30), at(moved, 33, 35));
}

TEST_F(PathGraphicRendererTest, ImagesComeFromTheBitmapThatServesTheScale)
{
    QImage red(20, 20, QImage::Format_ARGB32_Premultiplied);
    red.fill(0xffff0000);
    auto square = addRect(Rect(0, 0, 100, 100), image({{red, 2}}));
    // With type 0 the image is drawn once from the shape's lower left corner and not repeated,
    // which is why (15, 5) stays empty beside a 10 point image.
    square->setFillPatternType(0);
    commit();
    // A 2x bitmap of 20 pixels is 10 points at every display scale.
    for (double scale : {1.0, 2.0, 3.0}) {
        const QImage image = render(scale, 2);
        EXPECT_TRUE(at(image, 5, 5, scale).isClose(kRed)) << scale;
        EXPECT_EQ(at(image, 15, 5, scale), kTransparent) << scale;
    }

    // Without bitmaps the placeholder is drawn.
    square->setFill(document->library()->addImageWithName(QStringLiteral("Empty")));
    commit();
    const QImage placeholder = qm::toQImage(QMImage::defaultImageWithScale(1)->bitmapImage());
    const QImage image = render(1, 2);
    int same = 0, drawn = 0;
    for (int y = 0; y < placeholder.height(); ++y)
        for (int x = 0; x < placeholder.width(); ++x) {
            const Rgba expected = pixelOf(placeholder, x, y);
            // Bitmap rows count from the top and canvas y from the bottom, so row 0 is read at
            // height - 0.5; the halves aim at pixel centres.
            same += at(image, x + 0.5, placeholder.height() - y - 0.5).isClose(expected, 2);
            drawn += expected.a > 0;
        }
    // A blank placeholder would match a blank canvas, so some of its pixels must have colour for
    // the full match below to mean anything.
    EXPECT_GT(drawn, 50);
    EXPECT_EQ(same, placeholder.width() * placeholder.height());
}

} // namespace
