// The 16 × 16 point icons of graphics in lists.
#include "RenderTestSupport.h"

#include "graphics/QMFrame.h"
#include "platform/BezierPathText.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// The box (y up, in pixels) holding every pixel the test accepts.
struct PixelBox {
    int minX = 1000, minY = 1000, maxX = -1, maxY = -1; // max exclusive; in this order

    template <class Accept>
    static PixelBox of(const QImage &image, Accept accept)
    {
        PixelBox box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (accept(pixelOf(image, x, y))) {
                    const int up = image.height() - 1 - y;
                    box.minX = std::min(box.minX, x);
                    box.maxX = std::max(box.maxX, x + 1);
                    box.minY = std::min(box.minY, up);
                    box.maxY = std::max(box.maxY, up + 1);
                }
        return box;
    }
    friend bool operator==(const PixelBox &, const PixelBox &) = default;
    friend std::ostream &operator<<(std::ostream &s, const PixelBox &b)
    {
        return s << "x " << b.minX << "…" << b.maxX << ", y " << b.minY << "…" << b.maxY;
    }
    double midX() const { return (minX + maxX) / 2.0; }
    double midY() const { return (minY + maxY) / 2.0; }
};

class RendererThumbnailTest : public RenderTest {
protected:
    QImage thumbnail(QMGraphic &graphic)
    {
        const qm::Image image = graphic.miniThumbnail();
        EXPECT_EQ(image.pixelsWide(), 16);
        EXPECT_EQ(image.pixelsHigh(), 16);
        return qm::toQImage(image);
    }
    static bool opaque(const Rgba &p) { return p.a > 0; }
};

TEST_F(RendererThumbnailTest, OutlineIsFittedOnWholePoints)
{
    // 100 × 50 filled: s = 0.14, 14 × 7 points over x 1…15 and y 5…12 (3.5 rounds to 4).
    auto oval = addOval(Rect(0, 0, 100, 50), color(1, 0, 0));
    EXPECT_EQ(PixelBox::of(thumbnail(*oval), opaque), (PixelBox{1, 5, 15, 12}));

    // 10 × 10 stroked: s = 1.3, 13 × 13 at (1.5, 1.5); the 1-point stroke covers 1…15 crisply.
    auto square = addRect(Rect(30, 30, 10, 10), none());
    square->setStrokeColor(color(0, 0, 1));
    commit();
    const QImage stroked = thumbnail(*square);
    EXPECT_EQ(PixelBox::of(stroked, opaque), (PixelBox{1, 1, 15, 15}));
    EXPECT_EQ(pixelOf(stroked, 1, 8), kBlue);
    EXPECT_EQ(pixelOf(stroked, 8, 14), kBlue);
    EXPECT_EQ(pixelOf(stroked, 8, 8), kTransparent);
}

TEST_F(RendererThumbnailTest, EmptyOutlineGivesAnEmptyIcon)
{
    // A bezier without points: its outline has neither width nor height.
    auto empty = QMBezier::bezierWithCanvas(canvas.get());
    empty->setFill(color(1, 0, 0));
    canvas->rootGroup()->addGraphic(empty);
    commit();
    ASSERT_TRUE(empty->drawingPathInShape()->bounds().isEmpty());
    const PixelBox box = PixelBox::of(thumbnail(*empty), opaque);
    EXPECT_EQ(box.maxX, -1);
}

