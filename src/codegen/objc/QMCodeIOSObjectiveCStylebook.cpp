/*
 * Writes the iOS parts of a Stylebook class as Objective-C text: support classes, image methods,
 * and code that styles UIKit controls from the canvases of a desk. A control desk yields a class
 * method applyStyleTo… and an outlet collection whose setter calls that method for every control
 * in it; image canvases yield a similar Targets collection. The pieces are written by separate
 * methods and meet only through the names they spell, so those names must be built alike
 * everywhere. Output is appended in order under a shared indentation, and isARC() selects the
 * memory management code in each piece, so setters, cached images and dealloc have to stay in
 * step.
 */
#include "codegen/objc/QMCodeIOSObjectiveCStylebook.h"

#include "codegen/core/QMCodeProcedural.h"
#include "codegen/core/QMCodeProcedural_Color.h"
#include "codegen/core/QMCodeProcedural_Font.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "codegen/objc/QMCodeObjectiveC.h"
#include "document/QMCanvas.h"
#include "document/QMDesk.h"
#include "foundation/StringAdditions.h"
#include "graphics/QMPathGraphic.h"
#include "graphics/QMSymbolParameter.h"
#include "library/QMColor.h"
#include "library/QMFont.h"
#include "library/QMShadow.h"

namespace {

// The image lines of each control kind, in the order they are written.
struct ImageLine {
    // An initializer_list does not own its numbers. They last here because the rows are
    // initialised in place in a namespace-scope array; a list copied out of a temporary row would
    // be left dangling.
    std::initializer_list<int> kinds;
    const char *format; // "%1" the image of the state
    // Key of a canvas in the desk's specialCanvases, matched as spelled, so a changed character
    // silently drops the line from the output.
    const char *state;
};

// A row is written only when the desk has a canvas for its state: a desk of kind 3 with just a
// "Progress" canvas gets the progressImage line and no trackImage line. The same state name may
// serve several kinds with different calls, as "Normal / Normal" does for kinds 6 and 11.
const ImageLine kImageLines[] = {
    {{1}, "[control setBackgroundImage: %1 forState: UIControlStateNormal];", "Normal"},
    {{1}, "[control setBackgroundImage: %1 forState: UIControlStateHighlighted];", "Highlighted"},
    {{1}, "[control setBackgroundImage: %1 forState: UIControlStateSelected];", "Selected"},
    {{3}, "control.progressImage = %1;", "Progress"},
    {{3}, "control.trackImage = %1;", "Track"},
    {{4}, "control.onImage = %1;", "On"},
    {{4}, "control.offImage = %1;", "Off"},
    {{5}, "[control setMinimumTrackImage: %1 forState: UIControlStateNormal];", "Track Minimum"},
    {{5}, "[control setMaximumTrackImage: %1 forState: UIControlStateNormal];", "Track Maximum"},
    {{5}, "[control setThumbImage: %1 forState: UIControlStateNormal];", "Thumb Normal"},
    {{5}, "[control setThumbImage: %1 forState: UIControlStateHighlighted];", "Thumb Highlighted"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];", "Selected / Normal"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];", "Normal / Normal"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateSelected barMetrics: UIBarMetricsDefault];", "Normal / Selected"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];", "Selected / Highlighted"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];", "Normal / Highlighted"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateHighlighted rightSegmentState: UIControlStateSelected barMetrics: UIBarMetricsDefault];", "Highlighted / Selected"},
    {{6}, "[control setDividerImage: %1 forLeftSegmentState: UIControlStateHighlighted rightSegmentState: UIControlStateNormal barMetrics: UIBarMetricsDefault];", "Highlighted / Normal"},
    {{6, 12, 13}, "[control setBackgroundImage: %1 forState: UIControlStateNormal barMetrics: UIBarMetricsDefault];", "Normal"},
    {{6, 12, 13}, "[control setBackgroundImage: %1 forState: UIControlStateHighlighted barMetrics: UIBarMetricsDefault];", "Highlighted"},
    {{6}, "[control setBackgroundImage: %1 forState: UIControlStateSelected barMetrics: UIBarMetricsDefault];", "Selected"},
    {{7}, "control.background = %1;", "Normal"},
    {{7}, "control.disabledBackground = %1;", "Disabled"},
    {{8}, "[control setBackgroundImage: %1 forToolbarPosition: UIBarPositionAny barMetrics: UIBarMetricsDefault];", "Background"},
    {{8}, "[control setShadowImage: %1 forToolbarPosition: UIBarPositionAny];", "Background Shadow"},
    {{9}, "control.backgroundImage = %1;", "Background"},
    {{9}, "control.shadowImage = %1;", "Background Shadow"},
    {{9}, "control.selectionIndicatorImage = %1;", "Selection Indicator"},
    {{10}, "[control setBackgroundImage: %1 forBarMetrics: UIBarMetricsDefault];", "Background"},
    {{10}, "control.shadowImage = %1;", "Background Shadow"},
    {{10}, "control.backIndicatorImage = %1;", "Back Indicator"},
    {{10}, "control.backIndicatorTransitionMaskImage = %1;", "Back Indicator Mask"},
    {{11}, "[control setBackgroundImage: %1 forBarPosition: UIBarPositionAny barMetrics: UIBarMetricsDefault];", "Background"},
    {{11}, "control.scopeBarBackgroundImage = %1;", "Scope Bar Background"},
    {{11}, "[control setSearchFieldBackgroundImage: %1 forState: UIControlStateNormal];", "Search Field Background"},
    {{11}, "[control setScopeBarButtonBackgroundImage: %1 forState: UIControlStateNormal];", "Scope Button - Normal"},
    {{11}, "[control setScopeBarButtonBackgroundImage: %1 forState: UIControlStateSelected];", "Scope Button - Selected"},
    {{11}, "[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateNormal];", "Normal / Normal"},
    {{11}, "[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateNormal rightSegmentState: UIControlStateSelected];", "Normal / Selected"},
    {{11}, "[control setScopeBarButtonDividerImage: %1 forLeftSegmentState: UIControlStateSelected rightSegmentState: UIControlStateNormal];", "Selected / Normal"},
};

