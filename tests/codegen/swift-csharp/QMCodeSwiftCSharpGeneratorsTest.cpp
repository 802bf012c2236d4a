/*
 * Checks the text that the OS X Swift, iOS Swift and C# generators write for names, numbers,
 * method heads, calls, fallback declarations and transforms, mostly by comparing it with expected
 * strings. A test puts graphics and variables on the fixture's canvas where it needs them, makes a
 * generator and calls its writing methods one after another. Writing also changes the generator:
 * it records identifiers, the indentation and needs such as the drawing context, so the order of
 * calls matters and several checks read those records after the text. One test goes further and
 * runs a C# literal through mcs and mono when both are installed.
 */
#include <gtest/gtest.h>

#include "CSharpEvaluationTestSupport.h"
#include "SwiftCSharpTestSupport.h"
#include "codegen/core/QMIdentifiers.h"
#include "codegen/swift-csharp/QMCodeIOSMonoTouch_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeIOSSwift_RectangularGraphic.h"
#include "codegen/swift-csharp/QMCodeOSXSwift_RectangularGraphic.h"

using qm::Rect;

namespace {

class QMCodeSwiftCSharpGeneratorsTest : public SwiftCSharpTest {};

// The generators append suffixes to the names of items, as in ovalRect for a graphic called oval.
// The last check in the loop ties those suffixes to the identifier rules, so a suffix added to a
// generator has to be known there too.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, TheFactoryMakesEachTargetsGeneratorWithItsResourceAndSuffixes)
{
    auto osx = generator<QMCodeOSXSwift>();
    auto ios = generator<QMCodeIOSSwift>();
    auto cs = generator<QMCodeIOSMonoTouch>();
    // Stops the test if one of the pointers is null, since the lines below dereference all three.
    ASSERT_TRUE(osx && ios && cs);
    EXPECT_EQ(osx->mainResource(), "main.swift");
    EXPECT_EQ(ios->resourceForCopy(), "main.swift");
    EXPECT_EQ(cs->resourceForCopy(), "main.cs");

    for (const QString &name : {QMCodeOSXSwift::generatorClassName(), QMCodeIOSSwift::generatorClassName(),
                                QMCodeIOSMonoTouch::generatorClassName()}) {
        const auto suffixes = QMCode::allIdentifierSuffixesOfGeneratorClass(name);
        EXPECT_TRUE(suffixes.contains("Rect")) << name.toStdString();
        // "Targets" belongs to the two iOS generators and not to the OS X one, so the expected
        // value is worked out from the class name on each pass.
        EXPECT_EQ(suffixes.contains("Targets"), name != QMCodeOSXSwift::generatorClassName()) << name.toStdString();
        EXPECT_TRUE(QMIdentifiers::checkSuffixesAreReserved(suffixes, name));
    }
}

// The same name, type and value go to both languages. Swift takes var or let as the keyword itself
// and turns a type such as CGFloat into an annotation, so CGFloat with 5 gives "let x: CGFloat =
// 5". C# puts the type in front and closes with a semicolon: "CGFloat x = 5;".
TEST_F(QMCodeSwiftCSharpGeneratorsTest, DeclarationsFollowEachLanguagesRule)
{
    auto swift = generator<QMCodeOSXSwift>();
    auto cs = generator<QMCodeIOSMonoTouch>();
    struct Case {
        QString type;
        // Without a value the declaration ends before the equals sign.
        std::optional<QString> value;
        const char *swift;
        const char *csharp;
    };
    const Case cases[] = {
        {"var", std::nullopt, "var x ", "var x;"},
        {"var", "5", "var x = 5", "var x = 5;"},
        {"let", "5", "let x = 5", "let x = 5;"},
        {"CGFloat", "5", "let x: CGFloat = 5", "CGFloat x = 5;"},
        {"CGFloat", std::nullopt, "let x: CGFloat ", "CGFloat x;"},
        {"UIColor ", "c", "let xUIColor = c", "UIColor x = c;"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(swift->declarationOfVariableWithIdentifier("x", c.type, c.value), c.swift) << c.swift;
        EXPECT_EQ(cs->declarationOfVariableWithIdentifier("x", c.type, c.value), c.csharp) << c.csharp;
    }
    EXPECT_EQ(swift->declarationOfArrayVariableWithIdentifier("xs", "CGFloat", 4, "[1]"), "let xs: CGFloat [4]= [1]");
    // Declaring a variable also records its name in the generator, which is how later code can
    // tell that x is taken.
    EXPECT_TRUE(swift->registeredIdentifiers().contains("x"));
    // The returned text is ignored here; the call is made for its side effect. A helper variable
    // is recorded in a set of its own, so the check below reads the helper identifiers and not the
    // ordinary ones.
    swift->declarationOfHelperVariableWithIdentifier("h", "let", "1");
    EXPECT_TRUE(swift->registeredHelperIdentifiers().contains("h"));
}

TEST_F(QMCodeSwiftCSharpGeneratorsTest, NumbersRoundingAndLiterals)
{
    auto swift = generator<QMCodeIOSSwift>();
    auto cs = generator<QMCodeIOSMonoTouch>();
    struct Case {
        double constant;
        const char *swift;
        const char *csharp;
    };
    // The constant is turned into an offset of 0.5 minus the constant, added before the floor. So
    // 0 gives + 0.5, 1 gives - 0.5 and 2.25 gives - 1.75. At 0.5 the offset vanishes and the term
    // is left out; 0.5004 shows that a tiny offset of -0.0004 is dropped as well.
    for (const Case &c : {Case{0, "floor(x + 0.5)", "NMath.Floor(x + 0.5f)"}, Case{0.5, "floor(x)", "NMath.Floor(x)"},
                          Case{1, "floor(x - 0.5)", "NMath.Floor(x - 0.5f)"},
                          Case{0.5004, "floor(x)", "NMath.Floor(x)"}, Case{2.25, "floor(x - 1.75)", "NMath.Floor(x - 1.75f)"}}) {
        EXPECT_EQ(swift->rounded("x", c.constant), c.swift);
        EXPECT_EQ(cs->rounded("x", c.constant), c.csharp);
    }
    struct Number {
        double value;
        const char *text;
    };
    // The pretty form has at most two decimals and loses trailing zeros, but C# keeps one digit
    // after the point and adds the f. So 0.25 stays whole, 12 becomes 12.0f, and 0.004 rounds to
    // 0.0f. The large value must come out in plain digits, without an exponent.
    for (const Number &n : {Number{12, "12.0f"}, Number{0.25, "0.25f"}, Number{-0.0, "0.0f"}, Number{-2, "-2.0f"},
                            Number{0.004, "0.0f"}, Number{1e7, "10000000.0f"}})
        EXPECT_EQ(cs->formattedPrettyFloat2(n.value), n.text) << n.value;
    // Fixed decimals: C# keeps the base's "f", iOS Swift has none; a negative zero loses its sign.
    EXPECT_EQ(cs->formattedAlwaysFloat3(0.5), "0.500f");
    EXPECT_EQ(swift->formattedAlwaysFloat3(0.5), "0.500");
    EXPECT_EQ(swift->formattedAlwaysFloat3(-0.0), "0.000");
    EXPECT_EQ(swift->formattedAlwaysFloat2(1), "1.00");
    // Trailing zeros go in the pretty form, so 0.5 is written as 0.5, while the fixed form above
    // pads 1 to 1.00.
    EXPECT_EQ(swift->formattedPrettyFloat2(0.5), "0.5");
    EXPECT_EQ(cs->formattedFullPrettyFloat(3), "3.0f");
    EXPECT_EQ(cs->formattedPrettyFloatWithAtLeastOneZeroAfterDot(0), "0.0f");

    // Literals are drawn text: braces stay single.
    EXPECT_EQ(cs->sanitizedStringExpressionForString("a {b}"), "\"a {b}\"");
    EXPECT_EQ(swift->sanitizedStringExpressionForString("a {b}"), "\"a {b}\"");
    EXPECT_EQ(cs->boolExpressionForBool(true), "true");
}

// A lone rectangle gives the drawing no parameters, so no method is wrapped around it. The last
// check guards the indentation: the first statement has to begin at the margin, as there is no
// enclosing brace.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, WithoutParametersTheStatementsStandAtTheTopLevel)
{
    auto rect = rectangleAt("box", Rect(0, 0, 10, 10));
    for (const QString &text : {mainText<QMCodeOSXSwift>({rect}), mainText<QMCodeIOSSwift>({rect}),
                                mainText<QMCodeIOSMonoTouch>({rect})}) {
        EXPECT_FALSE(text.contains("func")) << text.toStdString();
        EXPECT_FALSE(text.contains("void Draw")) << text.toStdString();
        EXPECT_FALSE(text.startsWith(' ')) << text.toStdString();
    }
}

// The frame and the bound variable become the parameters, in that order, and each language writes
// them with its own types: NSRect, CGRect, CGFloat or float. The plain rectangle is drawn but does
// not show up in the head.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, MethodHeadsNameFramesAndVariablesWithTheirTypes)
{
    auto frame = frameAt("frame", Rect(0, 0, 100, 100));
    auto box = rectangleAt("box", Rect(10, 10, 10, 10));
    auto angle = numberVariable("angle", 30, 1);
    // Binding the variable to the rotation is what brings it into the drawing; angle then appears
    // as the second parameter, after the frame.
    box->useVariable(angle, "displayRotation");
    resetUndo(*document);

    auto osx = generator<QMCodeOSXSwift>(wholeCanvas());
    ASSERT_EQ(osx->parameters().size(), 2u);
    // areaPrefix returns the method head and also moves the generator one level in. The
    // indentation is therefore read between the prefix and the suffix, where it has to be four
    // spaces.
    EXPECT_EQ(osx->areaPrefix(), "func drawIcon(#frame: NSRect, angle: CGFloat) {\n");
    EXPECT_EQ(osx->indentString(), "    ");
    EXPECT_EQ(osx->areaSuffix(), "}\n");
    EXPECT_EQ(osx->drawingMethodHeaderWithPrefix("imageOfIcon", "NSImage", false, ""),
              "func imageOfIcon(#frame: NSRect, angle: CGFloat) -> NSImage");

    auto ios = generator<QMCodeIOSSwift>(wholeCanvas());
    EXPECT_EQ(ios->drawingMethodHeaderWithPrefix("drawIcon", "Void", false, ""), "func drawIcon(#frame: CGRect, angle: CGFloat)");

    auto cs = generator<QMCodeIOSMonoTouch>(wholeCanvas());
    EXPECT_EQ(cs->areaPrefix(), "private void DrawIcon(CGRect frame, float angle)\n{\n");
    // Takes back the level that the first areaPrefix call added, so the second head is written
    // from the same starting point. The class-method setting then changes "private void" to
    // "public static void".
    cs->dedent();
    cs->setShouldGenerateClassMethod(true);
    EXPECT_EQ(cs->areaPrefix(), "public static void DrawIcon(CGRect frame, float angle)\n{\n");
    // C# method names start with a capital, so the name recorded is DrawIcon, not drawIcon. The
    // parameter keeps its case.
    EXPECT_TRUE(cs->registeredIdentifiers().contains("DrawIcon"));
    EXPECT_TRUE(cs->registeredIdentifiers().contains("angle"));

    const QString text = mainText<QMCodeOSXSwift>(wholeCanvas());
    EXPECT_TRUE(text.startsWith("func drawIcon(#frame: NSRect, angle: CGFloat) {\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n}\n")) << text.toStdString();
    // A generator can write a marker such as "!ExpressionComponentSwiftError!" in place of an
    // expression it has no text for. Searching the whole output for "Error!" catches such a marker
    // wherever it lands.
    for (const QString &each : {text, mainText<QMCodeIOSSwift>(wholeCanvas()), mainText<QMCodeIOSMonoTouch>(wholeCanvas())})
        EXPECT_FALSE(each.contains("Error!")) << each.toStdString();
}

// With no parameters the statements would stand alone, so setAlwaysShouldGenerateMethod has to be
// set to get a head with empty parentheses. The class-method setting adds "public class" in Swift;
// the C# generator below is left without it and stays private.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, AStylebookMethodWithoutParametersIsAClassMethod)
{
    auto swift = generator<QMCodeIOSSwift>();
    swift->setAlwaysShouldGenerateMethod(true);
    swift->setShouldGenerateClassMethod(true);
    EXPECT_EQ(swift->areaPrefix(), "public class func drawIcon() {\n");
    EXPECT_EQ(swift->drawingMethodHeaderWithPrefix("imageOfIcon", "UIImage", true, ""),
              "public class func imageOfIcon() -> UIImage");
    auto cs = generator<QMCodeIOSMonoTouch>();
    cs->setAlwaysShouldGenerateMethod(true);
    EXPECT_EQ(cs->areaPrefix(), "private void DrawIcon()\n{\n");
}

// Names and values are matched by position: frame goes with f and angle with a. Swift writes both
// as label and value, while C# drops the names and writes the values alone, with a capital on the
// method and a semicolon at the end.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, MethodCallsCarryLabelsInSwiftAndNoneInCSharp)
{
    auto swift = generator<QMCodeOSXSwift>();
    auto cs = generator<QMCodeIOSMonoTouch>();
    EXPECT_EQ(swift->codeForCallingMethodOnTarget("Target", "drawIcon", {}, {}), "Target.drawIcon()\n");
    EXPECT_EQ(swift->codeForCallingMethodOnTarget("Target", "drawIcon", {"frame", "angle"}, {"f", "a"}),
              "Target.drawIcon(frame: f, angle: a)\n");
    // Swift puts the labels into the text, so they are recorded as identifiers. C# never writes
    // them, which is why the same check at the end of this test expects the opposite.
    EXPECT_TRUE(swift->registeredIdentifiers().contains("angle"));
    EXPECT_EQ(cs->codeForCallingMethodOnTarget("Target", "drawIcon", {}, {}), "Target.DrawIcon();\n");
    EXPECT_EQ(cs->codeForCallingMethodOnTarget("Target", "drawIcon", {"frame", "angle"}, {"f", "a"}),
              "Target.DrawIcon(f, a);\n");
    EXPECT_FALSE(cs->registeredIdentifiers().contains("angle"));
}

TEST_F(QMCodeSwiftCSharpGeneratorsTest, GeneralAndMissingItemDeclarations)
{
    // The second arguments, 99 here and 100 below, lie on either side of the point where the
    // context expression changes: 99 gives the cast from graphicsPort, 100 the CGContext property.
    auto old = generator<QMCodeOSXSwift>({}, 99);
    EXPECT_EQ(old->declarationOfCGContext(),
              "let context = unsafeBitCast(NSGraphicsContext.currentContext()!.graphicsPort, CGContext.self)");
    auto osx = generator<QMCodeOSXSwift>({}, 100);
    EXPECT_EQ(osx->declarationOfCGContext(), "let context = NSGraphicsContext.currentContext()!.CGContext");
    EXPECT_EQ(osx->declarationOfMissingShadow(), "let missingShadow = NSShadow()\n"
                                                 "missingShadow.shadowColor = NSColor.redColor()\n"
                                                 "missingShadow.shadowOffset = NSMakeSize(5, 5)\n"
                                                 "missingShadow.shadowBlurRadius = 5\n");
    EXPECT_EQ(osx->declarationOfIsRetinaConstant(), "let isRetina: Bool = NSScreen.mainScreen().backingScaleFactor > 1");
    EXPECT_EQ(osx->declarationOfMissingImage(), "let missingImage: NSImage = NSImage(named: \"missingImage\")!\n");

    auto ios = generator<QMCodeIOSSwift>();
    EXPECT_EQ(ios->declarationOfMissingShadow(),
              "let missingShadow: NSShadow = NSShadow(color: UIColor.redColor(), offset: CGSizeMake(5, 5), blurRadius: 10)\n");
    // The one-line text above calls an NSShadow initializer that UIKit does not have, so the
    // generator must note that the helper defining it is needed. The check comes after the call
    // that produced the text.
    EXPECT_TRUE(ios->needsShadowCategory());
    EXPECT_EQ(ios->declarationOfMissingGradient(),
              "let missingGradient: CGGradient = CGGradientCreateWithColors(colorSpace, [UIColor.blackColor().CGColor, "
              "UIColor.redColor().CGColor], nil)\n");
    // The gradient text names a variable colorSpace. Without this note the drawing would use it
    // undeclared.
    EXPECT_TRUE(ios->needsCGColorSpace());
    EXPECT_EQ(ios->declarationOfCGColorSpace(), "let colorSpace = CGColorSpaceCreateDeviceRGB()");
    EXPECT_EQ(ios->declarationOfUserSpaceOffset(),
              "let userSpaceOffset = CGContextConvertPointToUserSpace(context, CGPointMake(0, 0))");

    auto cs = generator<QMCodeIOSMonoTouch>();
    EXPECT_EQ(cs->declarationOfCGContext(), "var context = UIGraphics.GetCurrentContext();");
    EXPECT_EQ(cs->declarationOfMissingColor(), "UIColor missingColor = UIColor.Red;\n");
    EXPECT_EQ(cs->declarationOfMissingImage(), "UIImage missingImage = UIImage.FromFile(\"image.png\");\n");
    EXPECT_EQ(cs->declarationOfIsRetinaConstant(), "bool isRetina = UIScreen.MainScreen.Scale > 1;");
    EXPECT_EQ(cs->cleanUpOfMissingShadow(), "");
}

TEST_F(QMCodeSwiftCSharpGeneratorsTest, ImagesAndStateFollowTheCanvasAndTheContext)
{
    auto osx = generator<QMCodeOSXSwift>();
    EXPECT_EQ(osx->codeForDrawingImage("image", "r"),
              "image.drawInRect(r, fromRect: NSZeroRect, operation: NSCompositingOperation.CompositeSourceOver, fraction: 1)");
    // AppKit's image drawing and state calls go through classes and objects of their own, not
    // through the context variable, so the need for a context must stay unset. An unneeded note
    // would add an unused declaration to the output.
    EXPECT_FALSE(osx->needsCGContext());
    EXPECT_EQ(osx->saveGraphicsState(), "NSGraphicsContext.saveGraphicsState()");
    EXPECT_FALSE(osx->needsCGContext());
    auto ios = generator<QMCodeIOSSwift>();
    EXPECT_EQ(ios->codeForDrawingImage("image", "r"), "image.drawInRect(r)");
    EXPECT_EQ(ios->restoreGraphicsState(), "CGContextRestoreGState(context)");
    // The restore call names context, so here the need has to be recorded, in contrast to the OS X
    // generator above.
    EXPECT_TRUE(ios->needsCGContext());
    EXPECT_EQ(ios->boundsFromExpression("p"), "CGPathGetPathBoundingBox(p.CGPath)");
    EXPECT_EQ(ios->originRectAccessorFromExpression("r"), "r.origin");

    // Changes the document itself, so this part stands last, and a new generator is made
    // afterwards to see the new setting.
    document->setOperatingSystem(128); // iOS canvases have the flipped origin
    auto flipped = generator<QMCodeOSXSwift>();
    // The longer drawing call, with respectFlipped and hints, is expected just when the generator
    // reports a flipped canvas.
    if (flipped->isFlipped()) {
        EXPECT_TRUE(flipped->codeForDrawingImage("image", "r").endsWith("fraction: 1, respectFlipped: true, hints: nil)"));
    }
}

// Tests the escaping by its effect and not by its spelling: the literal is placed in a small C#
// program, and what the program prints must equal the text it was made from.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, CSharpLiteralsReadBackAsTheirText)
{
    if (!qmtest::hasTool(QStringLiteral("mcs")) || !qmtest::hasTool(QStringLiteral("mono")))
        GTEST_SKIP() << "no mcs or mono";
    auto cs = generator<QMCodeIOSMonoTouch>();
    // Brings together what escaping can get wrong: braces that look like format placeholders,
    // single and doubled, as well as quotes, a backslash, a tab, a line break and characters
    // outside ASCII.
    const QString text = QString::fromUtf8("{0} {{x}} \"q\" back\\slash\ttab\nline \u00e9\u2603 }");
    QString errors;
    const QByteArray out = qmtest::outputOfCSharpMain(
        QStringLiteral("        Console.OutputEncoding = new System.Text.UTF8Encoding(false);\n        Console.Write(%1);\n")
            .arg(cs->sanitizedStringExpressionForString(text)),
        &errors);
    // A null array means the program gave no output to compare, and the collected errors say why.
    // This is kept apart from a wrong text, which the next line reports.
    ASSERT_FALSE(out.isNull()) << errors.toStdString();
    EXPECT_EQ(QString::fromUtf8(out), text);
}

// ---- Transforms ---------------------------------------------------------------------------------

const QMCodeOSXSwift_RectangularGraphic osxShapes;
// Const objects shared by the transform tests. What a call needs to remember, such as the need for
// a context, goes into the generator passed to it.
const QMCodeIOSSwift_RectangularGraphic iosShapes;
const QMCodeIOSMonoTouch_RectangularGraphic csShapes;

// The statements around a transformed graphic's drawing.
QString transformed(const QMCodeProcedural_RectangularGraphic &element, QMCodeProcedural &code, QMGraphic &graphic)
{
    // Nothing is drawn between the two halves, so the expected texts show them meeting directly,
    // with the blank lines where the drawing would stand.
    return element.beginTransformOfGraphic(graphic, code) + element.endTransformInCode(code);
}

TEST_F(QMCodeSwiftCSharpGeneratorsTest, TransformsWriteOnlyTheStepsBeyondTheThresholds)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    // Lies below the rotation threshold, so the state is still saved and restored but no rotation
    // is written in between. The value 0.001, tried next, is enough to bring the step back.
    box->setRotation(0.0005);
    auto osx = generator<QMCodeOSXSwift>();
    EXPECT_EQ(transformed(osxShapes, *osx, *box),
              "NSGraphicsContext.saveGraphicsState()\n\n\nNSGraphicsContext.restoreGraphicsState()\n");

    box->setRotation(0.001);
    // The sign depends on the document's system: positive when it is 1, negative otherwise. The
    // expected number goes through the generators' own formatter, so the check is about the step
    // being there and not about how many digits survive.
    const QString rotation = QMCodeProcedural::prettyFloat2(document->operatingSystem() == 1 ? 0.001 : -0.001);
    EXPECT_EQ(transformed(osxShapes, *generator<QMCodeOSXSwift>(), *box),
              QStringLiteral("NSGraphicsContext.saveGraphicsState()\nCGContextRotateCTM(context, %1 * CGFloat(M_PI) / 180)\n\n\n"
                             "NSGraphicsContext.restoreGraphicsState()\n")
                  .arg(rotation));

    // Rotation, scale and anchor together use all three steps. They have to come out as translate,
    // rotate, scale; the vertical scale was left alone and is written as 1.
    box->setRotation(30);
    box->setScaleX(2);
    box->setAnchor(qm::Point(5, 6));
    auto ios = generator<QMCodeIOSSwift>();
    const QString iosText = transformed(iosShapes, *ios, *box);
    // The text is checked up to the angle and again from the factor that turns degrees into
    // radians. The angle itself stays open, because its sign depends on the document's system.
    EXPECT_TRUE(iosText.startsWith("CGContextSaveGState(context)\nCGContextTranslateCTM(context, 5, 6)\n"
                                   "CGContextRotateCTM(context, "))
        << iosText.toStdString();
    EXPECT_TRUE(iosText.contains(" * CGFloat(M_PI) / 180)\nCGContextScaleCTM(context, 2, 1)\n\n\nCGContextRestoreGState(context)\n"))
        << iosText.toStdString();
    EXPECT_TRUE(ios->needsCGContext());

    auto cs = generator<QMCodeIOSMonoTouch>();
    const QString csText = transformed(csShapes, *cs, *box);
    EXPECT_TRUE(csText.startsWith("context.SaveState();\ncontext.TranslateCTM(5.0f, 6.0f);\ncontext.RotateCTM(")) << csText.toStdString();
    EXPECT_TRUE(csText.contains(" * NMath.PI / 180.0f);\ncontext.ScaleCTM(2.0f, 1.0f);\n\n\ncontext.RestoreState();\n"))
        << csText.toStdString();

    // C# prepends each step, so it writes them in the reverse order.
    static const QMCodeIOSMonoTouch_RectangularGraphic element;
    const QString affine = element.declareAffineTransformForGraphic(*box, *cs);
    const auto scale = affine.indexOf("boxTransformation.Scale(2.0f, 1.0f);");
    const auto rotate = affine.indexOf("boxTransformation.Rotate((nfloat)(");
    const auto translate = affine.indexOf("boxTransformation.Translate(5.0f, 6.0f);");
    EXPECT_TRUE(affine.startsWith("CGAffineTransform boxTransformation = CGAffineTransform.MakeIdentity();\n"));
    // indexOf gives -1 for a missing line, so the chain also proves that all three steps are
    // present: a lost rotate or translate breaks one of the comparisons. Scale cannot be at 0,
    // where the declaration stands.
    EXPECT_TRUE(scale > 0 && scale < rotate && rotate < translate) << affine.toStdString();
    static const QMCodeOSXSwift_RectangularGraphic osxElement;
    const QString osxAffine = osxElement.declareAffineTransformForGraphic(*box, *osx);
    EXPECT_TRUE(osxAffine.startsWith("var boxTransformation = NSAffineTransform()\nboxTransformation.translateXBy(5, yBy: 6)\n"
                                     "boxTransformation.rotateByDegrees("))
        << osxAffine.toStdString();
    // Here the steps run in the same order as the context calls, so the scale closes the text. The
    // rotation is given in degrees and needs no factor.
    EXPECT_TRUE(osxAffine.endsWith("boxTransformation.scaleXBy(2, yBy: 1)\n")) << osxAffine.toStdString();
}

// A fixed scale of 1 would be left out as having no effect. A bound one may have another value
// when the drawing runs, so the step must be written with the variable's name although the value
// is 1 now. The unbound vertical scale is written as 1.0f beside it.
TEST_F(QMCodeSwiftCSharpGeneratorsTest, ABoundScaleOfOneStillScales)
{
    auto box = rectangleAt("box", Rect(0, 0, 10, 10));
    auto factor = numberVariable("factor", 1);
    box->useVariable(factor, "displayScaleX");
    auto cs = generator<QMCodeIOSMonoTouch>();
    EXPECT_EQ(transformed(csShapes, *cs, *box),
              "context.SaveState();\ncontext.ScaleCTM(factor, 1.0f);\n\n\ncontext.RestoreState();\n");
}

TEST_F(QMCodeSwiftCSharpGeneratorsTest, ARequestedRectangleIsDeclaredBeforeTheDrawing)
{
    auto oval = rectangleAt("oval", Rect(1, 2, 3, 4));
    auto osx = generator<QMCodeOSXSwift>();
    // The request has to come before the declarations are asked for: the generator keeps it, and
    // declarationsOfGraphic then writes the ovalRect line for it.
    osx->requestRectForGraphic(*oval);
    static const QMCodeOSXSwift_RectangularGraphic osxElement;
    EXPECT_EQ(osxElement.declarationsOfGraphic(*oval, *osx), "let ovalRect = NSMakeRect(1, 2, 3, 4)\n");
    auto cs = generator<QMCodeIOSMonoTouch>();
    cs->requestRectForGraphic(*oval);
    static const QMCodeIOSMonoTouch_RectangularGraphic csElement;
    // Checks the name and type of the C# rectangle and leaves its numbers open.
    EXPECT_TRUE(csElement.declarationsOfGraphic(*oval, *cs).startsWith("CGRect ovalRect = new CGRect("));
}

} // namespace
