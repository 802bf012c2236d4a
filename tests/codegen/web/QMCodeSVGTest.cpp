// The SVG generator and its element writers: numbers, path data, the document's structure,
// definitions, warnings and file names, on canvases whose origin is the top-left corner (the
// plain numbers) and elsewhere.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SvgTestSupport.h"
#include "codegen/core/QMCodeWarning.h"
#include "codegen/web/QMCodeSVGColor.h"
#include "codegen/web/QMCodeSVGPath.h"
#include "codegen/web/QMCodeSVGPolygon.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMShadow.h"
#include "platform/BezierPath.h"
#include "platform/qt/QtImage.h"

using qm::Point;
using qm::Rect;

namespace {

// Pins down the text the SVG target writes, from single numbers and path strings up to whole
// documents. The plain tests call static functions of the generator; the fixture tests build
// graphics on a canvas, generate code and compare exact lines or fragments, so attribute order and
// spacing count as well. Canvas coordinates grow upwards while SVG's grow downwards, which is why
// frames with negative y appear with positive y in the expected text. A generated document
// reflects the canvas at that moment, so a test that edits the canvas again also generates again.
TEST(QMCodeSVGNumbers, PrettyFloatsKeepTwoOrThreeDecimalsAndStayFinite)
{
    const struct {
        double value;
        const char *two;
        // Trailing zeros are dropped after rounding, so 2.999 gives 3 with two decimals. The sign
        // survives rounding to zero: -0.004 gives -0. Infinity and NaN become 0, since neither can
        // be written as an SVG number.
        const char *three;
    } cases[] = {
        {3, "3", "3"},           {1.5, "1.5", "1.5"},     {0.25, "0.25", "0.25"}, {10.1, "10.1", "10.1"},
        {2.999, "3", "2.999"},   {0.004, "0", "0.004"},   {-0.004, "-0", "-0.004"}, {0.375, "0.38", "0.375"},
        {-12.5, "-12.5", "-12.5"}, {std::numeric_limits<double>::infinity(), "0", "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QMCodeSVG::prettyFloat2(c.value), QLatin1String(c.two)) << c.value;
        EXPECT_EQ(QMCodeSVG::prettyFloat3(c.value), QLatin1String(c.three)) << c.value;
    }
}

TEST(QMCodeSVGNumbers, BlendModeNames)
{
    EXPECT_EQ(QMCodeSVG::blendModeToString(0), "Blend Mode Normal");
    EXPECT_EQ(QMCodeSVG::blendModeToString(1), "Blend Mode Multiply");
    EXPECT_EQ(QMCodeSVG::blendModeToString(16), "Blend Mode Clear");
    EXPECT_EQ(QMCodeSVG::blendModeToString(27), "Blend Mode Plus Lighter");
    // 27 is the last named mode; a value past either end gives an empty string.
    EXPECT_EQ(QMCodeSVG::blendModeToString(28), "");
    EXPECT_EQ(QMCodeSVG::blendModeToString(-1), "");
}

TEST(QMCodeSVGFileStems, RepeatedAndEmptyIdentifiersGetDistinctStems)
{
    // Stems are compared without regard to case, because some file systems treat such names as one
    // file. The empty identifier takes canvas, so the real canvas further on becomes canvas-2. The
    // last icon becomes icon-3, as icon-2 would differ from Icon-2 only in case.
    EXPECT_EQ(QMCodeSVG::distinctFileStems({"icon", "", "Icon", "icon", "canvas", "badge"}),
              QStringList({"icon", "canvas", "Icon-2", "icon-3", "canvas-2", "badge"}));
}

class QMCodeSVGTest : public SvgTest {
protected:
    QMLibraryItemPtr red() { return color(1, 0, 0); }
    // Adds a named bezier to the root group and commits. A caller that changes the bezier
    // afterwards commits again, as the stroke test does.
    std::shared_ptr<QMBezier> bezier(const QString &name, const qm::BezierPath &path)
    {
        auto made = QMBezier::bezierWithBezierPath(path, canvas.get());
        made->setName(name);
        canvas->rootGroup()->addGraphic(made);
        commit();
        return made;
    }
};

TEST_F(QMCodeSVGTest, ColorComponentsRoundToBytesAndAlphaGoesOut)
{
    const auto code = generated();
    double opacity = 0;
    EXPECT_EQ(QMCodeSVGColor::codeForColor(qm::Color::rgb(1, 0, 0), *code, &opacity), "rgb(255, 0, 0)");
    EXPECT_EQ(opacity, 1);
    // Components are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and
    // so 64. The 1.5 is limited to 255. The alpha is returned through the pointer and does not
    // appear in the string.
    EXPECT_EQ(QMCodeSVGColor::codeForColor(qm::Color::rgb(0.5, 0.25, 1.5, 0.5), *code, &opacity), "rgb(128, 64, 255)");
    EXPECT_EQ(opacity, 0.5);
    EXPECT_EQ(QMCodeSVGColor::codeForColor(qm::Color::white(0.5), *code, &opacity), "rgb(128, 128, 128)");
}

TEST_F(QMCodeSVGTest, PathDataLettersQuotesAndMoves)
{
    qm::BezierPath square;
    square.moveTo(Point(0, 0));
    square.lineTo(Point(10, 0));
    square.lineTo(Point(10, 10));
    square.lineTo(Point(0, 10));
    square.closePath();
    qm::BezierPath dots;
    dots.moveTo(Point(1, 2));
    dots.moveTo(Point(3, 4));
    dots.lineTo(Point(5, 6));
    qm::BezierPath curve;
    curve.moveTo(Point(0, 0));
    curve.curveTo(Point(2, 2), Point(9, 9), Point(1, 1));
    curve.curveTo(Point(5, 5), Point(3, 3), Point(4, 4));
    const auto code = generated();
    // The offset is added to x, and y is subtracted from the offset's y: with an offset of (10,
    // 80) the point (1, 2) becomes 11,78. With the default offset only the sign of y changes.
    const auto data = [&](const qm::BezierPath &p, Point offset = {}) {
        return QMCodeSVGPath::dataFromBezier(p, offset, *code);
    };
    // One L serves the whole run of lines; a letter is written again only when the command
    // changes, moves excepted.
    EXPECT_EQ(data(square), "\"M 0,0 L 10,0 10,-10 0,-10 Z\"");
    // A move after a move keeps its letter, or SVG would draw a line to it.
    EXPECT_EQ(data(dots), "\"M 1,-2 M 3,-4 L 5,-6\"");
    // curveTo takes the end point first and the two control points after it, whereas SVG wants the
    // end point last. So (2, 2), (9, 9), (1, 1) is written as 9,-9 1,-1 2,-2.
    EXPECT_EQ(data(curve), "\"M 0,0 C 9,-9 1,-1 2,-2 3,-3 4,-4 5,-5\"");
    // The quotes are part of the returned data, but an empty path returns an empty string without
    // them.
    EXPECT_EQ(data(qm::BezierPath()), "");
    // Root coordinates of a canvas whose origin is not the top-left corner.
    EXPECT_EQ(data(dots, Point(10, 80)), "\"M 11,78 M 13,76 L 15,74\"");

    qm::BezierPath open;
    open.moveTo(Point(1, 1));
    open.lineTo(Point(2, 2));
    EXPECT_EQ(QMCodeSVGPolygon::pointsFromBezier(open, {}, *code), "\"1,-1 2,-2\"");
    // Closing the path adds no fifth point, since an SVG polygon joins its last point to the first
    // by itself.
    EXPECT_EQ(QMCodeSVGPolygon::pointsFromBezier(square, {}, *code), "\"0,0 10,0 10,-10 0,-10\"");
    EXPECT_EQ(QMCodeSVGPolygon::pointsFromBezier(qm::BezierPath(), {}, *code), "");
}

TEST_F(QMCodeSVGTest, FactoryMakesTheGeneratorOfTarget32)
{
    auto code = QMCode::codeForCanvas(canvas, {}, document->sharedLibrary(), 32, 0, 0, 0, 0, {});
    // The cast shows which class the factory chose for the number 32. It is an assertion because
    // the lines below use the object.
    ASSERT_TRUE(std::dynamic_pointer_cast<QMCodeSVG>(code));
    EXPECT_TRUE(QMCode::registeredGeneratorClasses().contains("QMCodeSVG"));
    EXPECT_EQ(code->mainResource(), "canvas.svg");
    EXPECT_EQ(code->resourceForCopy(), "canvas.svg");
    EXPECT_TRUE(code->isWebTarget());
}

TEST_F(QMCodeSVGTest, DocumentWithoutLibraryItemsHasNoDefinitions)
{
    // The canvas's top edge is y = 0 here and the frame's top edge is -60 + 50 = -10, so the
    // rectangle is written with y="10".
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Box", Rect(10, -60, 40, 50), red());
    box->setStrokeColor(none());
    commit();
    // The whole document is compared, including the two spaces before xml:space. The svg element
    // carries the canvas's identifier, which is also the prefix of the id of each graphic, as in
    // canvas-box.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "width=\"100\" height=\"80\"  xml:space=\"preserve\" id=\"canvas\">\n"
        "    <!-- Generated by Quillmark (https://quillmark.app) -->\n"
        "    <rect id=\"canvas-box\" stroke=\"none\" fill=\"rgb(255, 0, 0)\" x=\"10\" y=\"10\" width=\"40\" "
        "height=\"50\" />\n"
        "</svg>\n");
    EXPECT_EQ(svg(), expected);
}

TEST_F(QMCodeSVGTest, RectanglesCirclesAndEllipses)
{
    auto square = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Square", Rect(10, -60, 40, 50), red());
    auto rounded = named(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), "Rounded",
                         Rect(10, -60, 40, 50), red());
    // Far more than the frame allows: the shorter side is 40, so 20 must be written.
    rounded->setCornerRadius(100);
    auto partly = named(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), "Partly",
                        Rect(10, -60, 40, 50), red());
    partly->setCornerRadius(5);
    // The rx attribute of an SVG rect rounds all four corners alike, so a shape with two square
    // corners has to come out as a path.
    partly->setIsTopLeftCornerRounded(false);
    partly->setIsBottomRightCornerRounded(false);
    // The sides differ by only 0.0005, which still counts as a circle, and the centre at 20.00025
    // is written as 20. The next oval, one unit taller, becomes an ellipse with ry 20.5.
    auto circle = named(QMOval::ovalWithCanvas(canvas.get()), "Circle", Rect(0, -40.0005, 40, 40.0005), red());
    auto ellipse = named(QMOval::ovalWithCanvas(canvas.get()), "Ellipse", Rect(0, -41, 40, 41), red());
    auto empty = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Empty", Rect(0, -10, 10, 10), none());
    for (auto g : std::initializer_list<QMPathGraphic *>{square.get(), rounded.get(), partly.get(), circle.get(),
                                                         ellipse.get(), empty.get()})
        g->setStrokeColor(none());
    commit();
    const QStringList body = bodyOf(svg());
    // The rectangle with neither fill nor stroke yields no element, so six shapes leave five
    // lines. The size is asserted because the lines are then read by index.
    ASSERT_EQ(body.size(), 5) << body.join('\n').toStdString();
    EXPECT_EQ(body[0], "<rect id=\"canvas-square\" stroke=\"none\" fill=\"rgb(255, 0, 0)\" x=\"10\" y=\"10\" "
                       "width=\"40\" height=\"50\" />");
    // The radius is limited to half the shorter side.
    EXPECT_TRUE(body[1].endsWith("height=\"50\" rx=\"20\" />")) << body[1].toStdString();
    EXPECT_TRUE(body[2].startsWith("<path id=\"canvas-partly\"")) << body[2].toStdString();
    EXPECT_EQ(body[3], "<circle id=\"canvas-circle\" stroke=\"none\" fill=\"rgb(255, 0, 0)\" cx=\"20\" cy=\"20\" "
                       "r=\"20\" />");
    EXPECT_EQ(body[4], "<ellipse id=\"canvas-ellipse\" stroke=\"none\" fill=\"rgb(255, 0, 0)\" cx=\"20\" cy=\"20.5\" "
                       "rx=\"20\" ry=\"20.5\" />");
}