// Title attributes: the state whose text styles them and the canvas whose generator writes them.
struct TitleLine {
    std::initializer_list<int> kinds;
    const char *format;
    const char *state;
    // The canvas whose code object turns fonts, colours and shadows into expressions. It can
    // differ from the styled state: for kind 6, the "Highlighted" row takes its text from
    // "Highlighted" but its expressions from the code of "Normal", and is left out if either is
    // missing.
    const char *generatorState;
};

const TitleLine kTitleLines[] = {
    {{6}, "[control setTitleTextAttributes: %1 forState: UIControlStateNormal];", "Normal", "Normal"},
    {{6}, "[control setTitleTextAttributes: %1 forState: UIControlStateSelected];", "Selected", "Normal"},
    {{6}, "[control setTitleTextAttributes: %1 forState: UIControlStateHighlighted];", "Highlighted", "Normal"},
    {{10}, "control.titleTextAttributes = %1;", "Background", "Background"},
    {{11}, "[control setScopeBarButtonTitleTextAttributes: %1 forState: UIControlStateNormal];", "Scope Button - Normal", "Scope Button - Normal"},
    {{11}, "[control setScopeBarButtonTitleTextAttributes: %1 forState: UIControlStateSelected];", "Scope Button - Selected", "Scope Button - Normal"},
    {{12, 13}, "[control setTitleTextAttributes: %1 forState: UIControlStateNormal];", "Normal", "Normal"},
    {{12, 13}, "[control setTitleTextAttributes: %1 forState: UIControlStateHighlighted];", "Highlighted", "Highlighted"},
};

bool hasKind(std::initializer_list<int> kinds, int kind)
{
    for (int k : kinds)
        if (k == kind)
            return true;
    return false;
}

std::shared_ptr<QMCanvas> stateCanvas(QMDesk &desk, const char *state)
{
    // get returns a pointer to the stored entry, or null when the desk has no such state. The
    // shared pointer is copied out, so the caller keeps the canvas alive while using it.
    const std::shared_ptr<QMCanvas> *canvas = desk.specialCanvases().get(QString::fromLatin1(state));
    return canvas ? *canvas : nullptr;
}

QMPathGraphic *textOfState(QMDesk &desk, const char *state)
{
    // Gives null when the state has no canvas, when the canvas has no text graphic, or when the
    // topmost one is not a path graphic. The result is a borrowed pointer: the local shared
    // pointers end here, so it relies on the desk's canvas to keep the graphic.
    const auto canvas = stateCanvas(desk, state);
    return canvas ? dynamic_cast<QMPathGraphic *>(canvas->topmostGraphicWithTextContent().get()) : nullptr;
}

QString deskName(const QMDesk &desk)
{
    return qm::identifierString(desk.name());
}

QString pluralName(const QMDesk &desk)
{
    // This one string names the outlet property, its instance variable, its setter and the entry
    // released in dealloc, so those places all call this helper.
    return qm::pluralizedString(deskName(desk));
}

QString targetsName(const QMCanvas &canvas)
{
    // Built from the canvas's name, while the image calls use canvas.identifier(). A name that
    // becomes "icon" gives the property iconTargets and the setter setIconTargets.
    return qm::identifierString(canvas.name()) + QStringLiteral("Targets");
}

} // namespace

// The 2 handed to the base equals QMCodeIOSObjectiveC::kTarget, the number under which install
// registers this class.
QMCodeIOSObjectiveCStylebook::QMCodeIOSObjectiveCStylebook(const Arguments &arguments, int memoryManagement,
                                                           int iosVersion)
    : QMCodeObjectiveCStylebook(arguments, 2)
{
    setIosVersion(iosVersion);
    setMemoryManagement(memoryManagement);
}

std::shared_ptr<QMCodeIOSObjectiveCStylebook> QMCodeIOSObjectiveCStylebook::stylebookCodeWithIdentifier(
    const QString &identifier, const QString &projectName, const QString &authorName, const QString &companyName,
    const Desks &desks, const std::shared_ptr<QMLibrary> &library, int memoryManagement, int iosVersion)
{
    // Arguments is filled by position and begins with four strings, so two of them swapped would
    // still compile. The order must follow the member order of Arguments.
    return std::make_shared<QMCodeIOSObjectiveCStylebook>(
        Arguments{identifier, projectName, authorName, companyName, desks, library}, memoryManagement, iosVersion);
}

