/*
 * Checks the text written for single graphics, groups, gradients, symbols and colours, mostly as
 * whole strings, so a change in spacing or parentheses fails too. Each test builds graphics on the
 * fixture's canvas, makes a generator and asks the writer class chosen for the graphic. Writing
 * has side effects that the tests also read: the generator notes which rectangles, gradients and
 * constants the text relies on, so that they get declared. Many cases compare a graphic with fixed
 * numbers to the same graphic inside a frame, where the text must work at run time.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeFragmentCache.h"
#include "codegen/core/QMCodeProcedural_Frame.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "codegen/core/QMCodeProcedural_Group.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "graphics/QMBezier.h"
#include "graphics/QMBezierPathPointData.h"
#include "graphics/QMOval.h"
#include "graphics/QMPath.h"
#include "graphics/QMSymbol.h"
#include "codegen/core/QMCodeProcedural_Oval.h"
#include "codegen/core/QMCodeProcedural_Symbol.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "library/QMColor.h"
#include "library/QMGradient.h"
#include "library/QMGradientLinearityStep.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "foundation/StringAdditions.h"
#include "document/QMDesk.h"
#include "graphics/QMSymbolProviderID.h"
#include "document/SymbolCycleTestSupport.h"

using qm::Rect;

namespace {

class QMCodeGraphicsTest : public CodeTest {
protected:
    // Parses the text with the graphic as its context. Text that does not parse fails the
    // expectation but still returns the null result, so the calling test goes on.
    static std::shared_ptr<QMValueProviderExpression> provider(QMGraphic &graphic, const QString &text)
    {
        std::optional<PLError> error;
        auto made = QMValueProviderExpression::providerWithExpression(text, &graphic, error);
        EXPECT_TRUE(made) << text.toStdString();
        return made;
    }
    // Works on a copy of the graphic's providers and sets the whole map back, which keeps bindings
    // made earlier under other keys.
    static void bind(QMGraphic &graphic, const QString &key, const QString &text)
    {
        auto providers = graphic.propertyValueProviders();
        providers[key] = provider(graphic, text);
        graphic.setPropertyValueProviders(providers);
    }
    // Asks for the writer by graphic and generator, as the generated class differs with the kind
    // of graphic.
    const QMCodeProcedural_RectangularGraphic &rects(QMGraphic &graphic, QMCodeProcedural &code)
    {
        return QMCodeProcedural_RectangularGraphic::classOfGraphic(graphic, code);
    }
    const QMCodeProcedural_PathGraphic &paths(QMGraphic &graphic, QMCodeProcedural &code)
    {
        return QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, code);
    }
    // The colour value is the same whatever the name, since the tests compare names. With usage 0
    // the name appears bare in the text.
    QMLibraryItemPtr color(const QString &name)
    {
        auto made = library()->addColorWithName(name, qm::Color::rgb(1, 0, 0));
        made->setUsage(0);
        return made;
    }
};

TEST_F(QMCodeGraphicsTest, RectanglesUseBoundValuesAndTheirFramesResizing)
{
    auto w = numberVariable("w", 40);
    auto box = rectangleAt("box", Rect(10, 20, 40, 10));
    // The variable's value equals the width the rectangle already has, and the text shows the name
    // in place of the number 40.
    box->useVariable(w, "displayWidth");
    auto code = generator(wholeCanvas());
    EXPECT_EQ(rects(*box, *code).frameRectOfGraphic(*box, *code), "makeRect(10, 20, w, 10)");
    // A lone variable is written bare, but a compound expression gets parentheses so that it can
    // be put into a larger one without changing its meaning.
    bind(*box, "displayWidth", "w + 5");
    EXPECT_EQ(rects(*box, *code).frameRectOfGraphic(*box, *code), "makeRect(10, 20, (w + 5), 10)");

    // Fully following a frame (the default springs: fixed to the left and bottom edges).
    auto frame = frameAt("card", Rect(0, 0, 200, 100));
    // The vertical offset is measured from the frame's far edge: 100 - 40 = 60, so for the old
    // frame 0 + 100 - 60 gives 40 again.
    auto inner = rectangleAt("inner", Rect(30, 40, 50, 20));
    auto framed = generator(wholeCanvas());
    ASSERT_EQ(framed->frameOfGraphic(*inner), frame.get());
    EXPECT_EQ(rects(*inner, *framed).frameRectOfGraphic(*inner, *framed),
              "makeRect(rectMinX(card) + 30, rectMinY(card) + rectHeight(card) - 60, 50, 20)");
    // A requested rectangle is referred to by its variable.
    framed->requestRectForGraphic(*inner);
    EXPECT_EQ(rects(*inner, *framed).usageExpressionForFrameRectOfGraphic(*inner, *framed), "*innerRect");
    // The request made above is what brings in the Rect line, and it comes before the path that
    // refers to it. Without a request the rectangle is written straight into the path call.
    EXPECT_EQ(rects(*inner, *framed).declarationsOfGraphic(*inner, *framed),
              "Rect innerRect = makeRect(rectMinX(card) + 30, rectMinY(card) + rectHeight(card) - 60, 50, 20);\n"
              "Path* innerPath = roundedRectPath(*innerRect, 0);\n");
}

// A graphic's request for its rectangle, repeated from its kept fragment in a later run, is
// known there however often it is asked, as one made afresh is.
TEST_F(QMCodeGraphicsTest, ARectRequestRepeatedFromAKeptFragmentIsKnown)
{
    auto box = rectangleAt("box", Rect(10, 20, 40, 10));
    auto other = rectangleAt("other", Rect(0, 0, 5, 5));
    const auto cache = QMCodeFragmentCache::fragmentCache();
    auto first = generator(wholeCanvas());
    first->setFragmentCache(cache.get());
    // The first run calls the function, which both requests the rectangle and returns the text;
    // the cache has to keep the two together.
    first->fragmentOfGraphic(*box, [&] {
        first->requestRectForGraphic(*box);
        return QStringLiteral("box\n");
    });
    auto second = generator(wholeCanvas());
    second->setFragmentCache(cache.get());
    bool written = false;
    // This function makes no request itself. If it is not called, the request known to the second
    // generator can only have come from the kept fragment.
    EXPECT_EQ(second->fragmentOfGraphic(*box, [&] {
        written = true;
        return QString();
    }), QStringLiteral("box\n"));
    ASSERT_FALSE(written);
    // Past the asking that puts the repeated requests into the run's set.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(second->didGraphicRequestRect(*box)) << i;
        // The other rectangle was not requested in either run, so a check that answers yes to
        // everything would fail here.
        EXPECT_FALSE(second->didGraphicRequestRect(*other)) << i;
    }
}

TEST_F(QMCodeGraphicsTest, TransformationsTranslateRotateAndScaleOnlyWhereNeeded)
{
    auto plain = rectangleAt("plain", Rect(0, 0, 10, 10));
    auto turned = rectangleAt("turned", Rect(5, 6, 10, 10));
    turned->setRotation(30);
    // So close to 1 that no scaling is written for it, as the expected text below shows.
    turned->setScaleX(1.0005);
    auto bound = rectangleAt("bound", Rect(0, 0, 10, 10));
    numberVariable("a", 3);
    bind(*bound, "displayRotation", "-a");
    bind(*bound, "displayScaleX", "a");
    auto code = generator(wholeCanvas());
    // The state is saved even with nothing to transform, so that the restoring end matches it.
    EXPECT_EQ(rects(*plain, *code).beginTransformOfGraphic(*plain, *code), "saveState(context);\n\n");
    EXPECT_EQ(rects(*turned, *code).beginTransformOfGraphic(*turned, *code),
              "saveState(context);\n"
              "CGContextTranslateCTM(context, 5, 6);\n"
              "CGContextRotateCTM(context, 30 * M_PI / 180);\n\n");
    // No translation is written, as the anchor is at the origin. A scale bound on one axis still
    // needs both arguments, so the unbound one is written as 1.
    EXPECT_EQ(rects(*bound, *code).beginTransformOfGraphic(*bound, *code),
              "saveState(context);\n"
              "CGContextRotateCTM(context, (-a) * M_PI / 180);\n"
              "CGContextScaleCTM(context, a, 1);\n\n");
    EXPECT_EQ(rects(*bound, *code).endTransformInCode(*code), "\nrestoreState(context);\n");
}

TEST_F(QMCodeGraphicsTest, GradientsArePlacedStaticallyOrOnTheRuntimeRectangle)
{
    auto red = color("red");
    auto blue = color("blue");
    auto fade = library()->addGradientWithName("fade", red, blue);
    fade->setUsage(0);
    auto box = rectangleAt("box", Rect(0, 0, 100, 50));
    box->setFill(fade);
    box->setFillGradientType(2);
    // The centres are offsets from the middle of the rectangle, here (50, 25), so they land on (0,
    // 25) and (100, 25).
    box->setFillGradientStartCenter({-50, 0});
    box->setFillGradientEndCenter({50, 0});
    auto code = generator(wholeCanvas());
    EXPECT_EQ(paths(*box, *code).drawingCodeForTwoPointGradientOfGraphic(*box, *code),
              "linearGradient(boxPath, fade, makePoint(0, 25), makePoint(100, 25));\n");
    // The drawing text only names the gradient. Writing it must also ask for the declaration, or
    // the name would stand for nothing.
    EXPECT_TRUE(code->gradientDeclarationRequests().contains(fade));

    // In a frame the centres scale with the new size; radial gradients with the smaller ratio.
    auto frame = frameAt("card", Rect(-10, -10, 300, 300));
    auto framed = generator(wholeCanvas());
    // Each offset is multiplied by the new size over the old one. At a width of 200, the offset of
    // 50 becomes 50 * 200 / 100 = 100.
    EXPECT_EQ(paths(*box, *framed).drawingCodeForTwoPointGradientOfGraphic(*box, *framed),
              "linearGradient(boxPath, fade, "
              "makePoint(rectMidX(*boxRect) + -50 * rectWidth(*boxRect) / 100, rectMidY(*boxRect) + 0 * rectHeight(*boxRect) / 50), "
              "makePoint(rectMidX(*boxRect) + 50 * rectWidth(*boxRect) / 100, rectMidY(*boxRect) + 0 * rectHeight(*boxRect) / 50));\n");
    // The text above refers to the rectangle's variable, so the request must have been made along
    // the way.
    EXPECT_TRUE(framed->didGraphicRequestRect(*box));
    box->setFillGradientType(1);
    box->setFillGradientStartRadius(0);
    box->setFillGradientEndRadius(25);
    // One ratio serves both axes and the radii, so the circles stay round. For a rectangle of 200
    // by 50 it is the smaller of 2 and 1, and the end radius stays 25. The ratio is declared ahead
    // of the call that uses it.
    EXPECT_EQ(paths(*box, *framed).drawingCodeForRadialGradientOfGraphic(*box, *framed),
              "double boxResizeRatio = fmin(rectWidth(*boxRect) / 100, rectHeight(*boxRect) / 50);\n"
              "radialGradient(boxPath, fade, makePoint(rectMidX(*boxRect) + -50 * boxResizeRatio, "
              "rectMidY(*boxRect) + 0 * boxResizeRatio), 0 * boxResizeRatio, makePoint(rectMidX(*boxRect) + 50 * "
              "boxResizeRatio, rectMidY(*boxRect) + 0 * boxResizeRatio), 25 * boxResizeRatio);\n");
}

TEST_F(QMCodeGraphicsTest, ImagesSitOnWholePointsAndVerticallyAlignedTextIsAVariable)
{
    auto picture = library()->addImageWithName("picture");
    picture->setUsage(0);
    auto box = rectangleAt("box", Rect(10.3, 20.6, 100, 50));
    box->setFill(picture);
    // The offset is added before rounding: 10.3 - 3 = 7.3 gives 7, and 20.6 gives 21.
    box->setFillPatternOffset({-3, 0});
    auto code = generator(wholeCanvas());
    EXPECT_EQ(paths(*box, *code).drawingCodeForSingleImageOfGraphic(*box, *code),
              "saveState(context);\n"
              "clip(context, boxPath);\n"
              "drawImage(context, picture, makeRect(7, 21, imageWidth(picture), imageHeight(picture)));\n"
              "restoreState(context);\n");
    frameAt("card", Rect(0, 0, 300, 300));
    auto framed = generator(wholeCanvas());
    EXPECT_EQ(paths(*box, *framed).drawingCodeForSingleImageOfGraphic(*box, *framed),
              "saveState(context);\n"
              "clip(context, boxPath);\n"
              "drawImage(context, picture, makeRect(floor(rectMinX(*boxRect) - 3) + 0.5, "
              "ceil(rectMinY(*boxRect)) - 0.5, imageWidth(picture), imageHeight(picture)));\n"
              "restoreState(context);\n");

    box->setText("Hi");
    // Without vertical alignment the string is used in one place, as a literal; with it, the text
    // refers to a variable instead.
    EXPECT_EQ(paths(*box, *code).usageExpressionForTextOfGraphic(*box, *code), "\"Hi\"");
    box->setVerticalAlignment(1);
    EXPECT_EQ(paths(*box, *code).usageExpressionForTextOfGraphic(*box, *code), "textContent");
}

TEST_F(QMCodeGraphicsTest, PathsSkipATrailingMoveAndFallBackToThePointsProviders)
{
    auto code0 = generator({});
    qm::BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    // The first control point (12, 0) is the exiting handle of the point before it, at (10, 0),
    // and lies 2 to its right.
    path.curveTo({20, 10}, {12, 0}, {20, 8});
    path.closePath();
    path.moveTo({5, 5});
    auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
    bezier->setName("wave");
    canvas->rootGroup()->addGraphic(bezier);
    numberVariable("a", 10);
    // The second point's x hangs on a; its exiting handle has no provider of its own.
    auto data = QMBezierPathPointData::bezierPathPointData()->dataWithProviderCentral(provider(*bezier, "a"), nullptr);
    // Point data is looked up by the point's identifier, not by its index, so the identifier is
    // asked of the bezier's own path.
    bezier->setPathPointData({{bezier->path()->identifierOfPointAtIndex(1, 0), data}});
    auto code = generator(wholeCanvas());
    // The handle keeps its distance from the bound point: 12 - 10 gives a + 2, so it moves along
    // when the variable changes. The last move of the path starts nothing and does not appear.
    EXPECT_EQ(paths(*bezier, *code).declarationOfBezierPathForBezierPath(path, *bezier, *code),
              "Path* wavePath = newPath();\n"
              "moveTo(wavePath, makePoint(0, 0));\n"
              "lineTo(wavePath, makePoint(a, 0));\n"
              "curveTo(wavePath, makePoint(20, 10), makePoint(a + 2, 0), makePoint(20, 8));\n"
              "closePath(wavePath);\n");
}

TEST_F(QMCodeGraphicsTest, APointOnAPointVariableIsWrittenAsTheVariable)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    auto point = library()->addVariableWithName("p", 6);
    point->setUsage(0);
    // The value matches the first point asked for below, so the variable can stand for the whole
    // point there.
    point->setPointValue({3, 4});
    auto code = generator(wholeCanvas());
    const auto &shapes = paths(*box, *code);
    EXPECT_EQ(shapes.pointExpressionForPoint({3, 4}, provider(*box, "p.x").get(), provider(*box, "p.y").get(), 0, 0,
                                             *box, *code),
              "p");
    // The point is 1 to the right of the variable's value. The difference has to be written on x,
    // so the two coordinates are spelled out separately.
    EXPECT_EQ(shapes.pointExpressionForPoint({4, 4}, provider(*box, "p.x").get(), provider(*box, "p.y").get(), 0, 0,
                                             *box, *code),
              "makePoint(p.x + 1, p.y)");
}

TEST_F(QMCodeGraphicsTest, OvalAnglesAreNegatedAsAWholeOnFlippedCanvases)
{
    auto oval = QMOval::ovalWithCanvas(canvas.get());
    oval->setFrame(Rect(0, 0, 10, 10));
    canvas->rootGroup()->addGraphic(oval);
    oval->setStartAngle(30);
    numberVariable("c", 1);
    // A conditional, because a minus sign put directly before it would apply to c alone and change
    // the condition instead of the angle.
    bind(*oval, "endAngle", "c > 0 ? 45 : 0");
    canvas->setIsFlipped(true);
    auto code = generator(wholeCanvas());
    // The cast to a reference throws if the oval was given another writer class, so the test fails
    // rather than calling into the wrong type.
    const auto &ovals = dynamic_cast<const QMCodeProcedural_Oval &>(paths(*oval, *code));
    EXPECT_EQ(ovals.usageExpressionForStartAngleOfGraphic(*oval, *code), "-30");
    EXPECT_EQ(ovals.usageExpressionForEndAngleOfGraphic(*oval, *code), "-((c > 0 ? 45 : 0))");
}

TEST_F(QMCodeGraphicsTest, GroupsOpenConditionalBlocksAndKeepNamesInOneLineComments)
{
    // A line break in the name would end the one-line comment and leave the rest of the name as a
    // statement in the generated code. It is written as a space.
    auto group = groupIn("Card\nevil(); //");
    group->setAlpha(0.5);
    group->setBlendMode(40);
    auto retina = rectangleAt("retina", Rect(0, 0, 10, 10), group.get());
    retina->setVisibilityMode(2);
    auto other = rectangleAt("other", Rect(0, 0, 10, 10), group.get());
    other->setVisibilityMode(3);
    // The carriage return counts as a line break too. It becomes a space in the comment and is
    // dropped from the identifier, which gives linebreakPath.
    auto always = rectangleAt("line\rbreak", Rect(0, 0, 10, 10), group.get());
    auto code = generator(wholeCanvas());
    const auto &groups = QMCodeProcedural_Group::classOfGroup(*group, *code);
    // Modes 2 and 3 share an if and an else; the child always shown follows the block.
    EXPECT_EQ(groups.drawingOfGraphic(*group, *code),
              "//// Card evil(); //\n"
              "{\n"
              "    saveState(context);\n"
              "    setAlpha(context, 0.5);\n"
              "    setBlendMode(context, kCGBlendModeNormal);\n"
              "\n\n"
              "    if (isRetina)\n"
              "    {\n"
              "        //// retina Drawing\n"
              "        Path* retinaPath = roundedRectPath(makeRect(0, 0, 10, 10), 0);\n"
              "        fill(retina, grayColor);\n"
              "    }\n"
              "    else\n"
              "    {\n"
              "        //// other Drawing\n"
              "        Path* otherPath = roundedRectPath(makeRect(0, 0, 10, 10), 0);\n"
              "        fill(other, grayColor);\n"
              "    }\n"
              "\n\n"
              "    //// line break Drawing\n"
              "    Path* linebreakPath = roundedRectPath(makeRect(0, 0, 10, 10), 0);\n"
              "    fill(linebreak, grayColor);\n"
              "\n\n"
              "    restoreState(context);\n"
              "}\n");
    // The text tests isRetina, so the generator must know that the constant has to be declared.
    EXPECT_TRUE(code->needsIsRetinaConstant());
}

TEST_F(QMCodeGraphicsTest, GradientStopsDropSharedStartsAndTurnMidpointsIntoBlends)
{
    auto red = color("red");
    auto green = color("green");
    auto blue = color("blue");
    // Red and green share the location 0. Nothing of red would be visible, so only the later stop
    // is kept.
    auto stops = std::static_pointer_cast<QMGradient>(
        library()->addGradientWithName("stops", {red, green, blue}, std::vector<double>{0, 0, 1}));
    auto code = generator({});
    const auto &gradients = QMCodeProcedural_Gradient::classOfGradient(*stops, *code);
    QStringList colors;
    std::vector<double> locations;
    gradients.getGradientColors(colors, locations, *stops, *code);
    EXPECT_EQ(colors, (QStringList{"green", "blue"}));
    EXPECT_EQ(locations, (std::vector<double>{0, 1}));

    auto curved = std::static_pointer_cast<QMGradient>(library()->addGradientWithName("curved", red, blue));
    auto steps = curved->linearitySteps();
    ASSERT_EQ(steps.size(), 1u);
    // A step at 0.3 means that the even mix of the two colours is reached there and not halfway,
    // so it turns into an extra stop with a blend of 0.5.
    curved->setLinearitySteps({QMGradientLinearityStep::linearityStepWithLocation(0.3, curved.get())});
    // The lists still hold the two entries from the first gradient. Three are expected afterwards,
    // so the method must replace their contents and not append.
    gradients.getGradientColors(colors, locations, *curved, *code);
    EXPECT_EQ(colors, (QStringList{"red", "blend(red, 0.5, blue)", "blue"}));
    ASSERT_EQ(locations.size(), 3u);
    EXPECT_NEAR(locations[1], 0.3, 1e-9);

    curved->setUsage(4);
    // With usage 4 the gradient is named as a member of the style class, and the name alone
    // already asks for its declaration.
    EXPECT_EQ(gradients.usageExpressionOfGradient(*curved, nullptr, *code), "Stylebook.curved");
    EXPECT_TRUE(code->gradientDeclarationRequests().contains(curved));
}

// A symbol calls its provider's drawing method; it is scaled only when its size differs from
// the provider's (and the provider has no frame), and flipped when the flips differ.
TEST_F(QMCodeGraphicsTest, SymbolsPlaceFlipAndScaleTheirProvidersDrawing)
{
    auto badge = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(badge);
    badge->setName("Badge");
    // The same size as the symbol's frame below, so the first text holds no scaling.
    badge->setSize(qm::Size(100, 50));
    auto sign = QMSymbol::symbolWithCanvas(canvas.get());
    sign->setName("sign");
    sign->setFrame(Rect(0, 0, 100, 50));
    sign->setAnchor({5, 6});
    canvas->rootGroup()->addGraphic(sign);
    sign->setSymbolProviderID(badge->symbolProviderID());
    // The symbol is tied to its canvas by an identifier only. If that did not resolve, the texts
    // below would be the warning line.
    ASSERT_EQ(sign->symbolProvider(), badge.get());
    auto code = generator(wholeCanvas());
    const auto &symbols = QMCodeProcedural_Symbol::classOfSymbol(*sign, *code);
    // The method's name is built from the canvas's identifier, so the expected text is derived the
    // same way instead of being fixed.
    const QString call = QStringLiteral("[Stylebook draw%1];\n").arg(qm::stringWithCapitalizedFirstChar(badge->identifier()));
    // The clip and the translation are wrapped in a saved state, so they do not reach the graphics
    // drawn after the symbol.
    EXPECT_EQ(symbols.drawingOfGraphic(*sign, *code),
              "saveState(context);\n"
              "clip(context, signRect);\n"
              "translate(context, signRect.origin.x, signRect.origin.y);\n"
              "\n" + call + "restoreState(context);\n");
    EXPECT_TRUE(code->didGraphicRequestRect(*sign));

    // Twice the provider's width, which brings in the scale: 200 / 100 = 2 across and 50 / 50 = 1
    // down.
    sign->setWidth(200);
    badge->setIsFlipped(true);
    auto scaled = generator(wholeCanvas());
    // The flip comes before the scale because it moves by the symbol's own height. After a scale,
    // that distance would be multiplied as well.
    EXPECT_EQ(symbols.symbolTransformationCodeForSymbol(*sign, *scaled),
              "translate(context, signRect.origin.x, signRect.origin.y);\n"
              "translate(context, 0, signRect.size.height);\n"
              "scale(context, 1, -1);\n"
              "scale(context, signRect.size.width / 100, signRect.size.height / 50);\n"
              "\n");

    // An identifier with no canvas behind it. The stored name is all that is left to show, and its
    // line break is replaced as in other comments.
    sign->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier("gone", "Gone\nevil();", ""));
    auto missing = generator(wholeCanvas());
    EXPECT_EQ(symbols.drawingOfGraphic(*sign, *missing), "//// Warning: Symbol 'Gone evil();' is unavailable!\n");
}

// Canvases that show themselves, made by opening a file, by pasting and by moving a symbol onto
// its provider: each generates to the end, the symbol closing the circle as the unavailable line.
TEST_F(QMCodeGraphicsTest, SymbolsThatShowTheirOwnCanvasAreUnavailable)
{
    using symbolcycles::Origin;
    for (const Origin origin : {Origin::File, Origin::Paste, Origin::Move})
        for (const int length : {1, 2, 3}) {
            SCOPED_TRACE(std::string(symbolcycles::nameOf(origin)) + " " + std::to_string(length));
            document = symbolcycles::documentWithRing(length, origin);
            ASSERT_TRUE(document);
            int generated = 0;
            for (const auto &ring : document->allCanvases()) {
                // The document may hold other canvases; only those of the ring are generated and
                // counted.
                if (!ring->name().startsWith(QStringLiteral("Ring")))
                    continue;
                // The fixture's canvas is switched before the selection is made, so that each ring
                // is generated in its turn.
                canvas = ring;
                const QString text = mainText(wholeCanvas());
                // A moved symbol breaks the circle: only the canvas it landed on lost a provider.
                const bool unavailable = origin != Origin::Move || ring->name() == symbolcycles::ringName(length - 1);
                // The name part excludes line breaks, so the pattern matches only a warning that
                // fits on one line. For a ring of three made from a file, all three canvases must
                // show it; after a move, only the last.
                EXPECT_EQ(text.contains(QRegularExpression(QStringLiteral("//// Warning: Symbol '[^'\n]*' is unavailable!\n"))),
                          unavailable)
                    << text.toStdString();
                // A symbol is either drawn or reported, so the call must be missing exactly where
                // the warning stands.
                EXPECT_EQ(text.contains(QStringLiteral("[Stylebook draw")), !unavailable) << text.toStdString();
                ++generated;
            }
            // Without this count the test would also pass if no canvas had matched the name.
            EXPECT_EQ(generated, length);
        }
}

// A rotated graphic follows its frame with its anchor only; a flipped canvas negates rotations.
TEST_F(QMCodeGraphicsTest, ATransformedGraphicInAFrameMovesItsAnchorAndFlippedRotationsAreNegated)
{
    frameAt("card", Rect(0, 0, 200, 100));
    auto turned = rectangleAt("turned", Rect(30, 40, 50, 20));
    turned->setRotation(30);
    ASSERT_EQ(turned->frameCompatibility(), 1);
    numberVariable("a", 3);
    auto code = generator(wholeCanvas());
    // The transformation moves the origin to the anchor first, so the rectangle itself starts at
    // 0, 0 and keeps its fixed size.
    EXPECT_EQ(rects(*turned, *code).frameRectOfGraphic(*turned, *code), "makeRect(0, 0, 50, 20)");
    EXPECT_EQ(rects(*turned, *code).usageExpressionForAnchorXOfGraphic(*turned, *code), "rectMinX(card) + 30");
    // The anchor keeps its distance from the frame's far edge: 100 - 40 = 60.
    EXPECT_EQ(rects(*turned, *code).usageExpressionForAnchorYOfGraphic(*turned, *code), "rectMaxY(card) - 60");

    canvas->setIsFlipped(true);
    auto flipped = generator({});
    EXPECT_EQ(rects(*turned, *flipped).usageExpressionForRotationOfGraphic(*turned, *flipped), "-30");
    bind(*turned, "displayRotation", "a");
    // The bound value is put in parentheses before the sign, even for a single name, so a longer
    // expression would be negated as a whole too.
    EXPECT_EQ(rects(*turned, *flipped).usageExpressionForRotationOfGraphic(*turned, *flipped), "-(a)");
}

TEST_F(QMCodeGraphicsTest, ChildrenBoundToOneConditionShareABlock)
{
    auto flag = numberVariable("flag", 1);
    auto other = numberVariable("other", 0);
    auto group = groupIn("group");
    auto first = rectangleAt("first", Rect(0, 0, 10, 10), group.get());
    auto second = rectangleAt("second", Rect(0, 0, 10, 10), group.get());
    auto third = rectangleAt("third", Rect(0, 0, 10, 10), group.get());
    // Without a fill the drawing lines name no colour, which keeps the expected text down to the
    // blocks.
    for (auto *shape : {first.get(), second.get(), third.get()})
        shape->setFill(nullptr);
    // The first two are neighbours bound to the same variable and go into one block; the third has
    // another condition and opens its own.
    first->useVariable(flag, "visibilityMode");
    second->useVariable(flag, "visibilityMode");
    third->useVariable(other, "visibilityMode");
    auto code = generator(wholeCanvas());
    EXPECT_EQ(QMCodeProcedural_Group::classOfGroup(*group, *code).drawingOfContentOfGroup(*group, *code),
              "if (flag)\n"
              "{\n"
              "    //// first Drawing\n"
              "    fill(first);\n"
              "\n\n"
              "    //// second Drawing\n"
              "    fill(second);\n"
              "}\n"
              "\n\n"
              "if (other)\n"
              "{\n"
              "    //// third Drawing\n"
              "    fill(third);\n"
              "}\n"
              "\n\n");
}

TEST_F(QMCodeGraphicsTest, AGradientOnThePathBoundsDeclaresTheBoundsInsteadOfTheRectangle)
{
    auto red = color("red");
    auto fade = library()->addGradientWithName("fade", red, red);
    fade->setUsage(0);
    // The frame encloses the path, so the gradient's place depends on the size at run time.
    frameAt("card", Rect(-10, -10, 300, 300));
    auto wave = bezierThrough("wave", {{0, 0}, {100, 0}, {100, 50}});
    wave->setFill(fade);
    wave->setFillGradientType(2);
    auto code = generator(wholeCanvas());
    // The path's points may move separately, so its extent is measured from the finished path and
    // not taken from a rectangle. Only the beginning of the text is compared.
    const QString text = paths(*wave, *code).drawingCodeForTwoPointGradientOfGraphic(*wave, *code);
    EXPECT_TRUE(text.startsWith("Rect waveBounds = pathBounds(wavePath);\nlinearGradient(wavePath, fade, "
                                "makePoint(rectMidX(waveBounds) + "))
        << text.toStdString();
    // The bounds take the rectangle's place; a request here would declare a variable that the text
    // does not use.
    EXPECT_FALSE(code->didGraphicRequestRect(*wave));
}

TEST_F(QMCodeGraphicsTest, SymbolArgumentsFollowTheParametersKinds)
{
    auto badge = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(badge);
    badge->setName("Badge");
    auto turn = library()->addVariableWithName("turn", 3);
    auto size = library()->addVariableWithName("size", 0);
    // As parameters, the variables become arguments of the badge's drawing method, and each symbol
    // can supply its own values.
    for (auto *variable : {turn.get(), size.get()})
        variable->setUsage(QMLibraryItemUsageParameter);
    auto inside = QMRectangle::rectangleWithCanvas(badge.get());
    inside->setFrame(Rect(0, 0, 10, 10));
    badge->rootGroup()->addGraphic(inside);
    // The parameters of the canvas come from the variables its graphics use, so both are bound to
    // something inside it.
    inside->useVariable(turn, "displayRotation");
    inside->useVariable(size, "displayWidth");
    auto sign = QMSymbol::symbolWithCanvas(canvas.get());
    sign->setName("sign");
    sign->setFrame(Rect(0, 0, 100, 50));
    canvas->rootGroup()->addGraphic(sign);
    sign->setSymbolProviderID(badge->symbolProviderID());
    // A symbol keeps its values under the parameter's name with a prefix. One is a plain number
    // here and the other an expression, to cover both ways of filling an argument.
    sign->setValueForKey(qm::Value(12.34), "VIRTUAL__turn");
    numberVariable("a", 3);
    bind(*sign, "VIRTUAL__size", "a + 1");
    ASSERT_EQ(badge->symbolParameters().size(), 2u);
    auto code = generator(wholeCanvas());
    // The first label is joined to the method's name with a capital letter, the next follows as
    // its own label. The number 12.34 is written as 12.3, and the expression keeps its
    // parentheses.
    EXPECT_EQ(QMCodeProcedural_Symbol::classOfSymbol(*sign, *code).codeForCallingSymbol(*sign, *code),
              QStringLiteral("[Stylebook draw%1WithTurn: 12.3 size: (a + 1)];\n")
                  .arg(qm::stringWithCapitalizedFirstChar(badge->identifier())));
}

} // namespace

TEST_F(QMCodeGraphicsTest, SystemColoursMapToTheTargetsOperatingSystem)
{
    auto code = generator({});
    auto black = std::static_pointer_cast<QMColor>(library()->systemColorWithName("blackColor"));
    ASSERT_TRUE(black);
    // The iOS targets C# (4) and Swift (128) ask as iOS (2); every library system colour serves both.
    for (int os : {1, 2, 4, 128})
        EXPECT_EQ(QMCodeProcedural_Color::systemColorMostCompatibleWithColor(*black, os, *code), black.get()) << os;
    auto plain = std::static_pointer_cast<QMColor>(color("Plain"));
    // A colour added by a document is not a system colour, so no match is returned for it.
    EXPECT_FALSE(QMCodeProcedural_Color::systemColorMostCompatibleWithColor(*plain, 1, *code));
}