TEST_F(QMCodeSVGTest, StrokeAttributesOfBeziersAndOtherShapes)
{
    qm::BezierPath stroke;
    stroke.moveTo(Point(0, -10));
    stroke.lineTo(Point(20, -10));
    auto line = bezier("Line", stroke);
    auto oval = named(QMOval::ovalWithCanvas(canvas.get()), "Oval", Rect(0, -20, 20, 20), none());
    // Both shapes get the same colour and width, so the differences checked below come from their
    // type and from the settings made on one of them.
    for (QMPathGraphic *g : {static_cast<QMPathGraphic *>(line.get()), static_cast<QMPathGraphic *>(oval.get())}) {
        g->setStrokeColor(color(0, 0, 1, 0.5));
        g->setStrokeWidth(1);
    }
    // Cap style 1 must come out as round and join style 2 as bevel.
    line->setLineCapStyle(1);
    line->setLineJoinStyle(2);
    line->setMiterLimit(10);
    // Dash 3 and gap 2 become the list 3,2, and the phase becomes the dash offset. The bezier has
    // no pattern set, so the pattern is checked on the oval alone.
    oval->setHasStrokePattern(true);
    oval->setStrokePatternDash(3);
    oval->setStrokePatternGap(2);
    oval->setStrokePatternPhase(1);
    commit();
    const QString document = svg();
    EXPECT_TRUE(document.contains("stroke=\"rgb(0, 0, 255)\" stroke-opacity=\"0.5\" stroke-linecap=\"round\" "
                                  "stroke-linejoin=\"bevel\" stroke-miterlimit=\"10\" fill=\"none\" "))
        << document.toStdString();
    // A width of 1 is SVG's default, so the attribute is left out for both shapes.
    EXPECT_FALSE(document.contains("stroke-width"));
    // Only beziers write caps, joins and miter limits.
    EXPECT_EQ(document.count("stroke-miterlimit"), 1);
    EXPECT_TRUE(document.contains("<circle id=\"canvas-oval\" stroke=\"rgb(0, 0, 255)\" stroke-opacity=\"0.5\" "
                                  "stroke-dasharray=\"3,2\" stroke-dashoffset=\"1\" fill=\"none\" "))
        << document.toStdString();
}