// ---- Support classes ----------------------------------------------------------------------------

QString QMCodeIOSObjectiveCStylebook::gradientClassCode()
{
    // The names used by the text below are recorded here and in the second list before the return.
    // A name newly added to the text belongs in one of them.
    addIdentifiers({"_CGGradient", "initWithColors", "gradientWithColors", "gradientWithStartingColor", "locations",
                    "startingColor", "endingColor", "colors", "cgColors", "atLocations"});
    // Indents by a level counted by hand, four spaces each, instead of through indent() and
    // dedent(), so the levels below must follow the braces of the emitted code.
    const auto at = [&](int level, const char *text) {
        return QString(level * 4, QLatin1Char(' ')) + line(QString::fromLatin1(text));
    };
    QString text;
    // The emitted class writes no getter. The compiler synthesises the CGGradient property
    // declared in classHeaderCode and uses the instance variable named like the property with a
    // leading underscore, so neither name can change alone.
    text += at(0, "@interface QKGradient ()") + at(0, "{") + at(1, "CGGradientRef _CGGradient;") + at(0, "}") + at(0, "@end");
    text += blankLine();
    text += at(0, "@implementation QKGradient") + blankLine();
    text += at(0, "- (instancetype)initWithColors: (NSArray*)colors locations: (const CGFloat*)locations") + at(0, "{");
    text += at(1, "self = super.init;") + at(1, "if (self)") + at(1, "{");
    text += at(2, "CGColorSpaceRef colorSpace = CGColorSpaceCreateDeviceRGB();");
    text += at(2, "NSMutableArray* cgColors = NSMutableArray.array;");
    // An NSArray holds objects, so the loop gathers each UIColor's CGColor with a cast to id;
    // CGGradientCreateWithColors expects an array of CGColor values.
    text += at(2, "for (UIColor* color in colors)");
    text += at(3, "[cgColors addObject: (id)color.CGColor];") + blankLine();
    // The bridge cast compiles under either memory management.
    text += at(2, "_CGGradient = CGGradientCreateWithColors(colorSpace, (__bridge CFArrayRef)cgColors, locations);");
    // The colour space comes from a Create function and is therefore owned here. ARC does not
    // manage Core Graphics references, so this release is written in both modes.
    text += at(2, "CGColorSpaceRelease(colorSpace);");
    text += at(1, "}") + at(1, "return self;") + at(0, "}") + blankLine();
    // The factory methods return an object the caller does not own. Under manual memory management
    // that takes an autorelease, which ARC does not allow in source code, hence two versions of
    // each return line.
    const bool arc = isARC();
    text += at(0, "+ (instancetype)gradientWithColors: (NSArray*)colors locations: (const CGFloat*)locations") + at(0, "{");
    text += at(1, arc ? "return [self.alloc initWithColors: colors locations: locations];"
                      : "return [[self.alloc initWithColors: colors locations: locations] autorelease];");
    text += at(0, "}") + blankLine();
    text += at(0, "+ (instancetype)gradientWithStartingColor: (UIColor*)startingColor endingColor: (UIColor*)endingColor")
            + at(0, "{");
    // Two colours need two locations: the starting colour sits at 0 and the ending colour at 1.
    text += at(1, "CGFloat locations[] = {0, 1};");
    text += at(1, arc ? "return [self.alloc initWithColors: @[startingColor, endingColor] locations: locations];"
                      : "return [[self.alloc initWithColors: @[startingColor, endingColor] locations: locations] autorelease];");
    text += at(0, "}") + blankLine();
    // The gradient is released in both modes because ARC leaves Core Graphics references alone.
    // The call to super is required under manual memory management and is an error under ARC.
    text += at(0, "- (void)dealloc") + at(0, "{") + at(1, "CGGradientRelease(_CGGradient);");
    if (!arc)
        text += at(1, "[super dealloc];");
    text += at(0, "}") + blankLine();
    text += at(0, "@end");
    addIdentifiers({"dealloc", "colorSpace", "color"});
    return text;
}

