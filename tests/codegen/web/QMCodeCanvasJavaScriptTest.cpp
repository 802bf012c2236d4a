// The canvas script generator's texts: the page, the helper functions, the drawing of each kind
// of graphic and library item with the warnings of what the canvas cannot show, and the
// translation of expressions, which node evaluates to the evaluator's values.
#include <cmath>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "codegen/core/RandomExpressionTestSupport.h"
#include "CanvasScriptTestSupport.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/core/QMIdentifiers.h"
#include "codegen/web/QMCodeCanvasJavaScript_PathGraphic.h"
#include "expressions/PLEvaluator.h"
#include "graphics/QMFrame.h"
#include "graphics/QMRectangle.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMGradientStep.h"
#include "library/QMLibrary.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"

namespace {

// Adds two helpers to the script fixture: one makes a library variable from an expression, the
// other translates a single expression without generating a drawing.
class QMCodeCanvasJavaScriptTest : public CanvasScriptTest {
protected:
    std::shared_ptr<QMVariable> variable(const QString &name, int kind, const QString &expression, int usage = 0)
    {
        auto v = document->library()->addVariableWithName(name, kind);
        // The cast is unchecked, so this helper suits variables whose value provider is an
        // expression.
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(v->valueProvider());
        // A rejected expression marks the test as failed but still returns the variable, so
        // callers need no null check.
        if (const auto error = provider->setExpression(expression, {}, nullptr))
            ADD_FAILURE() << error->message().toStdString();
        v->setUsage(usage);
        commit();
        return v;
    }
    QString translated(const QString &expression)
    {
        // Nothing is selected and generate() is not called: the code object serves only as the
        // context for translating one expression.
        auto code = QMCodeCanvasJavaScript::codeForCanvas(canvas, {}, document->sharedLibrary(), 0, QString());
        // Each call leaves a variable in the library, so the counter gives it a fresh name: e1, e2
        // and so on.
        auto v = variable(QStringLiteral("e%1").arg(++count), 13, expression);
        return QMCodeProcedural_Variable::variableClassInCode(*code)->nodeExpressionOfVariable(*v, *code);
    }
    // The framework makes a new fixture object per test, so the numbering starts again each time.
    int count = 0;
};

// The page and the script are compared whole, so a change in spacing, order or naming shows here
// first. The other tests look for single lines.
TEST_F(QMCodeCanvasJavaScriptTest, APlainCanvasBecomesAPageAndADrawingFunction)
{
    auto r = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Box"), Rect(4, -24, 24, 20), color(1, 0, 0));
    // A second colour is needed to see the numbering: the fill takes the name color and the stroke
    // color2.
    r->setStrokeColor(color(0, 0, 0));
    commit();
    auto code = script();
    ASSERT_TRUE(code);
    // The page is what one opens, the script is what one copies.
    EXPECT_EQ(code->mainResource(), "index.html");
    EXPECT_EQ(code->resourceForCopy(), "scripts/canvas.js");
    EXPECT_EQ(pageText(*code), "<!DOCTYPE HTML>\n"
                               "<html>\n"
                               "<head>\n"
                               "<meta charset=\"utf-8\">\n"
                               "<script type=\"text/javascript\" src=\"scripts/canvas.js\"></script>\n"
                               "<script>\n"
                               "    window.onload = function()\n"
                               "    {\n"
                               "        drawCanvas('mainCanvas');\n"
                               "    };\n"
                               "</script>\n"
                               "</head>\n"
                               "<body style=\"margin: 0px;\">\n"
                               "    <canvas id=\"mainCanvas\" width=\"100\" height=\"80\"></canvas>\n"
                               "</body>\n"
                               "</html>\n");
    // No helper function stands in front: a plain rectangle needs nothing beyond context.rect. The
    // page is 100 by 80, but the script does not repeat that size.
    EXPECT_EQ(scriptText(*code), "function drawCanvas(canvasId)\n"
                                 "{\n"
                                 "    //// General Declarations\n"
                                 "    var canvas = document.getElementById(canvasId);\n"
                                 "    var context = canvas.getContext('2d');\n"
                                 "\n"
                                 "    //// Color Declarations\n"
                                 "    var color = 'rgba(255, 0, 0, 1)';\n"
                                 "    var color2 = 'rgba(0, 0, 0, 1)';\n"
                                 "\n"
                                 "    //// Box Drawing\n"
                                 "    context.beginPath();\n"
                                 "    context.rect(4, 4, 24, 20);\n"
                                 "    context.fillStyle = color;\n"
                                 "    context.fill();\n"
                                 "    context.strokeStyle = color2;\n"
                                 "    context.lineWidth = 1;\n"
                                 "    context.stroke();\n"
                                 "}\n");
    EXPECT_TRUE(code->warnings().empty());
}

TEST_F(QMCodeCanvasJavaScriptTest, ItsSuffixesJoinTheNamingRules)
{
    const QMCode::StringSet suffixes = QMCodeCanvasJavaScript::allIdentifierSuffixes();
    // These endings are joined to graphics' names in the script. A shape named Corner gives
    // cornerRect, cornerInnerRect and cornerCornerRadius, so a user's own name must not end up the
    // same.
    for (const char *suffix : {"Canvas", "Rect", "InnerRect", "CornerRadius", "ResizeRatio", "Colors", "Offset"})
        EXPECT_TRUE(suffixes.contains(QString::fromLatin1(suffix))) << suffix;
    // The generator's suffixes have to be among the reserved ones, or a name chosen by the user
    // could collide with a generated variable.
    EXPECT_TRUE(QMIdentifiers::checkSuffixesAreReserved(suffixes, QMCodeCanvasJavaScript::generatorClassName()));
    EXPECT_TRUE(QMCode::registeredGeneratorClasses().contains(QMCodeCanvasJavaScript::generatorClassName()));
    // No target code makes it.
    EXPECT_EQ(QMCode::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary(), 8, 0, 0, 0, 0, QString()), nullptr);
}