TEST_F(QMCodeSVGTest, GroupWithOpacityClipAndRotation)
{
    auto group = namedGroup("Group");
    // The mask is an ordinary child of the group until setClip names it. From then on it is
    // written inside a clipPath and not among the drawn shapes.
    auto clip = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Mask", Rect(0, -40, 40, 40), red(), group.get());
    auto inside = named(QMOval::ovalWithCanvas(canvas.get()), "Dot", Rect(10, -30, 20, 20), red(), group.get());
    inside->setStrokeColor(none());
    group->setClip(clip);
    group->setAlpha(0.5);
    commit();
    QStringList body = bodyOf(svg());
    ASSERT_GE(body.size(), 5) << body.join('\n').toStdString();
    EXPECT_EQ(body[0], "<g id=\"canvas-group\" clip-path=\"url(#canvas-mask)\" opacity=\"0.5\">");
    EXPECT_EQ(body[1], "    <clipPath id=\"canvas-mask\">");
    // The rectangle has no id of its own here. The id canvas-mask sits on the clipPath, which is
    // the element that the group's url(#canvas-mask) must find.
    EXPECT_TRUE(body[2].startsWith("        <rect x=\"0\" y=\"0\" width=\"40\" height=\"40\" "))
        << body[2].toStdString();
    EXPECT_EQ(body[3], "    </clipPath>");
    EXPECT_TRUE(body[4].startsWith("    <circle id=\"canvas-dot\"")) << body[4].toStdString();
    EXPECT_EQ(body.last(), "</g>");

    // The same group is changed and generated a second time. Because the y axis points the other
    // way in SVG, a rotation of 30 is written as rotate(-30).
    group->setRotation(30);
    commit();
    body = bodyOf(svg());
    EXPECT_TRUE(body[0].contains("rotate(-30)")) << body[0].toStdString();
    // With a transform the opening tag ends in a space before the bracket, unlike the tag without
    // rotation above.
    EXPECT_TRUE(body[0].endsWith("\" >")) << body[0].toStdString();
}

