/*
 * Puts the same questions to the OS X and iOS generators and compares the exact text of their
 * answers. Some calls do more than return text: they note that the code will need a context, a
 * color space or the shadow category. Tests of those notes therefore read the flag after the call,
 * on a generator that no earlier call has touched. The clip test at the end works on the complete
 * text generated for a canvas instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QRegularExpression>

#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_Shadow.h"
#include "graphics/QMGroup.h"

// The generator classes and their hooks, both targets side by side.
class QMCodeObjectiveCTest : public ObjectiveCTest {};

// One helper makes both generators and the target number picks the class, so the class names prove
// the choice.
TEST_F(QMCodeObjectiveCTest, FactoryMakesBothTargets)
{
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    ASSERT_TRUE(osx && ios);
    EXPECT_EQ(osx->className(), "QMCodeOSXObjectiveC");
    EXPECT_EQ(ios->className(), "QMCodeIOSObjectiveC");
    EXPECT_EQ(osx->mainResource(), "main.m");
    EXPECT_EQ(ios->resourceForCopy(), "main.m");
    // The suffix lists are asked of the classes, without an object, and they differ: Targets, as
    // in a name like starTargets, is in the iOS list and not in the OS X one.
    EXPECT_FALSE(QMCodeOSXObjectiveC::allIdentifierSuffixes().contains(QStringLiteral("Targets")));
    EXPECT_TRUE(QMCodeIOSObjectiveC::allIdentifierSuffixes().contains(QStringLiteral("Targets")));
    EXPECT_TRUE(QMCodeOSXObjectiveC::allIdentifierSuffixes().contains(QStringLiteral("Path")));
}

TEST_F(QMCodeObjectiveCTest, TemplatesOfBothTargets)
{
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // The hook takes the common base class, so one entry can be run on either generator. Lambdas
    // without captures convert to this plain function pointer.
    struct Row {
        QString (*hook)(QMCodeObjectiveC &);
        const char *osx;
        const char *ios;
    };
    // The rounding rows follow floor(x + 0.5 - d), where d is the second argument. For 0 this adds
    // 0.5, for -1 it adds 1.5, and for 2 it subtracts 1.5. For 0.5004 the remainder of -0.0004 is
    // too small to be written, so the term is left out.
    const Row rows[] = {
        {[](QMCodeObjectiveC &c) { return c.pointFromExpressionX("1", "2"); }, "NSMakePoint(1, 2)", "CGPointMake(1, 2)"},
        {[](QMCodeObjectiveC &c) { return c.rectFromExpressionsX("1", "2", "3", "4"); }, "NSMakeRect(1, 2, 3, 4)",
         "CGRectMake(1, 2, 3, 4)"},
        {[](QMCodeObjectiveC &c) { return c.boundsFromExpression("ovalPath"); }, "ovalPath.bounds",
         "CGPathGetPathBoundingBox(ovalPath.CGPath)"},
        {[](QMCodeObjectiveC &c) { return c.midYFromExpression("r"); }, "NSMidY(r)", "CGRectGetMidY(r)"},
        {[](QMCodeObjectiveC &c) { return c.rounded("x", 0); }, "floor(x + 0.5)", "floor(x + 0.5)"},
        {[](QMCodeObjectiveC &c) { return c.rounded("x", 0.5004); }, "floor(x)", "floor(x)"},
        {[](QMCodeObjectiveC &c) { return c.rounded("x", -1); }, "floor(x + 1.5)", "floor(x + 1.5)"},
        {[](QMCodeObjectiveC &c) { return c.rounded("x", 2); }, "floor(x - 1.5)", "floor(x - 1.5)"},
        {[](QMCodeObjectiveC &c) { return c.sanitizedStringExpressionForString("a\"b\nc"); }, "@\"a\\\"b\\nc\"",
         "@\"a\\\"b\\nc\""},
        {[](QMCodeObjectiveC &c) { return c.saveGraphicsState(); }, "[NSGraphicsContext saveGraphicsState];",
         "CGContextSaveGState(context);"},
        {[](QMCodeObjectiveC &c) { return c.colorType(); }, "NSColor* ", "UIColor* "},
        {[](QMCodeObjectiveC &c) { return c.gradientType(); }, "NSGradient* ", "CGGradientRef"},
        {[](QMCodeObjectiveC &c) { return c.imageType(); }, "NSImage* ", "UIImage* "},
        {[](QMCodeObjectiveC &c) { return c.rectType(); }, "NSRect", "CGRect"},
        {[](QMCodeObjectiveC &c) { return c.declarationOfUserSpaceOffset(); },
         "NSPoint userSpaceOffset = CGContextConvertPointToUserSpace(context, NSZeroPoint);",
         "CGPoint userSpaceOffset = CGContextConvertPointToUserSpace(context, CGPointZero);"},
        {[](QMCodeObjectiveC &c) { return c.declarationOfIsRetinaConstant(); },
         "BOOL isRetina = NSScreen.mainScreen.backingScaleFactor > 1;", "BOOL isRetina = UIScreen.mainScreen.scale > 1;"},
        {[](QMCodeObjectiveC &c) { return c.declarationOfMissingImage(); },
         "NSImage* missingImage = [NSImage imageNamed: @\"missingImage\"];\n",
         "UIImage* missingImage = [UIImage imageNamed: @\"missingImage\"];\n"},
    };
    // Both generators answer all the rows, so by the end they carry the notes of many calls. That
    // is why the context check below starts with fresh ones.
    for (const Row &row : rows) {
        EXPECT_EQ(row.hook(*osx), row.osx);
        EXPECT_EQ(row.hook(*ios), row.ios);
    }
    // Only iOS needs the context variable to save the state.
    auto osxSave = generator(kOSX);
    auto iosSave = generator(kIOS);
    // The returned text is ignored here; the calls are made for what they note down.
    osxSave->saveGraphicsState();
    iosSave->saveGraphicsState();
    EXPECT_FALSE(osxSave->needsCGContext());
    EXPECT_TRUE(iosSave->needsCGContext());
}

// A path's plain points are written at once from their template: the same text as the
// numbers formatted one by one and put into the point, on both targets, for values the fast
// formatting writes and those it leaves to the general one.
TEST_F(QMCodeObjectiveCTest, APointOfNumbersIsThePointOfTheirTexts)
{
    // The values include those where two ways of formatting could part: negative zero, 0.005 and
    // -0.004 near the limit of two decimals, very large numbers, infinity and NaN. Texts are
    // compared, so NaN needs no special care.
    const double values[] = {0, -0.0, 3, 1.5, -12.345, 0.005, -0.004, 1234567.891, 1e9, -2e12,
                             std::numeric_limits<double>::infinity(), std::nan("")};
    // Each x is paired with 1.5, with -12.345 and with itself. A point can then mix an ordinary
    // number with an unusual one, or hold the unusual one twice.
    for (const auto &code : {generator(kOSX), generator(kIOS)})
        for (double x : values)
            for (double y : {values[3], values[4], x})
                EXPECT_EQ(code->pointFromNumbers(x, y),
                          code->pointFromExpressionX(code->formattedPrettyFloat2(x), code->formattedPrettyFloat2(y)))
                    << x << ", " << y;
    // A fixed text as well, since the comparison above would not notice if both ways changed
    // together.
    EXPECT_EQ(generator(kIOS)->pointFromNumbers(1.25, -3), "CGPointMake(1.25, -3)");
}

// The switch lies between 99 and 100, and 110 shows that the newer line stays in use above it. The
// older graphicsPort returns an untyped pointer, hence the cast in that line.
TEST_F(QMCodeObjectiveCTest, VersionChoosesTheContextLine)
{
    const struct {
        int version;
        const char *line;
    } rows[] = {
        {99, "CGContextRef context = (CGContextRef)NSGraphicsContext.currentContext.graphicsPort;"},
        {100, "CGContextRef context = NSGraphicsContext.currentContext.CGContext;"},
        {110, "CGContextRef context = NSGraphicsContext.currentContext.CGContext;"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(generator(kOSX, 0, row.version)->declarationOfCGContext(), row.line) << row.version;
    EXPECT_EQ(generator(kIOS)->declarationOfCGContext(), "CGContextRef context = UIGraphicsGetCurrentContext();");
}

// Option 2 must behave exactly like 0, so a test for manual memory management has to compare with
// 1 and not with 0.
TEST_F(QMCodeObjectiveCTest, MemoryManagementOnlyOneIsAutomatic)
{
    // ARC forbids release messages, so the clean-up is empty under option 1. It also demands a
    // bridged cast from an array object to CFArrayRef. The plain "(CFArrayRef)" is not part of
    // "(__bridge CFArrayRef)", so neither row can match the other's text.
    const struct {
        int memoryManagement;
        const char *osxGradientCleanUp, *osxShadowCleanUp, *iosGradient;
    } rows[] = {
        {0, "[missingGradient release];\n", "[missingShadow release];\n", "(CFArrayRef)"},
        {1, "", "", "(__bridge CFArrayRef)"},
        {2, "[missingGradient release];\n", "[missingShadow release];\n", "(CFArrayRef)"},
    };
    for (const auto &row : rows) {
        auto osx = generator(kOSX, row.memoryManagement);
        auto ios = generator(kIOS, row.memoryManagement);
        EXPECT_EQ(osx->cleanUpOfMissingGradient(), row.osxGradientCleanUp);
        EXPECT_EQ(osx->cleanUpOfMissingShadow(), row.osxShadowCleanUp);
        EXPECT_TRUE(ios->declarationOfMissingGradient().contains(QLatin1String(row.iosGradient)));
        // A Core Graphics gradient is released under either option.
        EXPECT_EQ(ios->cleanUpOfMissingGradient(), "CGGradientRelease(missingGradient);\n");
        // The iOS shadow comes from a class method that returns an object the caller does not own,
        // so there is nothing to release under any option.
        EXPECT_EQ(ios->cleanUpOfMissingShadow(), "");
    }
    // The OS X shadow is made with alloc and init, so the generated code owns it. This is why the
    // manual options above have to release it.
    EXPECT_EQ(generator(kOSX)->declarationOfMissingShadow(),
              "NSShadow* missingShadow = NSShadow.alloc.init;\n"
              "[missingShadow setShadowColor: NSColor.redColor];\n"
              "[missingShadow setShadowOffset: NSMakeSize(5, 5)];\n"
              "[missingShadow setShadowBlurRadius: 5];\n");
}

// The missing gradient has two forms on iOS: a Core Graphics reference, which needs a color space,
// or an object of the gradient class.
TEST_F(QMCodeObjectiveCTest, MissingGradientOnIOSDeclaresItsColorSpaceOrAGradientObject)
{
    auto ios = generator(kIOS);
    EXPECT_EQ(ios->declarationOfMissingGradient(),
              "CGGradientRef missingGradient = CGGradientCreateWithColors(colorSpace, "
              "(CFArrayRef)@[(id)UIColor.blackColor.CGColor, (id)UIColor.redColor.CGColor], NULL);\n");
    // The declaration above uses the variable colorSpace, so writing it must also note that the
    // variable is needed. Otherwise the generated code would name something it never declares.
    EXPECT_TRUE(ios->needsCGColorSpace());
    EXPECT_EQ(ios->declarationOfCGColorSpace(), "CGColorSpaceRef colorSpace = CGColorSpaceCreateDeviceRGB();");
    EXPECT_EQ(ios->CGColorSpaceCleanup(), "CGColorSpaceRelease(colorSpace);\n");

    auto withClass = generator(kIOS, 1);
    // The class has to be asked for before the declaration is written, because the flag decides
    // which form is used.
    withClass->setNeedsGradientClass(true);
    EXPECT_EQ(withClass->declarationOfMissingGradient(),
              "QKGradient* missingGradient = [QKGradient gradientWithStartingColor: UIColor.blackColor "
              "endingColor: UIColor.redColor];\n");
    // Under ARC the object needs no clean-up, unlike the Core Graphics reference, which is
    // released even then.
    EXPECT_EQ(withClass->cleanUpOfMissingGradient(), "");
}

TEST_F(QMCodeObjectiveCTest, MissingShadowOnIOSAsksForTheShadowCategory)
{
    auto ios = generator(kIOS);
    // The flag is checked before the call too, so the check after it proves that writing the
    // declaration is what set it.
    ASSERT_FALSE(ios->needsShadowCategory());
    EXPECT_EQ(ios->declarationOfMissingShadow(),
              "NSShadow* missingShadow = [NSShadow shadowWithColor: UIColor.redColor offset: CGSizeMake(5, 5) "
              "blurRadius: 10];\n");
    EXPECT_TRUE(ios->needsNSShadowCategory());
    EXPECT_TRUE(ios->needsShadowCategory());
}

// By default the drawing code comes bare, without method lines or indentation. The frame appears
// only when the flag is set, and it is the same on both targets.
TEST_F(QMCodeObjectiveCTest, MethodFrameOnlyWhenAsked)
{
    rectangle("box", qm::Rect(0, 0, 10, 10));
    for (int target : {kOSX, kIOS}) {
        auto code = generator(target);
        EXPECT_FALSE(code->shouldGenerateMethod());
        EXPECT_EQ(code->areaPrefix(), "");
        EXPECT_EQ(code->indentString(), "");

        auto method = generator(target);
        method->setAlwaysShouldGenerateMethod(true);
        // The method name is "draw" and the canvas identifier with a capital first letter: an
        // identifier badge would give drawBadge.
        const QString name = QStringLiteral("draw") + canvas->identifier().left(1).toUpper() + canvas->identifier().mid(1);
        EXPECT_EQ(method->areaPrefix(), QStringLiteral("- (void)%1\n{\n").arg(name));
        EXPECT_EQ(method->areaSuffix(), "}\n");
        // The passed values are used as they are: true gives a class method with "+", and the last
        // argument ends the line, here as a declaration. The return type is not adapted, so
        // NSImage appears on iOS as well.
        EXPECT_EQ(method->drawingMethodHeaderWithPrefix("drawIt", "NSImage* ", true, ";"), "+ (NSImage*)drawIt;\n");
    }
}

// A frame that clips its group writes its clip: the group asked only path graphics before.
TEST_F(QMCodeObjectiveCTest, AFrameClipsItsGroup)
{
    // The frame is both a member of the group and its clip, so it is added to the group before it
    // is named as the clip.
    auto group = QMGroup::groupWithCanvas(canvas.get());
    group->setName("Clipped");
    canvas->rootGroup()->addGraphic(group);
    auto frame = QMFrame::frameWithCanvas(canvas.get());
    frame->setName("window");
    frame->setFrame(qm::Rect(0, 0, 30, 30));
    group->addGraphic(frame);
    group->setClip(frame);
    // On OS X the clip applies to the current graphics context, so the call takes only the
    // rectangle. The iOS call checked at the end also names the context.
    EXPECT_TRUE(mainText(kOSX).contains("    //// Clip window\n    NSRectClip(window);\n")) << mainText(kOSX).toStdString();
    // Nothing resizes with the frame, yet the clip names it: it is declared first.
    for (int target : {kOSX, kIOS}) {
        const QString text = mainText(target);
        const qsizetype declared = text.indexOf(QRegularExpression("(NSRect|CGRect) window = "));
        // This check has to come first: a missing declaration gives -1, which would pass as being
        // before the clip.
        EXPECT_GE(declared, 0) << text.toStdString();
        EXPECT_LT(declared, text.indexOf("Clip window")) << text.toStdString();
    }
    EXPECT_TRUE(mainText(kIOS).contains("    //// Clip window\n    CGContextClipToRect(context, window);\n"))
        << mainText(kIOS).toStdString();
}