TEST_F(QMCodeCanvasJavaScriptTest, ShapesBecomePathsAndHelperCalls)
{
    auto plain = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(4, -24, 24, 20), color(1, 0, 0));
    // With radius 0 the shape is expected as context.rect and not as a call of the roundedRect
    // helper.
    plain->setCornerRadius(0);
    auto round = put(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), Rect(30, -24, 24, 20), color(1, 0, 0));
    round->setCornerRadius(5);
    auto oneCorner = named(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), QStringLiteral("Corner"),
                           Rect(60, -24, 24, 20), color(1, 0, 0));
    oneCorner->setCornerRadius(4);
    // Three corners are switched off, which leaves the top-left one. The helper rounds all four
    // alike, so this path is written out: an arc from Math.PI to 1.5*Math.PI around the inset
    // rectangle's corner, then a line to the square top-right corner.
    oneCorner->setIsTopRightCornerRounded(false);
    oneCorner->setIsBottomRightCornerRounded(false);
    oneCorner->setIsBottomLeftCornerRounded(false);
    auto arc = put(QMOval::ovalWithCanvas(canvas.get()), Rect(4, -60, 30, 30), color(0, 0, 1));
    arc->setStartAngle(0);
    // The quarter from 0 to 90 degrees is written as 0 to -90, since y runs downward in the
    // script. The rectangle's top is at -60 + 30 = -30, hence y = 30.
    arc->setEndAngle(90);
    arc->setIsClosed(false);
    // The bezier is not in this list; its miter limit of 4 is looked for in the script.
    for (const auto &shape : std::vector<std::shared_ptr<QMPathGraphic>>{plain, round, oneCorner, arc})
        shape->setStrokeColor(none());
    qm::BezierPath line;
    line.moveTo(Point(40, -40));
    line.lineTo(Point(90, -70));
    auto curve = bezier(line);
    curve->setMiterLimit(4);
    commit();
    auto code = script();
    const QString js = scriptText(*code);
    for (const char *expected :
         {"    context.rect(4, 4, 24, 20);\n", "    roundedRect(context, 30, 4, 24, 20, 5);\n",
          "    var cornerCornerRadius = 4;\n", "    var cornerRect = makeRect(60, 4, 24, 20);\n",
          "    var cornerInnerRect = insetRect(cornerRect, cornerCornerRadius);\n",
          "    context.arc(cornerInnerRect.x, cornerInnerRect.y, cornerCornerRadius, Math.PI, 1.5*Math.PI);\n",
          "    context.lineTo(cornerRect.x+cornerRect.w, cornerRect.y);\n",
          "    arc(context, 4, 30, 30, 30, 0, -90, false);\n", "    context.moveTo(40, 40);\n",
          "    context.lineTo(90, 70);\n", "    context.miterLimit = 4;\n", "function roundedRect(context, x, y, w, h, r)\n",
          "function arc(context, x, y, w, h, startAngle, endAngle, isClosed)\n", "function insetRect(rect, inset)\n",
          "function makeRect(x, y, w, h)\n"})
        EXPECT_TRUE(js.contains(QString::fromLatin1(expected))) << expected << "\nin\n" << js.toStdString();
    // Helpers are written only when something calls them: the open arc needs arc(), and no full
    // oval is drawn.
    EXPECT_FALSE(js.contains(QStringLiteral("function oval(")));
    EXPECT_FALSE(js.contains(QStringLiteral("lineCap")));
    // Helpers in their fixed order, before the drawing function.
    EXPECT_LT(js.indexOf(QStringLiteral("function arc(")), js.indexOf(QStringLiteral("function roundedRect(")));
    // indexOf gives -1 for a missing text, which would pass as "earlier". The loop above has
    // already shown that these helpers are present.
    EXPECT_LT(js.indexOf(QStringLiteral("function insetRect(")), js.indexOf(QStringLiteral("function makeRect(")));
    EXPECT_LT(js.indexOf(QStringLiteral("function makeRect(")), js.indexOf(QStringLiteral("function drawCanvas(")));
}

TEST_F(QMCodeCanvasJavaScriptTest, GroupsDrawOffscreenWithAlphaBlendModeAndWarnings)
{
    // The name of the group becomes the name of a nested function that returns its own canvas. The
    // drawing function calls it and draws the result.
    auto group = namedGroup(QStringLiteral("group"));
    rect(Rect(10, -40, 30, 30), color(1, 0, 0), group.get());
    // The alpha is set on the outer context just before drawImage, so it acts on the finished
    // group and not on each shape in it.
    group->setAlpha(0.5);
    auto multiply = namedGroup(QStringLiteral("multiply"));
    rect(Rect(50, -40, 30, 30), color(0, 0, 1), multiply.get());
    multiply->setBlendMode(1);
    auto darken = namedGroup(QStringLiteral("darken"));
    rect(Rect(50, -70, 30, 20), color(0, 0, 1), darken.get());
    darken->setBlendMode(4);
    commit();
    auto code = script();
    const QString js = scriptText(*code);
    // The depth of the indentation tells the places apart: eight spaces lie inside the group's
    // function, four in the drawing function itself. The last entry makes sure the blend mode is
    // put back for what follows.
    for (const char *expected :
         {"    function group(width, height)\n", "        var canvas = document.createElement('canvas');\n",
          "        var context = canvas.getContext('2d');\n", "        return canvas;\n",
          "    context.globalAlpha = 0.5;\n", "    context.drawImage(group(canvas.width, canvas.height), 0, 0);\n",
          "    context.globalCompositeOperation = 'source-over';\n"})
        EXPECT_TRUE(js.contains(QString::fromLatin1(expected))) << expected << "\nin\n" << js.toStdString();
    EXPECT_EQ(warningsOf(*code), QStringList{QStringLiteral("Unsupported blend mode.")});
    ASSERT_EQ(code->warnings().size(), 1u);

    // With resolution independence the offscreen canvas scales before the group's own
    // transformation, and the image is drawn at the page's size.
    group->setRotation(10);
    commit();
    // The outer context is already scaled, so the image is drawn at its pixel size divided by the
    // ratio. At a ratio of 2, a canvas 200 pixels wide is drawn 100 wide and fills the page
    // exactly once.
    const QString retina = scriptText(*script(1));
    EXPECT_TRUE(retina.contains(QStringLiteral("context.drawImage(group(canvas.width, canvas.height), 0, 0, "
                                               "canvas.width/pixelRatio, canvas.height/pixelRatio);")));
    // The eight spaces single out the scale call inside the group's function from one at the first
    // level of the drawing function.
    const qsizetype scale = retina.indexOf(QStringLiteral("        context.scale(pixelRatio, pixelRatio);"));
    const qsizetype rotate = retina.indexOf(QStringLiteral("context.rotate("));
    // Needed beside the comparison below, because a missing scale call gives -1 and would count as
    // coming first.
    EXPECT_GE(scale, 0);
    EXPECT_LT(scale, rotate) << retina.toStdString();
}

TEST_F(QMCodeCanvasJavaScriptTest, DashedStrokesAndTextInnerShadowsWarnOnce)
{
    // Two shapes with the same two unsupported features must give two warnings, not four.
    for (int i = 0; i < 2; ++i) {
        auto r = rect(Rect(10 + 40 * i, -40, 30, 30), color(1, 0, 0));
        r->setStrokeColor(color(0, 0, 0));
        r->setHasStrokePattern(true);
        r->setText(QStringLiteral("Hi"));
        r->setTextInnerShadow(shadow(color(0, 0, 0), 1, 1, 2));
    }
    commit();
    auto code = script();
    EXPECT_EQ(warningsOf(*code), (QStringList{QStringLiteral("HTML Canvas does not support dashed strokes"),
                                              QStringLiteral("HTML Canvas does not support inner shadows of texts")}));
    // The repeated warning is one object that gathers the graphics it concerns, here both
    // rectangles.
    EXPECT_EQ(code->warnings().front()->affectedObjects().size(), 2u);
    // The dash is left out altogether and not written beside the warning.
    EXPECT_FALSE(scriptText(*code).contains(QStringLiteral("setLineDash")));
}