TEST_F(QMCodeSVGTest, HiddenGraphicsAndHiddenGroupsAreNotDrawn)
{
    auto group = namedGroup("Hidden");
    // This rectangle is not hidden itself; it has to disappear because its group is.
    named(QMRectangle::rectangleWithCanvas(canvas.get()), "Inside", Rect(0, -10, 10, 10), red(), group.get());
    auto hidden = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Gone", Rect(0, -10, 10, 10), red());
    hidden->setIsHidden(true);
    group->setIsHidden(true);
    commit();
    const QString document = svg();
    EXPECT_FALSE(document.contains("canvas-inside"));
    EXPECT_FALSE(document.contains("canvas-gone"));
    // The group must not leave an empty g element behind either.
    EXPECT_FALSE(document.contains("canvas-hidden"));
}

TEST_F(QMCodeSVGTest, SharedShadowsAreDeclaredOnceAndSplitFillFromStroke)
{
    // One shadow item is used in three places: as a fill shadow, as a group shadow and as a stroke
    // shadow. The filter must still be defined once, with the three users pointing to it.
    auto shadowItem = shadow(color(0, 0, 0), 2, -2, 4);
    auto a = named(QMRectangle::rectangleWithCanvas(canvas.get()), "A", Rect(0, -20, 20, 20), red());
    a->setStrokeColor(none());
    a->setFillOuterShadow(shadowItem);
    auto group = namedGroup("G");
    group->setShadow(shadowItem);
    auto b = named(QMRectangle::rectangleWithCanvas(canvas.get()), "B", Rect(30, -20, 20, 20), red(), group.get());
    b->setStrokeColor(color(0, 0, 1));
    b->setStrokeShadow(shadowItem);
    commit();
    auto code = generated();
    const QString document = documentOf(*code);
    const QString id = code->identifierOfThing(static_cast<QMLibraryItem &>(*shadowItem));
    EXPECT_EQ(document.count("<filter id=\"" + id + "-outer\""), 1) << document.toStdString();
    EXPECT_TRUE(document.contains("<g id=\"canvas-g\" filter=\"url(#" + id + "-outer)\">"));
    // Fill and stroke apart: the fill keeps the id, the stroke carries the stroke shadow.
    EXPECT_TRUE(document.contains("<rect id=\"canvas-b\" stroke=\"none\" fill=\"rgb(255, 0, 0)\" x=\"30\""))
        << document.toStdString();
    // The stroke is a second rectangle with the same geometry. It is written without an id, since
    // an id may occur only once in a document.
    EXPECT_TRUE(document.contains("<rect stroke=\"rgb(0, 0, 255)\" fill=\"none\" filter=\"url(#" + id
                                  + "-outer)\" x=\"30\""))
        << document.toStdString();
    // The filter's suffixed name is listed among the code's identifiers as well as written to the
    // document.
    EXPECT_TRUE(code->allIdentifiers().contains(id + "-outer"));
}