QString QMCodeIOSObjectiveCStylebook::colorBlendCategoryCode()
{
    const auto at = [&](int level, const char *text) {
        return QString(level * 4, QLatin1Char(' ')) + line(QString::fromLatin1(text));
    };
    QString text = at(0, "@implementation UIColor (QuillmarkAdditions)") + blankLine();
    text += at(0, "- (UIColor*)blendedColorWithFraction: (CGFloat)fraction ofColor: (UIColor*)color2") + at(0, "{");
    text += at(1, "UIColor* color1 = self;") + blankLine();
    // The zeros matter: getRed:green:blue:alpha: leaves its outputs untouched when it cannot
    // convert a colour, and the blend would then read uninitialised values.
    text += at(1, "CGFloat r1 = 0, g1 = 0, b1 = 0, a1 = 0;") + at(1, "CGFloat r2 = 0, g2 = 0, b2 = 0, a2 = 0;");
    text += blankLine() + blankLine();
    text += at(1, "[color1 getRed: &r1 green: &g1 blue: &b1 alpha: &a1];");
    text += at(1, "[color2 getRed: &r2 green: &g2 blue: &b2 alpha: &a2];") + blankLine();
    // Linear mix per component: with r1 = 1, r2 = 0 and a fraction of 0.25, r is 1 * 0.75 + 0 *
    // 0.25 = 0.75. A fraction of 0 gives the receiver's components and 1 gives those of color2.
    text += at(1, "CGFloat r = r1 * (1 - fraction) + r2 * fraction;");
    text += at(1, "CGFloat g = g1 * (1 - fraction) + g2 * fraction;");
    text += at(1, "CGFloat b = b1 * (1 - fraction) + b2 * fraction;");
    text += at(1, "CGFloat a = a1 * (1 - fraction) + a2 * fraction;") + blankLine();
    text += at(1, "return [UIColor colorWithRed: r green: g blue: b alpha: a];");
    text += at(0, "}") + blankLine() + at(0, "@end");
    addIdentifiers({"blendedColorWithFraction", "ofColor", "r", "g", "b", "a", "r1", "g1", "b1", "a1", "r2", "g2", "b2",
                    "a2", "fraction", "color1", "color2"});
    return text;
}

QString QMCodeIOSObjectiveCStylebook::classHeaderCode()
{
    QString text;
    // The three conditions here must be the ones supportCode tests, in step with it: an interface
    // without its implementation, or the reverse, would break the generated class.
    if (needsGradientClass()) {
        text += QStringLiteral("\n\n\n");
        text += line(QStringLiteral("@interface QKGradient : NSObject"));
        text += line(QStringLiteral("@property(nonatomic, readonly) CGGradientRef CGGradient;"));
        // Repeats the property's getter to attach the attribute. It tells ARC that the returned
        // reference lives only as long as the gradient object, so ARC does not release the object
        // while the reference is still in use.
        text += line(QStringLiteral("- (CGGradientRef)CGGradient NS_RETURNS_INNER_POINTER;")) + blankLine();
        text += line(QStringLiteral("+ (instancetype)gradientWithColors: (NSArray*)colors locations: (const CGFloat*)locations;"));
        text += line(QStringLiteral("+ (instancetype)gradientWithStartingColor: (UIColor*)startingColor endingColor: "
                                    "(UIColor*)endingColor;"));
        text += blankLine() + line(QStringLiteral("@end"));
    }
    if (needsShadowCategory()) {
        text += QStringLiteral("\n\n\n");
        text += line(QStringLiteral("@interface NSShadow (QuillmarkAdditions)")) + blankLine();
        text += line(QStringLiteral("+ (instancetype)shadowWithColor: (UIColor*)color offset: (CGSize)offset blurRadius: "
                                    "(CGFloat)blurRadius;"));
        text += line(QStringLiteral("- (void)set;")) + blankLine() + line(QStringLiteral("@end"));
    }
    if (needsColorBlendCategory()) {
        text += QStringLiteral("\n\n\n");
        text += line(QStringLiteral("@interface UIColor (QuillmarkAdditions)")) + blankLine();
        text += line(QStringLiteral("- (UIColor*)blendedColorWithFraction: (CGFloat)fraction ofColor: (UIColor*)color;"));
        text += blankLine() + line(QStringLiteral("@end"));
    }
    return text;
}

QString QMCodeIOSObjectiveCStylebook::supportCode()
{
    // Holds the implementations for the interfaces of classHeaderCode, in the same order:
    // gradient, shadow, colour blend. With no need set, the result is an empty string.
    QString text;
    if (needsGradientClass())
        text += QStringLiteral("\n\n\n") + gradientClassCode();
    if (needsShadowCategory())
        text += QStringLiteral("\n\n\n") + shadowCategoryCode();
    if (needsColorBlendCategory())
        text += QStringLiteral("\n\n\n") + colorBlendCategoryCode();
    return text;
}

// ---- Image methods --------------------------------------------------------------------------------