TEST_F(QMCodeCanvasJavaScriptTest, StylebookItemsAreDeclaredInTheScript)
{
    auto fill = std::static_pointer_cast<QMColor>(color(0, 0.5, 1));
    // This usage would allow the generator to refer to a shared style object. The script has to
    // stand alone, so the value must be declared in it.
    fill->setUsage(QMLibraryItemUsageStylebook);
    auto r = rect(Rect(10, -40, 30, 30), std::static_pointer_cast<QMLibraryItem>(fill));
    auto size = variable(QStringLiteral("side"), 13, QStringLiteral("30"), QMLibraryItemUsageStylebook);
    // Binds the width to a variable of the same value, 30, so that the script has to mention the
    // variable by name.
    r->useVariable(size, QStringLiteral("displayWidth"));
    commit();
    const QString js = scriptText(*script());
    // script() does pass "Stylebook" as the name, which gives this check its point: the name must
    // not reach the text.
    EXPECT_FALSE(js.contains(QStringLiteral("Stylebook."))) << js.toStdString();
    EXPECT_FALSE(js.contains(QStringLiteral("QKStyle"))) << js.toStdString();
    // Half intensity is 0.5 * 255 = 127.5 and is written as 128.
    EXPECT_TRUE(js.contains(QStringLiteral("    var color = 'rgba(0, 128, 255, 1)';\n"))) << js.toStdString();
    EXPECT_TRUE(js.contains(QStringLiteral("    var side = 30;\n"))) << js.toStdString();
}

TEST_F(QMCodeCanvasJavaScriptTest, ParametersArePassedOneArgumentEach)
{
    // A point has two numbers but must be passed as a single object, so the page calls makePoint
    // inside the argument list.
    auto corner = variable(QStringLiteral("corner"), 13, QStringLiteral("makePoint(3, 4)"), QMLibraryItemUsageParameter);
    auto count = variable(QStringLiteral("count"), 13, QStringLiteral("7"), QMLibraryItemUsageParameter);
    // Not a parameter itself: it depends on corner, so the drawing has a use for that parameter.
    auto left = variable(QStringLiteral("left"), 13, QStringLiteral("corner.x"));
    auto r = rect(Rect(10, -40, 30, 30), color(1, 0, 0));
    r->useVariable(left, QStringLiteral("displayAnchorX"));
    r->useVariable(count, QStringLiteral("displayWidth"));
    commit();
    auto code = script();
    const QString page = pageText(*code);
    // Either order of the two parameters is accepted; the test is about one argument for each.
    EXPECT_TRUE(page.contains(QStringLiteral("drawCanvas('mainCanvas', makePoint(3, 4), 7);"))
                || page.contains(QStringLiteral("drawCanvas('mainCanvas', 7, makePoint(3, 4));")))
        << page.toStdString();
    // The page uses the helper, but it is the script that defines it.
    EXPECT_TRUE(scriptText(*code).contains(QStringLiteral("function makePoint(x, y)")));
}

TEST_F(QMCodeCanvasJavaScriptTest, AFrameParameterIsPassedAsARectangleObject)
{
    auto frame = QMFrame::frameWithCanvas(canvas.get());
    frame->setName(QStringLiteral("Frame"));
    // In the script the frame starts at (10, 10): the rectangle's top lies at the anchor, 10 below
    // the top edge, and its size stays 80 by 60.
    frame->setAnchor(Point(10, -10));
    frame->setFrame(Rect(0, -60, 80, 60));
    canvas->rootGroup()->addGraphic(frame);
    rect(Rect(20, -50, 30, 30), color(1, 0, 0));
    commit();
    auto code = script();
    // The frame becomes a parameter under its own name in lower case, and the page passes the
    // rectangle it has on the canvas.
    EXPECT_TRUE(scriptText(*code).contains(QStringLiteral("function drawCanvas(canvasId, frame)\n")))
        << scriptText(*code).toStdString();
    EXPECT_TRUE(pageText(*code).contains(QStringLiteral("drawCanvas('mainCanvas', makeRect(10, 10, 80, 60));")))
        << pageText(*code).toStdString();
    // The page's call depends on this helper, whether or not the drawing function uses it too.
    EXPECT_TRUE(scriptText(*code).contains(QStringLiteral("function makeRect(x, y, w, h)")));
}

TEST_F(QMCodeCanvasJavaScriptTest, ResolutionIndependencePreparesTheCanvasOnce)
{
    rect(Rect(20, -50, 30, 30), color(1, 0, 0));
    const QString plain = scriptText(*script(0));
    // Without resolution independence the script begins with the drawing function itself.
    EXPECT_TRUE(plain.startsWith(QStringLiteral("function drawCanvas(canvasId)\n"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("pixelRatio")));
    auto code = script(1);
    const QString js = scriptText(*code);
    const qsizetype initialize = js.indexOf(QStringLiteral("function initializeCanvas(canvasId)\n"));
    EXPECT_GE(initialize, 0);
    // The search starts on the function's own line, behind its line break, so the first hit is the
    // next function at the outer level. That has to be the drawing function, with nothing between
    // them.
    EXPECT_EQ(js.indexOf(QStringLiteral("\nfunction "), initialize), js.indexOf(QStringLiteral("\nfunction drawCanvas(")));
    // The ratio is kept on the canvas element, where the drawing function reads it.
    EXPECT_TRUE(js.contains(QStringLiteral("    var pixelRatio = canvas.marlinPixelRatio;\n")));
    // The last alternative is 1, so the drawing keeps its plain size where no ratio is available.
    EXPECT_TRUE(js.contains(QStringLiteral("        || 1;\n")));
    const QString page = pageText(*code);
    // The order matters: drawing reads the ratio that the preparation has stored. The line after
    // it rules out -1, which would also count as smaller.
    EXPECT_LT(page.indexOf(QStringLiteral("initializeCanvas('mainCanvas');")), page.indexOf(QStringLiteral("drawCanvas('mainCanvas');")));
    EXPECT_GE(page.indexOf(QStringLiteral("initializeCanvas('mainCanvas');")), 0);
}

TEST_F(QMCodeCanvasJavaScriptTest, InnerShadowsAreCastInwardAndNamedOnOneLine)
{
    auto box = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Two\nLines"), Rect(10, -50, 40, 40),
                     color(1, 1, 1));
    // Offsets are kept on half points: 2.5 and -3.5, rounded away from zero.
    box->setFillInnerShadow(shadow(color(0, 0, 0), 2.4, -3.6, 3, 0.5));
    commit();
    const QString js = scriptText(*script());
    // The line break in the name becomes a space. Left in, it would end the comment and put
    // "Lines" into the script as code.
    EXPECT_TRUE(js.contains(QStringLiteral("    ////// Two Lines Inner Shadow\n"))) << js.toStdString();
    EXPECT_TRUE(js.contains(QStringLiteral("    context.lineTo(10001, 10000);\n")));
    // The offset kept as 2.5 is written as 3.
    EXPECT_TRUE(js.contains(QStringLiteral("        context.shadowOffsetX = 3;\n"))) << js.toStdString();
    // The offset kept as -3.5 rounds to -4 and changes its sign, because y runs downward in the
    // script.
    EXPECT_TRUE(js.contains(QStringLiteral("        context.shadowOffsetY = 4;\n")));
    EXPECT_TRUE(js.contains(QStringLiteral("        context.shadowColor = 'rgba(0, 0, 0, 0.5)';\n"))) << js.toStdString();
    // The negation works on the text: a leading minus is taken off, otherwise one is put in front.
    EXPECT_EQ(QMCodeCanvasJavaScript_PathGraphic::unsafeNegate(QStringLiteral("-5")), "5");
    EXPECT_EQ(QMCodeCanvasJavaScript_PathGraphic::unsafeNegate(QStringLiteral("a")), "-a");
}