TEST_F(QMCodeSVGTest, OuterAndInnerFillShadowsWrapTheElement)
{
    auto outer = shadow(color(0, 0, 0), 2, -2, 4);
    auto inner = shadow(color(0, 0, 1), 1, 1, 2);
    auto a = named(QMRectangle::rectangleWithCanvas(canvas.get()), "A", Rect(0, -20, 20, 20), red());
    a->setStrokeColor(none());
    a->setFillOuterShadow(outer);
    a->setFillInnerShadow(inner);
    commit();
    auto code = generated();
    const QString o = code->identifierOfThing(static_cast<QMLibraryItem &>(*outer));
    const QString i = code->identifierOfThing(static_cast<QMLibraryItem &>(*inner));
    const QStringList body = bodyOf(documentOf(*code));
    // An element can carry just one filter attribute, so with two shadows the outer one goes to a
    // surrounding g and the inner one stays on the rectangle.
    const int at = body.indexOf("<g filter=\"url(#" + o + "-outer)\">");
    // indexOf gives -1 when the line is not found, and the offsets below would then look at the
    // wrong lines, hence an assertion.
    ASSERT_GE(at, 0) << body.join('\n').toStdString();
    EXPECT_TRUE(body[at + 1].startsWith("    <rect id=\"canvas-a\"")) << body[at + 1].toStdString();
    EXPECT_TRUE(body[at + 1].contains("filter=\"url(#" + i + "-inner)\"")) << body[at + 1].toStdString();
    EXPECT_EQ(body[at + 2], "</g>");
}