QString QMCodeIOSObjectiveCStylebook::declarationOfGeneratedImageGetter(QMCanvas &canvas)
{
    // Without a code object for the canvas there is no drawing call to write, so the method
    // contributes nothing.
    QMCodeProcedural *code = codeOfCanvas(canvas);
    if (!code)
        return {};
    // Filled in by imageMethodPrefix. When the image method takes parameters, its result depends
    // on them and goes into a local variable; otherwise it goes into the cache variable.
    bool parameters = false;
    // The prefix leaves the method body open and indented: the dedent and closing brace near the
    // end have no opening counterpart in this method.
    QString text = imageMethodPrefix(canvas, QStringLiteral("UIImage"), parameters);
    const QString method = imageMethodName(canvas);
    const QString cache = QLatin1Char('_') + method;
    const auto P = [](double value) { return QMCodeProcedural::prettyFloat2(value); };
    // With a symbol frame, the size is an expression on the frame parameter, so the image follows
    // the argument at run time. Otherwise the control rectangle's size is written as constants. In
    // both calls NO keeps transparency and a scale of 0 means the scale of the device's main
    // screen.
    if (canvas.hasSymbolFrame()) {
        text += line(QStringLiteral("UIGraphicsBeginImageContextWithOptions(%1, NO, 0.0f);")
                         .arg(code->sizeRectAccessorFromExpression(canvas.symbolFrameParameter()->identifier())));
    } else {
        const qm::Rect rect = canvas.controlRectInRootGroupSpace();
        text += line(QStringLiteral("UIGraphicsBeginImageContextWithOptions(CGSizeMake(%1, %2), NO, 0.0f);")
                         .arg(P(rect.size.width), P(rect.size.height)));
    }
    text += drawingCallLine(canvas);
    // The expression grows from the inside out: the plain image, then the call for caps around it,
    // then the call for the rendering mode around that. Each wrapper is added only when the canvas
    // asks for it, so a canvas without caps or rendering mode keeps the bare function call.
    QString image = QStringLiteral("UIGraphicsGetImageFromCurrentImageContext()");
    // The insets are passed in the order UIEdgeInsetsMake takes them: top, left, bottom, right.
    // Resizing mode 0 tiles and any other value stretches.
    if (!canvas.hasZeroCaps())
        image = QStringLiteral("[%1 resizableImageWithCapInsets: UIEdgeInsetsMake(%2, %3, %4, %5) resizingMode: %6]")
                    .arg(image, P(canvas.capTopEffectivePosition()), P(canvas.capLeftEffectivePosition()),
                         P(canvas.capBottomEffectivePosition()), P(canvas.capRightEffectivePosition()),
                         canvas.resizingMode() == 0 ? QStringLiteral("UIImageResizingModeTile")
                                                    : QStringLiteral("UIImageResizingModeStretch"));
    // UIImage gained imageWithRenderingMode: in iOS 7, so smaller version values leave the call
    // out. Mode 0 also leaves it out, 2 selects the template mode and other values select the
    // original mode.
    if (canvas.imageRenderingMode() != 0 && m_iosVersion >= 70)
        image = QStringLiteral("[%1 imageWithRenderingMode: %2]")
                    .arg(image, canvas.imageRenderingMode() == 2 ? QStringLiteral("UIImageRenderingModeAlwaysTemplate")
                                                                 : QStringLiteral("UIImageRenderingModeAlwaysOriginal"));
    // The image function returns an object the method does not own, so a cached image needs a
    // retain under manual memory management to outlive the call. For a method imageOfIcon without
    // parameters the line starts with "_imageOfIcon =" and ends in ".retain;"; with parameters it
    // starts with "UIImage* imageOfIcon =" and has no retain.
    text += line(QStringLiteral("%1 = %2%3;")
                     .arg(parameters ? QStringLiteral("UIImage* ") + method : cache, image,
                          !parameters && !isARC() ? QStringLiteral(".retain") : QString()));
    // Has to come after the assignment, because the image can be read only while its context is
    // the current one.
    text += line(QStringLiteral("UIGraphicsEndImageContext();"));
    text += blankLine();
    text += line(QStringLiteral("return %1;").arg(parameters ? method : cache));
    dedent();
    text += line(QStringLiteral("}"));
    return text + blankLine();
}

// ---- Control customization ------------------------------------------------------------------------

QString QMCodeIOSObjectiveCStylebook::publicControlsCustomizationOutlets()
{
    // Both words make the property own its array; "retain" is the spelling for manual memory
    // management and agrees with the retain that assignmentLines writes in the setter.
    const QString ownership = isARC() ? QStringLiteral("strong") : QStringLiteral("retain");
    QString text;
    for (const auto &desk : controlDesks()) {
        const QString plural = pluralName(*desk);
        text += line(QStringLiteral("@property(%1, nonatomic) IBOutletCollection(%2) NSArray* %3;")
                         .arg(ownership, QMDesk::classStringFromControl(desk->control()), plural));
        addIdentifier(plural);
    }
    // These collections are typed NSObject because a target may be of any class that has the image
    // setter, while a control desk's collection names its control class.
    for (const auto &canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = targetsName(*canvas);
        text += line(QStringLiteral("@property(%1, nonatomic) IBOutletCollection(NSObject) NSArray* %2;").arg(ownership, targets));
        addIdentifier(targets);
    }
    return text;
}

QString QMCodeIOSObjectiveCStylebook::publicCustomizationMethods()
{
    QString text;
    // The method name is put together in the same way in customizationDeclarations, which defines
    // it, and in customizationInfrastructureDeclarations, which calls it. Changing one means
    // changing all three.
    for (const auto &desk : controlDesks())
        text += line(QStringLiteral("+ (void)applyStyleTo%1: (%2*)control;")
                         .arg(qm::stringWithCapitalizedFirstChar(deskName(*desk)),
                              QMDesk::classStringFromControl(desk->control())));
    return text;
}

QString QMCodeIOSObjectiveCStylebook::imageOfState(QMDesk &desk, const char *state) const
{
    // An empty result means the desk has no canvas for the state, and callers leave their line out
    // on it. Otherwise the text calls the canvas's image method on the Stylebook class, such as
    // "Kit.imageOfIcon" for a Stylebook "Kit" and a canvas "icon".
    const auto canvas = stateCanvas(desk, state);
    if (!canvas)
        return {};
    return QStringLiteral("%1.imageOf%2").arg(identifier(), qm::stringWithCapitalizedFirstChar(canvas->identifier()));
}