TEST_F(QMCodeCanvasJavaScriptTest, MissingAndBrokenImagesLoadAPlaceholder)
{
    // An image item without any pixels. It must still get a file, since the script loads it like
    // any other.
    auto empty = image({});
    rect(Rect(10, -40, 30, 30), empty);
    auto missing = variable(QStringLiteral("picture"), 13, QStringLiteral("MISSING_IMAGE"));
    auto r = rect(Rect(50, -40, 30, 30), color(0, 0, 1));
    // The bound variable takes the place of the blue fill, so the shape asks for an image that
    // does not exist.
    r->useVariable(missing, QStringLiteral("fill"));
    commit();
    auto code = script();
    const QString js = scriptText(*code);
    EXPECT_TRUE(js.contains(QStringLiteral("missingImage.src = 'images/missingImage.png'"))) << js.toStdString();
    for (const char *name : {"images/missingImage.png", "images/image.png"}) {
        const auto it = code->resources().find(QString::fromLatin1(name));
        // An assertion, because the iterator is read on the next line.
        ASSERT_NE(it, code->resources().end()) << name;
        // Throws if the resource were text, so the type is tested along with the content.
        const QByteArray data = std::get<QByteArray>(it->second);
        // The placeholder has to decode as a picture; bytes alone are not enough, as the browser
        // loads the file.
        EXPECT_FALSE(QImage::fromData(data).isNull()) << name;
    }
    // The hidden block lists every image the script loads.
    const QString page = pageText(*code);
    // The image without pixels is preloaded under its own file name as well.
    EXPECT_TRUE(page.contains(QStringLiteral("<img src=\"images/image.png\" width=\"1\" height=\"1\" alt=\"Preload of images/image.png\" />")))
        << page.toStdString();
}

TEST_F(QMCodeCanvasJavaScriptTest, TextIsPlacedByTheLayoutAndItsVerticalAlignment)
{
    auto box = rect(Rect(10, -50, 80, 40), none());
    box->setFont(QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), QStringLiteral("DejaVuSans"), 1));
    box->setFontSize(12);
    box->setFontColor(color(0, 0, 0));
    box->setText(QStringLiteral("Hello"));
    box->setVerticalAlignment(1);
    // The value 2 is expected as 'center', with the x position at half the rectangle's width.
    box->setHorizontalAlignment(2);
    commit();
    const QString js = scriptText(*script());
    // The script must not set the element's text, but draw the words on the canvas.
    EXPECT_FALSE(js.contains(QStringLiteral("textContent"))) << js.toStdString();
    EXPECT_TRUE(js.contains(QStringLiteral("context.textAlign = 'center';")));
    const QString id = box->identifier() + QStringLiteral("Rect");
    EXPECT_TRUE(js.contains(QStringLiteral("context.fillText('Hello', %1.x + %1.w/2, %1.y + ").arg(id))) << js.toStdString();
    // Centred in the box: the baseline lies below the middle, above the bottom.
    const qsizetype at = js.indexOf(QStringLiteral("%1.y + ").arg(id), js.indexOf(QStringLiteral("fillText"))) + id.size() + 5;
    const double baseline = js.mid(at, js.indexOf(QLatin1Char(')'), at) - at).toDouble();
    // The box is 40 high, so its middle is at 20 and its bottom at 40. A baseline between 20 and
    // 32 fits a 12 point line centred there.
    EXPECT_GT(baseline, 20);
    EXPECT_LT(baseline, 32);

    // A size bound to a variable is joined into the font string.
    auto size = variable(QStringLiteral("size"), 13, QStringLiteral("14"));
    box->useVariable(size, QStringLiteral("fontSize"));
    commit();
    const QString bound = scriptText(*script());
    // Brackets around the variable make no difference to the value, so both spellings are
    // accepted.
    EXPECT_TRUE(bound.contains(QStringLiteral("context.font = '' + size + 'px ")) ||
                bound.contains(QStringLiteral("context.font = '' + (size) + 'px ")))
        << bound.toStdString();
}

TEST_F(QMCodeCanvasJavaScriptTest, ClipTransformsAreUndoneWholeAndCommentsStayOneLine)
{
    auto group = namedGroup(QStringLiteral("Clipped"));
    auto mask = put(QMOval::ovalWithCanvas(canvas.get()), Rect(10, -70, 60, 60), color(0, 0, 0), group.get());
    rect(Rect(0, -80, 100, 80), color(1, 0, 0), group.get());
    auto turn = variable(QStringLiteral("turn"), 13, QStringLiteral("10 + 5"));
    // A bound rotation is written as an expression, so undoing it has to negate text and not a
    // number.
    mask->useVariable(turn, QStringLiteral("displayRotation"));
    mask->setName(QStringLiteral("Mask\nline"));
    group->setClip(mask);
    commit();
    auto code = script();
    const QString js = scriptText(*code);
    const qsizetype clip = js.indexOf(QStringLiteral("context.clip();"));
    ASSERT_GE(clip, 0);
    // Cuts off the part before the clip, which holds the first rotation; what follows has to
    // contain the one that undoes it.
    const QString after = js.mid(clip);
    // The turn before the clip is the negated angle, so the one after it must come to plus turn,
    // that is 15 degrees. If it were missing or had the wrong sign, everything drawn after the
    // clip would be turned. Three spellings of the same value are accepted.
    EXPECT_TRUE(after.contains(QStringLiteral("context.rotate(-(-(turn)) * Math.PI / 180);"))
                || after.contains(QStringLiteral("context.rotate(-(-turn) * Math.PI / 180);"))
                || after.contains(QStringLiteral("context.rotate(turn * Math.PI / 180);")))
        << js.toStdString();
    // A comment on a clip takes its name from the mask, so it needs the same joining of lines.
    EXPECT_TRUE(js.contains(QStringLiteral("//// Clip Mask line\n"))) << js.toStdString();
}

