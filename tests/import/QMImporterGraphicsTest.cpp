/*
 * Checks how an importer turns paths, pictures and text into graphics, and where it places them.
 * The path tests send an outline through a real import by way of one helper and examine the
 * graphic that comes back: a recognised outline becomes a rectangle, oval, polygon or star, and
 * other paths become beziers. The remaining tests call the creating and transforming methods
 * inside the script of an importer, since these work on the importer's current canvas and library.
 * Two vertical directions run through the file, that of the source and that of the canvas, and
 * they are varied separately.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMFont.h"
#include "library/QMNullItem.h"
#include "shapes/ShapeTestSupport.h"

namespace {

using namespace importtest;
using shapetest::Contour;

// Most positions expected below are given for a canvas whose y axis points up, which SetUp()
// arranges on the document before an importer creates a canvas from it.
class QMImporterGraphicsTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        document->setOperatingSystem(1); // y up
    }
    // The graphic made of the path in a fresh canvas of an importer with those traits.
    std::shared_ptr<QMGraphic> graphicOf(const qm::BezierPath &path, bool originAtTop = false,
                                         qm::Size size = {100, 100}, bool flip = false)
    {
        // The script fills this in by reference. finishImports() runs it before the function
        // returns, so the result is there in time and the reference stays valid.
        std::shared_ptr<QMGraphic> made;
        auto importer = std::make_shared<ScriptedImporter>(*document, [&](ScriptedImporter &i) {
            // The origin type is changed before the graphic is made, because the placement depends
            // on the canvas at that moment.
            if (flip)
                i.currentCanvas()->setOriginType(2);
            made = i.createGraphicFromPath(path);
            // An empty path yields no graphic, so the pointer has to be checked before it is
            // dereferenced. `originAtTop` describes the source, whereas `flip` concerns the
            // canvas.
            if (made && originAtTop)
                i.flipGraphicIfNeeded(*made);
            return true;
        });
        // Both traits have to be set before the run, as the flipping inside the script depends on
        // them.
        importer->originAtTop = originAtTop;
        importer->drawingSize = size;
        QMImporter::runImporters({importer}, nullptr, {}, recorder());
        finishImports();
        return made;
    }
    // Expects a graphic that exists and is rectangular; there is no check, so tests use it once
    // they know what they have.
    static QMRectangularGraphic &geometry(const std::shared_ptr<QMGraphic> &g) { return *g->asRectangularGraphic(); }
};

TEST_F(QMImporterGraphicsTest, RectanglesKeepTheirCornerOrTurnAboutTheirCentre)
{
    // The outline spans x 10 to 50 and y 20 to 40. An upright rectangle puts its anchor on the
    // corner (10, 20), and its frame then starts at zero with the size 40 × 20.
    const Contour box = shapetest::polygon({{10, 20}, {50, 20}, {50, 40}, {10, 40}});
    auto upright = std::dynamic_pointer_cast<QMRectangle>(graphicOf(box.path()));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->rotation(), 0);
    EXPECT_EQ(upright->anchor(), qm::Point(10, 20)); // the lower-left corner
    EXPECT_EQ(upright->frame(), qm::Rect(0, 0, 40, 20));
    EXPECT_EQ(upright->cornerRadius(), 0);
    EXPECT_TRUE(upright->fill()->isNull());
    EXPECT_TRUE(upright->strokeColor()->isNull());

    // The outline is centred on zero, turned by 30 degrees and moved to (30, 30), which is
    // therefore its centre.
    const auto turn = shapetest::placement({30, 30}, shapetest::degrees(30));
    auto turned = graphicOf(shapetest::polygon({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}).transformed(turn).path());
    ASSERT_TRUE(std::dynamic_pointer_cast<QMRectangle>(turned));
    EXPECT_NEAR(geometry(turned).rotation(), 30, 1e-9);
    EXPECT_NEAR(geometry(turned).anchorX(), 30, 1e-9);
    EXPECT_NEAR(geometry(turned).anchorY(), 30, 1e-9);
    // A turned rectangle is anchored at its centre, so its own corner lies half its size away: -40
    // / 2 = -20 and -20 / 2 = -10.
    EXPECT_EQ(geometry(turned).position(), qm::Point(-20, -10));
}

TEST_F(QMImporterGraphicsTest, ShapesOfEveryKind)
{
    // The ellipse is centred on zero with radii of 50, so it is 100 wide and high and its corner
    // is at (-50, -50).
    auto oval = std::dynamic_pointer_cast<QMOval>(graphicOf(shapetest::ellipse(50, 50, 4).path()));
    ASSERT_TRUE(oval);
    EXPECT_EQ(oval->frame().size, qm::Size(100, 100));
    EXPECT_EQ(oval->anchor(), qm::Point(-50, -50));

    auto rounded = std::dynamic_pointer_cast<QMRectangle>(graphicOf(shapetest::roundedRectangle(100, 60, 10).path()));
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->cornerRadius(), 10);
    EXPECT_EQ(rounded->frame().size, qm::Size(100, 60));

    auto polygon = std::dynamic_pointer_cast<QMPolygon>(graphicOf(shapetest::regular({0, 0}, {50}, 6, 0).path()));
    ASSERT_TRUE(polygon);
    EXPECT_EQ(polygon->numberOfSides(), 6);
    // The frame is that of the circle around the hexagon, 2 × 50 in both directions. The corners
    // alone would span about 100 × 86.6.
    EXPECT_EQ(polygon->frame().size, qm::Size(100, 100));

    // The ten corners alternate between the radii 50 and 20. That makes five points, and an inner
    // radius of 20 / 50 = 40 percent.
    auto star = std::dynamic_pointer_cast<QMStar>(graphicOf(shapetest::regular({0, 0}, {50, 20}, 10, 0).path()));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->numberOfSides(), 5);
    EXPECT_NEAR(star->innerRadiusPercentage(), 40, 1e-9);
    EXPECT_EQ(star->frame().size, qm::Size(100, 100));

    // An open zig-zag stays a bezier placed at its bounds' origin.
    qm::BezierPath zigzag;
    zigzag.moveTo({5, 7});
    zigzag.lineTo({15, 17});
    zigzag.lineTo({25, 7});
    zigzag.setLineCap(qm::LineCap::Round);
    zigzag.setLineWidth(3);
    zigzag.setWindingRule(qm::WindingRule::EvenOdd);
    auto bezier = std::dynamic_pointer_cast<QMBezier>(graphicOf(zigzag));
    ASSERT_TRUE(bezier);
    // The points span x 5 to 25 and y 7 to 17, hence the anchor (5, 7) and the frame of 20 × 10.
    EXPECT_EQ(bezier->anchor(), qm::Point(5, 7));
    EXPECT_EQ(bezier->frame(), qm::Rect(0, 0, 20, 10));
    EXPECT_EQ(bezier->lineCapStyle(), 1); // a bezier keeps the path's line style
    EXPECT_EQ(bezier->windingRule(), 1);
    EXPECT_EQ(bezier->strokeWidth(), 3);
    EXPECT_TRUE(bezier->fill()->isNull());
    // Also on a canvas with its origin at the top.
    auto flipped = std::dynamic_pointer_cast<QMBezier>(graphicOf(zigzag, false, {100, 100}, true));
    ASSERT_TRUE(flipped);
    // Turning the canvas alone does not move the bezier, since flipGraphicIfNeeded() is not called
    // when the source has its origin at the bottom.
    EXPECT_EQ(flipped->anchor(), qm::Point(5, 7));
    EXPECT_EQ(flipped->frame(), qm::Rect(0, 0, 20, 10));

    // A curve is placed by the box of its control points, which is its frame.
    qm::BezierPath wave;
    wave.moveTo({0, 0});
    // The control points reach y 20 and -20, so the box is 40 high and starts at -20. The curve
    // itself stays within about 5.8 of zero, so using its tight bounds would give another anchor
    // and frame.
    wave.curveTo({10, 20}, {20, -20}, {30, 0});
    auto curve = std::dynamic_pointer_cast<QMBezier>(graphicOf(wave));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->anchor(), qm::Point(0, -20));
    EXPECT_EQ(curve->frame(), qm::Rect(0, 0, 30, 40));

    // A recognised shape takes the stroke width only.
    qm::BezierPath square = shapetest::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).path();
    square.setLineCap(qm::LineCap::Round);
    square.setLineWidth(2);
    auto rectangle = graphicOf(square);
    // The static cast relies on the square having been recognised as a path graphic; the line
    // below confirms that the round cap did not turn it into a bezier.
    EXPECT_EQ(static_cast<QMPathGraphic &>(*rectangle).strokeWidth(), 2);
    EXPECT_FALSE(std::dynamic_pointer_cast<QMBezier>(rectangle));
    EXPECT_FALSE(graphicOf(qm::BezierPath()));
}

TEST_F(QMImporterGraphicsTest, Dashes)
{
    qm::BezierPath path = shapetest::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).path();
    // A graphic stores one dash and one gap. Of a longer pattern the first pair is taken, here 6
    // and 3, and the phase is kept as it is.
    path.setLineDash({6, 3, 2, 3}, 1.5);
    auto dashed = std::static_pointer_cast<QMPathGraphic>(graphicOf(path));
    EXPECT_TRUE(dashed->hasStrokePattern());
    EXPECT_EQ(dashed->strokePatternDash(), 6);
    EXPECT_EQ(dashed->strokePatternGap(), 3);
    EXPECT_EQ(dashed->strokePatternPhase(), 1.5);
    // A single entry serves as both dash and gap, so {4} gives 4 on and 4 off.
    path.setLineDash({4}, 0);
    auto even = std::static_pointer_cast<QMPathGraphic>(graphicOf(path));
    EXPECT_EQ(even->strokePatternDash(), 4);
    EXPECT_EQ(even->strokePatternGap(), 4);
}

TEST_F(QMImporterGraphicsTest, SourcesWithTheOriginAtTheTop)
{
    // At source y 10, 20 high, in a source 100 high: the anchor ends at y 70 on a y-up canvas.
    auto upright = graphicOf(shapetest::polygon({{10, 10}, {50, 10}, {50, 30}, {10, 30}}).path(), true);
    // The far edge of the source rectangle is at y 10 + 20 = 30, and 100 - 30 = 70.
    EXPECT_EQ(geometry(upright).anchorY(), 70);
    // A rotated one keeps its pivot at the mirrored centre.
    const auto turn = shapetest::placement({30, 20}, shapetest::degrees(30));
    auto turned = graphicOf(shapetest::polygon({{-20, -10}, {20, -10}, {20, 10}, {-20, 10}}).transformed(turn).path(), true);
    QMRectangularGraphic &t = geometry(turned);
    EXPECT_NEAR(t.anchorX(), 30, 1e-9);
    // The pivot is a point without height, so it is simply mirrored: 100 - 20 = 80. The offset of
    // the corner from the pivot stays the same.
    EXPECT_NEAR(t.anchorY(), 80, 1e-9);
    EXPECT_EQ(t.position(), qm::Point(-20, -10));
}

TEST_F(QMImporterGraphicsTest, TransformsAndGradientSpace)
{
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        auto rectangle = i.createRectangleWithBounds({10, 20, 40, 30}, 2);
        EXPECT_EQ(rectangle->cornerRadius(), 2);
        // The scaling comes first, then the quarter turn, then the shift. The graphic must give
        // these back as separate values; the translated(0, 0) in between changes nothing. The
        // anchor takes the shift alone: (10 + 5, 20 + 6) = (15, 26).
        i.transformGraphic(*rectangle, qm::AffineTransform::concat(qm::AffineTransform::scaling(2, -1),
                                                                 qm::AffineTransform::rotation(std::numbers::pi / 2))
                                           .translated(0, 0)
                                           .appended(qm::AffineTransform::translation(5, 6)));
        EXPECT_NEAR(rectangle->rotation(), 90, 1e-9);
        EXPECT_NEAR(rectangle->scaleX(), 2, 1e-9);
        EXPECT_NEAR(rectangle->scaleY(), -1, 1e-9);
        EXPECT_EQ(rectangle->anchor(), qm::Point(15, 26));

        // The centre of the graphic is the origin of the gradient space.
        auto plain = i.createRectangleWithBounds({10, 20, 40, 30}, 0);
        i.addGraphicToCanvas(plain);
        const qm::AffineTransform t = i.gradientTransformForGraphic(*plain);
        // The centre of {10, 20, 40, 30} is (10 + 20, 20 + 15) = (30, 35), and it has to map to
        // zero.
        const qm::Point centre = t.apply({30, 35});
        EXPECT_NEAR(centre.x, 0, 1e-9);
        EXPECT_NEAR(centre.y, 0, 1e-9);
        return true;
    });
    QMImporter::runImporters({importer}, nullptr, {}, recorder());
    finishImports();
}

// On a canvas with its origin at the top, a picture lies where it lies on a y-up canvas, moved
// down by the source's height, however its transform scales or mirrors it.
TEST_F(QMImporterGraphicsTest, ScaledPicturesKeepTheirPlaceOnAFlippedCanvas)
{
    // The cases are a plain move, an uneven enlargement, the same one mirrored vertically, and a
    // reduction. For the 8 × 6 picture the second and the third cover the same box {10, 10, 96,
    // 60}: the mirrored one starts at y 70 and runs down by 60.
    const qm::AffineTransform transforms[] = {qm::AffineTransform::translation(10, 20),
                                              qm::AffineTransform(12, 0, 0, 10, 10, 10),
                                              qm::AffineTransform(12, 0, 0, -10, 10, 70),
                                              qm::AffineTransform(0.5, 0, 0, 0.25, 3, 4)};
    for (const qm::AffineTransform &transform : transforms) {
        // Indexed by `flip`: the first is the y-up canvas and the second the one with its origin
        // at the top. An empty optional shows that a script did not get this far.
        std::optional<qm::Rect> placed[2];
        for (const bool flip : {false, true}) {
            auto importer = std::make_shared<ScriptedImporter>(*document, [&](ScriptedImporter &i) {
                if (flip)
                    i.currentCanvas()->setOriginType(2);
                auto image = i.libraryImageWithName("photo");
                image->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(testPicture(8, 6)), 1));
                auto picture = i.createImageRectangleWithImage(image);
                // The picture gets its full transform before it is flipped, so the flip has to
                // cope with scales and mirroring that are already in place.
                i.transformGraphic(*picture, transform);
                i.flipGraphicIfNeeded(*picture);
                // The box is measured in the coordinates of the enclosing group. An anchor alone
                // would not show where a scaled or mirrored picture really lies.
                placed[flip] = picture->groupFromShapeTransform().applyToRect(picture->rectInShapeSpace());
                return true;
            });
            importer->drawingSize = {120, 80};
            QMImporter::runImporters({importer}, nullptr, {}, recorder());
            finishImports();
        }
        ASSERT_TRUE(placed[0] && placed[1]);
        // The height of the source is 80, so the two boxes must differ by exactly that in y and
        // agree in x and size.
        EXPECT_TRUE(placed[1]->isClose(placed[0]->offsetBy(0, -80), 1e-9))
            << rectText(*placed[0]).toStdString() << " and " << rectText(*placed[1]).toStdString();
    }
}

TEST_F(QMImporterGraphicsTest, PicturesAndLabels)
{
    auto importer = std::make_shared<ScriptedImporter>(*document, [](ScriptedImporter &i) {
        auto image = i.libraryImageWithName("photo");
        // A resource of 8 × 6 pixels at scale 2 measures 4 × 3, which is the size the frame below
        // takes.
        image->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(testPicture(8, 6)), 2));
        auto picture = i.createImageRectangleWithImage(image);
        EXPECT_EQ(picture->name(), "Picture");
        EXPECT_EQ(picture->frame(), qm::Rect(0, 0, 4, 3));
        EXPECT_EQ(picture->fill(), QMLibraryItemPtr(image));
        i.addGraphicToCanvas(picture);
        // A missing image is accepted and gives a rectangle with the null item as its fill, not a
        // null pointer as the result.
        EXPECT_TRUE(i.createImageRectangleWithImage(nullptr)->fill()->isNull());

        const qm::Font font = qm::Font::withName("Helvetica", 20).value_or(qm::Font());
        auto label = i.createTextRectangleWithString("Hello", font);
        EXPECT_EQ(label->text(), "Hello");
        EXPECT_EQ(label->fontSize(), 20);
        EXPECT_EQ(label->horizontalAlignment(), 2);
        EXPECT_EQ(label->verticalAlignment(), 1);
        EXPECT_EQ(label->name(), "Label");
        // The metrics depend on the font that is installed, so the width has just a lower limit
        // and the anchor is compared with the importer's own measurements.
        EXPECT_GT(label->frame().size.width, 20);
        EXPECT_NEAR(label->anchorY(), QMImporter::firstBaselineOfText("Hello", font) - QMImporter::lineHeightOfFont(font),
                    1e-9);
        // Empty text has neither size nor baseline, and measuring it must not fall back to the
        // height of a line.
        EXPECT_EQ(QMImporter::sizeOfText("", font), qm::Size());
        EXPECT_EQ(QMImporter::firstBaselineOfText("", font), 0);
        EXPECT_GT(QMImporter::firstBaselineOfText("A", font), 10);
        return true;
    });
    QMImporter::runImporters({importer}, nullptr, {}, recorder());
    finishImports();
}

// Perturbed past the tolerance, shapes stay beziers.
TEST_F(QMImporterGraphicsTest, PerturbedShapesStayBeziers)
{
    // These are the kinds of outline recognised in the tests above, each displaced by 0.05 or 0.10
    // on shapes 40 to 100 wide. They limit the tolerance from above: if it were widened past these
    // amounts, visibly different outlines would be replaced by ideal ones.
    const std::vector<Contour> contours = {
        shapetest::polygon({{0, 0}, {40, 0}, {40, 20}, {0, 20}}).pushedOut(2, {20, 10}, 0.05),
        shapetest::ellipse(50, 30, 4).pushedOut(1, {0, 0}, 0.10),
        shapetest::roundedRectangle(100, 60, 10).pushedOut(3, {0, 0}, 0.05),
        shapetest::regular({0, 0}, {50}, 6, 0).pushedOut(0, {0, 0}, 0.05),
        shapetest::regular({0, 0}, {50, 20}, 10, 0).pushedOut(4, {0, 0}, 0.05),
    };
    // The cast also gives null for a missing graphic, so a path that produced nothing fails here
    // too.
    for (const Contour &contour : contours)
        EXPECT_TRUE(std::dynamic_pointer_cast<QMBezier>(graphicOf(contour.path())));
}

} // namespace