TEST_F(QMCodeSVGTest, RadialGradientsStayFiniteAndWarnOnceForFocalPointsOutside)
{
    auto g = gradient(color(1, 0, 0), color(0, 0, 1));
    // Centres are relative to the middle of the shape. The cases cover a start circle inside and
    // outside the end circle, equal radii, two empty circles, a start circle larger than the end
    // circle and a distant start circle.
    const struct {
        const char *name;
        Point start;
        double startRadius;
        Point end;
        double endRadius;
    } cases[] = {
        {"Inside", {2, 0}, 2, {0, 0}, 20},   {"Outside", {30, 0}, 5, {0, 0}, 10},
        {"Equal", {5, 0}, 10, {0, 0}, 10},   {"Zero", {0, 0}, 0, {0, 0}, 0},
        {"Reversed", {0, 0}, 20, {3, 0}, 5}, {"Far", {0, 40}, 1, {0, 0}, 2},
    };
    double x = 0;
    for (const auto &c : cases) {
        auto shape = named(QMRectangle::rectangleWithCanvas(canvas.get()), c.name, Rect(x, -40, 40, 40), g);
        shape->setStrokeColor(none());
        shape->setFillGradientType(1);
        shape->setFillGradientStartCenter(c.start);
        shape->setFillGradientStartRadius(c.startRadius);
        shape->setFillGradientEndCenter(c.end);
        shape->setFillGradientEndRadius(c.endRadius);
        // Moving each frame by 10 makes the gradients distinguishable by their centres: the first
        // shape is centred at x = 20, and the third, Equal, at x = 40.
        x += 10;
    }
    commit();
    auto code = generated();
    const QString document = documentOf(*code);
    // Equal radii make the radius difference zero, and dividing by it would put inf or nan into
    // the attributes.
    EXPECT_FALSE(document.contains("inf")) << document.toStdString();
    EXPECT_FALSE(document.contains("nan")) << document.toStdString();
    // There is a single warning that lists its three shapes, not a warning for each shape.
    ASSERT_EQ(code->warnings().size(), 1u);
    EXPECT_EQ(code->warnings()[0]->message(), "Gradient focal point out of containing circle will be moved into it.");
    EXPECT_EQ(code->warnings()[0]->affectedObjects().size(), 3u);
    // Equal radii: the focal point at the centre.
    EXPECT_TRUE(document.contains("cx=\"40\" cy=\"20\"  r=\"10\" fx=\"40\" fy=\"20\"")) << document.toStdString();
    // Equal circles at one centre: the canvas draws nothing, and neither does the document.
    const QString concentric = document.mid(document.indexOf("<radialGradient id=\"canvas-gradient-zero\""));
    EXPECT_TRUE(concentric.contains("<stop offset=\"0\" stop-color=\"rgb(255, 0, 0)\" stop-opacity=\"0\" />"))
        << concentric.toStdString();
    // Inner circle of radius 2 at 2 right of the outer centre: k = 20 / 18.
    EXPECT_TRUE(document.contains("cx=\"20\" cy=\"20\"  r=\"20\" fx=\"22.22\" fy=\"20\"")) << document.toStdString();
    // The inner circle's radius of 2 is a tenth of the outer radius of 20, so the first colour
    // begins at offset 0.1 and not at 0.
    EXPECT_TRUE(document.contains("<stop offset=\"0.1\" stop-color=\"rgb(255, 0, 0)\" stop-opacity=\"1\" />"))
        << document.toStdString();
}

TEST_F(QMCodeSVGTest, BlendModeWarningAndClearHidesTheGroup)
{
    auto multiply = namedGroup("Multiply");
    named(QMRectangle::rectangleWithCanvas(canvas.get()), "A", Rect(0, -20, 20, 20), red(), multiply.get());
    multiply->setBlendMode(1);
    auto clear = namedGroup("Cleared");
    named(QMRectangle::rectangleWithCanvas(canvas.get()), "B", Rect(0, -20, 20, 20), red(), clear.get());
    // Mode 16 is Blend Mode Clear. It is expressed by hiding the group, so it adds no warning of
    // its own.
    clear->setBlendMode(16);
    // Without and with the library items that need definitions.
    for (bool definitions : {false, true}) {
        // The shadow is not assigned to any graphic; its presence in the library is the only
        // difference in the second round. It stays there once made, so the round without it has to
        // come first.
        if (definitions)
            shadow(color(0, 0, 0), 1, 1, 1);
        commit();
        auto code = generated();
        // Of the two groups only the multiply one is reported, and it is reported once in either
        // round.
        ASSERT_EQ(code->warnings().size(), 1u) << definitions;
        EXPECT_EQ(code->warnings()[0]->message(), "Unable to export: Blend Mode Multiply.");
        EXPECT_TRUE(documentOf(*code).contains("<g id=\"canvas-cleared\" display=\"none\">"));
    }
}

TEST_F(QMCodeSVGTest, ImagesWithTwoResolutionsAddTheStyleBlockAndBothFiles)
{
    QImage one(4, 3, QImage::Format_ARGB32);
    one.fill(Qt::red);
    QImage two(8, 6, QImage::Format_ARGB32);
    two.fill(Qt::blue);
    // Each bitmap is paired with its scale: 8 by 6 pixels at scale 2 cover the same 4 by 3 units
    // as the first bitmap. That is why both image elements below have the same width and height.
    auto item = image({{one, 1}, {two, 2}});
    auto shape = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Tiled", Rect(0, -20, 20, 20), item);
    shape->setFillPatternType(1);
    commit();
    auto code = generated();
    const QString document = documentOf(*code);
    EXPECT_TRUE(document.contains("    <defs>\n        <style type=\"text/css\"><![CDATA[\n"));
    EXPECT_TRUE(document.contains("            image.lowRes_resource  {display:none}\n"));
    // The file name comes from the item's identifier. The document's links and the keys of the
    // resources must agree on it, or the links would lead nowhere.
    const QString stem = QStringLiteral("images/") + item->identifier();
    EXPECT_TRUE(document.contains("<image xlink:href=\"" + stem + ".png\" x=\"0\" y=\"0\" width=\"4\" height=\"3\" />"))
        << document.toStdString();
    EXPECT_TRUE(document.contains("<image xlink:href=\"" + stem
                                  + "_2x.png\" x=\"0\" y=\"0\" width=\"4\" height=\"3\" class=\"highRes_resource\" />"));
    EXPECT_TRUE(code->resources().count(stem + ".png"));
    EXPECT_TRUE(code->resources().count(stem + "_2x.png"));
    EXPECT_TRUE(code->requiresMediaQuery());
}

