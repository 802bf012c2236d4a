/*
 * Checks the layers that imported PDF content is turned into: whether they show anything, which
 * area they cover, how a group renders to an image and how a tree prints as text. Paths, images
 * and texts are leaves, and groups hold them together with a clip, mask, opacity, blend mode and
 * shadow. Groups derive their answers from their sublayers and then apply their own attributes, so
 * the tests build small trees and query the top.
 */
#include "import/pdf/PDFLayerTestSupport.h"
#include "import/pdf/PDFTestSupport.h"
#include "import/pdf/QMPDFBezierLayer.h"
#include "import/pdf/QMPDFGroupLayer.h"
#include "import/pdf/QMPDFImageLayer.h"
#include "import/pdf/QMPDFPaint.h"
#include "import/pdf/QMPDFTextLayer.h"
#include "platform/DrawingContext.h"

namespace {

using pdftest::pdfBezier;
using pdftest::pdfPaint;

// A horizontal line from (0, 0) to (10, 0). Its bounds have no height, so a fill has nothing to
// cover and only a stroke can make it visible.
qm::BezierPath pdfLine(double width)
{
    qm::BezierPath line;
    line.moveTo({0, 0});
    line.lineTo({10, 0});
    line.setLineWidth(width);
    return line;
}

} // namespace