TEST_F(QMCodeCanvasJavaScriptTest, ExpressionsKeepTheirMeaningInTheScript)
{
    // The expressions below refer to these names, so the variables must exist and be committed
    // before the first translation.
    for (const char *name : {"a", "b", "x"}) {
        auto v = document->library()->addVariableWithName(QString::fromLatin1(name), 0);
        v->setDoubleValue(0.5);
    }
    commit();
    // Angles are degrees in the expressions and radians in JavaScript. In sin(a + 1) the brackets
    // must stay, or just the 1 would be converted; the product 2 * a needs none. A result of asin
    // is converted back and bracketed as a whole, since a / Math.asin(x) * 180/Math.PI would
    // multiply by 180 and not divide by it. The same holds for the remainder that stands for frac.
    const struct {
        const char *source;
        // Points are objects in the script, where === compares identity, so equality of points
        // goes through a helper. The third argument of makeShadow is the vertical offset and
        // changes its sign: x becomes -x, -3 becomes 3, and a sum is bracketed first, as -a + b
        // would be another value.
        const char *expected;
    } cases[] = {
        {"sin(a + 1)", "Math.sin((a + 1) * Math.PI/180)"},
        {"sin(2 * a)", "Math.sin(2 * a * Math.PI/180)"},
        {"frac(a + b)", "((a + b) % 1)"},
        {"2 - frac(a - 3)", "2 - ((a - 3) % 1)"},
        {"a / asin(x)", "a / (Math.asin(x) * 180/Math.PI)"},
        {"b / atan2(a, x)", "b / (Math.atan2(a, x) * 180/Math.PI)"},
        {"PI", "Math.PI"},
        {"a % 2", "a % 2"},
        {"a == b", "a === b"},
        {"makePoint(a, b) == makePoint(1, 2)", "equalPoints(makePoint(a, b), makePoint(1, 2))"},
        {"makeShadow(MISSING_COLOR, 2, x, 5)", "makeShadow(missingColor, 2, -x, 5)"},
        {"makeShadow(MISSING_COLOR, 2, -3, 5)", "makeShadow(missingColor, 2, 3, 5)"},
        {"makeShadow(MISSING_COLOR, 2, a + b, 5)", "makeShadow(missingColor, 2, -(a + b), 5)"},
    };
    // Each case is reported with its source, so one wrong translation does not hide the others.
    for (const auto &c : cases)
        EXPECT_EQ(translated(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}

// Random trees of arithmetic, comparisons, conditionals and built-ins, translated to the script
// and evaluated by node, give the evaluator's values.
TEST_F(QMCodeCanvasJavaScriptTest, RandomExpressionsRunInNodeGiveTheEvaluatorsValues)
{
    if (!qmtest::hasTool(QStringLiteral("node")))
        GTEST_SKIP() << "no node";
    // The same three names with the same value are declared at the top of the node program, so
    // both sides calculate with 0.5.
    for (const char *name : {"a", "b", "x"}) {
        auto v = document->library()->addVariableWithName(QString::fromLatin1(name), 0);
        v->setDoubleValue(0.5);
    }
    commit();
    // "@" stands for a variable of value 0.5.
    qmtest::RandomExpressions random({5, 4, QStringLiteral("@"),
                                      {QStringLiteral("(# + #)"), QStringLiteral("(# - #)"),
                                       QStringLiteral("(# * #)"), QStringLiteral("(# / #)"),
                                       QStringLiteral("(# % #)"), QStringLiteral("(-#)"), QStringLiteral("frac(#)"),
                                       QStringLiteral("floor(#)"), QStringLiteral("sin(#)"),
                                       QStringLiteral("max(#, #)"), QStringLiteral("abs(#)"),
                                       QStringLiteral("(# / atan2(#, #))"), QStringLiteral("round(# - 2.5)"),
                                       QStringLiteral("(# * acos(# / 12))"), QStringLiteral("(# - asin(frac(#)))"),
                                       QStringLiteral("($ ? # : #)"), QStringLiteral("($ ? # : #)")},
                                      qmtest::randomConditionForms()});
    // Four fixed cases go first. Two of them round -2.5, once as a literal and once as the outcome
    // of 0.5 - 3: halves below zero are where rounding rules differ, and Math.round takes -2.5 to
    // -2.
    QStringList sources = {QStringLiteral("frac(@ * 3 + @)"), QStringLiteral("round(-2.5)"), QStringLiteral("round(@ - 3)"),
                           QStringLiteral("@ / acos(@) * 2")};
    for (int i = 0; i < 200; ++i)
        sources << random.next();
    // Two lines of preamble; the failure message further down counts on exactly two.
    QString program = QStringLiteral("var a = 0.5, b = 0.5, x = 0.5;\nvar values = [];\n");
    std::vector<double> expected;
    for (const QString &source : sources) {
        QString literal = source;
        // The evaluator gets the number 0.5 where the script gets the variable a, so the evaluator
        // needs no variables here.
        literal.replace(QLatin1Char('@'), QStringLiteral("0.5"));
        const PLValue value = PLEvaluator::evaluateExpression(literal);
        // toNumber() is used for the expected list, so a source that yields no number must stop
        // the test here.
        ASSERT_TRUE(value.isNumber()) << literal.toStdString();
        expected.push_back(value.toNumber());
        // replace() changes the string in place, so a copy is used and sources keeps the original
        // for the messages.
        program += QStringLiteral("values.push(%1);\n").arg(translated(QString(source).replace(QLatin1Char('@'), QLatin1Char('a'))));
    }
    // String() writes enough digits to read the same number back, so printing adds no error to the
    // comparison.
    program += QStringLiteral("console.log(values.map(function (v) { return String(v); }).join('\\n'));\n");
    QString errors;
    // The dash makes node read the program from its standard input.
    const QByteArray out = qmtest::runTool(QStringLiteral("node"), {QStringLiteral("-")}, program.toUtf8(), &errors);
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A script error ends the program early and gives fewer lines. The count must match before
    // values are paired by index.
    ASSERT_EQ(std::size_t(lines.size()), expected.size()) << errors.toStdString() << program.toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // String() writes NaN, Infinity and -Infinity, which toDouble() reads as 0.
        const QString &line = lines[qsizetype(i)];
        // This reading holds for finite numbers; the next lines replace it for the other three
        // texts.
        double value = line.toDouble();
        if (line == QLatin1String("NaN"))
            value = std::nan("");
        else if (line.endsWith(QLatin1String("Infinity")))
            value = line.startsWith(QLatin1Char('-')) ? -INFINITY : INFINITY;
        // Skips the two lines of preamble, so source i is shown beside the statement translated
        // from it.
        const std::string where = sources[qsizetype(i)].toStdString() + " -> " + program.split(QLatin1Char('\n'))[qsizetype(i) + 2].toStdString();
        // NaN is unequal to everything, itself included, so it cannot go through the comparison
        // below.
        if (std::isnan(expected[i])) {
            EXPECT_TRUE(std::isnan(value)) << where;
            continue;
        }
        // The tolerance grows with the value but not below 1e-9: 1000 allows 1e-6, and 0.001 still
        // allows 1e-9. For an infinite value it has to be 0, because 1e-9 times infinity is
        // infinite and would let any finite number pass.
        const double tolerance = std::isinf(expected[i]) ? 0 : 1e-9 * std::max(1.0, std::abs(expected[i]));
        EXPECT_TRUE(value == expected[i] || std::abs(value - expected[i]) <= tolerance)
            << where << ": " << value << " instead of " << expected[i];
    }
}

// Gradient points of resized graphics: on the rectangle variable for shapes (a polygon's holds
// its path's bounds), on the frame for beziers, whose points follow it one by one; never the
// path's bounds, which the canvas cannot measure.
TEST_F(QMCodeCanvasJavaScriptTest, GradientPointsOfResizedShapesAreWrittenOnTheirRectangleOrFrame)
{
    gradientsInFrame();
    // The frame is not counted among these, so 0 and 1 are the first two beziers that
    // gradientsInFrame adds and 3 is its first polygon.
    auto plain = std::dynamic_pointer_cast<QMBezier>(canvas->rootGroup()->shapesAndGroups()[0]);
    auto stretching = std::dynamic_pointer_cast<QMBezier>(canvas->rootGroup()->shapesAndGroups()[1]);
    ASSERT_TRUE(plain && stretching);
    // The names go into the script as variables and are spelled out in the expected lines.
    plain->setName(QStringLiteral("Plain"));
    stretching->setName(QStringLiteral("Stretching"));
    canvas->rootGroup()->shapesAndGroups()[3]->setName(QStringLiteral("Pentagon"));
    commit();
    auto code = script();
    const QStringList body = bodyLines(*code);
    const QString js = scriptText(*code);
    EXPECT_FALSE(js.contains(QStringLiteral("Bounds"))) << js.toStdString();
    // Stands for an expression the generator could not write, so it must not appear in the text.
    EXPECT_FALSE(js.contains(QStringLiteral("Error!"))) << js.toStdString();
    const auto has = [&](const QString &line) {
        EXPECT_TRUE(body.contains(line)) << line.toStdString() << "\nin\n" << js.toStdString();
    };
    // Points aligned to the frame's top-left corner keep their distance to it, and so do the
    // gradient points near them.
    has(QStringLiteral("context.fillStyle = gradient(context.createLinearGradient(panel.x + 9, panel.y + 13, panel.x + 27, panel.y + 25));"));
    // Stretching points scale the gradient points with the frame and the radii by the smaller
    // ratio.
    has(QStringLiteral("var stretchingResizeRatio = Math.min(panel.w / 100, panel.h / 80);"));
    // The triangle's middle is at (49, 19) counted from the top left. The start centre lies 3 to
    // the right and 2 up, at (52, 17): 52 / 100 = 0.52 and 17 / 80 = 0.2125. The end centre is the
    // middle itself: 0.49 and 19 / 80 = 0.2375.
    has(QStringLiteral("context.fillStyle = gradient(context.createRadialGradient(panel.x + 0.52000 * panel.w, "
                       "panel.y + 0.21250 * panel.h, 2 * stretchingResizeRatio, panel.x + 0.49000 * panel.w, "
                       "panel.y + 0.23750 * panel.h, 14 * stretchingResizeRatio));"));
    // The pentagon's rectangle variable holds its path's bounds; the centres are placed from
    // their middle (the pentagon's own rectangle is 2.73 wider and 2.86 lower).
    has(QStringLiteral("var pentagonResizeRatio = Math.min(pentagonRect.w / 28.53, pentagonRect.h / 27.14);"));
    // The start centre is 4 above the middle of the pentagon's own rectangle. That middle lies
    // 2.86 / 2 = 1.43 below the one of the path's bounds, so the offset is -4 + 1.43 = -2.57. The
    // end centre, which gradientsInFrame leaves at its default, shifts by the same amount.
    has(QStringLiteral("context.fillStyle = gradient(context.createRadialGradient(pentagonRect.x + pentagonRect.w/2 + 4 * "
                       "pentagonResizeRatio, pentagonRect.y + pentagonRect.h/2 + -2.57 * pentagonResizeRatio, 2 * "
                       "pentagonResizeRatio, pentagonRect.x + pentagonRect.w/2 + -5 * pentagonResizeRatio, "
                       "pentagonRect.y + pentagonRect.h/2 + 6.43 * pentagonResizeRatio, 15 * pentagonResizeRatio));"));

    // Points that do not stretch leave the radii alone and declare no ratio.
    alignPoints(*stretching, 1, 0);
    commit();
    const QString fixed = scriptText(*script());
    EXPECT_FALSE(fixed.contains(QStringLiteral("stretchingResizeRatio"))) << fixed.toStdString();
    // The radius 2 stands there without a factor, and the end centre sits at the triangle's
    // middle, 34 + 15 = 49 from the left.
    EXPECT_TRUE(fixed.contains(QStringLiteral(", 2, panel.x + 49, panel.y + "))) << fixed.toStdString();
}

// The gradient kinds on shapes placed by numbers, by a frame and by a variable, as the
// generator writes them.
TEST_F(QMCodeCanvasJavaScriptTest, GradientKindsOnPlacedAndResizedShapes)
{
    auto g = gradient(color(1, 0, 0), color(0, 0, 1));
    auto oval = named(QMOval::ovalWithCanvas(canvas.get()), QStringLiteral("Egg"), Rect(10, -50, 40, 30), g);
    oval->setStrokeColor(none());
    oval->setFillGradientType(2);
    oval->setFillGradientStartCenter(Point(-10, 5));
    oval->setFillGradientEndCenter(Point(10, -5));
    auto script0 = scriptText(*script());
    // The egg's middle is (30, 35) from the top left. The start centre (-10, 5) gives 30 - 10 = 20
    // and 35 - 5 = 30, the end centre (10, -5) gives (40, 40).
    EXPECT_TRUE(script0.contains(QStringLiteral("context.fillStyle = gradient(context.createLinearGradient(20, 30, 40, 40));")))
        << script0.toStdString();

    // Resized through a variable: centre expressions with the width and height ratios.
    auto width = variable(QStringLiteral("eggWidth"), 13, QStringLiteral("40"));
    // The variable has the egg's present width, so the picture does not change, but the numbers
    // can no longer be written as constants.
    oval->useVariable(width, QStringLiteral("displayWidth"));
    commit();
    const QString resized = scriptText(*script());
    // The divisors 40 and 30 are the size at which the offsets were set. At a width of 80 the
    // offset -10 would become -20. Width and height scale apart, which suits a line but not a
    // circle.
    EXPECT_TRUE(resized.contains(QStringLiteral(
        "context.fillStyle = gradient(context.createLinearGradient(eggRect.x + eggRect.w/2 + -10 * eggRect.w / 40, "
        "eggRect.y + eggRect.h/2 + -5 * eggRect.h / 30, eggRect.x + eggRect.w/2 + 10 * eggRect.w / 40, "
        "eggRect.y + eggRect.h/2 + 5 * eggRect.h / 30));")))
        << resized.toStdString();

    // Radial: one ratio, every offset and radius multiplied by it.
    oval->setFillGradientType(1);
    oval->setFillGradientStartRadius(2);
    oval->setFillGradientEndRadius(12);
    commit();
    const QString radial = scriptText(*script());
    // Six places use the ratio, two for each centre and one for each radius, but it must be
    // declared just once.
    EXPECT_EQ(radial.count(QStringLiteral("var eggResizeRatio = Math.min(eggRect.w / 40, eggRect.h / 30);")), 1) << radial.toStdString();
    EXPECT_TRUE(radial.contains(QStringLiteral(
        "context.fillStyle = gradient(context.createRadialGradient(eggRect.x + eggRect.w/2 + -10 * eggResizeRatio, "
        "eggRect.y + eggRect.h/2 + -5 * eggResizeRatio, 2 * eggResizeRatio, eggRect.x + eggRect.w/2 + 10 * "
        "eggResizeRatio, eggRect.y + eggRect.h/2 + 5 * eggResizeRatio, 12 * eggResizeRatio));")))
        << radial.toStdString();

    // Angles on the rectangle's edges: 90 degrees runs bottom to top in the y-down script.
    oval->setFillGradientType(0);
    // At these angles the line runs along an edge or between two edges, so only one of its
    // coordinates changes. Turning from 0 to 180 degrees swaps the two ends.
    for (const auto &[angle, points] : std::vector<std::pair<double, const char *>>{
             {90, "eggRect.x, eggRect.y + eggRect.h, eggRect.x, eggRect.y"},
             {0, "eggRect.x, eggRect.y, eggRect.x + eggRect.w, eggRect.y"},
             {180, "eggRect.x + eggRect.w, eggRect.y, eggRect.x, eggRect.y"}}) {
        oval->setFillGradientAngle(angle);
        commit();
        const QString js = scriptText(*script());
        EXPECT_TRUE(js.contains(QStringLiteral("createLinearGradient(%1)").arg(QString::fromLatin1(points))))
            << angle << "\n" << js.toStdString();
    }

    // A flat bezier has no height ratio to write: the offset stays as it is, never divided by
    // 0 (a non-finite gradient point makes the script throw).
    qm::BezierPath line;
    line.moveTo(Point(10, -70));
    // Both points have y = -70, so the path is 80 wide and has no height.
    line.lineTo(Point(90, -70));
    auto flat = bezier(line);
    flat->setName(QStringLiteral("Flat"));
    flat->setFill(g);
    flat->setFillGradientType(2);
    flat->setFillGradientStartCenter(Point(-10, 5));
    flat->setFillGradientEndCenter(Point(10, -5));
    auto left = variable(QStringLiteral("left"), 13, QStringLiteral("10"));
    // Binding the position makes the generator use flatRect, and with it the ratios that are in
    // question here.
    flat->useVariable(left, QStringLiteral("displayAnchorX"));
    commit();
    const QString js = scriptText(*script());
    // Matches any divisor that begins with 0, not just a bare zero.
    EXPECT_FALSE(js.contains(QStringLiteral("/ 0"))) << js.toStdString();
    // The horizontal offset is scaled by the width of 80, while the vertical one stays a plain -5.
    EXPECT_TRUE(js.contains(QStringLiteral("createLinearGradient(flatRect.x + flatRect.w/2 + -10 * flatRect.w / 80, "
                                           "flatRect.y + flatRect.h/2 + -5, ")))
        << js.toStdString();
}

// The script is written from a copy whose symbols became their content: what stays is a
// symbol whose canvas is gone or shows itself, written as the warning comment.
TEST_F(QMCodeCanvasJavaScriptTest, UnavailableSymbolsStayAComment)
{
    auto dot = providerCanvas(QStringLiteral("Dot"), qm::Size(10, 10));
    auto gone = symbolOf(*dot, *canvas, Rect(5, -30, 10, 10));
    // No canvas has this identifier. The line break in the name would put "evil();" on a line of
    // its own if it were copied into the comment as it is.
    gone->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier("gone", "Gone\nevil();", ""));
    // The canvas shows itself, which cannot be replaced by its content without end.
    symbolOf(*canvas, *canvas, Rect(50, -30, 10, 10));
    auto shown = symbolOf(*dot, *canvas, Rect(70, -30, 10, 10));
    // The provider is filled after the symbol was placed; what counts is its content when the
    // script is made.
    auto red = QMOval::ovalWithCanvas(dot.get());
    red->setFrame(Rect(0, 0, 10, 10));
    red->setFill(color(1, 0, 0));
    dot->rootGroup()->addGraphic(red);
    commit();
    auto code = script();
    const QString js = scriptText(*code);
    EXPECT_TRUE(bodyLines(*code).contains(QStringLiteral("//// Warning: Symbol 'Gone evil();' is unavailable!"))) << js.toStdString();
    EXPECT_TRUE(bodyLines(*code).contains(QStringLiteral("//// Warning: Symbol 'Canvas' is unavailable!"))) << js.toStdString();
    // The two broken symbols and no more: the third has a provider.
    EXPECT_EQ(js.count(QStringLiteral("is unavailable!")), 2) << js.toStdString();
    // The available one is drawn as its content.
    EXPECT_TRUE(js.contains(QStringLiteral("oval(context, "))) << js.toStdString();
    EXPECT_FALSE(js.contains(QStringLiteral("Stylebook"))) << js.toStdString();
    QString errors;
    // Without node the syntax part counts as passed, as the checks on the text stand on their own.
    EXPECT_TRUE(!qmtest::hasTool(QStringLiteral("node")) || nodeAcceptsScript(js, &errors)) << errors.toStdString();
}

