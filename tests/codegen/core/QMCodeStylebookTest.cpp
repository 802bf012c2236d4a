/*
 * Checks the text and files a procedural Stylebook generates from a document, using a small test
 * language so that the expected output can be spelled out. The fixture pins the clock and
 * registers a maker for several targets. A test then shapes the document, builds a Stylebook
 * directly or through the entry point, and compares the resulting resources, warnings or
 * identifiers. Directly built Stylebooks need generate() after the document is shaped and before
 * results are read. Makers, clock and element classes are set through static functions, so
 * teardown resets them to keep one test from leaking into the next.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "CodeTestSupport.h"
#include "codegen/core/QMCodeDocumentGenerator.h"
#include "common/ExternalTool.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Variable.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/core/QMCodeWarning.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "document/QMDocument.h"
#include "graphics/QMSymbol.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMLibrary.h"
#include "library/QMVariable.h"
#include "platform/qt/QtImage.h"

using qm::Rect;

namespace {

// The test language as a Stylebook's per-canvas generator: method headers as the Objective-C
// Stylebook declares them, each canvas's text named after its canvas.
class StylebookTestLanguage : public QMCodeTestLanguage {
public:
    using QMCodeTestLanguage::QMCodeTestLanguage;
    // Builds an Objective-C-like header from the parameters gathered while the canvas was
    // generated. The badge canvas with its frame "area" gives "+ (NSImage*)imageOfBadge area:
    // (Rect)area;", where the suffix supplies the semicolon.
    QString drawingMethodHeaderWithPrefix(const QString &prefix, const QString &type, bool isClassMethod,
                                          const QString &suffix) override
    {
        QString text = QStringLiteral("%1 (%2)%3").arg(isClassMethod ? "+" : "-", type, prefix);
        // A parameter that is not a graphic fails the cast and adds nothing to the header.
        for (const auto &parameter : parameters())
            if (const auto *graphic = dynamic_cast<const QMGraphic *>(parameter.get()))
                text += QStringLiteral(" %1: (Rect)%1").arg(graphic->identifier());
        return line(text + suffix);
    }
    // The marker line lets tests tell from the implementation text which canvases had drawing code
    // written, and which were left out.
    QString areaPrefix() override { return QStringLiteral("//// Begin %1\n").arg(canvas()->identifier()); }
};

// The test-only Stylebook: the test language per canvas, no framework import, getters for images
// and variables, and an optional customization section.
class TestStylebook : public QMCodeProceduralStylebook {
public:
    using QMCodeProceduralStylebook::QMCodeProceduralStylebook;
    // Matches the signature registerMaker expects. The Stylebook receives just the arguments and
    // the target; the versions in the request can be checked through lastRequest() alone.
    static std::shared_ptr<QMCodeProceduralStylebook> make(const QMCodeStylebook::Request &request)
    {
        lastRequest() = request;
        ++makeCount();
        return std::make_shared<TestStylebook>(request.arguments, request.operatingSystem);
    }
    // The count lives as long as the process and is not reset by the fixture, so a test that reads
    // it must set it to zero first.
    static int &makeCount()
    {
        static int count = 0;
        return count;
    }
    // What the last maker call received (target 0: none).
    static QMCodeStylebook::Request &lastRequest()
    {
        static QMCodeStylebook::Request request;
        return request;
    }

    // Supplies the generator for one canvas. Its request names the test language's own target
    // rather than the Stylebook's, so canvas code has the same form whichever operating system the
    // Stylebook is for, while the Stylebook's own text, such as NSImage or UIImage, still follows
    // its target.
    std::shared_ptr<QMCodeProcedural> codeForCanvas(const std::shared_ptr<QMCanvas> &canvas) override
    {
        QMCode::Request request;
        request.canvas = canvas;
        for (const auto &graphic : canvas->allNonHiddenGraphics())
            request.selection.insert(graphic);
        request.library = library();
        request.operatingSystem = QMCodeTestLanguage::kTarget;
        request.stylebookIdentifier = identifier();
        auto code = std::make_shared<StylebookTestLanguage>(request);
        // One warning per canvas shows the order in which warnings are collected.
        code->addWarningWithMessage(QStringLiteral("warning of %1").arg(canvas->identifier()), {}, false);
        return code;
    }
    // With an empty import, the expected headers go straight from the Foundation import to the
    // class declarations.
    QString frameworkImport() override { return {}; }
    // The getter answers the static cache variable, whose name is the identifier behind an
    // underscore: an image "logo" gives "+ (NSImage*)logo { return _logo; }".
    QString declarationOfImageGetter(QMLibraryItem &image) override
    {
        return QStringLiteral("+ (%1)%2 { return _%2; }").arg(imageType(), image.identifier());
    }
    // Puts the drawing call into the text so that tests can check it, arguments included. The
    // closing semicolon in the expected output belongs to the call, not to this pattern.
    QString declarationOfGeneratedImageGetter(QMCanvas &canvas) override
    {
        return QStringLiteral("image of %1 calls %2").arg(canvas.identifier(), codeForCallingDrawingMethodOfCanvas(canvas));
    }
    // The value expression comes from the element class that handles this variable for the
    // generator, so references to other global variables are already written as that language
    // reads them. Local declarations go on their own lines before the return and must end in a
    // line break if there are any.
    QString declarationOfVariableGetter(QMVariable &variable, const QString &localDeclarations,
                                        QMCodeProcedural &code) override
    {
        const auto *variables = QMCodeProcedural_Variable::classOfVariable(&variable, code);
        return QStringLiteral("+ (double)%1 {\n%2    return %3; }")
            .arg(variable.identifier(), localDeclarations, variables->valueExpressionOfVariable(variable, code));
    }
    // Left empty, this yields no customization section at all, which the skeleton tests rely on. A
    // test that wants one sets the member before generate().
    QString customizationDeclarations() override { return customization; }

    QString customization;
};

// Derived colours ask for their parent's alpha while they are declared, as the languages' do.
class ComponentRequestingColor : public QMCodeProcedural_Color {
public:
    // Asking for the parent's components from inside the derived colour's declaration exercises
    // the case where the need for 8 is found out late: the parent's line must still stand first
    // and carry that 8.
    QString declarationOfColor(QMColor &color, QMCodeProcedural &code, int components) const override
    {
        if (color.isDerived())
            code.setColor(color.parentColor(), 8);
        return code.line(QStringLiteral("color %1 components %2;").arg(color.identifier()).arg(components));
    }
};

const QDateTime kNow(QDate(2026, 3, 4), QTime(12, 0));

} // namespace

// Gives each test a document with one desk and one canvas from CodeTest, plus helpers that build
// Stylebooks, add canvases and spell out the expected skeleton files.
class QMCodeStylebookTest : public CodeTest {
protected:
    // The makers registered here serve the tests that go through the entry point or the document;
    // stylebook() constructs its object without them.
    void SetUp() override
    {
        CodeTest::SetUp();
        QMCodeProceduralStylebook::setClock([] { return kNow; });
        QMCodeStylebook::registerMaker(1, &TestStylebook::make);
        QMCodeStylebook::registerMaker(2, &TestStylebook::make);
        QMCodeStylebook::registerMaker(64, &TestStylebook::make);
        QMCodeStylebook::registerMaker(128, &TestStylebook::make);
    }
    void TearDown() override
    {
        // An empty maker removes a registration. Targets 4 and 32 are cleared as well, although
        // SetUp registers neither, because a test may try to add one, as the entry point test does
        // with 32.
        for (int target : {1, 2, 4, 32, 64, 128})
            QMCodeStylebook::registerMaker(target, {});
        QMCodeProceduralStylebook::setClock({});
        QMCodeTestLanguage::install(); // classes a test replaced come back
        CodeTest::TearDown();
    }
    // Skips the registered maker, so makeCount() and lastRequest() stay as they were. The
    // document's desks are read at this call and nothing is generated yet. Target 1 produces the
    // NSColor and NSImage types; the tests pass 2 for the UIImage ones.
    std::unique_ptr<TestStylebook> stylebook(int operatingSystem = 1)
    {
        QMCodeProceduralStylebook::Arguments arguments{"StyleKit", "Proj", "Ann", "Co", document->desks(), library()};
        return std::make_unique<TestStylebook>(arguments, operatingSystem);
    }
    // Without a desk the canvas goes to the fixture's own. In these tests usage 1 asks for a
    // public drawing method, 2 for a public image method, and 0 for neither, though a canvas with
    // 0 can still be drawn as a symbol.
    std::shared_ptr<QMCanvas> addCanvas(const QString &name, int usage, const std::shared_ptr<QMDesk> &to = nullptr)
    {
        QMDesk *owner = to ? to.get() : desk.get();
        auto made = QMCanvas::canvasWithDesk(owner);
        owner->addCanvas(made);
        made->setName(name);
        made->setUsage(usage);
        return made;
    }
    // The provider drawn as a symbol on the user.
    void drawAsSymbol(const std::shared_ptr<QMCanvas> &provider, const std::shared_ptr<QMCanvas> &user)
    {
        // The symbol belongs to the user canvas and refers to its provider by ID, not by pointer.
        auto symbol = QMSymbol::symbolWithCanvas(user.get());
        symbol->setName(QStringLiteral("symbolOf") + provider->name());
        symbol->setFrame(Rect(0, 0, 10, 10));
        user->rootGroup()->addGraphic(symbol);
        // This is the link that makes the user depend on the provider; without it the provider
        // would not be pulled into the Stylebook as a drawing method.
        symbol->setSymbolProviderID(provider->symbolProviderID());
    }
    static QString text(const QMCodeResources &resources, const QString &name)
    {
        const auto found = resources.find(name);
        return found == resources.end() ? QStringLiteral("<none>") : std::get<QString>(found->second);
    }
    // The comment block expected at the top of both files. The date goes through the default
    // QLocale's short format, so the expectation follows the locale of the machine that runs the
    // tests.
    static QString comment(const QString &fileName)
    {
        return QStringLiteral("//\n//  %1\n//  Proj\n//\n//  Created by Ann on %2.\n"
                              "//  Copyright (c) 2026 Co. All rights reserved.\n//\n"
                              "//  Generated by Quillmark (https://quillmark.invalid)\n//\n")
            .arg(fileName, QLocale().toString(kNow.date(), QLocale::ShortFormat));
    }
    // The two blank lines before @interface are where forward class declarations go when there are
    // some, as in the iOS gradient test.
    static QString emptyHeader()
    {
        return comment("StyleKit.h") + "\n#import <Foundation/Foundation.h>\n\n\n@interface StyleKit : NSObject\n\n@end\n";
    }
    // The initialize method is written even when it has nothing to do, whereas sections such as
    // Cache, Colors and Drawing Methods disappear with their content.
    static QString emptyImplementation()
    {
        return comment("StyleKit.m")
               + "\n#import \"StyleKit.h\"\n\n\n@implementation StyleKit\n\n"
                 "#pragma mark Initialization\n\n+ (void)initialize\n{\n}\n\n@end\n";
    }
};

// ---- Structure ----------------------------------------------------------------------------------

TEST_F(QMCodeStylebookTest, AnEmptyDocumentYieldsTheClassSkeletonAndStillCollectsEveryCanvasWarning)
{
    canvas->setName("first");
    canvas->setUsage(0);
    auto second = document->addNewDesk();
    // Walks a copy of the list, because deleteCanvas changes the desk's own list during the loop.
    // Clearing the new desk leaves "second" as its single canvas, which makes the expected
    // warnings exact.
    for (const auto &made : std::vector(second->canvases()))
        second->deleteCanvas(made);
    addCanvas("second", 0, second);
    auto book = stylebook();
    book->generate();
    EXPECT_EQ(book->mainResource(), "StyleKit.m");
    EXPECT_EQ(book->resources().size(), 2u);
    EXPECT_EQ(text(book->resources(), "StyleKit.h"), emptyHeader());
    EXPECT_EQ(text(book->resources(), "StyleKit.m"), emptyImplementation());
    QStringList warnings;
    for (const auto &warning : book->warnings())
        warnings << warning->message();
    // Neither canvas has a usage, so neither contributes text, yet both are generated and their
    // warnings arrive in desk order.
    EXPECT_EQ(warnings, (QStringList{"warning of first", "warning of second"}));
    // The class name and the names the skeleton itself uses count as taken identifiers, even with
    // nothing else declared.
    EXPECT_TRUE(book->allIdentifiers().contains("StyleKit"));
    EXPECT_TRUE(book->allIdentifiers().contains("initialize"));
}

// Without canvases the library's declarations come from an empty scratch canvas.
TEST_F(QMCodeStylebookTest, ADocumentWithoutCanvasesDeclaresItsGlobalColoursThroughAScratchCanvas)
{
    desk->deleteCanvas(canvas);
    ASSERT_TRUE(desk->canvases().empty());
    // Usage 4 makes a library item global, which gives it a static cache variable, a line in
    // initialize and a getter.
    library()->addColorWithName("Sky", qm::Color::rgb(0, 0, 1))->setUsage(4);
    auto book = stylebook();
    book->generate();
    // codeForCanvas adds a warning for each canvas it is given, so an empty list shows that none
    // is reported on behalf of the scratch canvas.
    EXPECT_TRUE(book->warnings().empty());
    EXPECT_EQ(text(book->resources(), "StyleKit.m"),
              comment("StyleKit.m")
                  + "\n#import \"StyleKit.h\"\n\n\n@implementation StyleKit\n\n"
                    "#pragma mark Cache\n\nstatic NSColor* _sky = nil;\n\n"
                    "#pragma mark Initialization\n\n+ (void)initialize\n{\n"
                    "    // Colors Initialization\n"
                    "    Color* sky = namedColor(\"sky\");\n\n"
                    "}\n\n"
                    "#pragma mark Colors\n\n+ (NSColor*)sky { return _sky; }\n\n@end\n");
}

TEST_F(QMCodeStylebookTest, CanvasUsageDecidesDrawingMethodsImageMethodsAndTheirDeclarations)
{
    canvas->setName("button");
    canvas->setUsage(1);
    auto picture = addCanvas("picture", 2);
    auto part = addCanvas("part", 0);
    auto loose = addCanvas("loose", 0);
    auto unused = addCanvas("unused", 0);
    // "part" is drawn by "button", which has a drawing method, so it needs one too. "loose" is
    // drawn just by "unused", which has no usage itself, so neither of the two is generated.
    drawAsSymbol(part, canvas);
    drawAsSymbol(loose, unused);
    auto book = stylebook();
    book->generate();

    const auto names = [](const QMCodeProceduralStylebook::Canvases &canvases) {
        QStringList list;
        for (const auto &each : canvases)
            list << each->identifier();
        return list;
    };
    // An image canvas needs a drawing method for its image method to call, so "picture" appears
    // here as well as among the image methods below.
    EXPECT_EQ(names(book->canvasesUsedAsDrawingMethods()), (QStringList{"button", "picture", "part"}));
    EXPECT_EQ(names(book->canvasesUsedAsImageGeneratingMethods()), QStringList{"picture"});
    EXPECT_EQ(names(book->cachableCanvasesUsedAsImageGeneratingMethods()), QStringList{"picture"});

    const QString header = text(book->resources(), "StyleKit.h");
    // The header declares what was asked for: drawButton and imageOfPicture. The drawing methods
    // of "picture" and "part" exist in the implementation alone.
    EXPECT_TRUE(header.endsWith("@interface StyleKit : NSObject\n\n"
                                "// Drawing Methods\n+ (void)drawButton;\n\n"
                                "// Generated Images\n+ (NSImage*)imageOfPicture;\n\n@end\n"))
        << header.toStdString();
    const QString implementation = text(book->resources(), "StyleKit.m");
    // "picture" takes no parameters, so its image is the same at each call and one static variable
    // can hold it.
    EXPECT_TRUE(implementation.contains("#pragma mark Cache\n\nstatic NSImage* _imageOfPicture = nil;\n\n#pragma mark Initialization\n"));
    EXPECT_TRUE(implementation.contains("#pragma mark Drawing Methods\n\n//// Begin button\n"));
    EXPECT_TRUE(implementation.contains("//// Begin picture\n"));
    EXPECT_TRUE(implementation.contains("//// Begin part\n"));
    EXPECT_FALSE(implementation.contains("//// Begin loose"));
    EXPECT_FALSE(implementation.contains("//// Begin unused"));
    EXPECT_TRUE(implementation.endsWith("#pragma mark Generated Images\n\nimage of picture calls [StyleKit drawPicture];\n\n@end\n"))
        << implementation.toStdString();
}

// An image canvas on a control desk has no public image method; one with parameters no cache.
TEST_F(QMCodeStylebookTest, AnImageCanvasWithParametersHasNoCacheAndCallsItsDrawingWithThem)
{
    canvas->setName("badge");
    canvas->setUsage(2);
    // The frame becomes a parameter of the drawing method. The image then depends on the argument,
    // so a single static variable could not hold the right one for each call.
    frameAt("area", Rect(0, 0, 50, 50));
    auto book = stylebook();
    book->generate();
    EXPECT_TRUE(book->cachableCanvasesUsedAsImageGeneratingMethods().empty());
    const QString implementation = text(book->resources(), "StyleKit.m");
    EXPECT_FALSE(implementation.contains("_imageOf"));
    // The image was the one candidate for a cache here, so the whole Cache section goes, heading
    // included.
    EXPECT_FALSE(implementation.contains("#pragma mark Cache"));
    EXPECT_TRUE(implementation.contains("image of badge calls [StyleKit drawBadgeWithArea: area];\n"));
    EXPECT_TRUE(text(book->resources(), "StyleKit.h").contains("+ (NSImage*)imageOfBadge area: (Rect)area;\n"));
}

// A control desk's image canvases make the control's images: no public image method.
TEST_F(QMCodeStylebookTest, ImageCanvasesOfAControlDeskAreNotDeclaredPublicly)
{
    // Takes the fixture's canvas out of play, so an image method in the output can come from the
    // control desk alone.
    canvas->setUsage(0);
    // A desk made with 1 as its second argument is the kind that controlDesks() returns, as the
    // size check below confirms.
    auto control = QMDesk::deskWithDocument(document.get(), 1);
    if (control->canvases().empty())
        control->addCanvas(QMCanvas::canvasWithDesk(control.get()));
    auto state = control->canvases().front();
    // Leaves exactly one image canvas on the control desk, however many canvases the desk was
    // created with.
    for (const auto &each : control->canvases())
        each->setUsage(each == state ? 2 : 0);
    // The desks are listed by hand so that the control desk is among them; stylebook() would pass
    // what document->desks() answers.
    QMCodeProceduralStylebook::Arguments arguments{"StyleKit", "Proj", "Ann", "Co", {desk, control}, library()};
    TestStylebook book(arguments, 2);
    book.generate();
    ASSERT_EQ(book.controlDesks().size(), 1u);
    const QString method = QStringLiteral("imageOf") + qm::stringWithCapitalizedFirstChar(state->identifier());
    EXPECT_FALSE(text(book.resources(), "StyleKit.h").contains(method));
    // The image is still generated and cached in the implementation; just its declaration in the
    // header is withheld.
    EXPECT_TRUE(text(book.resources(), "StyleKit.m").contains(QStringLiteral("static UIImage* _%1 = nil;").arg(method)));
    EXPECT_TRUE(text(book.resources(), "StyleKit.m").contains(QStringLiteral("image of %1 calls").arg(state->identifier())));
}

// ---- Library items --------------------------------------------------------------------------------

TEST_F(QMCodeStylebookTest, TwoGlobalImagesAtTwoScalesAddFourImageFiles)
{
    canvas->setUsage(0);
    for (const QString name : {"Logo", "Icon"}) {
        auto image = std::static_pointer_cast<QMImage>(library()->addImageWithName(name));
        image->setUsage(4);
        // Each image gets a 2 by 2 pixel version for scale 1 and a 4 by 4 one for scale 2, so two
        // images give four files.
        for (double scale : {1.0, 2.0}) {
            QImage pixels(int(2 * scale), int(2 * scale), QImage::Format_ARGB32);
            pixels.fill(Qt::red);
            image->addImageResource(QMImageResource::imageWithImage(qm::imageFromQImage(pixels), scale));
        }
    }
    library()->addImageWithName("Local"); // usage 0: not in the Stylebook
    auto book = stylebook();
    book->generate();
    QStringList names;
    for (const auto &[name, content] : book->resources())
        names << name;
    // Resources come out sorted by name: capitals precede lower case, "icon" precedes "logo", and
    // "." precedes "@". The getters below keep library order instead, with logo first.
    EXPECT_EQ(names, (QStringList{"StyleKit.h", "StyleKit.m", "images/icon.png", "images/icon@2x.png",
                                  "images/logo.png", "images/logo@2x.png"}));
    // Image files hold bytes and source files hold QString, so the variant's type tells them
    // apart.
    EXPECT_TRUE(std::holds_alternative<QByteArray>(book->resources().at("images/logo@2x.png")));
    EXPECT_TRUE(text(book->resources(), "StyleKit.h").contains("// Images\n+ (NSImage*)logo;\n+ (NSImage*)icon;\n\n@end"));
    EXPECT_TRUE(text(book->resources(), "StyleKit.m")
                    .contains("#pragma mark Images\n\n+ (NSImage*)logo { return _logo; }\n+ (NSImage*)icon { return _icon; }\n\n"));
}

TEST_F(QMCodeStylebookTest, ADerivedGlobalColourComesAfterItsBaseWhichDeclaresTheRequestedComponents)
{
    canvas->setUsage(0);
    // "Light" is added before the colour it derives from, so neither library order nor the
    // alphabet would put "Sky" first; the expected order can come from the dependency alone.
    auto light = library()->addColorWithName("Light", qm::Color::rgb(0.5, 0.5, 1));
    auto sky = library()->addColorWithName("Sky", qm::Color::rgb(0, 0, 1));
    std::static_pointer_cast<QMColor>(light)->setParentColor(sky);
    light->setUsage(4);
    sky->setUsage(4);
    // Swaps the colour class of the test language for this test and has to happen before
    // generate(). TearDown installs the usual classes again.
    QMCodeElement::registerElement(QMCodeTestLanguage::generatorClassName(), "QMColor",
                                   std::make_shared<ComponentRequestingColor>());
    auto book = stylebook();
    book->generate();
    // Sky carries the 8 that Light requested while being declared, and Light shows 0 because
    // nothing asked for its components.
    EXPECT_TRUE(text(book->resources(), "StyleKit.m")
                    .contains("+ (void)initialize\n{\n    // Colors Initialization\n"
                              "    color sky components 8;\n    color light components 0;\n\n}\n"));
}

TEST_F(QMCodeStylebookTest, AGlobalGradientOnIOSDeclaresTheGradientClassBeforeTheInterface)
{
    canvas->setUsage(0);
    auto white = library()->addColorWithName("White", qm::Color::white(1));
    auto black = library()->addColorWithName("Black", qm::Color::white(0));
    library()->addGradientWithName("Fade", white, black)->setUsage(4);
    auto book = stylebook(2);
    book->generate();
    const QString header = text(book->resources(), "StyleKit.h");
    // The header names QKGradient as the type of a getter without importing it, so the forward
    // declaration has to stand before the interface that uses it.
    EXPECT_TRUE(header.contains("#import <Foundation/Foundation.h>\n\n\n@class QKGradient;\n\n@interface StyleKit : NSObject\n"))
        << header.toStdString();
    EXPECT_TRUE(header.contains("// Gradients\n+ (QKGradient*)fade;\n"));
    EXPECT_TRUE(text(book->resources(), "StyleKit.m").contains("static QKGradient* _fade = nil;\n"));
}

// Drawing code reads a global variable through the class: the class answers it. Making a
// variable global makes the variables it reads global too, each getter after those it reads.
TEST_F(QMCodeStylebookTest, GlobalVariablesGetClassGettersInDeclarationOrder)
{
    canvas->setUsage(0);
    numberVariable("offset", 3);
    auto size = numberVariable("size", 4);
    // "offset" gets no usage of its own; it becomes global because the expression reads it once
    // "total" is made global.
    auto total = expressionVariable("total", "offset * 2 + size");
    size->setUsage(4);
    total->setUsage(4);
    auto book = stylebook();
    book->generate();
    // The getters follow declaration order, although "size" was made global first and "offset"
    // indirectly. References inside the expression become class reads: "offset * 2 + size" turns
    // into "StyleKit.offset * 2 + StyleKit.size". No local declarations are needed, so each return
    // directly follows its opening line.
    EXPECT_TRUE(text(book->resources(), "StyleKit.m")
                    .contains("#pragma mark Variables\n\n"
                              "+ (double)offset {\n    return 3; }\n"
                              "+ (double)size {\n    return 4; }\n"
                              "+ (double)total {\n    return StyleKit.offset * 2 + StyleKit.size; }\n\n"
                              "@end\n"))
        << text(book->resources(), "StyleKit.m").toStdString();
}

// The base answers a placeholder where a language must supply the getter.
TEST_F(QMCodeStylebookTest, HooksALanguageLeavesOutShowTheirMarkers)
{
    canvas->setUsage(2);
    numberVariable("size", 4)->setUsage(4);
    library()->addImageWithName("Logo")->setUsage(4);
    QMCodeProceduralStylebook::Arguments arguments{"StyleKit", "Proj", "Ann", "Co", document->desks(), library()};
    // The base class can be instantiated because its hooks have default bodies. These write
    // markers into the text, so a forgotten override shows up in the generated files instead of
    // stopping generation.
    QMCodeProceduralStylebook bare(arguments, 1);
    bare.generate();
    EXPECT_TRUE(bare.resources().empty() == false);
    EXPECT_TRUE(text(bare.resources(), "StyleKit.h").contains("CODEGEN ERROR\n"));
    const QString implementation = text(bare.resources(), "StyleKit.m");
    EXPECT_TRUE(implementation.contains("!declarationOfImageGetterCodeGenError!"));
    EXPECT_TRUE(implementation.contains("!ImageGetterCodeGenError!"));
    EXPECT_FALSE(implementation.contains("#pragma mark Variables")); // no generator to write it with
}

// ---- Text -----------------------------------------------------------------------------------------

TEST_F(QMCodeStylebookTest, HeadingsAreFollowedByABlankLineButTheControlCustomizationOne)
{
    canvas->setUsage(0);
    auto book = stylebook();
    book->customization = "+ (void)customize {}\n";
    book->generate();
    // Compare the Initialization heading, which has an empty line after it: this heading is
    // followed directly by its code.
    EXPECT_TRUE(text(book->resources(), "StyleKit.m")
                    .endsWith("+ (void)initialize\n{\n}\n\n"
                              "#pragma mark Control Customization Methods\n+ (void)customize {}\n\n@end\n"));
}

TEST_F(QMCodeStylebookTest, NamesWithLineBreaksStayInsideTheHeaderComment)
{
    canvas->setUsage(0);
    // Each name carries a character that could end a line comment. Left as it is, "Proj\nint x;"
    // would put "int x;" on a line of its own, where it would be read as code.
    QMCodeProceduralStylebook::Arguments arguments{"StyleKit", "Proj\nint x;", "Ann\r\nB", "Co\tLtd\x0b", document->desks(),
                                                   library()};
    TestStylebook book(arguments, 1);
    book.generate();
    const QString header = text(book.resources(), "StyleKit.h");
    EXPECT_TRUE(header.startsWith("//\n//  StyleKit.h\n//  Proj int x;\n//\n//  Created by Ann  B on "));
    EXPECT_TRUE(header.contains("//  Copyright (c) 2026 Co Ltd . All rights reserved.\n"));
}

// ---- Entry point ----------------------------------------------------------------------------------

TEST_F(QMCodeStylebookTest, TheEntryPointFixesTheSwiftVersionsAndHasNothingForOtherTargets)
{
    canvas->setUsage(0);
    const auto run = [&](int target) {
        // Clearing the record first means that a target which reaches no maker leaves
        // operatingSystem at 0 instead of showing the previous run's value.
        TestStylebook::lastRequest() = {};
        return QMCodeStylebook::stylebookCodeWithIdentifier("StyleKit", "Proj", "Ann", "Co", document->desks(),
                                                            library(), target, 0, 50, 50);
    };
    auto osx = run(64);
    EXPECT_EQ(TestStylebook::lastRequest().operatingSystem, 64);
    // The caller passed 50, but target 64 fixes its OS X version at 90. Target 128 likewise fixes
    // iOS at 70, while target 1 below receives the 50 unchanged.
    EXPECT_EQ(TestStylebook::lastRequest().osxVersion, 90);
    // The result can be read at once: the entry point has already generated it, so no generate()
    // call is needed here.
    EXPECT_EQ(osx->mainResource(), "StyleKit.m");
    EXPECT_EQ(text(osx->resources(), "StyleKit.h"), emptyHeader());
    EXPECT_EQ(osx->warnings().size(), 1u);
    run(128);
    EXPECT_EQ(TestStylebook::lastRequest().operatingSystem, 128);
    EXPECT_EQ(TestStylebook::lastRequest().iosVersion, 70);
    run(1);
    EXPECT_EQ(TestStylebook::lastRequest().osxVersion, 50);

    QMCodeStylebook::registerMaker(32, &TestStylebook::make); // refused: SVG has no Stylebook
    auto svg = run(32);
    EXPECT_EQ(TestStylebook::lastRequest().operatingSystem, 0);
    // A target without a generator still yields an object, not null. Callers can read its
    // resources, warnings and identifiers without a check and find them empty.
    EXPECT_FALSE(svg->hasGenerator());
    EXPECT_TRUE(svg->resources().empty());
    EXPECT_TRUE(svg->mainResource().isEmpty());
    EXPECT_TRUE(svg->warnings().empty());
    EXPECT_TRUE(svg->allIdentifiers().isEmpty());
}

TEST_F(QMCodeStylebookTest, TheDocumentShowsItsStylebookInStylebookMode)
{
    canvas->setUsage(0);
    document->setStylebookName("StyleKit");
    auto generator = std::make_shared<QMCodeDocumentGenerator>();
    auto code = generator->stylebookCode(*document);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->mainResource(), "StyleKit.m");
    // With the maker for target 1 gone, this document has no Stylebook code and the generator
    // answers a null result, unlike the entry point, which answers an empty object.
    QMCodeStylebook::registerMaker(1, {});
    EXPECT_FALSE(generator->stylebookCode(*document));
}

// The scratch canvas of a document without canvases is no change of the document: one code
// update makes one Stylebook.
TEST_F(QMCodeStylebookTest, ACodeUpdateWithoutCanvasesMakesOneStylebook)
{
    // Observation has to be on, or a scratch canvas that counted as a document change could not
    // set off the second update this test looks for.
    document->startObservingChanges();
    document->setShowCanvas(false);
    desk->deleteCanvas(canvas);
    library()->addColorWithName("Sky", qm::Color::rgb(0, 0, 1))->setUsage(4);
    // Reset right before the update, so that Stylebooks made during the preparation above do not
    // count.
    TestStylebook::makeCount() = 0;
    document->updateCode();
    EXPECT_EQ(TestStylebook::makeCount(), 1);
    EXPECT_TRUE(desk->canvases().empty());
}

// Runs clang's syntax check on the Stylebook's files against GNUstep's Foundation (whose
// runtime headers come with GCC); the errors, or nothing when they compile.
std::optional<QString> objectiveCErrors(const QMCodeResources &resources)
{
    // The directory and the files in it are removed when the function returns, so nothing may keep
    // their paths.
    QTemporaryDir directory;
    if (!directory.isValid())
        return QStringLiteral("no temporary directory");
    // Suits Stylebooks made of text alone: std::get<QString> throws for an image, and a name such
    // as "images/logo.png" could not be opened because no subdirectory is created.
    for (const auto &[name, content] : resources) {
        QFile file(directory.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + name;
        file.write(std::get<QString>(content).toUtf8());
    }
    // simplified() turns line breaks and runs of blanks into single spaces, so the split below
    // yields one clean argument per flag.
    const QString flags = QString::fromUtf8(qmtest::runTool("gnustep-config", {"--objc-flags"})).simplified();
    // GCC prints the full path of its own objc.h, which ends in "include/objc/objc.h".
    const QString runtime =
        QString::fromUtf8(qmtest::runTool("gcc", {"-print-file-name=include/objc/objc.h"})).trimmed();
    QStringList arguments = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Going one level up from the "objc" directory gives the include directory itself, so that
    // <objc/objc.h> resolves. As a system directory its headers do not raise warnings, which
    // -Werror would otherwise turn into errors.
    arguments << "-isystem" << QFileInfo(runtime).dir().absolutePath() + "/.."
              << "-fsyntax-only" << "-Werror" << "-x" << "objective-c" << directory.filePath("StyleKit.m");
    QString errors;
    // A null result means failure, while empty output is what a successful syntax check gives. The
    // fallback text keeps a failure without messages from looking like an empty error.
    if (qmtest::runTool("clang", arguments, {}, &errors, directory.path()).isNull())
        return errors.isEmpty() ? QStringLiteral("clang failed") : errors;
    return std::nullopt;
}

// The empty document's files are real Objective-C; a missing hook's marker is not.
TEST_F(QMCodeStylebookTest, TheEmptyDocumentsFilesCompileAgainstFoundation)
{
    // Ends the test with the missing package named, instead of a compile error that would look
    // like a fault in the generated code.
    ASSERT_TRUE(qmtest::hasTool("gnustep-config")) << "gnustep-devel is missing";
    canvas->setUsage(0);
    auto book = stylebook();
    book->generate();
    const std::optional<QString> errors = objectiveCErrors(book->resources());
    EXPECT_FALSE(errors) << errors.value_or(QString()).toStdString();

    QMCodeProceduralStylebook::Arguments arguments{"StyleKit", "Proj", "Ann", "Co", document->desks(), library()};
    QMCodeProceduralStylebook bare(arguments, 1);
    bare.generate();
    // The counterpart of the check above: the base class's markers must be rejected, which shows
    // that the checker does report errors and that its silence about the first Stylebook means
    // something.
    EXPECT_TRUE(objectiveCErrors(bare.resources()));
}
