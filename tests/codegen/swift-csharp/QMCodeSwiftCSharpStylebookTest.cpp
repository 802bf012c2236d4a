/*
 * Builds small documents in memory, generates Swift text for macOS and iOS and C# text from them,
 * and compares exact fragments of the result, whitespace included. The fixture supplies the
 * document, a fixed clock and the list of desks handed to the generator, and each test adjusts
 * these before asking for text. The text is taken from the main resource of a freshly generated
 * book. Finished text then goes through outside tools: a parser and a declaration check for Swift,
 * a compiler run for C#. Where a tool is missing, the fragment checks still run and the tool check
 * is marked as skipped.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "SwiftCSharpToolSupport.h"
#include "CSharpEvaluationTestSupport.h"
#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouchStylebook.h"
#include "codegen/swift-csharp/QMCodeIOSSwiftStylebook.h"
#include "document/QMDesk.h"
#include "graphics/QMGroup.h"
#include "graphics/QMSymbol.h"
#include "graphics/QMSymbolProviderID.h"
#include "library/QMColor.h"
#include "library/QMImage.h"
#include "library/QMImageResource.h"
#include "library/QMShadow.h"

namespace {


// The Stylebooks of the three targets, over one document that has every kind of global item
// and variable, drawing, image and symbol canvases. Shapes are not written yet, so the
// canvases hold groups and symbols.
class QMCodeSwiftCSharpStylebookTest : public SwiftCSharpTest {
protected:
    // The base class must set up first, since the desk stored in the list below comes from it. The
    // clock is fixed so that generated text does not depend on when the test runs.
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        QMCodeProceduralStylebook::setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); });
        desks = {desk};
    }
    // The clock is static state of the generator, so it would stay fixed for later tests in the
    // same process unless it is reset here. An empty function takes the place of the fixed one.
    void TearDown() override
    {
        QMCodeProceduralStylebook::setClock({});
        SwiftCSharpTest::TearDown();
    }

    // Usage decides what the generator writes for the canvas: 1 gives a drawing method and 2 an
    // image method as well. With 0 a drawing method appears only if a symbol on another canvas
    // shows this one, as with badge but not unused. Canvases keep the order of these calls, which
    // tests rely on when they pick one by index.
    std::shared_ptr<QMCanvas> addCanvas(const QString &name, int usage, qm::Size size)
    {
        auto made = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(made);
        made->setName(name);
        made->setUsage(usage);
        made->setSize(size);
        return made;
    }
    // Here provider is the canvas whose drawing is shown and on is the canvas the symbol sits on.
    // The symbol's name reaches the generated text as a local rectangle, so "mark" becomes
    // markRect. The frame of 20 by 10 matches the size richDocument gives badge.
    std::shared_ptr<QMSymbol> symbolOf(QMCanvas &provider, QMCanvas &on, QMGroup &group, const QString &name)
    {
        auto symbol = QMSymbol::symbolWithCanvas(&on);
        symbol->setName(name);
        symbol->setAnchor(qm::Point(2, 3));
        symbol->setFrame(qm::Rect(0, 0, 20, 10));
        group.addGraphic(symbol);
        symbol->setSymbolProviderID(provider.symbolProviderID());
        return symbol;
    }
    // The caller has to set a value with the setter that fits the kind: kinds 0 to 3 take a
    // double, 4 a string, 5 a bool, 6 a point, 7 a size and 8 a rectangle. Usage 4 is what makes
    // the variable a class-level getter.
    std::shared_ptr<QMVariable> globalVariable(const QString &name, int kind)
    {
        auto variable = library()->addVariableWithName(name, kind);
        variable->setUsage(4);
        return variable;
    }

    // Global colours (one derived), gradient, shadow, images (a JPEG among them) and variables of
    // each kind; the icon draws a shadowed group with the badge symbol, a missing symbol and a
    // frame-clipped group; button and sized are image canvases, sized with a parameter.
    void richDocument()
    {
        // Ink comes first because the derived colour, the gradient and the shadow below all refer
        // to it.
        auto ink = library()->addColorWithName("ink", qm::Color::rgb(0.1, 0.2, 0.3, 1));
        ink->setUsage(4);
        auto tint = library()->addColorWithName("tint", qm::Color::rgb(1, 1, 1));
        tint->setUsage(4);
        // The parent and operation setters are called through QMColor, hence the cast. With ink as
        // parent, operation 0 and amount 0.4, the Swift text reads colorWithHighlight(0.4) on ink,
        // and the white given at creation does not appear in that declaration.
        auto *derived = dynamic_cast<QMColor *>(tint.get());
        derived->setParentColor(ink);
        derived->setOperation(0);
        derived->setOperationAmount(0.4);
        // Usage 0 keeps paper from being a global item; it is here as the second colour of the
        // gradient, and swiftDocumentNames leaves it out.
        auto paper = library()->addColorWithName("paper", qm::Color::rgb(1, 1, 0.9));
        paper->setUsage(0);
        library()->addGradientWithName("fade", ink, paper)->setUsage(4);
        auto drop = library()->addShadowWithName("drop", ink, 2, -3, 4, 0.5);
        drop->setUsage(4);
        // No resource is added to logo, and the expected text loads it as logo.png. Photo, with
        // its JPEG resource, must come out as photo.jpg, so the pair shows that the extension
        // follows the resource.
        library()->addImageWithName("logo")->setUsage(4);
        auto photo = std::dynamic_pointer_cast<QMImage>(library()->addImageWithName("photo"));
        photo->addImageResource(
            QMImageResource::imageWithFilename("photo.jpg", QByteArray("\xff\xd8\xff", 3), QMImageResource::JPEG, 1));
        photo->setUsage(4);
        globalVariable("scale", 0)->setDoubleValue(2);
        globalVariable("share", 1)->setDoubleValue(0.5);
        globalVariable("part", 2)->setDoubleValue(0.25);
        globalVariable("turn", 3)->setDoubleValue(45);
        // Quotes and a line break must be escaped in the generated literal, while the braces must
        // pass through unchanged.
        globalVariable("title", 4)->setStringValue("Say \"hi\"\n{0}");
        globalVariable("shown", 5)->setBoolValue(true);
        globalVariable("spot", 6)->setPointValue(qm::Point(1, 2));
        globalVariable("extent", 7)->setSizeValue(qm::Size(3, 4));
        globalVariable("box", 8)->setRectValue(qm::Rect(1, 2, 3, 4));
        // The expression names two other globals, so the generated getter has to qualify both:
        // scale becomes StyleKit.scale and share becomes StyleKit.share, while floor stays a plain
        // call.
        auto twice = variableWithText("twice", 13, "scale * 2 + floor(share)");
        twice->setUsage(4);

        canvas->setUsage(1);
        // With usage 0, badge gets its drawBadge method only because the symbols below show it.
        auto badge = addCanvas("badge", 0, qm::Size(20, 10));
        auto layer = QMGroup::groupWithCanvas(canvas.get());
        layer->setName("Layer");
        canvas->rootGroup()->addGraphic(layer);
        layer->setAlpha(0.5);
        layer->setBlendMode(1);
        layer->setShadow(drop);
        symbolOf(*badge, *canvas, *layer, "mark");
        auto missing = symbolOf(*badge, *canvas, *canvas->rootGroup(), "lost");
        // Replaces the provider that symbolOf has just set with an identifier that matches no
        // canvas here. The generator must then write a warning with the name 'Gone' instead of a
        // drawing call.
        missing->setSymbolProviderID(QMSymbolProviderID::symbolProviderIDWithIdentifier("gone", "Gone", ""));
        auto clipped = QMGroup::groupWithCanvas(canvas.get());
        clipped->setName("Clipped");
        canvas->rootGroup()->addGraphic(clipped);
        auto frame = QMFrame::frameWithCanvas(canvas.get());
        frame->setName("window");
        frame->setFrame(qm::Rect(0, 0, 30, 30));
        // The frame is a member of the group and also its clip. Its name, window, is one of the
        // names the Swift declaration check looks for.
        clipped->addGraphic(frame);
        clipped->setClip(frame);
        clipped->setRotation(15);
        symbolOf(*badge, *canvas, *clipped, "inner");

        auto button = addCanvas("button", 2, qm::Size(40, 30));
        // These settings drive the long image expressions checked later: the cap position leads to
        // cap insets, resizing mode 1 to Stretch, rendering mode 2 to AlwaysTemplate, and
        // customization selector 1 to the buttonTargets outlet that calls setSelectedImage.
        button->setScissorsMode(1);
        button->setCapLeftEffectivePosition(4);
        button->setResizingMode(1);
        button->setImageRenderingMode(2);
        button->setImageCustomizationSelector(1);
        symbolOf(*badge, *button, *button->rootGroup(), "face");

        auto sized = addCanvas("sized", 2, qm::Size(12, 8));
        // A parameter rather than a global: usage is 1, and binding the tile's displayX to it
        // below is what brings it into the signatures of drawSized and imageOfSized.
        auto left = library()->addVariableWithName("left", 0);
        left->setUsage(1);
        auto holder = QMGroup::groupWithCanvas(sized.get());
        sized->rootGroup()->addGraphic(holder);
        auto placed = symbolOf(*badge, *sized, *holder, "tile");
        placed->useVariable(left, "displayX");
        // Nothing shows this canvas and its usage is 0, so no method may be written for it.
        addCanvas("unused", 0, qm::Size(5, 5));
    }

    // Generates a new book on every call from the current desks and library, so a test has to
    // finish its changes to either before calling. The defaults give the names that most expected
    // fragments contain: StyleKit, Proj and Ann.
    std::shared_ptr<QMCodeStylebook> stylebook(int target, const QString &identifier = "StyleKit",
                                               const QString &project = "Proj", const QString &author = "Ann")
    {
        return QMCodeStylebook::stylebookCodeWithIdentifier(identifier, project, author, "Co", desks, library(), target, 0,
                                                            70, 100);
    }
    // Gives an empty string if the main resource is not in the map. An entry that holds something
    // other than text makes std::get throw, which fails the test.
    static QString mainTextOf(const QMCodeStylebook &book)
    {
        const auto found = book.resources().find(book.mainResource());
        return found == book.resources().end() ? QString() : std::get<QString>(found->second);
    }
    QString text(int target, const QString &identifier = "StyleKit") { return mainTextOf(*stylebook(target, identifier)); }

    // The faults of the declarations check over tree-sitter's parse; null when the tools are missing.
    static std::optional<QString> swiftDeclarationFaults(const QString &source, const QStringList &names)
    {
        const QString tools = QStringLiteral(QM_SOURCE_DIR "/tests/tools");
        // Both node and the Swift grammar are needed. The empty optional means the check could not
        // run, which callers must keep apart from an empty string, meaning that it ran and found
        // nothing.
        if (!qmtest::hasTool("node") || !QFile::exists(tools + "/node_modules/tree-sitter-wasms/out/tree-sitter-swift.wasm"))
            return std::nullopt;
        // The directory is deleted when this goes out of scope, so it has to live until the tool
        // has read the file.
        QTemporaryDir dir;
        QFile file(dir.filePath("Book.swift"));
        if (!file.open(QIODevice::WriteOnly))
            return std::nullopt;
        // The grammar's missing early form, as for the parse.
        QString rewritten = source;
        // Drops the hash from a first parameter, so drawSized(#left: CGFloat) is written as
        // drawSized(left: CGFloat). The pattern needs the opening parenthesis directly before the
        // hash. The change is made in the copy, not in the source.
        file.write(rewritten.replace(QRegularExpression("\\(#(\\w+):"), "(\\1:").toUtf8());
        // Closing flushes the buffered text; without it the child process could read an incomplete
        // file.
        file.close();
        QStringList arguments = {tools + "/swift-declarations.js", file.fileName()};
        arguments += names;
        QString quoted;
        // Single quotes keep blanks in a path within one shell argument. This holds for paths and
        // names that contain no single quote themselves.
        for (const QString &argument : arguments)
            quoted += QStringLiteral(" '%1'").arg(argument);
        // The trailing true makes the shell exit with 0 whatever node returns, so the result rests
        // on the printed faults alone.
        return QString::fromUtf8(qmtest::runTool("sh", {"-c", QStringLiteral("node%1; true").arg(quoted)}));
    }
    // Parses without error nodes, and the document's names are declared before use.
    void expectSwiftIsSound(const QString &source, const QStringList &names)
    {
        const auto faults = qmtest::swiftParseFaults(source);
        // GTEST_SKIP returns from this helper only. The test is marked as skipped, but the caller
        // goes on with its next statement.
        if (!faults)
            GTEST_SKIP() << "node or tree-sitter-swift is missing (scripts/setup installs them)";
        EXPECT_EQ(*faults, "") << source.toStdString();
        // An absent declaration check counts as no faults here; whether the test is skipped
        // depends on the parse alone.
        EXPECT_EQ(swiftDeclarationFaults(source, names).value_or(QString()), "") << source.toStdString();
    }
    // mcs compiles the file as written, against the bindings' published signatures.
    void expectCSharpCompiles(const QString &source)
    {
        // As in the Swift helper, the skip and the ASSERT macros below leave this function but not
        // the calling test.
        if (!qmtest::hasTool("mcs"))
            GTEST_SKIP() << "mcs is missing";
        QTemporaryDir dir;
        QFile file(dir.filePath("Book.cs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source.toUtf8());
        file.close();
        // The stubs go into a file of their own, so that the generated file is compiled exactly as
        // it was produced.
        QFile stubs(dir.filePath("Stubs.cs"));
        ASSERT_TRUE(stubs.open(QIODevice::WriteOnly));
        stubs.write(qmtest::csharpStubSource());
        stubs.write(qmtest::csharpBindingStubs());
        stubs.close();
        // Warnings fail the build too, apart from the three numbers listed. Compiler messages are
        // redirected into the captured output, and echo adds the compiler's exit status as the
        // last line. The shell itself ends with the status of echo, so success is read from that
        // line.
        const QByteArray built = qmtest::runTool(
            "sh", {"-c", QStringLiteral("mcs -nologo -target:library -warnaserror+ -nowarn:219,414,169 -out:'%1' '%2' '%3' 2>&1; "
                                        "echo \"exit $?\"")
                             .arg(dir.filePath("Book.dll"), stubs.fileName(), file.fileName())});
        // On failure both the compiler messages and the whole source are printed, as the temporary
        // files are gone by then.
        EXPECT_TRUE(built.endsWith("exit 0\n")) << built.toStdString() << source.toStdString();
    }

    // The names the document gives the Swift text.
    static QStringList swiftDocumentNames()
    {
        // Besides the names set in richDocument, this lists derived ones: draw methods for the
        // canvases, imageOf methods for the two image canvases, and a Rect name for each symbol
        // that can be drawn. The symbol without a provider, lost, has no entry.
        return {"ink",       "tint",       "fade",       "drop",        "logo",          "photo",     "scale",
                "share",     "part",       "turn",       "title",       "shown",         "spot",      "extent",
                "box",       "twice",      "drawIcon",   "drawBadge",   "drawButton",    "drawSized", "imageOfButton",
                "imageOfSized", "markRect", "innerRect", "window",     "faceRect",      "tileRect",  "left"};
    }

    // The generator's view of the document. It holds the fixture's desk by default; a test may
    // empty it to generate from the library alone.
    QMCodeProceduralStylebook::Desks desks;
};

// Generates both Swift texts from one document, checks first what they share, then what differs
// for macOS and iOS, and at last sends both through the parser.
TEST_F(QMCodeSwiftCSharpStylebookTest, SwiftStylebooksOfARichDocument)
{
    richDocument();
    auto button = desk->canvases().at(2);
    // Index 2 follows from the order of creation: the fixture's canvas, badge, button. The
    // assertion stops the test if that order changes, since the cap insets below are read from
    // this canvas.
    ASSERT_EQ(button->name(), "button");
    // Uses the generator's own number format, so the expected insets follow the canvas values
    // instead of being written out by hand.
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    const QString osx = text(kOSXSwift);
    const QString ios = text(kIOSSwift);
    for (const QString &t : {osx, ios}) {
        // The comparison ends before the date, so this line does not pin the date format.
        EXPECT_TRUE(t.startsWith("//\n//  StyleKit.swift\n//  Proj\n//\n//  Created by Ann on ")) << t.toStdString();
        EXPECT_TRUE(t.contains("//  Generated by Quillmark")) << t.toStdString();
        EXPECT_FALSE(t.contains("Error!")) << t.toStdString();
        EXPECT_TRUE(t.contains("public class StyleKit : NSObject {\n\n    //// Cache\n\n    private struct Cache {\n"))
            << t.toStdString();
        // Drawing methods of the drawing, image and symbol canvases; none for the unused canvas.
        for (const char *method : {"public class func drawIcon()", "public class func drawBadge()",
                                   "public class func drawButton()", "public class func drawSized(#left: CGFloat)"})
            EXPECT_EQ(t.count(QString::fromLatin1(method)), 1) << method << t.toStdString();
        EXPECT_FALSE(t.contains("drawUnused"));
        EXPECT_TRUE(t.contains("        StyleKit.drawBadge()\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("//// Warning: Symbol 'Gone' is unavailable!")) << t.toStdString();
        // Global images load with their extension: a JPEG too.
        EXPECT_TRUE(t.contains("(named: \"photo.jpg\")!\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("(named: \"logo.png\")!\n")) << t.toStdString();
        // Variables of each kind through class getters.
        EXPECT_TRUE(t.contains("    public class var scale: CGFloat { return 2 }\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("    public class var title: String { return \"Say \\\"hi\\\"\\n{0}\" }\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("    public class var shown: Bool { return true }\n")) << t.toStdString();
        EXPECT_TRUE(t.contains("    public class var twice: CGFloat { return StyleKit.scale * 2 + floor(StyleKit.share) }\n"))
            << t.toStdString();
        // The image method with a parameter makes its image on every call, without cache or outlet.
        EXPECT_FALSE(t.contains("Cache.imageOfSized"));
        EXPECT_FALSE(t.contains("sizedTargets"));
    }
    // On macOS the cached colour is an optional, so the getter in the next check has to unwrap it.
    // The iOS cache holds a plain UIColor and its getter returns it directly.
    EXPECT_TRUE(osx.contains("        static var ink: NSColor? = ")) << osx.toStdString();
    EXPECT_TRUE(osx.contains("    public class var ink: NSColor { return Cache.ink! }\n"));
    // The struct closes right after imageOfButton, which also shows that macOS gets no
    // buttonTargets field.
    EXPECT_TRUE(osx.contains("        static var photo: NSImage?\n\n        static var imageOfButton: NSImage?\n    }\n"))
        << osx.toStdString();
    // The image is made on first access and kept: the getter returns early once the cache is
    // filled. The fragment is compared character by character, including the blank after "in" and
    // the deeper indent of the drawing call.
    EXPECT_TRUE(osx.contains("    public class var imageOfButton: NSImage {\n        if Cache.imageOfButton != nil {\n"
                             "            return Cache.imageOfButton!\n        }\n\n"
                             "        Cache.imageOfButton = NSImage(size: NSMakeSize(40, 30), flipped: false) { (NSRect) -> Bool in \n"
                             "                StyleKit.drawButton()\n\n            return true\n        }\n\n"
                             "        return Cache.imageOfButton!\n    }\n"))
        << osx.toStdString();
    // The result depends on left, so a single cached image could not serve every call; the method
    // returns a new one directly.
    EXPECT_TRUE(osx.contains("    public class func imageOfSized(#left: CGFloat) -> NSImage {\n"
                             "        return NSImage(size: NSMakeSize(12, 8), flipped: false)"))
        << osx.toStdString();
    // UIColor belongs to UIKit, while the macOS text imports Cocoa, so an extension of it would
    // not compile there.
    EXPECT_FALSE(osx.contains("extension UIColor"));
    EXPECT_TRUE(osx.contains("extension NSShadow {\n    convenience init(color: NSColor!, offset: CGSize, blurRadius: CGFloat) {\n"));

    EXPECT_TRUE(ios.contains("        static var ink: UIColor = UIColor(red: 0.100, green: 0.200, blue: 0.300, alpha: 1.000)\n"))
        << ios.toStdString();
    // Tint may refer to ink inside the cache because Swift initialises static stored properties
    // lazily, on first use.
    EXPECT_TRUE(ios.contains("        static var tint: UIColor = StyleKit.ink.colorWithHighlight(0.4)\n")) << ios.toStdString();
    EXPECT_TRUE(ios.contains("        static var imageOfButton: UIImage?\n        static var buttonTargets: [AnyObject]?\n"));
    EXPECT_TRUE(ios.contains("    public class var tint: UIColor { return Cache.tint }\n"));
    // Caps, stretching, the template mode; the call one level deeper and an empty line after it.
    const QString insets = QStringLiteral("%1, %2, %3, %4").arg(P(button->capTopEffectivePosition()), P(button->capLeftEffectivePosition()),
                                                              P(button->capBottomEffectivePosition()), P(button->capRightEffectivePosition()));
    // The insets are in the order UIEdgeInsetsMake expects: top, left, bottom, right. The fragment
    // also fixes the sequence of steps, since the drawing call must come between opening the image
    // context and reading the image from it.
    EXPECT_TRUE(ios.contains(QStringLiteral("        UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 30), false, 0)\n"
                                            "            StyleKit.drawButton()\n\n"
                                            "        Cache.imageOfButton = UIGraphicsGetImageFromCurrentImageContext()!"
                                            ".resizableImageWithCapInsets(UIEdgeInsetsMake(%1), resizingMode: "
                                            "UIImageResizingMode.Stretch).imageWithRenderingMode("
                                            "UIImageRenderingMode.AlwaysTemplate)\n").arg(insets)))
        << ios.toStdString();
    // Assigning the outlet stores the targets and then hands the image to each of them.
    EXPECT_TRUE(ios.contains("    @IBOutlet var buttonTargets: [AnyObject]! {\n        get { return Cache.buttonTargets }\n"
                             "        set {\n            Cache.buttonTargets = newValue\n"
                             "            for target: AnyObject in newValue {\n"
                             "                target.setSelectedImage(StyleKit.imageOfButton)\n"))
        << ios.toStdString();
    EXPECT_TRUE(ios.contains("extension UIColor {\n    func colorWithHue(newHue: CGFloat) -> UIColor {\n"));
    // Swift lets a method be called on AnyObject only if some visible @objc declaration has it.
    // This protocol provides that declaration for the setSelectedImage call in the outlet's
    // setter.
    EXPECT_TRUE(ios.endsWith("@objc protocol StylebookSettableSelectedImage {\n    func setSelectedImage(image: UIImage!)\n}\n"))
        << ios.toStdString();

    expectSwiftIsSound(osx, swiftDocumentNames());
    expectSwiftIsSound(ios, swiftDocumentNames());

    // The check finds a name used but never declared.
    const auto fault = swiftDeclarationFaults("class A { class func f() { A.g() } }\n", {});
    // A control for the checks above: an empty result means something only if the tool reports a
    // call to an undeclared method. Without the tools there is nothing to verify.
    if (fault) {
        EXPECT_TRUE(fault->contains("A.g is not declared")) << fault->toStdString();
    }
}

// The C# text is organised differently: images are cached in private fields, while colours and
// shadows are properties filled in a static constructor. The finished text must also compile
// against the stubs.
TEST_F(QMCodeSwiftCSharpStylebookTest, CSharpStylebookOfARichDocument)
{
    richDocument();
    auto book = stylebook(kCSharp);
    EXPECT_EQ(book->mainResource(), "StyleKit.cs");
    const QString t = mainTextOf(*book);
    EXPECT_FALSE(t.contains("Error!")) << t.toStdString();
    EXPECT_TRUE(t.contains("using CoreGraphics;\n\nnamespace Proj\n{\n    [Register (\"StyleKit\")]\n"
                           "    public class StyleKit : NSObject\n    {\n\n        //// Cache\n\n"
                           "        private static UIImage logo;\n        private static UIImage photo;\n\n"
                           "        private static UIImage imageOfButton;\n        private static NSObject[] buttonTargets;\n\n"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("        static StyleKit()\n        {\n            var colorSpace = CGColorSpace.CreateDeviceRGB();\n\n"
                           "            // Colors Initialization\n            Ink = UIColor.FromRGBA("))
        << t.toStdString();
    // Colours and shadows get capitalised property names, set privately by the static constructor.
    // Variables, checked further down, keep the spelling of the document.
    EXPECT_TRUE(t.contains("        public static UIColor Tint { get; private set; }\n"));
    EXPECT_TRUE(t.contains("        public static NSShadow Drop { get; private set; }\n"));
    // The null-coalescing form loads the file on first access and returns the stored image
    // afterwards.
    EXPECT_TRUE(t.contains("                return photo ?? (photo = UIImage.FromFile(\"photo.jpg\"));\n")) << t.toStdString();
    // The suffix is required: 2.0 is a double in C#, which does not convert implicitly to float.
    EXPECT_TRUE(t.contains("        public static float scale { get { return 2.0f; } }\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("        public static string title { get { return \"Say \\\"hi\\\"\\n{0}\"; } }\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("        public static CGRect box { get { return new CGRect(1.0f, 2.0f, 3.0f, 4.0f); } }\n"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("        public static void DrawBadge()\n")) << t.toStdString();
    EXPECT_FALSE(t.contains("DrawUnused"));
    auto button = desk->canvases().at(2);
    // Expected insets need the same suffix as the generated literals, so it is added to the
    // generator's own number format.
    const auto F = [](double v) { return QMCodeIOSMonoTouch::withFloatSuffix(QMCodeProcedural::prettyFloat2(v)); };
    const QString insets = QStringLiteral("%1, %2, %3, %4").arg(F(button->capTopEffectivePosition()), F(button->capLeftEffectivePosition()),
                                                              F(button->capBottomEffectivePosition()), F(button->capRightEffectivePosition()));
    EXPECT_TRUE(t.contains(QStringLiteral("        public static UIImage ImageOfButton\n        {\n            get\n            {\n"
                           "                if (imageOfButton != null)\n                    return imageOfButton;\n\n"
                           "                UIGraphics.BeginImageContextWithOptions(new CGSize(40.0f, 30.0f), false, 0);\n"
                           "                                StyleKit.DrawButton();\n\n"
                           "                imageOfButton = UIGraphics.GetImageFromCurrentImageContext().CreateResizableImage("
                           "new UIEdgeInsets(%1), UIImageResizingMode.Stretch).ImageWithRenderingMode("
                           "UIImageRenderingMode.AlwaysTemplate);\n").arg(insets)))
        << t.toStdString();
    EXPECT_TRUE(t.contains("        public static UIImage ImageOfSized(float left)\n        {\n")) << t.toStdString();
    // The drawing call with the forwarded parameter comes before the image is read. The result
    // goes into a local variable, as an image that depends on left is not kept in a field.
    EXPECT_TRUE(t.contains("StyleKit.DrawSized(left);\n\n            var imageOfSized = ")) << t.toStdString();
    // The current bindings' selector class, with the setter the canvas names.
    EXPECT_TRUE(t.contains("target.PerformSelector(new ObjCRuntime.Selector(\"setSelectedImage:\"), ImageOfButton, 0);"))
        << t.toStdString();
    EXPECT_FALSE(t.contains("MonoTouch."));
    expectCSharpCompiles(t);
}

TEST_F(QMCodeSwiftCSharpStylebookTest, NamesFromTheDocumentAlwaysGiveAValidFile)
{
    richDocument();
    // An empty Stylebook name, a project with a blank and header fields with line breaks.
    for (const QString &identifier : {QString(), QStringLiteral("class"), QStringLiteral("9Lives")}) {
        // Calls the factory directly because the stylebook helper fixes the company name, and this
        // test needs a line separator in it. C# treats U+2028 as a line end, so left in a header
        // comment it would turn the rest into code.
        auto book = QMCodeStylebook::stylebookCodeWithIdentifier(identifier, "My App\nv2", "Ann\r\nBee", "Co\u2028Ltd", desks,
                                                                 library(), kCSharp, 0, 70, 100);
        // An empty name, a keyword and a name that starts with a digit are all unusable as a class
        // name, and each must fall back to Stylebook.
        EXPECT_EQ(book->mainResource(), "Stylebook.cs");
        const QString cs = mainTextOf(*book);
        // Blanks and line breaks are dropped from the project name: "My App\nv2" becomes MyAppv2.
        EXPECT_TRUE(cs.contains("namespace MyAppv2\n{\n    [Register (\"Stylebook\")]\n    public class Stylebook : NSObject\n"))
            << cs.toStdString();
        // Carriage return and line feed each turn into one blank, hence the two blanks between Ann
        // and Bee. A break left in place would end the comment line early.
        EXPECT_TRUE(cs.contains("//  Created by Ann  Bee on ")) << cs.toStdString();
        expectCSharpCompiles(cs);
        for (int target : {kOSXSwift, kIOSSwift}) {
            auto swift = QMCodeStylebook::stylebookCodeWithIdentifier(identifier, "My App\nv2", "Ann\r\nBee", "Co\u2028Ltd",
                                                                      desks, library(), target, 0, 70, 100);
            EXPECT_EQ(swift->mainResource(), "Stylebook.swift");
            const QString text = mainTextOf(*swift);
            EXPECT_TRUE(text.contains("public class Stylebook : NSObject {\n"));
            // The fallback name has to reach the calls inside the methods too, not just the class
            // declaration.
            EXPECT_TRUE(text.contains("Stylebook.drawBadge()")) << text.toStdString();
            expectSwiftIsSound(text, swiftDocumentNames());
        }
    }
    // A project name with nothing left for an identifier: the default namespace.
    auto book = QMCodeStylebook::stylebookCodeWithIdentifier("Kit", "", "", "", desks, library(), kCSharp, 0, 70, 100);
    EXPECT_TRUE(mainTextOf(*book).contains("namespace StylebookProject\n"));
}

TEST_F(QMCodeSwiftCSharpStylebookTest, FunctionVariablesAreDeclaredOncePerFile)
{
    // All three variables have usage 0, so they are not globals. The function gets into the text
    // only through use: a group's rotation is bound to used, whose expression calls area.
    auto area = variableWithText("area", 14, "w * h");
    area->setUsage(0);
    auto side = library()->addVariableWithName("side", 0);
    side->setUsage(0);
    auto used = variableWithText("used", 13, "area(side, 2)");
    used->setUsage(0);
    canvas->setUsage(1);
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    second->setName("other");
    second->setUsage(1);
    // Both canvases reach the function through their group. Writing it once per canvas would
    // declare it twice in the same class.
    for (const auto &each : {canvas, second}) {
        auto group = QMGroup::groupWithCanvas(each.get());
        each->rootGroup()->addGraphic(group);
        group->useVariable(used, "displayRotation");
    }
    const QString osx = text(kOSXSwift);
    const QString ios = text(kIOSSwift);
    for (const QString &t : {osx, ios}) {
        EXPECT_EQ(t.count("func area("), 1) << t.toStdString();
        EXPECT_TRUE(t.contains("    //// Functions\n\n    class func area(")) << t.toStdString();
        // The function belongs to the section ahead of the drawing methods. If drawIcon were
        // missing, indexOf would give -1 and this comparison would fail as well.
        EXPECT_LT(t.indexOf("class func area("), t.indexOf("public class func drawIcon(")) << t.toStdString();
        expectSwiftIsSound(t, {"area", "drawIcon", "drawOther"});
    }
    const QString cs = text(kCSharp);
    EXPECT_EQ(cs.count("float area("), 1) << cs.toStdString();
    EXPECT_TRUE(cs.contains("        public static float area(")) << cs.toStdString();
    expectCSharpCompiles(cs);
}

TEST_F(QMCodeSwiftCSharpStylebookTest, WithoutCanvasesTheLibraryIsDeclaredThroughAScratchCanvas)
{
    library()->addColorWithName("ink", qm::Color::rgb(0, 0, 1, 1))->setUsage(4);
    // Removes the fixture's desk from the input, so that no canvas is passed and just the library
    // remains. This has to happen before the first call of text.
    desks = {};
    const QString ios = text(kIOSSwift);
    EXPECT_TRUE(ios.contains("        static var ink: UIColor = UIColor(red: 0.000, green: 0.000, blue: 1.000, alpha: 1.000)\n"))
        << ios.toStdString();
    EXPECT_TRUE(text(kOSXSwift).contains("        static var ink: NSColor? = NSColor(")) << text(kOSXSwift).toStdString();
    const QString cs = text(kCSharp);
    EXPECT_TRUE(cs.contains("            // Colors Initialization\n            Ink = UIColor.FromRGBA(")) << cs.toStdString();
    expectCSharpCompiles(cs);
}

TEST_F(QMCodeSwiftCSharpStylebookTest, AnEmptyDocumentGivesTheBareClass)
{
    // The desk is still passed, but its only canvas has no usage and the library has no items, so
    // no member of the class is expected.
    canvas->setUsage(0);
    const QString osx = text(kOSXSwift);
    // Matching the end of the text also shows that no helper extension follows the class on macOS.
    EXPECT_TRUE(osx.endsWith("import Cocoa\n\npublic class StyleKit : NSObject {\n\n}\n")) << osx.toStdString();
    const QString ios = text(kIOSSwift);
    // On iOS the protocol follows even a bare class, although no outlet uses it here.
    EXPECT_TRUE(ios.contains("import UIKit\n\npublic class StyleKit : NSObject {\n\n}\n\n@objc protocol "))
        << ios.toStdString();
    const QString cs = text(kCSharp);
    // The static constructor is written even with nothing to initialise, and its body must then be
    // empty.
    EXPECT_TRUE(cs.contains("    {\n\n        //// Initialization\n\n        static StyleKit()\n        {\n        }\n\n    }\n}\n"))
        << cs.toStdString();
    expectCSharpCompiles(cs);
}

} // namespace