QString QMCodeIOSObjectiveCStylebook::fontExpression(QMGraphic &text, QMCodeProcedural &code) const
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&text);
    QMFont *font = shape ? shape->font().get() : nullptr;
    const auto *cls = font ? code.codeGenClassOfObject<QMCodeProcedural_Font>(font) : nullptr;
    // The text returned when there is no font, or no generator class for it, is not valid
    // Objective-C, so the gap shows up as a compile error in the generated code.
    if (!cls)
        return QStringLiteral("!UsageExpressionForFontSizeCodeGenError!");
    return cls->usageExpressionForSizeExpression(QMCodeProcedural::prettyFloat2(shape->fontSize()), *font, code);
}

QString QMCodeIOSObjectiveCStylebook::colorExpression(const QMLibraryItemPtr &item, QMCodeProcedural &code) const
{
    auto *color = dynamic_cast<QMColor *>(item.get());
    // A missing item, or one that is not a plain colour, falls back to black, so the emitted line
    // still compiles.
    if (!color)
        return QStringLiteral("UIColor.blackColor");
    const QMCodeProcedural_Color &cls = QMCodeProcedural_Color::classOfColor(*color, code);
    // Stylebook and system colours are referred to by their usage expression. Other colours are
    // written out in place, because the applyStyleTo… methods declare no colour variables that
    // could be named.
    if (color->usage() == QMLibraryItemUsageStylebook || color->isSystem())
        return cls.usageExpressionOfColor(*color, nullptr, code);
    return cls.colorExpressionOfColor(*color, code);
}

QString QMCodeIOSObjectiveCStylebook::textStyleDictionaryForTextGraphic(QMGraphic &text, QMCodeProcedural &code)
{
    auto *shape = dynamic_cast<QMPathGraphic *>(&text);
    if (!shape)
        return {};
    QString result = QStringLiteral("@{");
    result += line(QStringLiteral("NSForegroundColorAttributeName: %1,").arg(colorExpression(shape->fontColor(), code)));
    result += line(QStringLiteral("NSFontAttributeName: %1,").arg(fontExpression(text, code)));
    if (QMShadow *shadow = QMCodeObjectiveC::shadowOrNull(shape->textOuterShadow())) {
        // A Stylebook shadow is read through its expression at run time, so the minus sign goes
        // into the emitted code. Any other shadow has its numbers written directly, negated here:
        // an offset of x 1 and y -2 becomes UIOffsetMake with 1 and 2. The vertical direction is
        // flipped in both branches.
        if (shadow->usage() == QMLibraryItemUsageStylebook) {
            const auto *cls = code.codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow);
            const QString name = cls ? cls->usageExpressionOfShadow(*shadow, nullptr, code) : shadow->identifier();
            // NSShadow's property is shadowOffset.
            result += line(QStringLiteral("UITextAttributeTextShadowOffset: [NSValue valueWithUIOffset: "
                                          "UIOffsetMake(%1.shadowOffset.width, -%1.shadowOffset.height)],")
                               .arg(name));
        } else {
            result += line(QStringLiteral("UITextAttributeTextShadowOffset: [NSValue valueWithUIOffset: UIOffsetMake(%1, %2)],")
                               .arg(QMCodeProcedural::prettyFloat2(shadow->xOffset()),
                                    QMCodeProcedural::prettyFloat2(-shadow->yOffset())));
        }
        result += line(QStringLiteral("UITextAttributeTextShadowColor: %1,").arg(colorExpression(shadow->color(), code)));
    }
    // Drops the last character of the text so far, so that the closing brace follows the last
    // entry on the same line.
    result.chop(1);
    return result + QLatin1Char('}');
}