TEST_F(QMCodeSVGTest, TextSpansEscapeAndFollowTheLines)
{
    // With no fill and no stroke the rectangle serves only as the frame of its text.
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Label", Rect(0, -80, 100, 80), none());
    box->setStrokeColor(none());
    box->setFont(QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"),
                                        QStringLiteral("DejaVuSans"), 1));
    box->setFontSize(12);
    box->setFontColor(color(0, 0, 0));
    // The ampersand needs escaping in XML, and the line break has to become a second tspan.
    box->setText(QStringLiteral("Fish & Chips\nsecond"));
    commit();
    const QString document = svg();
    // A rectangle without fill and stroke leaves its line with the indent only.
    EXPECT_TRUE(document.contains("\n    \n    <text  fill=\"rgb(0, 0, 0)\" font-family=")) << document.toStdString();
    EXPECT_EQ(document.count("<tspan "), 2);
    EXPECT_TRUE(document.contains(">Fish &amp; Chips</tspan>")) << document.toStdString();
    // The text element closes directly after the second line, so both spans belong to the same
    // element.
    EXPECT_TRUE(document.contains(">second</tspan></text>"));
}

TEST_F(QMCodeSVGTest, TextWithBothShadowsPutsTheOuterOneOnAGroup)
{
    auto outer = shadow(color(0, 0, 0), 2, -2, 4);
    auto inner = shadow(color(0, 0, 1), 1, 1, 2);
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Label", Rect(0, -40, 100, 40), none());
    box->setStrokeColor(none());
    box->setText(QStringLiteral("Hi"));
    box->setTextOuterShadow(outer);
    box->setTextInnerShadow(inner);
    commit();
    auto code = generated();
    const QString document = documentOf(*code);
    const QString o = code->identifierOfThing(static_cast<QMLibraryItem &>(*outer));
    const QString i = code->identifierOfThing(static_cast<QMLibraryItem &>(*inner));
    // The text sits one level deeper than usual because of the surrounding group.
    EXPECT_TRUE(document.contains("<g filter=\"url(#" + o + "-outer)\">\n        <text  fill=")) << document.toStdString();
    EXPECT_TRUE(document.contains("filter=\"url(#" + i + "-inner)\" font-family")) << document.toStdString();
    // The outer filter must not be repeated on the text itself, or the shadow would be applied
    // twice.
    EXPECT_EQ(document.count("filter=\"url(#" + o + "-outer)\""), 1);
}

TEST_F(QMCodeSVGTest, CanvasWithoutIdentifierUsesTheDefaultStem)
{
    // Nothing in this name can be used in an identifier. The assertion below makes sure that the
    // identifier really is empty, as the test would otherwise check an ordinary name.
    canvas->setName(QStringLiteral("&&"));
    ASSERT_TRUE(canvas->identifier().isEmpty());
    named(QMRectangle::rectangleWithCanvas(canvas.get()), "Box", Rect(0, -10, 10, 10), red());
    auto code = generated();
    EXPECT_EQ(code->mainResource(), "canvas.svg");
    // The default stem also replaces the missing identifier as the prefix of the ids.
    EXPECT_TRUE(documentOf(*code).contains("id=\"canvas-box\""));
    // The stem can still be set on a finished generator, and mainResource follows it.
    code->setFileStem("second");
    EXPECT_EQ(code->mainResource(), "second.svg");
}