// Images by scale and placement, lines of text and the page's canvas size.
TEST_F(QMCodeCanvasJavaScriptTest, SingleImagesAndLinesOfTextAsWritten)
{
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    // Twice the pixels at scale 2 are the same picture at the same size of 4 by 4, only finer.
    QImage doubled(8, 8, QImage::Format_ARGB32);
    doubled.fill(Qt::blue);
    auto picture = image({{pixels, 1}, {doubled, 2}});
    auto placed = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Placed"), Rect(10.4, -40.6, 30, 30), picture);
    auto shifted = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Shifted"), Rect(50, -40, 30, 30), picture);
    // Moves the image left of its rectangle's edge, from 50 to 47, to see how a negative offset is
    // written.
    shifted->setFillPatternOffsetX(-3);
    for (const auto &shape : {placed, shifted}) {
        shape->setStrokeColor(none());
        shape->setFillPatternType(0);
    }
    auto written = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Written"), Rect(0, -80, 50, 40), none());
    auto word = named(QMRectangle::rectangleWithCanvas(canvas.get()), QStringLiteral("Word"), Rect(50, -80, 50, 40), none());
    for (const auto &box : {written, word}) {
        box->setStrokeColor(none());
        box->setFont(QMFont::fontWithFamily(QStringLiteral("DejaVu Sans"), QStringLiteral("Book"), QStringLiteral("DejaVuSans"), 1));
        box->setFontSize(12);
        box->setFontColor(color(0, 0, 0));
        box->setHorizontalAlignment(0);
    }
    written->setText(QStringLiteral("first\nsecond"));
    word->setText(QStringLiteral("alone"));
    commit();
    // The check on "- 3" further down rests on the offset staying negative, so this is made
    // certain first.
    ASSERT_LT(shifted->displayFillPatternOffsetX(), 0);
    // The rectangle's top is 10 below the page's, at -40 + 30 = -10. Adding 0.5 and taking the
    // floor rounds halves up, as the generator is expected to do.
    const QString dy = QMCodeProcedural::prettyFloat2(std::floor(shifted->displayFillPatternOffsetY() + 10 + 0.5));

    auto code = script();
    const QStringList body = bodyLines(*code);
    const QString js = scriptText(*code);
    const QString id = picture->identifier();
    // Only the 1x file without resolution independence; the origin rounded half up.
    EXPECT_TRUE(body.contains(QStringLiteral("%1.src = 'images/%1.png';").arg(id))) << js.toStdString();
    // The left edge 10.4 rounds to 10. The top edge is at -40.6 + 30 = -10.6, that is 10.6
    // downward, and rounds to 11.
    EXPECT_TRUE(body.contains(QStringLiteral("context.drawImage(%1, 10, 11, %1.width, %1.height);").arg(id))) << js.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("context.drawImage(%1, 47, %2, %1.width, %1.height);").arg(id, dy))) << js.toStdString();
    // Two lines, each its own literal and baseline; a text of one line is written whole.
    QStringList lines;
    for (const QString &line : body)
        if (line.startsWith(QStringLiteral("context.fillText(")))
            lines << line;
    // Two lines for the first box and one for the second. Their order follows the order in which
    // the boxes were added.
    ASSERT_EQ(lines.size(), 3) << js.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("context.fillText('first', writtenRect.x, writtenRect.y + "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("context.fillText('second', writtenRect.x, writtenRect.y + "))) << lines[1].toStdString();
    // Compares what follows the first plus sign, the baseline, which must differ or the two lines
    // would be drawn over each other.
    EXPECT_NE(lines[0].section(QLatin1Char('+'), 1), lines[1].section(QLatin1Char('+'), 1));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("context.fillText('alone', wordRect.x, wordRect.y + "))) << lines[2].toStdString();

    // Resolution independence chooses the file by the display; a frame places the image on
    // the rectangle variable, a negative offset with its magnitude.
    auto frame = QMFrame::frameWithCanvas(canvas.get());
    frame->setName(QStringLiteral("Frame"));
    frame->setAnchor(Point(0, 0));
    // The frame covers the whole canvas and is added last, so the shapes stay where they are but
    // are now written relative to it.
    frame->setFrame(Rect(0, -kHeight, kWidth, kHeight));
    canvas->rootGroup()->addGraphic(frame);
    commit();
    auto framed = script(1);
    const QStringList framedBody = bodyLines(*framed);
    // The file is chosen when the page runs, because the ratio of the display is not known when
    // the script is written.
    EXPECT_TRUE(framedBody.contains(QStringLiteral("%1.src = window.devicePixelRatio >= 2 ? 'images/%1_2x.png' : 'images/%1.png';").arg(id)))
        << scriptText(*framed).toStdString();
    // The position depends on the frame passed in, so the same rounding is left to the script. The
    // offset appears as "- 3" and not as "+ -3".
    EXPECT_TRUE(framedBody.contains(QStringLiteral("context.drawImage(%1, Math.floor(shiftedRect.x - 3 + 0.5), "
                                                   "Math.floor(shiftedRect.y + 0.5), %1.width, %1.height);").arg(id)))
        << scriptText(*framed).toStdString();
}