QString QMCodeIOSObjectiveCStylebook::controlLines(QMDesk &desk)
{
    // Writes the body of one applyStyleTo… method. The sequence is fixed: border style, image
    // lines, fonts and colours, title attributes, search icon. Parts whose canvas, text or code
    // object is missing are skipped, so a sparse desk gives a short or even empty body.
    const int kind = desk.control();
    QString text;
    // A text field with the rounded border style ignores its background image, so the border is
    // switched off before the image lines of kind 7.
    if (kind == 7) {
        text += line(QStringLiteral("// Extra Customization"));
        text += line(QStringLiteral("control.borderStyle = UITextBorderStyleNone;"));
    }
    for (const ImageLine &entry : kImageLines)
        if (hasKind(entry.kinds, kind)) {
            const QString image = imageOfState(desk, entry.state);
            if (!image.isEmpty())
                text += line(QString::fromLatin1(entry.format).arg(image));
        }
    // The code object of the "Normal" canvas supplies the expressions for the other states'
    // colours in the button section too, so without it that section is left out.
    const auto normalCanvas = stateCanvas(desk, "Normal");
    QMCodeProcedural *normalCode = normalCanvas ? codeOfCanvas(*normalCanvas) : nullptr;
    if (kind == 1 && normalCode) {
        if (QMPathGraphic *normal = textOfState(desk, "Normal")) {
            text += blankLine();
            text += line(QStringLiteral("// Extra Customization"));
            // A button's title label has one font and one shadow offset for its states, so both
            // come from the "Normal" text; colours can be set per state.
            text += line(QStringLiteral("control.titleLabel.font = %1;").arg(fontExpression(*normal, *normalCode)));
            QMShadow *shadow = QMCodeObjectiveC::shadowOrNull(normal->textOuterShadow());
            if (shadow) {
                // Same split and same vertical flip as in textStyleDictionaryForTextGraphic, here
                // as a CGSize for the label.
                if (shadow->usage() == QMLibraryItemUsageStylebook) {
                    const auto *cls = normalCode->codeGenClassOfObject<QMCodeProcedural_Shadow>(shadow);
                    const QString name = cls ? cls->usageExpressionOfShadow(*shadow, nullptr, *normalCode) : shadow->identifier();
                    text += line(QStringLiteral("control.titleLabel.shadowOffset = CGSizeMake(%1.shadowOffset.width, "
                                                "-%1.shadowOffset.height);")
                                     .arg(name));
                } else {
                    text += line(QStringLiteral("control.titleLabel.shadowOffset = CGSizeMake(%1, %2);")
                                     .arg(QMCodeProcedural::prettyFloat2(shadow->xOffset()),
                                          QMCodeProcedural::prettyFloat2(-shadow->yOffset())));
                }
                text += line(QStringLiteral("[control setTitleShadowColor: %1 forState: UIControlStateNormal];")
                                 .arg(colorExpression(shadow->color(), *normalCode)));
            }
            text += line(QStringLiteral("[control setTitleColor: %1 forState: UIControlStateNormal];")
                             .arg(colorExpression(normal->fontColor(), *normalCode)));
            // UIButton falls back to the normal state's colours for a state that has none of its
            // own, so these lines are written only where a state differs from "Normal".
            for (const char *state : {"Selected", "Highlighted"}) {
                QMPathGraphic *other = textOfState(desk, state);
                if (!other)
                    continue;
                const QString constant = QStringLiteral("UIControlState") + QString::fromLatin1(state);
                QMShadow *otherShadow = QMCodeObjectiveC::shadowOrNull(other->textOuterShadow());
                // Compares the shadow objects, not their values: a state sharing the "Normal"
                // shadow adds no line, while a separate shadow that looks the same does. If
                // "Normal" has no shadow, the state's own shadow colour is still written.
                if (otherShadow && otherShadow != shadow)
                    text += line(QStringLiteral("[control setTitleShadowColor: %1 forState: %2];")
                                     .arg(colorExpression(otherShadow->color(), *normalCode), constant));
                if (other->fontColor() != normal->fontColor())
                    text += line(QStringLiteral("[control setTitleColor: %1 forState: %2];")
                                     .arg(colorExpression(other->fontColor(), *normalCode), constant));
            }
        }
    }
    // A text field has a single font and text colour, so only the "Normal" text is consulted.
    if (kind == 7 && normalCode)
        if (QMPathGraphic *normal = textOfState(desk, "Normal")) {
            text += blankLine();
            text += line(QStringLiteral("// Extra Customization"));
            text += line(QStringLiteral("control.font = %1;").arg(fontExpression(*normal, *normalCode)));
            text += line(QStringLiteral("control.textColor = %1;").arg(colorExpression(normal->fontColor(), *normalCode)));
        }
    for (const TitleLine &entry : kTitleLines) {
        if (!hasKind(entry.kinds, kind))
            continue;
        QMPathGraphic *styled = textOfState(desk, entry.state);
        const auto generatorCanvas = stateCanvas(desk, entry.generatorState);
        QMCodeProcedural *code = generatorCanvas ? codeOfCanvas(*generatorCanvas) : nullptr;
        // Needs both the styled text and the code object. The whole attribute dictionary is built
        // first and then placed into the row's setter line.
        if (styled && code)
            text += line(QString::fromLatin1(entry.format).arg(textStyleDictionaryForTextGraphic(*styled, *code)));
    }
    // The search icon stands outside kImageLines, so its line comes after the title attributes
    // instead of among the images. It too is left out when the desk lacks the canvas.
    if (kind == 11) {
        const QString image = imageOfState(desk, "Search Icon - Normal");
        if (!image.isEmpty())
            text += line(QStringLiteral("[control setImage: %1 forSearchBarIcon: UISearchBarIconSearch state: "
                                        "UIControlStateNormal];")
                             .arg(image));
    }
    return text;
}

QString QMCodeIOSObjectiveCStylebook::customizationDeclarations()
{
    QString text;
    for (const auto &desk : controlDesks()) {
        text += blankLine();
        text += line(QStringLiteral("+ (void)applyStyleTo%1: (%2*)control")
                         .arg(qm::stringWithCapitalizedFirstChar(deskName(*desk)),
                              QMDesk::classStringFromControl(desk->control())));
        text += line(QStringLiteral("{"));
        // Makes controlLines indent its output as the method's body; the dedent has to precede the
        // closing brace.
        indent();
        text += controlLines(*desk);
        dedent();
        text += line(QStringLiteral("}"));
        text += blankLine();
    }
    return text;
}

