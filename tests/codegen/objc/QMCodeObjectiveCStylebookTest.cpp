/*
 * Each test builds a small document, generates a whole Stylebook from it and compares the
 * Objective-C text with expected fragments; the last one also has clang check the result. The
 * tests change the fixture's canvas, library items and desks and then ask for the files, which
 * runs the generator afresh, so a change counts only for requests made after it. A desk reaches
 * the generator through the fixture's list, not through the document alone. Target, memory
 * management option and version choose the variant of the code, and of the options used here only
 * 1 gives code for ARC.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "ObjectiveCCompileTestSupport.h"
#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeStylebook.h"
#include "codegen/objc/QMCodeIOSObjectiveCStylebook.h"
#include "codegen/objc/QMCodeOSXObjectiveCStylebook.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMRectangle.h"
#include "library/QMFont.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

namespace {

// The Stylebooks of both platforms: image methods, support classes, control styling.
class QMCodeObjectiveCStylebookTest : public ObjectiveCTest {
protected:
    // The base fixture goes first, because the lines after it use the canvas and desk it provides.
    void SetUp() override
    {
        ObjectiveCTest::SetUp();
        // The clock is shared by the whole process. With a fixed time, any date the generator
        // writes is the same on every run.
        QMCodeProceduralStylebook::setClock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); });
        canvas->setName("Icon");
        // Usage is a set of bits, tested with "& 2" further down. 3 sets both low bits, and the
        // image tests need the image method this gives the canvas.
        canvas->setUsage(3);
        desks = {desk};
    }
    // The empty function takes the fixed clock away again, so that tests run later in the same
    // process do not inherit it.
    void TearDown() override
    {
        QMCodeProceduralStylebook::setClock({});
        ObjectiveCTest::TearDown();
    }
    // Header and implementation of the target's Stylebook.
    std::pair<QString, QString> files(int target, int memoryManagement, int version)
    {
        // The one version is passed for both version arguments, so a row of a table can give a
        // single number whichever target it names.
        auto result = QMCodeStylebook::stylebookCodeWithIdentifier("StyleKit", "Proj", "Ann", "Co", desks, library(), target,
                                                                   memoryManagement, version, version);
        // A resource that was not generated gives an empty string instead of stopping the test. A
        // check for wanted text then fails, but a check that text is absent passes, so pair an
        // absence check with a positive one where it matters.
        const auto text = [&](const char *name) {
            const auto found = result->resources().find(QString::fromLatin1(name));
            return found == result->resources().end() ? QString() : std::get<QString>(found->second);
        };
        return {text("StyleKit.h"), text("StyleKit.m")};
    }
    QString implementation(int target, int memoryManagement, int version) { return files(target, memoryManagement, version).second; }
    // Makes a desk for a kind of control and puts it in the list, so the next generation includes
    // it. The numbers choose the kind: the checks below show 1 as a button, 2 as a stepper and 7
    // as a text field.
    std::shared_ptr<QMDesk> controlDesk(int control)
    {
        auto made = QMDesk::deskWithDocument(document.get(), control);
        desks.push_back(made);
        return made;
    }
    // Adds a variable whose value comes from an expression. The provider is cast without a check,
    // so the kind must be one that has an expression provider; the tests pass 13 for a computed
    // value and 14 for a function.
    std::shared_ptr<QMVariable> variableWithText(const QString &name, int kind, const QString &text)
    {
        auto variable = library()->addVariableWithName(name, kind);
        auto provider = std::static_pointer_cast<QMValueProviderExpression>(variable->valueProvider());
        // A null error means the expression was accepted. Otherwise the test is marked as failed
        // but goes on, and the variable is still returned.
        if (const auto error = provider->setExpression(text, {}, nullptr))
            ADD_FAILURE() << error->message().toStdString();
        return variable;
    }

    // SetUp starts the list with the fixture's desk. Desks made later must be added here to appear
    // in the generated files.
    QMCodeProceduralStylebook::Desks desks;
};

// The versions lie on both sides of a switch. On OS X, 79 draws between lockFocus and unlockFocus,
// while 80 passes a drawing handler block. The cached image has to outlive the call, so option 0
// retains it, and option 1 leaves that to ARC.
TEST_F(QMCodeObjectiveCStylebookTest, ImageMethodsByVersion)
{
    // The size comes back in the expected texts as NSMakeSize(40, 30) and CGSizeMake(40, 30).
    canvas->setWidth(40);
    canvas->setHeight(30);
    const struct {
        int target, memoryManagement, version;
        const char *text;
    } rows[] = {
        {kOSX, 0, 79,
         "+ (NSImage*)imageOfIcon\n{\n    if (_imageOfIcon)\n        return _imageOfIcon;\n\n"
         "    _imageOfIcon = [NSImage.alloc initWithSize: NSMakeSize(40, 30)];\n    [_imageOfIcon lockFocus];\n"
         "    [StyleKit drawIcon];\n    [_imageOfIcon unlockFocus];\n\n    return _imageOfIcon;\n}\n\n"},
        {kOSX, 0, 80,
         "+ (NSImage*)imageOfIcon\n{\n    if (_imageOfIcon)\n        return _imageOfIcon;\n\n"
         "    _imageOfIcon = [NSImage imageWithSize: NSMakeSize(40, 30) flipped: NO drawingHandler: ^(NSRect dstRect)\n"
         "    {\n        [StyleKit drawIcon];\n        return YES;\n    }].retain;\n\n    return _imageOfIcon;\n}\n\n"},
        {kOSX, 1, 80, "    }];\n\n    return _imageOfIcon;\n"},
        {kIOS, 0, 69,
         "+ (UIImage*)imageOfIcon\n{\n    if (_imageOfIcon)\n        return _imageOfIcon;\n\n"
         "    UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 30), NO, 0.0f);\n    [StyleKit drawIcon];\n"
         "    _imageOfIcon = UIGraphicsGetImageFromCurrentImageContext().retain;\n    UIGraphicsEndImageContext();\n\n"
         "    return _imageOfIcon;\n}\n\n"},
        {kIOS, 1, 70, "    _imageOfIcon = UIGraphicsGetImageFromCurrentImageContext();\n"},
    };
    for (const auto &row : rows) {
        const QString text = implementation(row.target, row.memoryManagement, row.version);
        EXPECT_TRUE(text.contains(QString::fromLatin1(row.text))) << row.version << "\n" << text.toStdString();
    }
    // A canvas with parameters renders on every call, into a variable named like the method, and
    // has no targets outlet.
    auto left = library()->addVariableWithName("left", 0);
    // The variable reaches the image method through the box that uses it for displayX. The
    // method's name then gains a parameter and becomes imageOfIconWithLeft:.
    left->setUsage(1);
    auto box = rectangle("box", qm::Rect(0, 0, 10, 10));
    box->setFill(color("fill"));
    box->useVariable(left, "displayX");
    const QString old = implementation(kOSX, 0, 79);
    EXPECT_TRUE(old.contains("+ (NSImage*)imageOfIconWithLeft: (CGFloat)left\n{\n"
                             "    NSImage* imageOfIcon = [[NSImage.alloc initWithSize: NSMakeSize(40, 30)] autorelease];\n"))
        << old.toStdString();
    // A cached image would keep showing the first value of left that was passed, so the static
    // variable must not appear at all.
    EXPECT_FALSE(old.contains("_imageOfIcon"));
    EXPECT_TRUE(implementation(kOSX, 0, 80).contains("    return [NSImage imageWithSize: NSMakeSize(40, 30) flipped: NO "
                                                     "drawingHandler: ^(NSRect dstRect)\n"));
    // imageWithSize: returns an object the caller does not own, so even under option 0 the block
    // form ends without retain or autorelease. The older form uses alloc and therefore needs the
    // autorelease checked above.
    EXPECT_TRUE(implementation(kOSX, 0, 80).contains("    }];\n}\n"));
    // The canvas still has usage 3, which would otherwise allow targets. A setter that hands an
    // image to its targets has no value to pass for left.
    const auto [iosHeader, ios] = files(kIOS, 0, 70);
    EXPECT_TRUE(ios.contains("    UIImage* imageOfIcon = UIGraphicsGetImageFromCurrentImageContext();\n")) << ios.toStdString();
    EXPECT_FALSE(iosHeader.contains("Targets"));
    // With the binding and the box gone the method has no parameter again. The checks below depend
    // on that, as they look for the cached _imageOfIcon.
    box->stopUsingVariableForAttribute("displayX");
    canvas->rootGroup()->removeGraphics({box.get()});

    // Caps make the image resizable; the rendering mode counts from iOS 7.
    canvas->setScissorsMode(1);
    canvas->setCapLeftEffectivePosition(4);
    canvas->setResizingMode(1);
    canvas->setImageRenderingMode(1);
    // Guards the set-up: the resizable image checks below mean nothing if the canvas still counts
    // as having no caps.
    ASSERT_FALSE(canvas->hasZeroCaps());
    // The expected insets are read back from the canvas and formatted as the generator formats
    // numbers, so they follow the effective positions and not just the 4 set above.
    // UIEdgeInsetsMake takes them as top, left, bottom, right.
    const auto P = [](double v) { return QMCodeProcedural::prettyFloat2(v); };
    const QString insets = QStringLiteral("UIEdgeInsetsMake(%1, %2, %3, %4)")
                               .arg(P(canvas->capTopEffectivePosition()), P(canvas->capLeftEffectivePosition()),
                                    P(canvas->capBottomEffectivePosition()), P(canvas->capRightEffectivePosition()));
    // The rendering mode is already set here, but at 69 the statement must end right after the
    // resizing mode. At 70 the same call is wrapped once more by imageWithRenderingMode:.
    EXPECT_TRUE(implementation(kIOS, 1, 69).contains(QStringLiteral("_imageOfIcon = [UIGraphicsGetImageFromCurrentImageContext() "
                                                                    "resizableImageWithCapInsets: %1 "
                                                                    "resizingMode: UIImageResizingModeStretch];\n")
                                                         .arg(insets)));
    EXPECT_TRUE(implementation(kIOS, 1, 70).contains("resizingMode: UIImageResizingModeStretch] imageWithRenderingMode: "
                                                     "UIImageRenderingModeAlwaysOriginal];\n"));
}

// The order matters: the absence of the gradient class is checked before any gradient is added.
// The same document then gets one global gradient, shadow and image, and is generated for each
// memory management option.
TEST_F(QMCodeObjectiveCStylebookTest, SupportClassesAndImageGetters)
{
    // Without a Stylebook gradient there is no gradient class.
    EXPECT_FALSE(files(kIOS, 0, 70).first.contains("QKGradient"));
    EXPECT_FALSE(implementation(kIOS, 0, 70).contains("QKGradient"));
    auto white = color("white", qm::Color::rgb(1, 1, 1));
    auto black = color("black", qm::Color::rgb(0, 0, 0));
    // Usage 4 puts these items into the Stylebook as global ones. The gradient is what brings
    // QKGradient into the iOS files.
    library()->addGradientWithName("fade", white, black)->setUsage(4);
    library()->addShadowWithName("drop", black, 1, 2, 3, 1)->setUsage(4);
    library()->addImageWithName("logo")->setUsage(4);
    // Any option but 1 is manual retain and release.
    for (int memoryManagement : {0, 1, 2}) {
        const auto [header, text] = files(kIOS, memoryManagement, 70);
        // The forward declaration lets the interface of StyleKit name the gradient class before
        // the compiler has seen its definition.
        EXPECT_TRUE(header.contains("@class QKGradient;\n\n@interface StyleKit : NSObject\n"));
        // NS_RETURNS_INNER_POINTER tells ARC that the returned reference lives inside the object,
        // so the object is kept alive while the reference is in use.
        EXPECT_TRUE(header.contains("@interface QKGradient : NSObject\n"
                                    "@property(nonatomic, readonly) CGGradientRef CGGradient;\n"
                                    "- (CGGradientRef)CGGradient NS_RETURNS_INNER_POINTER;\n"));
        EXPECT_TRUE(header.contains("+ (instancetype)shadowWithColor: (UIColor*)color offset: (CGSize)offset blurRadius: "
                                    "(CGFloat)blurRadius;\n- (void)set;\n"));
        // The getter may wrap the new gradient in one more message, which adds a bracket, so both
        // spellings are accepted.
        EXPECT_TRUE(text.contains("_fade = [QKGradient gradientWithColors: @[") || text.contains("_fade = [[QKGradient gradientWithColors: @["))
            << text.toStdString();
        // ARC rejects autorelease and [super dealloc] as errors, so neither may appear under
        // option 1.
        EXPECT_EQ(text.contains("return [[self.alloc initWithColors: colors locations: locations] autorelease];"), memoryManagement != 1);
        // The searched text joins two lines. Its absence under option 1 shows that the pair is
        // gone, not that CGGradientRelease is; a Core Graphics object still has to be released by
        // hand under ARC.
        EXPECT_EQ(text.contains("    CGGradientRelease(_CGGradient);\n    [super dealloc];\n"), memoryManagement != 1);
        EXPECT_TRUE(text.contains("- (void)set\n{\n    CGContextSetShadowWithColor("));
        EXPECT_TRUE(text.contains(memoryManagement == 1 ? "+ (UIImage*)logo { return _logo ?: (_logo = [UIImage imageNamed: @\"logo\"]); }"
                                                   : "+ (UIImage*)logo { return _logo ?: (_logo = [[UIImage imageNamed: @\"logo\"] retain]); }"));
        // AppKit has NSGradient and already gives NSShadow a set method, so the OS X files need
        // neither the gradient class nor that part of the shadow category. Only the convenience
        // constructor is left, directly followed by @end.
        const auto [osxHeader, osxText] = files(kOSX, memoryManagement, 100);
        EXPECT_FALSE(osxHeader.contains("QKGradient"));
        EXPECT_FALSE(osxText.contains("- (void)set\n"));
        EXPECT_TRUE(osxHeader.contains("+ (instancetype)shadowWithColor: (NSColor*)color offset: (CGSize)offset blurRadius: "
                                       "(CGFloat)blurRadius;\n\n@end"));
    }
    // The book is built directly, because the category code is asked for on its own and not looked
    // up in generated files.
    QMCodeIOSObjectiveCStylebook book({"StyleKit", "", "", "", desks, library()}, 1, 70);
    const QString blend = book.colorBlendCategoryCode();
    EXPECT_TRUE(blend.contains("    CGFloat r2 = 0, g2 = 0, b2 = 0, a2 = 0;\n\n\n    [color1 getRed: &r1")) << blend.toStdString();
    // color2 is a name inside the category code, and the book lists it among its identifiers.
    EXPECT_TRUE(book.allIdentifiers().contains("color2"));
}

// Function variables used by two canvases are defined once in the file.
TEST_F(QMCodeObjectiveCStylebookTest, FunctionVariablesAreDefinedOncePerFile)
{
    // The free names of the expression become the parameters, in order: "w * h" gives area(CGFloat
    // w, CGFloat h).
    auto area = variableWithText("area", 14, "w * h");
    area->setUsage(0);
    auto size = library()->addVariableWithName("side", 0);
    size->setUsage(0);
    // The call area(side, 2) is what makes a canvas need the function. Both canvases use this
    // variable for a width, so both ask for the same definition.
    auto use = variableWithText("used", 13, "area(side, 2)");
    use->setUsage(0);
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    second->setName("Badge");
    second->setUsage(1);
    for (const auto &each : {canvas, second}) {
        auto box = QMRectangle::rectangleWithCanvas(each.get());
        box->setFrame(qm::Rect(0, 0, 10, 10));
        box->setFill(color("fill"));
        each->rootGroup()->addGraphic(box);
        box->useVariable(use, "displayWidth");
    }
    for (int target : {kOSX, kIOS}) {
        const QString text = implementation(target, 1, target == kOSX ? 100 : 70);
        // A second definition of the same C function in one file would be a redefinition error.
        EXPECT_EQ(text.count("CGFloat area(CGFloat w, CGFloat h)"), 1) << text.toStdString();
        // C needs the function declared before the drawing methods call it. The count above has
        // already shown that the text is there; otherwise an index of -1 would pass this
        // comparison.
        EXPECT_LT(text.indexOf("CGFloat area("), text.indexOf("@implementation StyleKit")) << text.toStdString();
    }
}

// Four control desks are generated together, so checks that count calls must first cut out the one
// method they are about.
TEST_F(QMCodeObjectiveCStylebookTest, ControlStyling)
{
    // Clears the bits set in SetUp, so that what follows is about the control desks and not the
    // fixture's canvas.
    canvas->setUsage(0);
    auto button = controlDesk(1);
    // The name is turned into identifiers: "Main Button" gives the outlet mainButtons and the
    // method applyStyleToMainButton:.
    button->setName("Main Button");
    auto stepper = controlDesk(2);
    auto segments = controlDesk(6);
    auto field = controlDesk(7);
    const auto [header, text] = files(kIOS, 0, 70);
    EXPECT_TRUE(header.contains("@property(retain, nonatomic) IBOutletCollection(UIButton) NSArray* mainButtons;\n"));
    EXPECT_TRUE(header.contains("+ (void)applyStyleToMainButton: (UIButton*)control;\n"));
    // The old array is autoreleased, not released, before the new one is retained, so assigning
    // the same array again does not free it in between. The setter then styles each control at
    // once.
    EXPECT_TRUE(text.contains("- (void)setMainButtons: (NSArray*)mainButtons\n{\n    [_mainButtons autorelease];\n"
                              "    _mainButtons = mainButtons.retain;\n    for (UIButton* control in self.mainButtons)\n"
                              "        [StyleKit applyStyleToMainButton: control];\n}\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("+ (void)applyStyleToMainButton: (UIButton*)control\n{\n"
                              "    [control setBackgroundImage: StyleKit.imageOf"))
        << text.toStdString();
    // The desk keeps the name it was made with, so the method name is worked out from it: made
    // into an identifier, then given a capital first letter.
    const qsizetype segmentMethod = text.indexOf("+ (void)applyStyleTo" + qm::stringWithCapitalizedFirstChar(qm::identifierString(segments->name())));
    ASSERT_GE(segmentMethod, 0);
    // The body ends at the first closing brace in column one, since braces inside the method are
    // indented. Without this cut, the counts would include the background images set for the
    // button.
    const QString segmentBody = text.mid(segmentMethod, text.indexOf("\n}\n", segmentMethod) - segmentMethod);
    EXPECT_EQ(segmentBody.count("setDividerImage:"), 7);
    EXPECT_EQ(segmentBody.count("setBackgroundImage:"), 3);
    EXPECT_TRUE(text.contains("{\n    // Extra Customization\n    control.borderStyle = UITextBorderStyleNone;\n"));
    // A stepper desk still gets its method, here with nothing in the body.
    EXPECT_TRUE(text.contains("(UIStepper*)control\n{\n}\n"));
    // Option 0 is manual memory management, so the array retained by the setter has to be released
    // when the object goes away.
    EXPECT_TRUE(text.contains("- (void)dealloc\n{\n    [_mainButtons release];\n"));
    // Outlet collections belong to iOS, so the same desks must not bring them into the OS X
    // header.
    EXPECT_FALSE(files(kOSX, 0, 100).first.contains("IBOutletCollection"));
}

// A button's title styled from its canvases' text; a Stylebook shadow's offset through NSShadow's
// shadowOffset property.
TEST_F(QMCodeObjectiveCStylebookTest, ButtonTitlesAndImageTargets)
{
    auto button = controlDesk(1);
    auto ink = color("ink", qm::Color::rgb(0, 0, 1));
    auto drop = library()->addShadowWithName("drop", ink, 1, 2, 3, 1);
    drop->setUsage(4);
    // The states of a control are canvases looked up by name. The result is checked before use, as
    // a missing key would give a null pointer.
    const auto normal = button->specialCanvases().value("Normal");
    ASSERT_TRUE(normal);
    auto title = QMRectangle::rectangleWithCanvas(normal.get());
    title->setFrame(qm::Rect(0, 0, 40, 20));
    title->setText("OK");
    title->setFontColor(ink);
    title->setTextOuterShadow(drop);
    title->setFont(QMFont::systemFontWithName("boldSystemFont", QMFont::IOS));
    // The size does not appear as a number in the output: the system font at 18 is written with
    // UIFont.buttonFontSize.
    title->setFontSize(18);
    normal->rootGroup()->addGraphic(title);
    const QString text = implementation(kIOS, 0, 70);
    // The label's shadow is taken from the global shadow StyleKit.drop at run time, and its height
    // changes sign on the way.
    EXPECT_TRUE(text.contains("    // Extra Customization\n    control.titleLabel.font = [UIFont boldSystemFontOfSize: UIFont.buttonFontSize];\n"
                              "    control.titleLabel.shadowOffset = CGSizeMake(StyleKit.drop.shadowOffset.width, "
                              "-StyleKit.drop.shadowOffset.height);\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains(".offset.width"));

    // Image targets: an outlet collection, its setter, and released with the others.
    canvas->setUsage(2);
    // The new name shows up in all the generated parts: the outlet starTargets, the field
    // _starTargets and the method imageOfStar.
    canvas->setName("Star");
    const QString withTargets = implementation(kIOS, 0, 70);
    EXPECT_TRUE(withTargets.contains("    for (id target in self.starTargets)\n        [target setImage: StyleKit.imageOfStar];\n"))
        << withTargets.toStdString();
    EXPECT_TRUE(withTargets.contains("    [_starTargets release];\n")) << withTargets.toStdString();
    // The generator has no setter for selector 2 and writes a marker into the code instead of
    // failing. The marker is not valid Objective-C, and the compile test below searches for its
    // ending, CodeGenError.
    canvas->setImageCustomizationSelector(2);
    EXPECT_TRUE(implementation(kIOS, 1, 70).contains("[target !BadSetterCodeGenError! StyleKit.imageOfStar];"));
}

// A sample document with global items of each kind, a function variable two canvases call, text,
// gradient and image fills, image canvases and a control desk of each kind gives Stylebooks whose
// header and implementation compile against headers of the platform calls they may use.
TEST_F(QMCodeObjectiveCStylebookTest, SampleStylebooksCompile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("clang")).isEmpty())
        GTEST_SKIP() << "clang is not installed";
    auto ink = color("ink", qm::Color::rgb(0.1, 0.2, 0.7));
    ink->setUsage(4);
    auto paper = color("paper", qm::Color::rgb(1, 1, 0.9));
    auto fade = library()->addGradientWithName("fade", ink, paper);
    fade->setUsage(4);
    // This gradient has usage 0 while fade has 4, so the fills cover both a global gradient and
    // one that is not.
    auto local = library()->addGradientWithName("local", paper, ink);
    local->setUsage(0);
    auto drop = library()->addShadowWithName("drop", ink, 2, -2, 3, 1);
    drop->setUsage(4);
    auto logo = library()->addImageWithName("logo");
    logo->setUsage(4);
    auto size = library()->addVariableWithName("size", 0);
    size->setDoubleValue(20);
    size->setUsage(4);
    auto twice = variableWithText("twice", 14, "v * 2");
    twice->setUsage(0);
    // With size at 20, twice gives 40 and wide gives 44, so the first rectangle gets its width
    // from a call to a function variable.
    auto wide = variableWithText("wide", 13, "twice(size) + 4");
    wide->setUsage(0);

    // Puts three rectangles on a canvas: text over a gradient, text over an image, and a gradient
    // at an angle. An empty prefix gives the names x and xText, and "badge" gives badge and
    // badgeText.
    const auto shapes = [&](const std::shared_ptr<QMCanvas> &on, const QString &prefix) {
        auto x = QMRectangle::rectangleWithCanvas(on.get());
        x->setName(prefix.isEmpty() ? QStringLiteral("x") : prefix);
        x->setFrame(qm::Rect(0, 0, 40, 20));
        x->setFill(fade);
        x->setFillGradientType(2);
        // The quotes must be escaped in the generated literal, or it would end early and the file
        // would not compile.
        x->setText("Hello \"x\"");
        x->setFontColor(ink);
        x->setTextOuterShadow(drop);
        x->setVerticalAlignment(1);
        x->setTextInsetHorizontal(2);
        x->setFont(QMFont::fontWithFamily("Helvetica", "Bold", "Helvetica-Bold", QMFont::IOS));
        x->useVariable(wide, "displayWidth");
        on->rootGroup()->addGraphic(x);
        auto text = QMRectangle::rectangleWithCanvas(on.get());
        text->setName(prefix.isEmpty() ? QStringLiteral("xText") : prefix + QStringLiteral("Text"));
        text->setFrame(qm::Rect(0, 30, 40, 20));
        text->setFill(logo);
        text->setFillPatternType(1);
        text->setText("Bottom");
        text->setVerticalAlignment(2);
        text->setHorizontalAlignment(1);
        on->rootGroup()->addGraphic(text);
        auto angled = QMRectangle::rectangleWithCanvas(on.get());
        angled->setName(QStringLiteral("angled"));
        angled->setFrame(qm::Rect(50, 0, 40, 20));
        angled->setFill(local);
        angled->setFillGradientType(0);
        angled->setFillGradientAngle(30);
        on->rootGroup()->addGraphic(angled);
    };
    shapes(canvas, {});
    auto second = QMCanvas::canvasWithDesk(desk.get());
    desk->addCanvas(second);
    second->setName("Badge");
    second->setUsage(3);
    shapes(second, QStringLiteral("badge"));
    // The document makes these desks, so each has to be added to the list by hand for the
    // generator to see it.
    for (int control = 1; control <= 13; ++control) {
        auto made = document->addNewDeskForControl(control);
        desks.push_back(made);
        for (const auto &state : made->canvases()) {
            // The document names graphics apart; a new state canvas may still repeat a name.
            int index = 0;
            for (const auto &graphic : state->allNonHiddenGraphics())
                graphic->setName(QStringLiteral("part%1").arg(++index));
        }
        // This is a second pass so that the titles, added after the renaming, keep their name.
        // Only states whose usage has bit 2 get one, with the global shadow on its text.
        for (const auto &state : made->canvases())
            if (state->usage() & 2) {
                auto title = QMRectangle::rectangleWithCanvas(state.get());
                title->setName(QStringLiteral("title"));
                title->setFrame(qm::Rect(0, 0, 20, 10));
                title->setText("T");
                title->setFontColor(ink);
                title->setTextOuterShadow(drop);
                state->rootGroup()->addGraphic(title);
            }
    }

    // The versions cover both sides of the changes tested above: 60 and 70 on iOS, 79 and 100 on
    // OS X. The runtime flag makes clang treat the code as Apple's Objective-C, whatever system
    // the test runs on.
    const struct {
        int target, version;
        const char *header, *runtime;
    } rows[] = {{kIOS, 60, "UIKitStylebookSubset.h", "-fobjc-runtime=ios-7.0"},
                {kIOS, 70, "UIKitStylebookSubset.h", "-fobjc-runtime=ios-7.0"},
                {kOSX, 79, "AppKitStylebookSubset.h", "-fobjc-runtime=macosx"},
                {kOSX, 100, "AppKitStylebookSubset.h", "-fobjc-runtime=macosx"}};
    for (const auto &row : rows)
        for (int memoryManagement : {0, 1}) {
            const auto [header, text] = files(row.target, memoryManagement, row.version);
            ASSERT_FALSE(header.isEmpty());
            EXPECT_FALSE(text.contains("CodeGenError")) << text.toStdString();
            // Each round gets its own directory, deleted at the end of the round, so no generated
            // file is left over for the next variant.
            QTemporaryDir dir;
            QDir(dir.path()).mkpath("Foundation");
            QDir(dir.path()).mkpath("UIKit");
            QDir(dir.path()).mkpath("Cocoa");
            // A failed assertion in here leaves only the lambda, so the round goes on with the
            // file missing. The file is closed when the lambda returns, which is before clang
            // reads it.
            const auto write = [&](const QString &name, const QString &content) {
                QFile file(dir.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(content.toUtf8());
            };
            // These small headers take the place of the platform's umbrella headers and forward to
            // the test's own subsets, so no Apple SDK is needed.
            write("Foundation/Foundation.h", "#include \"FoundationSubset.h\"\n");
            write("UIKit/UIKit.h", "#include \"UIKitStylebookSubset.h\"\n");
            write("Cocoa/Cocoa.h", "#include \"AppKitStylebookSubset.h\"\n");
            write("StyleKit.h", header);
            write("StyleKit.m", text);
            QProcess clang;
            // Only syntax and types are checked, and nothing is linked. The three -Werror options
            // make a call to an undeclared function, an unknown method or a wrong pointer type
            // fail the run and not just warn. Drawing handlers need -fblocks where blocks are off
            // by default.
            QStringList arguments = {"-fsyntax-only", "-x", "objective-c", "-fblocks", "-Werror=implicit-function-declaration",
                                     "-Werror=objc-method-access", "-Werror=incompatible-pointer-types",
                                     "-I" + dir.path(), "-I" QM_SOURCE_DIR "/tests/codegen/objc/headers",
                                     QString::fromLatin1(row.runtime), dir.filePath("StyleKit.m")};
            // The flag must match the option: ARC refuses the retain and release calls of the
            // manual code.
            if (memoryManagement == 1)
                arguments << "-fobjc-arc";
            clang.start("clang", arguments);
            // The wait is limited to 60 seconds. It also returns false if clang could not be
            // started, and the test stops there since there is no exit code to read.
            ASSERT_TRUE(clang.waitForFinished(60000));
            EXPECT_EQ(clang.exitCode(), 0) << row.version << " " << memoryManagement << "\n"
                                           << clang.readAllStandardError().toStdString() << header.toStdString()
                                           << text.toStdString();
            // A second, independent parse, done only where the parser is available; without it the
            // clang result stands alone.
            if (objctest::haveTreeSitter()) {
                EXPECT_EQ(objctest::treeSitterErrors(header), "") << row.version << " " << memoryManagement << " header";
                EXPECT_EQ(objctest::treeSitterErrors(text), "") << row.version << " " << memoryManagement;
            }
        }
}

} // namespace