TEST_F(RendererThumbnailTest, TextShowsAnAOfTheFittingSize)
{
    // The height of an "A" of a size, in whole pixels.
    const auto letterHeight = [](double size) {
        qm::TextAttributes attributes;
        attributes.font = qm::Font::withName(QStringLiteral("Avenir-Heavy"), size).value_or(qm::Font().withSize(size));
        return qm::bezierPathWithAttributedString(qm::AttributedString(QStringLiteral("A"), attributes),
                                                  Rect(0, 0, 16, 16))
            ->bounds()
            .height();
    };
    const auto isText = [](const Rgba &p) { return p.a > 0 && p.g > 100 && p.b < 100; };

    // Neither fill nor stroke: a 12-point "A" centred on the 14 × 7 outline (x 1…15, y 5…12).
    auto box = addRect(Rect(0, 0, 100, 50), none());
    box->setText(QStringLiteral("Hello"));
    box->setFontColor(color(0, 1, 0));
    commit();
    const PixelBox large = PixelBox::of(thumbnail(*box), isText);
    EXPECT_NEAR(large.maxY - large.minY, letterHeight(12), 1.5);
    EXPECT_NEAR(large.midX(), 8, 0.75);
    EXPECT_NEAR(large.midY(), 8.5, 0.75);

    // A stroked outline of 13 × 4 points: the "A" is 4 − 1 = 3 points.
    box->setHeight(40);
    box->setWidth(130);
    box->setStrokeColor(color(0, 0, 1));
    commit();
    const PixelBox small = PixelBox::of(thumbnail(*box), isText);
    EXPECT_GE(small.maxY - small.minY, 1);
    EXPECT_LE(small.maxY - small.minY, letterHeight(3) + 1.5);
    EXPECT_LT(small.maxY - small.minY, letterHeight(12) / 2);
}

TEST_F(RendererThumbnailTest, GradientStartsAtTheTop)
{
    auto square = addRect(Rect(0, 0, 50, 50), gradient(color(1, 0, 0), color(0, 0, 1)));
    square->setFillGradientAngle(0); // the icon's direction is fixed, whatever the graphic's
    commit();
    const QImage image = thumbnail(*square);
    const Rgba top = pixelOf(image, 8, 1), bottom = pixelOf(image, 8, 14);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.b, 55);
    EXPECT_GT(bottom.b, 200);
    EXPECT_LT(bottom.r, 55);
}

TEST_F(RendererThumbnailTest, ImageFillShowsTheTableTextGrey)
{
    // An image cannot be shown at 16 points: the shape is filled with the lists' text colour.
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    auto square = addRect(Rect(0, 0, 50, 50), image({{red, 1}}));
    const Rgba middle = pixelOf(thumbnail(*square), 8, 8);
    EXPECT_EQ(middle.a, 255);
    for (int channel : {middle.r, middle.g, middle.b})
        EXPECT_NEAR(channel, 0.252 * 255, 1);
}

TEST_F(RendererThumbnailTest, ClipShapeShowsAFixedGlyph)
{
    auto group = addGroup();
    addRect(Rect(0, 0, 60, 60), color(1, 0, 0), group.get());
    auto oval = addOval(Rect(10, 10, 30, 20), color(0, 1, 0), group.get());
    group->setClip(oval);
    commit();
    const QImage glyph = thumbnail(*oval);
    // Within x 2.01…15.02 and y 4.18…11.89 (the blades' tip may be too thin to show).
    const PixelBox box = PixelBox::of(glyph, opaque);
    EXPECT_TRUE(box == (PixelBox{2, 4, 15, 12}) || box == (PixelBox{2, 4, 16, 12})) << box;

    auto other = addRect(Rect(0, 0, 5, 50), color(0, 0, 1), group.get());
    group->setClip(other);
    commit();
    EXPECT_EQ(thumbnail(*other), glyph);
}

TEST_F(RendererThumbnailTest, GroupsAndFramesShowFixedSymbols)
{
    auto group = addGroup();
    addRect(Rect(0, 0, 10, 10), color(1, 0, 0), group.get());
    auto frame = addFrame(10, 10, 50, 50);
    commit();
    const QImage groupIcon = thumbnail(*group);
    const QImage frameIcon = thumbnail(*frame);
    // The group's white corner squares; the frame's dashed outline and empty middle.
    EXPECT_EQ(pixelOf(groupIcon, 3, 3), kWhite);
    EXPECT_GT(PixelBox::of(frameIcon, opaque).maxX, 0);
    EXPECT_EQ(pixelOf(frameIcon, 8, 8), kTransparent);
    EXPECT_NE(groupIcon, frameIcon);
    // A graphic that draws nothing has no icon.
    EXPECT_TRUE(QMGraphic::graphicWithCanvas(canvas.get())->miniThumbnail().isNull());
}

} // namespace
