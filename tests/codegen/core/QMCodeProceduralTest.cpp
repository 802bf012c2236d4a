/*
 * Exercises QMCodeProcedural through a small C-like test language: each test sets up graphics or
 * library items, asks for a generator and compares the text it gives. Requests made on a generator
 * decide which declaration and cleanup sections appear, generate() stores the finished text among
 * the resources, and names are registered as declarations are written. The classes that write each
 * kind of element are registered by generator name and element class name, outside the generators.
 * Tests that replace such a class therefore depend on the fixture's TearDown to restore the usual
 * set.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Graphic.h"
#include "document/QMDesk.h"
#include "library/QMColor.h"
#include "library/QMVariable.h"
#include "platform/Logger.h"

using qm::Rect;

namespace {

// A language that supplies nothing but its name: every hook keeps the base's answer.
class BareLanguage : public QMCodeProcedural {
public:
    explicit BareLanguage(const Request &request)
        : QMCodeProcedural(request.canvas, request.selection, request.library, request.stylebookIdentifier)
    {
    }
    // Has to equal the generator name under which the tests register element classes for this
    // language, and the one TearDown unregisters.
    QString className() const override { return QStringLiteral("QMCodeBare"); }
};

// A colour class that, like the languages' derived colours, asks for its parent while it is
// declared.
class ParentRequestingColor : public QMCodeProcedural_Color {
public:
    // The parent is requested only while this colour's own declaration is being written, so the
    // generator learns of it late and must still place it first. The returned line names this
    // colour alone; the parent gets into the text solely through the request.
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int) const override
    {
        if (color.isDerived())
            code.setColorNeedsDeclaration(color.parentColor());
        return QStringLiteral("color %1;\n").arg(color.identifier());
    }
};

// Fixture for tests that may replace registered element classes; it also supplies shorthand for
// colours and for comparing sets of identifiers.
class QMCodeProceduralTest : public CodeTest {
protected:
    void TearDown() override
    {
        // Registrations outlive the generator that used them, so without this an entry for the
        // bare language would change what a later test finds.
        QMCodeElement::unregisterElementsOfGenerator(QStringLiteral("QMCodeBare"));
        QMCodeTestLanguage::install(); // classes a test replaced come back
        CodeTest::TearDown();
    }
    std::shared_ptr<QMLibraryItem> colorNamed(const QString &name)
    {
        // Every colour made here has the same components, so tests tell colours apart by name
        // only.
        return library()->addColorWithName(name, qm::Color::rgb(0.2, 0.4, 0.6));
    }
    static QStringList sorted(const QMCodeIdentifiers &identifiers)
    {
        // Sorting frees the comparisons from the order in which the collection is iterated.
        QStringList list;
        for (const QString &identifier : identifiers)
            list.append(identifier);
        list.sort();
        return list;
    }
};

} // namespace

// ---- Main text ------------------------------------------------------------------------------

TEST_F(QMCodeProceduralTest, NothingSelectedGivesTheAreaAroundASingleLineFeedCollapsed)
{
    // Without any section the declarations still amount to one newline, yet the main text shows no
    // blank line between its two markers.
    auto code = generator({});
    EXPECT_EQ(code->declarations(), "\n");
    EXPECT_EQ(mainText({}), "//// Begin\n//// End\n");
}

TEST_F(QMCodeProceduralTest, TheMainTextJoinsItsSectionsUnderTheirHeadings)
{
    // The test never requests this colour itself. It is declared because the gradient, the shadow
    // and the fill of the box refer to it.
    auto brand = colorNamed("Brand");
    auto fade = library()->addGradientWithName("Fade", brand, brand);
    auto glow = library()->addShadowWithName("Glow", brand, 1, 1, 2, 1);
    // Within a group the frame is declared locally instead of becoming a method parameter, which
    // is why "Rect card" shows up in the text.
    auto group = groupIn("group");
    frameAt("card", Rect(0, 0, 100, 100), group.get());
    rectangleAt("box", Rect(10, 10, 20, 20), group.get())->setFill(brand);

    auto code = generator(wholeCanvas());
    // The requests come in an order unlike that of the sections, to show that the text doesn't
    // follow it: the shadow is asked for before the gradient but declared after it. Cleanup runs
    // the other way, with shadows released first, then the gradient, and the colour space last.
    code->requestMissingShadow();
    code->requestCGColorSpace();
    code->requestIsRetinaConstant();
    code->setShadowNeedsDeclaration(glow);
    code->setGradientNeedsDeclaration(fade);
    code->generate();
    // The box's y is measured from the far edge of the frame: it starts at 10 in a frame 100 high,
    // so the expression subtracts 90 from the height and yields 10 again at the drawn size. Its x
    // is a plain offset of 10 from the frame's near edge.
    EXPECT_EQ(std::get<QString>(code->resources().at("main.c")),
              "//// Begin\n"
              "//// General Declarations\n"
              "ColorSpace* colorSpace = deviceRGB();\n"
              "bool isRetina = screenScale() > 1;\n"
              "\n"
              "//// Color Declarations\n"
              "Color* brand = namedColor(\"brand\");\n"
              "\n"
              "//// Gradient Declarations\n"
              "Gradient* fade = namedGradient(\"fade\");\n"
              "\n"
              "//// Shadow Declarations\n"
              "Shadow* missingShadow = makeShadow(missingColor, 5, 5, 10);\n"
              "Shadow* glow = namedShadow(\"glow\");\n"
              "\n"
              "//// Frames\n"
              "Rect card = frameRect(card);\n"
              "\n"
              "\n"
              "//// group\n"
              "{\n"
              "    //// box Drawing\n"
              "    Path* boxPath = roundedRectPath(makeRect(rectMinX(card) + 10, rectMinY(card) + rectHeight(card) - 90, 20, 20), 0);\n"
              "    fill(box, brand);\n"
              "}\n"
              "\n"
              "\n"
              "//// Cleanup\n"
              "releaseShadow(missingShadow);\n"
              "releaseShadow(glow);\n"
              "releaseGradient(fade);\n"
              "releaseColorSpace(colorSpace);\n"
              "//// End\n");
    // The names of the requested constants, such as colorSpace, isRetina and missingShadow, are
    // not part of this set.
    EXPECT_EQ(sorted(code->allIdentifiers()), (QStringList{"boxPath", "brand", "card", "fade", "glow"}));
}

TEST_F(QMCodeProceduralTest, TheGeneralSectionListsWhatIsNeededInItsOrderAndSectionsFollowTheirRequests)
{
    auto code = generator({});
    // Requested first but printed last: the section has its own fixed order. The context line has
    // to precede the offset, whose expression takes the context as its argument.
    code->requestIsRetinaConstant();
    code->requestUserSpaceOffset(); // also the context
    code->requestCGAffineTransform();
    code->requestCGColorSpace();
    EXPECT_EQ(code->declarations(), "//// General Declarations\n"
                                    "ColorSpace* colorSpace = deviceRGB();\n"
                                    "Context* context = currentContext();\n"
                                    "Transform affineTransform = identityTransform();\n"
                                    "Point userSpaceOffset = userSpaceOrigin(context);\n"
                                    "bool isRetina = screenScale() > 1;\n"
                                    "\n");

    // Requests stay with their generator, so each part of the test starts from a new one.
    code = generator({});
    code->requestMissingShadow();
    // Standing alone, the shadow section opens with an empty line. The one request also reaches
    // the other end of the text, where cleanup releases the shadow.
    EXPECT_EQ(code->declarations(), "\n//// Shadow Declarations\nShadow* missingShadow = makeShadow(missingColor, 5, 5, 10);\n\n");
    EXPECT_EQ(code->cleanupCode(), "releaseShadow(missingShadow);\n");

    code = generator({});
    code->requestMissingImage();
    code->requestMissingColor();
    // The colour section opens without an empty line, and a single one separates it from the
    // images although these were requested first.
    EXPECT_EQ(code->declarations(), "//// Color Declarations\n"
                                    "Color* missingColor = makeColor(1, 0, 0, 1);\n"
                                    "\n"
                                    "//// Image Declarations\n"
                                    "Image* missingImage = imageNamed(\"missingImage\");\n"
                                    "\n");
}

// ---- Requests ---------------------------------------------------------------------------------

TEST_F(QMCodeProceduralTest, ColourComponentsAccumulateAndAGlobalColourIsDeclaredOnlyForThem)
{
    auto brand = colorNamed("Brand");
    // A colour with this usage is not declared on a plain request, so the first call to
    // declarations() gives only the newline.
    brand->setUsage(4);
    auto code = generator({});
    code->setColorNeedsDeclaration(brand);
    EXPECT_FALSE(code->colorNeedsDeclarationOfSomeComponents(*brand));
    EXPECT_EQ(code->declarations(), "\n");

    // The two component requests add up to 3 instead of the second replacing the first, and the
    // plain request after them leaves that value alone. The colour itself is now declared as well,
    // because the component array is computed from it.
    code->setColor(brand, 1);
    code->setColor(brand, 2);
    code->setColorNeedsDeclaration(brand);
    EXPECT_EQ(code->colorDeclarationRequests().value(brand->key()), 3);
    EXPECT_EQ(code->declarations(), "//// Color Declarations\n"
                                    "Color* brand = namedColor(\"brand\");\n"
                                    "double brandRGBA[4] = componentsOf(brand, 3);\n"
                                    "\n");
}

TEST_F(QMCodeProceduralTest, ColoursAreDeclaredInDependencyOrderIncludingParentsRequestedOnTheWay)
{
    // Light is created before the colour it derives from, so creation order would put it first.
    // Only Light is requested; Sky comes in while Light is being declared and must still end up
    // above it.
    auto light = colorNamed("Light");
    auto sky = colorNamed("Sky");
    std::static_pointer_cast<QMColor>(light)->setParentColor(sky);
    // Takes the place of the test language's own colour class until TearDown installs that again.
    QMCodeElement::registerElement(QMCodeTestLanguage::generatorClassName(), "QMColor",
                                   std::make_shared<ParentRequestingColor>());
    auto code = generator({});
    code->setColorNeedsDeclaration(light);
    EXPECT_EQ(code->declarations(), "//// Color Declarations\ncolor sky;\ncolor light;\n\n");
}

// The library keeps the colours' order from one generator to the next: each change that moves a
// colour, and the undo of each, reaches the next declarations; another document's library keeps
// its own order.
TEST_F(QMCodeProceduralTest, TheKeptColourOrderFollowsEveryChangeOfTheColoursAndItsUndo)
{
    QMCodeElement::registerElement(QMCodeTestLanguage::generatorClassName(), "QMColor",
                                   std::make_shared<ParentRequestingColor>());
    const auto asColor = [](const std::shared_ptr<QMLibraryItem> &item) { return std::static_pointer_cast<QMColor>(item); };
    // Requests all the library's colours in a new generator, so only what the library keeps can
    // carry over between calls, and reduces the text to names: "color b;" and "color a;" on two
    // lines become "b a".
    const auto declared = [this] {
        auto code = generator({});
        for (const auto &color : library()->colors())
            code->setColorNeedsDeclaration(color);
        QString names = code->declarations();
        names.remove(QStringLiteral("//// Color Declarations\n")).remove(QStringLiteral("color ")).replace(";\n", " ");
        return names.trimmed();
    };
    auto a = colorNamed("A");
    auto b = colorNamed("B");
    auto c = colorNamed("C");
    std::shared_ptr<QMLibraryItem> d;
    ASSERT_EQ(declared(), "a b c");

    auto other = QMDocument::makeDocument();
    auto x = other->sharedLibrary()->addColorWithName("X", qm::Color::rgb(0, 0, 0));
    auto y = other->sharedLibrary()->addColorWithName("Y", qm::Color::rgb(1, 1, 1));
    // X now derives from Y, so the second library's order ends with X although X was added first.
    asColor(x)->setParentColor(y);
    // Copied by value, so the comparison after the steps is made with the order as it stood before
    // them.
    const auto otherOrder = *other->sharedLibrary()->colorsInDeclarationOrder();
    resetUndo(*document);

    // One change to the colours, a label for failure messages, and the names expected from
    // declared() afterwards.
    struct Step {
        const char *what;
        std::function<void()> edit;
        const char *order;
    };
    // The steps depend on one another and must run in this order: d, for instance, is empty until
    // the second one fills it. A parent has to precede what derives from it, so "a derives from c"
    // turns "a b c" into "b c a", and once c derives from d the chain reads d, c, a.
    const std::vector<Step> steps = {
        {"a derives from c", [&] { asColor(a)->setParentColor(c); }, "b c a"},
        {"d added", [&] { d = colorNamed("D"); }, "b c a d"},
        {"c derives from d", [&] { asColor(c)->setParentColor(d); }, "b d c a"},
        {"b removed", [&] { library()->removeLibraryItem(b); }, "d c a"},
        {"c renamed", [&] { c->setName("Sea"); }, "d sea a"},
        {"a no longer derived", [&] { asColor(a)->setParentColor(nullptr); }, "a d sea"},
    };
    // Holds the order before the first step as entry 0, so orders[i] is the state just before step
    // i and also what undoing step i must restore.
    QStringList orders{declared()};
    for (const Step &step : steps) {
        step.edit();
        // Ends the undo group after each edit, so that one undo() takes back exactly one step.
        document->undoManager()->closeEventGroup();
        orders.append(declared());
        EXPECT_EQ(orders.back(), step.order) << step.what;
    }
    EXPECT_EQ(*other->sharedLibrary()->colorsInDeclarationOrder(), otherOrder);
    EXPECT_EQ(otherOrder.back(), x);
    // The index is unsigned, so it is compared before it is decremented: the body sees 5 down to 0
    // for the six steps.
    for (auto i = steps.size(); i-- > 0;) {
        document->undoManager()->undo();
        EXPECT_EQ(declared(), orders[qsizetype(i)]) << "undo of " << steps[i].what;
    }
}

TEST_F(QMCodeProceduralTest, VariablesAreDeclaredByUsageAndFunctionsOnlyAtTheTop)
{
    auto width = numberVariable("width", 10);
    auto height = numberVariable("height", 5);
    // This usage makes height a parameter: the ordinary canvas uses it without declaring it, while
    // the control-state canvas below declares it.
    height->setUsage(1);
    functionVariable("twice", "a * 2");
    functionVariable("thrice", "a * 3");
    // Calls thrice before twice, so the order of the function declarations can't come from the
    // order of use.
    auto doubled = expressionVariable("doubled", "thrice(2) - twice(1)");
    auto box = rectangleAt("box", Rect(0, 0, 20, 20));
    box->useVariable(width, "displayWidth");
    box->useVariable(height, "displayHeight");
    box->useVariable(doubled, "strokeWidth");

    const QString text = mainText({box});
    // Functions at the top, in library order.
    EXPECT_TRUE(text.startsWith("double twice(void);\ndouble thrice(void);\n//// Begin\n")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("\n//// Variable Declarations\ndouble width = 10;\ndouble doubled = thrice(2) - twice(1);\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("height ="));
    // Matches declarations only; the call inside doubled reads "twice(1)" with no type before it.
    EXPECT_EQ(text.count("double twice"), 1);

    // On a control-state canvas the parameter variables are local.
    auto state = document->addNewDeskForControl(1)->canvases().front();
    // Made and added by hand, since it belongs on another canvas than the one the fixture's helper
    // draws on.
    auto button = QMRectangle::rectangleWithCanvas(state.get());
    button->setFrame(Rect(0, 0, 20, 20));
    state->rootGroup()->addGraphic(button);
    button->useVariable(height, "displayHeight");
    auto code = generator({button}, state);
    code->generate();
    EXPECT_TRUE(std::get<QString>(code->resources().at("main.c")).contains("double height = 5;\n"));
}

TEST_F(QMCodeProceduralTest, ImagesRequestedForDeclarationAlsoBecomeResources)
{
    auto image = library()->addImageWithName("Logo");
    auto code = generator({});
    // This call alone adds the resource; generate() is not needed for it.
    code->setImageNeedsDeclaration(image);
    EXPECT_TRUE(code->resources().count("images/logo.png"));
    EXPECT_EQ(code->declarations(), "\n//// Image Declarations\nImage* logo = imageNamed(\"logo\");\n\n");
}

// ---- Frames ---------------------------------------------------------------------------------

// Root frames in the order of frames; subframes depth first, the later root frame's first.
TEST_F(QMCodeProceduralTest, FramesAreDeclaredRootsFirstThenSubframesDepthFirst)
{
    auto group = groupIn("group"); // frames in a group are no method parameters
    // All frames and rectangles are siblings in one group, so nesting comes from position alone:
    // a2x spans 55 to 65 within a2, which spans 50 to 90 within a. Besides a2x and its content, a2
    // holds nothing, yet it is declared too.
    frameAt("a", Rect(0, 0, 100, 100), group.get());
    frameAt("b", Rect(200, 0, 100, 100), group.get());
    frameAt("a1", Rect(10, 10, 20, 20), group.get());
    frameAt("a2", Rect(50, 50, 40, 40), group.get());
    frameAt("a2x", Rect(55, 55, 10, 10), group.get());
    frameAt("b1", Rect(210, 10, 20, 20), group.get());
    rectangleAt("inA1", Rect(12, 12, 5, 5), group.get());
    rectangleAt("inA2x", Rect(57, 57, 3, 3), group.get());
    rectangleAt("inB1", Rect(212, 12, 5, 5), group.get());

    // A frame is declared before those nested in it, as a2 is before a2x. The subframe of b leads
    // because b is the later root, whereas within a the order stays a1, a2.
    EXPECT_EQ(generator(wholeCanvas())->declarationsOfFrames(), "//// Frames\n"
                                                                 "Rect a = frameRect(a);\n"
                                                                 "Rect b = frameRect(b);\n"
                                                                 "\n"
                                                                 "//// Subframes\n"
                                                                 "Rect b1 = frameRect(b1);\n"
                                                                 "Rect a1 = frameRect(a1);\n"
                                                                 "Rect a2 = frameRect(a2);\n"
                                                                 "Rect a2x = frameRect(a2x);\n");
}

TEST_F(QMCodeProceduralTest, ARootFrameThatIsAMethodParameterIsNotDeclared)
{
    auto parameter = frameAt("parameter", Rect(500, 500, 100, 100));
    rectangleAt("inParameter", Rect(510, 510, 5, 5));
    auto group = groupIn("group");
    frameAt("local", Rect(0, 0, 100, 100), group.get());
    rectangleAt("inLocal", Rect(10, 10, 5, 5), group.get());

    auto code = generator(wholeCanvas());
    // Secures the premise: were this frame no parameter, its absence from the text would show
    // something else.
    ASSERT_TRUE(code->isParameter(parameter.get()));
    EXPECT_EQ(code->declarationsOfFrames(), "//// Frames\nRect local = frameRect(local);\n");
}

// ---- Per-element classes ----------------------------------------------------------------------

TEST_F(QMCodeProceduralTest, ClassLookupCachesWhatItFindsAndAsksAgainForWhatItDoesNot)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    auto code = std::make_shared<BareLanguage>(request({box}));
    // Nothing is registered for the bare language yet. This null answer must not be remembered, or
    // the same generator would miss the class registered next.
    EXPECT_EQ(code->codeGenClassOfObject(box.get()), nullptr);

    auto first = std::make_shared<QMCodeProcedural_Graphic>();
    QMCodeElement::registerElement("QMCodeBare", "QMRectangle", first);
    EXPECT_EQ(code->codeGenClassOfObject(box.get()), first.get());
    QMCodeElement::registerElement("QMCodeBare", "QMRectangle", std::make_shared<QMCodeProcedural_Graphic>());
    EXPECT_EQ(code->codeGenClassOfObject(box.get()), first.get()); // answered from the cache

    // The exact class counts: a class for rounded rectangles does not serve rectangles.
    auto bare = std::make_shared<BareLanguage>(request({box}));
    // Registering null takes the rectangle entry away. The generator made just before has looked
    // nothing up, so no cached answer can hide the change.
    QMCodeElement::registerElement("QMCodeBare", "QMRectangle", nullptr);
    QMCodeElement::registerElement("QMCodeBare", "QMRoundedRectangle", first);
    EXPECT_EQ(bare->codeGenClassOfObject(box.get()), nullptr);
    // The superclass lookup does go past the exact class and finds the entry for rounded
    // rectangles.
    EXPECT_EQ(bare->codeGenSuperClassOfObject(box.get()), first.get());
}

TEST_F(QMCodeProceduralTest, ObjectsWithoutAClassAddNothing)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    // With no class for rectangles the box leaves neither drawing code nor a placeholder in the
    // text.
    QMCodeElement::registerElement(QMCodeTestLanguage::generatorClassName(), "QMRectangle", nullptr);
    EXPECT_EQ(mainText({box}), "//// Begin\n//// End\n");
}

// ---- Hooks ------------------------------------------------------------------------------------

TEST_F(QMCodeProceduralTest, HooksALanguageLeavesAloneShowTheirPlaceholders)
{
    // Elements without a class add nothing, so one has to be registered for the placeholder of the
    // base drawing code to appear at all.
    QMCodeElement::registerElement("QMCodeBare", "QMGroup", std::make_shared<QMCodeProcedural_Graphic>());
    BareLanguage code(request());
    code.requestCGAffineTransform();
    code.requestCGColorSpace();
    code.requestUserSpaceOffset();
    code.requestIsRetinaConstant();
    code.requestMissingColor();
    code.requestMissingGradient();
    code.requestMissingShadow();
    code.requestMissingImage();
    code.generate();
    // The main resource's name is a hook as well, so its placeholder serves as the key. The key is
    // checked before the text is fetched by it.
    ASSERT_TRUE(code.resources().count("!MainResourceCodeGenError!"));
    const QString text = std::get<QString>(code.resources().at("!MainResourceCodeGenError!"));
    for (const char *placeholder :
         {"!CGColorSpaceDeclarationCodeGenError!", "!CGContextDeclarationCodeGenError!",
          "!CGAffineTransformDeclarationCodeGenError!", "!UserSpaceOffsetDeclarationCodeGenError!",
          "!DeclarationOfIsRetinaConstantCodeGenError!", "!DeclarationOfMissingColorCodeGenError!",
          "!DeclarationOfMissingGradientCodeGenError!", "!DeclarationOfMissingShadowCodeGenError!",
          "!DeclarationOfMissingImageCodeGenError!", "!Drawing code for graphic not yet implemented!",
          "!CleanUpOfMissingShadowCodeGenError!", "!CleanUpOfMissingGradientCodeGenError!"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(placeholder))) << placeholder;
    EXPECT_EQ(code.resourceForCopy(), "!resourceForCopyCodeGenError!");

    // Every expression and statement hook answers a named placeholder.
    const std::vector<std::function<QString()>> hooks = {
        [&] { return code.pointFromExpressionX("x", "y"); },
        [&] { return code.sizeFromExpressionX("w", "h"); },
        [&] { return code.rectFromExpressionsX("x", "y", "w", "h"); },
        [&] { return code.boundsFromExpression("p"); },
        [&] { return code.widthFromExpression("r"); },
        [&] { return code.heightFromExpression("r"); },
        [&] { return code.minXFromExpression("r"); },
        [&] { return code.minYFromExpression("r"); },
        [&] { return code.maxXFromExpression("r"); },
        [&] { return code.maxYFromExpression("r"); },
        [&] { return code.midXFromExpression("r"); },
        [&] { return code.midYFromExpression("r"); },
        [&] { return code.maxFromExpression1("a", "b"); },
        [&] { return code.minFromExpression1("a", "b"); },
        [&] { return code.floorFromExpression("a"); },
        [&] { return code.ceilFromExpression("a"); },
        [&] { return code.rounded("a", 0.5); },
        [&] { return code.sanitizedStringExpressionForString("s"); },
        [&] { return code.boolExpressionForBool(true); },
        [&] { return code.widthRectAccessorFromExpression("r"); },
        [&] { return code.heightRectAccessorFromExpression("r"); },
        [&] { return code.xRectAccessorFromExpression("r"); },
        [&] { return code.yRectAccessorFromExpression("r"); },
        [&] { return code.originRectAccessorFromExpression("r"); },
        [&] { return code.sizeRectAccessorFromExpression("r"); },
        [&] { return code.lengthStringAccessorFromExpression("s"); },
        [&] { return code.saveGraphicsState(); },
        [&] { return code.restoreGraphicsState(); },
        [&] { return code.scaleContextByX("x", "y"); },
        [&] { return code.translateContextByX("x", "y"); },
        [&] { return code.codeForDrawingImage("i", "r"); },
        [&] { return code.codeForWidthOfImage("i"); },
        [&] { return code.codeForHeightOfImage("i"); },
        [&] { return code.codeForPathAddClip("p"); },
        [&] { return code.floatType(); },
        [&] { return code.rectType(); },
        [&] { return code.sizeType(); },
        [&] { return code.boolType(); },
        [&] { return code.colorType(); },
        [&] { return code.gradientType(); },
        [&] { return code.shadowType(); },
        [&] { return code.imageType(); },
        [&] { return code.fontType(); },
        [&] { return code.stringType(); },
        [&] { return code.pointType(); },
        [&] { return code.drawingMethodHeaderWithPrefix("drawCanvas", "void", true, ";"); },
    };
    // The length check asks for something between the two marks: a lone "!" would pass both the
    // start and the end test. The index is printed because the lambdas have no names to report.
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        const QString answer = hooks[i]();
        EXPECT_TRUE(answer.size() > 2 && answer.startsWith('!') && answer.endsWith('!')) << i << " " << answer.toStdString();
    }
    // These three have neutral answers instead of placeholders: the identifier unchanged, and
    // empty text for the prefix and the cleanup.
    EXPECT_EQ(code.usageExpressionForRectWithIdentifier("boxRect"), "boxRect");
    EXPECT_EQ(code.areaPrefix(), "");
    EXPECT_EQ(code.CGColorSpaceCleanup(), "");
}

TEST_F(QMCodeProceduralTest, DeclarationsAreCStatementsThatRegisterTheirNames)
{
    auto code = generator({});
    EXPECT_EQ(code->pointerTypeFromType("Path"), "Path* ");
    EXPECT_EQ(code->declarationOfVariableWithIdentifier("path", "Path* ", "makePath()"), "Path* path = makePath();");
    // A type ending in "*" or in a space is joined to the name directly, whereas "int" gets a
    // space between. Without an initial value the assignment is left out.
    EXPECT_EQ(code->declarationOfVariableWithIdentifier("p", "Path*", std::nullopt), "Path*p;");
    EXPECT_EQ(code->declarationOfVariableWithIdentifier("count", "int", std::nullopt), "int count;");
    EXPECT_EQ(code->declarationOfArrayVariableWithIdentifier("stops", "double", 3, "{0, 0.5, 1}"),
              "double stops[3] = {0, 0.5, 1};");
    EXPECT_EQ(code->declarationOfOpenArrayVariableWithIdentifier("all", "double", "{1}"), "double all[] = {1};");
    EXPECT_EQ(code->declarationOfHelperVariableWithIdentifier("tmp", "double", "0"), "double tmp = 0;");
    // Helper variables are kept apart, so tmp is missing here; allIdentifiers() joins both sets.
    EXPECT_EQ(sorted(code->registeredIdentifiers()), (QStringList{"all", "count", "p", "path", "stops"}));
    EXPECT_EQ(sorted(code->registeredHelperIdentifiers()), QStringList{"tmp"});
    EXPECT_EQ(sorted(code->allIdentifiers()), (QStringList{"all", "count", "p", "path", "stops", "tmp"}));
    // One level is four spaces, and the opening brace starts a new line at that depth.
    code->indent();
    EXPECT_EQ(code->curlyLeft(), "\n    {");
}

TEST_F(QMCodeProceduralTest, MethodCallsUseMessageSyntaxAndStopAtTheShorterList)
{
    auto code = generator({});
    code->indent();
    // The first parameter name is capitalised and fused to the method name with "With", while
    // later ones stand before their expressions unchanged.
    EXPECT_EQ(code->codeForCallingMethodOnTarget("self", "drawCanvas", {"frame", "alpha"}, {"e1", "e2"}),
              "    [self drawCanvasWithFrame: e1 alpha: e2];\n");
    EXPECT_EQ(code->codeForCallingMethodOnTarget("self", "drawCanvas", {}, {}), "    [self drawCanvas];\n");
    // What gets registered are the parts of the call as written: "drawCanvasWithFrame" and
    // "alpha", but not "frame" by itself. The plain "drawCanvas" comes from the call without
    // parameters.
    EXPECT_EQ(sorted(code->registeredIdentifiers()), (QStringList{"alpha", "drawCanvas", "drawCanvasWithFrame"}));

    // Emptied so that the message looked for below can only stem from the two unequal calls that
    // follow. A name without an expression is dropped, and so is an expression without a name.
    qm::Logger::clear();
    EXPECT_EQ(code->codeForCallingMethodOnTarget("self", "drawCanvas", {"frame", "alpha"}, {"e1"}),
              "    [self drawCanvasWithFrame: e1];\n");
    EXPECT_EQ(code->codeForCallingMethodOnTarget("self", "drawCanvas", {}, {"e1"}), "    [self drawCanvas];\n");
    EXPECT_TRUE(qm::Logger::messages().contains(
        "ASSERT FAILED: Parameter names should have matching number of parameter expressions"));
}