TEST(PDFLayer, Visibility)
{
    auto square = qm::BezierPath::rect({0, 0, 10, 10});
    auto group = QMPDFGroupLayer::layer();
    auto clipped = QMPDFGroupLayer::layer();
    // A clip only limits what sublayers draw, so a group with a clip and no sublayers still shows
    // nothing.
    clipped->setClip(pdfBezier(square, nullptr));
    auto faded = QMPDFGroupLayer::layer();
    // The sublayer is visible by itself; the group's opacity of 0 alone hides it.
    faded->setSublayers({pdfBezier(square, pdfPaint(1))});
    faded->setOpacity(0);
    auto emptyImage = QMPDFImageLayer::layer();
    auto image = QMPDFImageLayer::layer();
    image->setImage(qm::Image::blank(4, 4));
    auto text = QMPDFTextLayer::layer();
    QMPDFAttributedText words;
    words.append("Hi", {});
    text->setText(words);
    // For paths, a fill needs area and opacity, and a stroke needs a width above zero. The
    // zero-width case changes a copy of the square, so the other rows keep the path's default
    // width.
    struct Case {
        const char *name;
        std::shared_ptr<QMPDFLayer> layer;
        bool visible;
    } cases[] = {
        {"filled square", pdfBezier(square, pdfPaint(1)), true},
        {"transparent fill, thin stroke", pdfBezier(square, pdfPaint(0), pdfPaint(1)), true},
        {"transparent fill, zero-width stroke", [&] { auto p = square; p.setLineWidth(0);
                                                        return pdfBezier(p, pdfPaint(0), pdfPaint(1)); }(), false},
        {"line without stroke", pdfBezier(pdfLine(2), pdfPaint(1)), false},
        {"line stroked 2 wide", pdfBezier(pdfLine(2), nullptr, pdfPaint(1)), true},
        {"empty path", pdfBezier({}, pdfPaint(1)), false},
        {"empty group", group, false},
        {"group with only a clip", clipped, false},
        {"group of opacity 0", faded, false},
        {"image layer without image", emptyImage, false},
        {"image layer", image, true},
        {"text", text, true},
        {"empty text", QMPDFTextLayer::layer(), false},
        {"base layer", std::make_shared<QMPDFLayer>(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.layer->detectVisibility(), c.visible) << c.name;
}

TEST(PDFLayer, Frames)
{
    // A 10 × 20 image scaled by 2 with a shadow offset (3, −3), blur 1.
    auto image = QMPDFImageLayer::layer();
    // Scaling makes the image 20 × 40. The shadow falls towards positive x and negative y, and the
    // frame grows by 8 on those two sides only: x runs from 0 to 28 and y from −8 to 40.
    image->setImage(qm::Image::blank(10, 20));
    image->setTransformation(qm::AffineTransform::scaling(2, 2));
    image->setShadow(qm::Shadow{{3, -3}, 1});
    pdftest::expectRect(image->frame(), {0, -8, 28, 48});

    // The frame includes the stroke, half its width on either side of the line, so y runs from −1
    // to 1. The bounds are those of the bare path.
    auto stroked = pdfBezier(pdfLine(2), nullptr, pdfPaint(1));
    pdftest::expectRect(stroked->frame(), {0, -1, 10, 2}, 1e-6);
    pdftest::expectRect(stroked->bounds(), {0, 0, 10, 0});

    auto group = QMPDFGroupLayer::layer();
    group->setSublayers({pdfBezier(qm::BezierPath::rect({100, 100, 10, 10}), pdfPaint(1)), image});
    pdftest::expectRect(group->bounds(), {0, 0, 110, 110}); // from the zero rectangle
    // The frame takes in the image's shadow, which the bounds leave out, so it starts at y = −8
    // and is 110 + 8 = 118 high.
    pdftest::expectRect(group->frame(), {0, -8, 110, 118});
    group->setClip(pdfBezier(qm::BezierPath::rect({5, 5, 2, 3}), nullptr));
    // With a clip the frame shrinks to the clip's rectangle, which lies inside the content's
    // frame.
    pdftest::expectRect(group->frame(), {5, 5, 2, 3});
    // An empty group has a null frame but zero bounds, so callers cannot treat the two alike.
    EXPECT_TRUE(QMPDFGroupLayer::layer()->frame().isNull());
    EXPECT_TRUE(QMPDFGroupLayer::layer()->bounds() == qm::Rect::zero());

    // Transforming a group moves its leaves: paths and their paints, images and text by their transform.
    group->transform(qm::AffineTransform::translation(1, 2));
    pdftest::expectRect(group->sublayers()[0]->bounds(), {101, 102, 10, 10});
    // The translation is applied after the image's own scaling, so it stays (1, 2) and is not
    // doubled to (2, 4).
    EXPECT_EQ(image->transformation(), qm::AffineTransform(2, 0, 0, 2, 1, 2));
}

TEST(PDFLayer, ShadowsScaleWithTheContext)
{
    // A context of scale 2 doubles offset and blur and keeps the signs; scale 1 leaves the shadow
    // as it was.
    auto context = qm::DrawingContext::makeBitmap(10, 10, 2);
    qm::Shadow shadow = QMPDFLayer::scaledShadow(qm::Shadow{{2, -2}, 4}, *context);
    EXPECT_DOUBLE_EQ(shadow.offset.width, 4);
    EXPECT_DOUBLE_EQ(shadow.offset.height, -4);
    EXPECT_DOUBLE_EQ(shadow.blurRadius, 8);
    auto plain = qm::DrawingContext::makeBitmap(10, 10, 1);
    EXPECT_DOUBLE_EQ(QMPDFLayer::scaledShadow(qm::Shadow{{2, -2}, 4}, *plain).blurRadius, 4);
}

TEST(PDFLayer, GroupImages)
{
    auto group = QMPDFGroupLayer::layer();
    EXPECT_FALSE(group->drawImage()); // no clip
    // The clip sets the area of the image, so a group without one cannot be drawn. Its 10 × 5
    // units become 80 × 40 pixels, 8 pixels per unit, with the clip's corner (20, 30) as the
    // origin.
    group->setClip(pdfBezier(qm::BezierPath::rect({20, 30, 10, 5}), nullptr));
    group->setSublayers({pdfBezier(qm::BezierPath::rect({20, 30, 5, 5}), pdfPaint(1, 1, 0, 0))});
    std::optional<qm::Image> image = group->drawImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelsWide(), 80);
    // The red square is 5 units wide and fills the first 40 pixel columns. Column 10 is inside it
    // and column 70 is beyond it, where the pixel stays fully transparent.
    EXPECT_EQ(image->pixelsHigh(), 40);
    // The left half is the red square, the right half empty.
    EXPECT_EQ(image->pixelAt(10, 20), 0xFFFF0000u);
    EXPECT_EQ(image->pixelAt(70, 20), 0u);
    group->setClip(pdfBezier(pdfLine(1), nullptr));
    EXPECT_FALSE(group->drawImage()); // zero height
    // Past the codecs' pixel limit nothing is allocated.
    qm::Logger::clear();
    // At 8 pixels per unit each side would need 8 million pixels. The refusal is logged once, and
    // the log was emptied first so that only this error counts.
    group->setClip(pdfBezier(qm::BezierPath::rect({0, 0, 1e6, 1e6}), nullptr));
    EXPECT_FALSE(group->drawImage());
    EXPECT_EQ(pdftest::importErrors().size(), 1);
}

TEST(PDFLayer, DescriptionsAsText)
{
    auto rect = pdfBezier(qm::BezierPath::rect({0, 0, 10, 20}), pdfPaint(1, 1, 0, 0), pdfPaint(1, 0, 0, 1));
    rect->setShadow(qm::Shadow{{2, -2}, 4});
    auto image = QMPDFImageLayer::layer();
    image->setImage(qm::Image::blank(10, 20));
    image->setOpacity(0.5);
    // The translation happens before the scaling, so the offset 5 is doubled and prints as {10,
    // 0}.
    image->setTransformation(qm::AffineTransform::scaling(2, 2).translated(5, 0));
    auto text = QMPDFTextLayer::layer();
    QMPDFAttributedText words;
    words.append("Hello", {});
    text->setText(words);
    auto inner = QMPDFGroupLayer::layer();
    // The nested group has only default attributes, so nothing follows its branch sign, and its
    // two empty layers show how deeper levels are indented.
    inner->setSublayers({QMPDFImageLayer::layer(), QMPDFTextLayer::layer()});
    auto group = QMPDFGroupLayer::layer();
    group->setBlendMode(1);
    group->setOpacity(0.5);
    group->setMask(QMPDFGroupLayer::layer());
    group->setShadow(qm::Shadow::none());
    group->setClip(pdfBezier(qm::BezierPath::rect({0, 0, 5, 5}), nullptr));
    group->setSublayers({rect, inner, image, text});
    // The clip gets its own line ahead of the sublayers, while the mask appears only as a word in
    // the group's line. The last sublayer takes the closing corner.
    EXPECT_EQ(group->description().toStdString(),
              "┮╸Multiply, 0.5%, masked, Shadow: clear, 0 opacity, {0, 0}, blur 0\n"
              "├Clip: Bézier: 5 elements, {{0, 0}, {5, 5}}\n"
              "├─Bézier: 5 elements, {{0, 0}, {10, 20}}, red fill, blue stroke, shadow (black, 0.333333 opacity, {2, -2}, blur 4)\n"
              "├─┮╸\n"
              "│ ├─Image: empty\n"
              "│ └─Text: empty\n"
              "├─Image: size {10, 20}, 0.5%, 0° {2×, 2×} {10, 0}\n"
              "└─Text: 0° {1×, 1×} {0, 0}, “Hello”\n");
    // 15 is the last mode with a name; numbers outside the range on either side give "?" instead
    // of reading past the names.
    EXPECT_EQ(QMPDFGroupLayer::nameOfBlendMode(15), "Luminosity");
    EXPECT_EQ(QMPDFGroupLayer::nameOfBlendMode(16), "?");
    EXPECT_EQ(QMPDFGroupLayer::nameOfBlendMode(-1), "?");
}