// addColorStop throws outside 0...1, and nothing after it would be drawn.
TEST_F(QMCodeCanvasJavaScriptTest, GradientStopsOutsideTheGradientAreClampedToItsEnds)
{
    gradientStopsOutside();
    const QString js = scriptText(*script());
    // Captures the text up to the first comma, which is the stop's location.
    static const QRegularExpression stop(QStringLiteral("addColorStop\\(([^,]*),"));
    QStringList locations;
    for (auto it = stop.globalMatch(js); it.hasNext();)
        locations << it.next().captured(1);
    // Compared as text, so a location just outside the range, such as 1.0001, would fail.
    EXPECT_EQ(locations, (QStringList{"0", "1"})) << js.toStdString();
}

// A hard edge at the start: the canvas keeps both stops at 0 in their order, the first
// still padding what lies before the gradient.
TEST_F(QMCodeCanvasJavaScriptTest, StopsSharingALocationAreAllWrittenAndNoEmptyMainResource)
{
    auto g = std::dynamic_pointer_cast<QMGradient>(gradient(color(1, 0, 0), color(0, 0, 1)));
    ASSERT_TRUE(g);
    // Moves the last stop to the start, onto the first one. A third colour then goes to 1, so the
    // gradient still has an extent.
    g->mainColors().back()->setLocation(0);
    // addColor reports whether it worked; without the third stop the list expected below would be
    // too short.
    ASSERT_TRUE(g->addColor(QMGradientStep::gradientColorWithColor(color(0, 1, 0), 1)));
    rect(Rect(4, -36, 92, 32), g);
    commit();
    const auto code = script();
    const QString js = scriptText(*code);
    static const QRegularExpression stop(QStringLiteral("addColorStop\\(([^,]*), ([^)]*)\\)"));
    QStringList stops;
    for (auto it = stop.globalMatch(js); it.hasNext();)
        stops << it.next().captured(1);
    // Two equal locations must not be merged, and the order of the stops is kept.
    EXPECT_EQ(stops, (QStringList{"0", "0", "1"})) << js.toStdString();
    // The page and its script; the base's empty entry is not among them.
    EXPECT_FALSE(code->resources().count(QStringLiteral("main")));
    EXPECT_TRUE(code->resources().count(QStringLiteral("index.html")));
}

} // namespace