QString QMCodeIOSObjectiveCStylebook::assignmentLines(const QString &name)
{
    if (isARC())
        return line(QStringLiteral("_%1 = %1;").arg(name));
    // The old array is autoreleased, not released, because the setter may receive the array it
    // already holds. With a single owner, a release would destroy it before the retain on the next
    // line; autorelease postpones that until after the retain.
    return line(QStringLiteral("[_%1 autorelease];").arg(name)) + line(QStringLiteral("_%1 = %1.retain;").arg(name));
}

QString QMCodeIOSObjectiveCStylebook::customizationInfrastructureDeclarations()
{
    QString text;
    for (const auto &desk : controlDesks()) {
        const QString plural = pluralName(*desk);
        const QString setter = QStringLiteral("set") + qm::stringWithCapitalizedFirstChar(plural);
        const QString method = QStringLiteral("applyStyleTo") + qm::stringWithCapitalizedFirstChar(deskName(*desk));
        // Only the setter is written out, so the compiler still synthesises the getter and the
        // underscored instance variable that the setter assigns.
        text += line(QStringLiteral("- (void)%1: (NSArray*)%2").arg(setter, plural));
        text += line(QStringLiteral("{"));
        indent();
        text += assignmentLines(plural);
        // Assigning the collection is what applies the style: the setter stores the array first
        // and then reads it back through self, so the storing lines must come before this loop.
        text += line(QStringLiteral("for (%1* control in self.%2)").arg(QMDesk::classStringFromControl(desk->control()), plural));
        // The emitted loop has no braces, its body being the single call below. That is why two
        // dedents follow, one for the loop and one for the method.
        indent();
        text += line(QStringLiteral("[%1 %2: control];").arg(identifier(), method));
        dedent();
        dedent();
        text += line(QStringLiteral("}"));
        text += blankLine();
        // These names are recorded here, including "control" and the applyStyleTo… method;
        // customizationDeclarations, which writes them as well, records none.
        for (const QString &name : {QStringLiteral("control"), plural, setter, QLatin1Char('_') + plural, method})
            addIdentifier(name);
    }
    for (const auto &canvas : cachableCanvasesUsedAsImageGeneratingMethods()) {
        const QString targets = targetsName(*canvas);
        const QString setter = QStringLiteral("set") + qm::stringWithCapitalizedFirstChar(targets);
        text += line(QStringLiteral("- (void)%1: (NSArray*)%2").arg(setter, targets));
        text += line(QStringLiteral("{"));
        indent();
        text += assignmentLines(targets);
        text += blankLine();
        // The loop variable is typed id, so the compiler accepts the image setter without knowing
        // the target's class.
        text += line(QStringLiteral("for (id target in self.%1)").arg(targets));
        indent();
        // Selector 0 gives setImage: and 1 gives setSelectedImage:, with the colon as part of the
        // text. Any other value writes a word that cannot compile, so an unknown selector is
        // noticed when the generated code is built.
        const int selector = canvas->imageCustomizationSelector();
        const QString imageSetter = selector == 0   ? QStringLiteral("setImage:")
                                    : selector == 1 ? QStringLiteral("setSelectedImage:")
                                                    : QStringLiteral("!BadSetterCodeGenError!");
        text += line(QStringLiteral("[target %1 %2.imageOf%3];")
                         .arg(imageSetter, identifier(), qm::stringWithCapitalizedFirstChar(canvas->identifier())));
        dedent();
        dedent();
        text += line(QStringLiteral("}"));
        text += blankLine();
        for (const QString &name : {QStringLiteral("target"), targets, setter, QLatin1Char('_') + targets})
            addIdentifier(name);
    }
    return text;
}

QString QMCodeIOSObjectiveCStylebook::initializationDeclarations()
{
    QString text = QMCodeObjectiveCStylebook::initializationDeclarations();
    // ARC releases the instance variables itself, so the base text is complete as it stands.
    if (isARC())
        return text;
    // Under manual retain and release the collections the setters retained are released, those
    // of the image targets too.
    QStringList collections;
    // Must visit the same desks and canvases, through the same name helpers, as the setters do, so
    // that each release pairs with a retain written by assignmentLines.
    for (const auto &desk : controlDesks())
        collections << pluralName(*desk);
    for (const auto &canvas : cachableCanvasesUsedAsImageGeneratingMethods())
        collections << targetsName(*canvas);
    // With nothing to release, no dealloc is written.
    if (collections.isEmpty())
        return text;
    text += blankLine();
    text += line(QStringLiteral("- (void)dealloc"));
    text += line(QStringLiteral("{"));
    indent();
    for (const QString &name : collections)
        text += line(QStringLiteral("[_%1 release];").arg(name));
    // Stays last in the emitted method, since it frees the object whose instance variables the
    // lines before it still read.
    text += line(QStringLiteral("[super dealloc];"));
    dedent();
    text += line(QStringLiteral("}"));
    addIdentifier(QStringLiteral("dealloc"));
    return text;
}