TEST_F(QMCodeSVGTest, PositionsAreMeasuredFromTheTopLeftCornerWhereverTheOriginIs)
{
    // The same rectangle on the canvas, 10 from the left and 10 from the top edge.
    bottomLeftOrigin();
    // The top edge is at 20 + 50 = 70 and the canvas is 80 high, so the distance from the top is
    // 10.
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), "Box", Rect(10, 20, 40, 50), red());
    box->setStrokeColor(none());
    EXPECT_TRUE(svg().contains("x=\"10\" y=\"10\" width=\"40\" height=\"50\"")) << svg().toStdString();
    // The test does not place the rectangle again after moving the origin; the written position
    // must stay the same regardless.
    canvas->setOrigin(Point(30, 40));
    commit();
    EXPECT_TRUE(svg().contains("x=\"10\" y=\"10\" width=\"40\" height=\"50\"")) << svg().toStdString();
}

TEST_F(QMCodeSVGTest, SymbolsAreDrawnFromTheFlattenedCopy)
{
    auto provider = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(provider);
    provider->setName("Badge");
    provider->setSize(qm::Size(20, 20));
    auto dot = QMRectangle::rectangleWithCanvas(provider.get());
    dot->setName("Dot");
    dot->setFrame(Rect(0, 0, 20, 20));
    dot->setFill(color(0, 0, 1));
    provider->rootGroup()->addGraphic(dot);
    auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
    symbol->setName("Instance");
    symbol->setFrame(Rect(10, -30, 20, 20));
    canvas->rootGroup()->addGraphic(symbol);
    // The symbol refers to its provider by ID, not by pointer.
    symbol->setSymbolProviderID(provider->symbolProviderID());
    commit();
    auto code = generated();
    // A clone shows that the generator worked on a copy of the canvas. The file name is unaffected
    // by that.
    EXPECT_TRUE(code->canvasClone());
    EXPECT_EQ(code->mainResource(), "canvas.svg");
    const QString document = documentOf(*code);
    // Nothing on the canvas itself is blue, so this colour can only have come from the provider
    // through the symbol.
    EXPECT_TRUE(document.contains("fill=\"rgb(0, 0, 255)\"")) << document.toStdString();
    QString errors;
    // Without xmllint the check passes whatever isWellFormed returned.
    EXPECT_TRUE(isWellFormed(document, &errors) || !qmtest::hasTool("xmllint")) << errors.toStdString();

    // A canvas that shows itself through a symbol: the copy's guard ends the recursion.
    auto self = QMSymbol::symbolWithCanvas(provider.get());
    // The provider now contains a symbol that points back to the provider.
    self->setFrame(Rect(0, 0, 10, 10));
    provider->rootGroup()->addGraphic(self);
    self->setSymbolProviderID(provider->symbolProviderID());
    commit();
    // The loop is entered in two ways: directly from the provider, and from the first canvas
    // through its symbol. Both must finish and yield a document.
    EXPECT_FALSE(documentOf(*generated(provider)).isEmpty());
    EXPECT_FALSE(documentOf(*generated()).isEmpty());
}

TEST_F(QMCodeSVGTest, XmllintAcceptsHostileTextsAndFontNames)
{
    if (!qmtest::hasTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    // Besides the markup characters this holds two control characters, two lone surrogates and
    // U+FFFE. XML 1.0 forbids these even in escaped form, so escaping alone cannot make the
    // document well-formed. The letter g keeps the surrogates apart, as they would otherwise form
    // a valid pair; the emoji is such a pair and is allowed.
    const QString hostile = QStringLiteral("a & b < c > d \" e ' f ") + QChar(0x01) + QChar(0x0b) + QChar(0xd800)
                            + QStringLiteral(" g ") + QChar(0xdc00) + QStringLiteral(" 😀 é") + QChar(0xfffe);
    canvas->setName(hostile);
    // The same string serves as canvas name, shape name and text, so it reaches the places where
    // ids are formed as well as the text content.
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), hostile, Rect(0, -80, 100, 80), red());
    // The font names contain quotes and angle brackets, which would end an attribute or open a tag
    // if written as they are.
    box->setFont(QMFont::fontWithFamily(QStringLiteral("Fish & \"Chips\" <Sans>"), QStringLiteral("Bold"),
                                        QStringLiteral("Fish&\"Chips\"-Bold"), 1));
    box->setText(hostile + "\n" + hostile);
    box->setFontColor(color(0, 0, 0));
    box->setFillOuterShadow(shadow(color(0, 0, 0), 1, 1, 1));
    commit();
    const QString document = svg();
    QString errors;
    EXPECT_TRUE(isWellFormed(document, &errors)) << errors.toStdString() << document.toStdString();
}

} // namespace
