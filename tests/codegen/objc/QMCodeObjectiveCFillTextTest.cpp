/*
 * Checks the generated Objective-C for gradients, image patterns and text in shapes, on OS X and
 * iOS. Gradient declarations and clean-up are requested directly from a new generator per call;
 * the other tests change a shape on the canvas and generate the drawing again, so each change
 * stays in force for the checks after it. Most checks look for a run of adjacent lines, which
 * fixes their order as well as their wording. Memory management, iOS version, canvas origin and
 * geometry bound to variables select between the forms.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeProcedural_Gradient.h"
#include "graphics/QMBezier.h"
#include "library/QMFont.h"
#include "library/QMGradient.h"
#include "library/QMImage.h"
#include "library/QMNullItem.h"
#include "library/QMVariable.h"

namespace {

// Gradient declarations, gradient and image fills and text of shapes, both targets side by side.
class QMCodeObjectiveCFillTextTest : public ObjectiveCTest {
protected:
    // Makes one color per location, named after the gradient: ends with locations {0, 1} gets
    // endsC0 with red 0 and endsC1 with red 0.5. The expected texts below depend on these names.
    QMLibraryItemPtr gradient(const QString &name, const std::vector<double> &locations)
    {
        QMLibraryItemList colors;
        for (std::size_t i = 0; i < locations.size(); ++i)
            colors.push_back(color(QStringLiteral("%1C%2").arg(name).arg(i), qm::Color::rgb(double(i) / 2, 0, 0)));
        auto made = library()->addGradientWithName(name, colors, locations);
        made->setUsage(0);
        return made;
    }
    // Uses a new generator per call, so nothing carries over between checks. The gradient class
    // flag has to be set before the declaration is requested, because it decides the type that is
    // written. The item must be a gradient, as the cast result is dereferenced unchecked.
    QString declarations(int target, QMLibraryItemPtr item, int memoryManagement = 0, bool gradientClass = false)
    {
        auto code = generator(target, memoryManagement);
        code->setNeedsGradientClass(gradientClass);
        auto &g = *std::dynamic_pointer_cast<QMGradient>(item);
        return code->codeGenClassOfObject<QMCodeProcedural_Gradient>(&g)->declarationsOfGradient(g, *code);
    }
    QString cleanUp(int target, QMLibraryItemPtr item, int memoryManagement = 0, bool gradientClass = false)
    {
        auto code = generator(target, memoryManagement);
        code->setNeedsGradientClass(gradientClass);
        auto &g = *std::dynamic_pointer_cast<QMGradient>(item);
        return code->codeGenClassOfObject<QMCodeProcedural_Gradient>(&g)->cleanUpOfGradient(g, *code);
    }
    // Binds the shape's horizontal position to a variable that already holds its current value.
    // The shape does not move, but its geometry is now known at run time only, so the generated
    // code has to work from boxRect instead of literal coordinates. The graphic must be a
    // rectangular one.
    std::shared_ptr<QMVariable> boundX(QMGraphic &graphic)
    {
        auto variable = library()->addVariableWithName("left", 0);
        variable->setDoubleValue(graphic.asRectangularGraphic()->anchorX());
        variable->setUsage(0);
        graphic.useVariable(variable, "displayX");
        return variable;
    }
};

TEST_F(QMCodeObjectiveCFillTextTest, GradientDeclarations)
{
    auto ends = gradient("ends", {0, 1});
    auto part = gradient("part", {0, 0.9});
    auto nudged = gradient("nudged", {0.0001, 1});
    // Locations of exactly 0 and 1 allow the short initializer with two colors.
    EXPECT_EQ(declarations(kOSX, ends), "NSGradient* ends = [NSGradient.alloc initWithStartingColor: endsC0 endingColor: endsC1];\n");
    // This initializer takes a variable argument list ending in nil. C does not convert integers
    // to floating point there, so the locations must be written with a decimal point: 0.0 and
    // 0.90, where the iOS array below can hold 0 and 0.9.
    EXPECT_EQ(declarations(kOSX, part), "NSGradient* part = [NSGradient.alloc initWithColorsAndLocations: \n"
                                        "    partC0, 0.0, \n    partC1, 0.90, nil];\n");
    // The location 0.0001 is printed as 0.0, yet the long form is still used: the choice depends
    // on the stored value, not on the rounded text.
    EXPECT_EQ(declarations(kOSX, nudged), "NSGradient* nudged = [NSGradient.alloc initWithColorsAndLocations: \n"
                                          "    nudgedC0, 0.0, \n    nudgedC1, 1.0, nil];\n");
    EXPECT_EQ(declarations(kIOS, part), "CGFloat partLocations[] = {0, 0.9};\n"
                                        "CGGradientRef part = CGGradientCreateWithColors(colorSpace, (CFArrayRef)@[(id)partC0.CGColor, "
                                        "(id)partC1.CGColor], partLocations);\n");
    // Under automatic reference counting, casting an Objective-C array to a Core Foundation type
    // needs __bridge; under option 0 the plain cast is written.
    EXPECT_TRUE(declarations(kIOS, ends, 1).contains("(__bridge CFArrayRef)@["));
    EXPECT_EQ(declarations(kIOS, ends, 0, true), "CGFloat endsLocations[] = {0, 1};\n"
                                                 "QKGradient* ends = [QKGradient gradientWithColors: @[endsC0, endsC1] locations: endsLocations];\n");
    // Clean-up by option: a Core Graphics gradient is released under either.
    EXPECT_EQ(cleanUp(kOSX, ends, 0), "[ends release];\n");
    EXPECT_EQ(cleanUp(kOSX, ends, 1), "");
    EXPECT_EQ(cleanUp(kIOS, ends, 1), "CGGradientRelease(ends);\n");
    // With the gradient class, the object comes from a class method and is not owned by the
    // drawing code, so there is nothing to release.
    EXPECT_EQ(cleanUp(kIOS, ends, 0, true), "");
    // A Stylebook gradient fills its cache and is never released here.
    ends->setUsage(4);
    // The result is assigned to _ends instead of a new local variable. Changing the gradient's
    // usage alone is enough for its colors to be written through Stylebook as well.
    EXPECT_EQ(declarations(kOSX, ends, 1), "_ends = [NSGradient.alloc initWithStartingColor: Stylebook.endsC0 endingColor: Stylebook.endsC1];\n");
    EXPECT_EQ(declarations(kOSX, ends, 0),
              "_ends = [[NSGradient.alloc initWithStartingColor: Stylebook.endsC0 endingColor: Stylebook.endsC1] retain];\n");
    EXPECT_EQ(cleanUp(kOSX, ends, 0), "");
    EXPECT_EQ(cleanUp(kIOS, ends, 0), "");
}

TEST_F(QMCodeObjectiveCFillTextTest, GradientFills)
{
    auto fill = gradient("fill", {0, 1});
    auto box = rectangle("box", qm::Rect(10, 10, 40, 20));
    box->setFill(fill);
    // The type selects the drawing call: 2 draws between two points, 1 draws radially and 0 draws
    // at an angle.
    box->setFillGradientType(2);
    const QString osx = mainText(kOSX);
    // The clip limits the gradient to the shape. The state is saved before it and restored after
    // the drawing, as the clip would otherwise cut off whatever is drawn next.
    EXPECT_TRUE(osx.contains("[NSGraphicsContext saveGraphicsState];\n"
                             "[boxPath addClip];\n"
                             "[fill drawFromPoint: ")) << osx.toStdString();
    // Both options are needed to fill the parts of the shape that lie before the start point and
    // beyond the end point.
    EXPECT_TRUE(osx.contains("    options: NSGradientDrawsBeforeStartingLocation | NSGradientDrawsAfterEndingLocation];\n"
                             "[NSGraphicsContext restoreGraphicsState];\n")) << osx.toStdString();
    const QString ios = mainText(kIOS);
    EXPECT_TRUE(ios.contains("CGContextSaveGState(context);\n[boxPath addClip];\nCGContextDrawLinearGradient(context, fill,\n"))
        << ios.toStdString();
    EXPECT_TRUE(ios.contains("    kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);\n"
                             "CGContextRestoreGState(context);\n"));
    // Under a fill shadow the OS X gradient keeps the shadow's state.
    box->setFillOuterShadow(shadow("shade", color("black", qm::Color::rgb(0, 0, 0)), 2, 2, 3));
    // The clip must follow the start of the transparency layer directly, with no saveGraphicsState
    // between them.
    const QString shaded = mainText(kOSX);
    EXPECT_TRUE(shaded.contains("CGContextBeginTransparencyLayer(context, NULL);\n[boxPath addClip];\n[fill drawFromPoint: "))
        << shaded.toStdString();
    // Takes the shadow off again, so the remaining checks see the plain fill.
    box->setFillOuterShadow(library()->nullItem());

    box->setFillGradientType(1);
    EXPECT_TRUE(mainText(kOSX).contains("[fill drawFromCenter: "));
    EXPECT_TRUE(mainText(kIOS).contains("CGContextDrawRadialGradient(context, fill,\n"));

    box->setFillGradientType(0);
    box->setFillGradientAngle(45);
    // The origin is changed for a single check and put back, since the iOS checks below use the
    // same canvas.
    const int originType = canvas->originType();
    EXPECT_TRUE(mainText(kOSX).contains("[fill drawInBezierPath: boxPath angle: 45];\n"));
    canvas->setOriginType(2);
    // With the vertical axis reversed, the same slant on screen needs the opposite sign, so 45
    // becomes -45.
    EXPECT_TRUE(mainText(kOSX).contains("[fill drawInBezierPath: boxPath angle: -45];\n")) << mainText(kOSX).toStdString();
    canvas->setOriginType(originType);
    // Core Graphics has no call that takes an angle, so the end points are computed. With fixed
    // geometry this happens during generation and the points appear as numbers; the pattern checks
    // their form, not their values.
    const QString literal = mainText(kIOS);
    EXPECT_TRUE(literal.contains(QRegularExpression("CGContextDrawLinearGradient\\(context, fill, CGPointMake\\([-0-9., ]+\\), "
                                                    "CGPointMake\\([-0-9., ]+\\), 0\\);\n")))
        << literal.toStdString();

    // Bound geometry: the points follow the run-time rectangle; a rotated angle builds a rotated path.
    boundX(*box);
    // For a slanted angle the code turns a copy of the path, which leaves boxPath itself unchanged
    // for the clip. The angle is written in degrees with its conversion to radians beside it.
    const QString rotated = mainText(kIOS, 0);
    EXPECT_TRUE(rotated.contains("UIBezierPath* boxRotatedPath = [boxPath copy];\n"
                                 "CGAffineTransform boxTransform = CGAffineTransformMakeRotation(45*(-M_PI/180));\n"))
        << rotated.toStdString();
    // The copy is owned by the generated code, so option 0 has to release it after drawing. Under
    // option 1 an explicit release would not compile, which the next check covers.
    EXPECT_TRUE(rotated.contains("    0);\n[boxRotatedPath release];\n"));
    EXPECT_FALSE(mainText(kIOS, 1).contains("[boxRotatedPath release];"));
    // Near a right angle no rotated path is needed: the gradient runs along the middle of the
    // rectangle from edge to edge. The comparison has a tolerance, so 89.9995 is treated like 90.
    for (double angle : {90.0, 89.9995}) {
        box->setFillGradientAngle(angle);
        const QString axis = mainText(kIOS, 0);
        EXPECT_FALSE(axis.contains("RotatedPath")) << angle;
        EXPECT_TRUE(axis.contains("CGContextDrawLinearGradient(context, fill,\n"
                                  "    CGPointMake(CGRectGetMidX(boxRect), CGRectGetMinY(boxRect)),\n"
                                  "    CGPointMake(CGRectGetMidX(boxRect), CGRectGetMaxY(boxRect)),\n    0);\n"))
            << axis.toStdString();
    }
}

TEST_F(QMCodeObjectiveCFillTextTest, ImagePatternFills)
{
    auto image = library()->addImageWithName("tile");
    image->setUsage(0);
    auto box = rectangle("box", qm::Rect(10.4, 20, 40, 20));
    box->setFill(image);
    // Type 2 fills the path with a pattern color and moves the pattern through the phase; type 1,
    // used further down, draws the tiled image itself.
    box->setFillPatternType(2);
    const QString osx = mainText(kOSX);
    EXPECT_TRUE(osx.contains("CGContextSetPatternPhase(context, NSMakeSize(affineTransform.tx, affineTransform.ty));\n"
                             "[[NSColor colorWithPatternImage: tile] setFill];\n[boxPath fill];\n"))
        << osx.toStdString();
    EXPECT_TRUE(osx.contains("NSImage* tile = [NSImage imageNamed: @\"tile.png\"];\n"));
    const QString ios = mainText(kIOS);
    EXPECT_TRUE(ios.contains("CGContextSetPatternPhase(context, CGSizeMake(0 + userSpaceOffset.x, 0 + userSpaceOffset.y));\n"))
        << ios.toStdString();
    // Offsets are rounded to whole units and their sign becomes the operator: 2.6 is written as +
    // 3 and -3.4 as - 3.
    std::dynamic_pointer_cast<QMPathGraphic>(box)->setFillPatternOffset({2.6, -3.4});
    EXPECT_TRUE(mainText(kOSX).contains("NSMakeSize(affineTransform.tx + 3, affineTransform.ty - 3)"))
        << mainText(kOSX).toStdString();

    box->setFillPatternType(1);
    // The tile starts at the shape's corner plus the offset, rounded: x is 10.4 + 0, written as
    // 10, and y is 20 + 5, written as 25.
    box->setFillPatternOffset({0, 5});
    const QString shape = mainText(kOSX);
    EXPECT_TRUE(shape.contains("CGContextDrawTiledImage(context,\n    CGRectMake(10, 25, tile.size.width, tile.size.height),\n"
                               "    [tile CGImageForProposedRect: NULL context: NSGraphicsContext.currentContext hints: nil]);\n"))
        << shape.toStdString();
    // The same rectangle is used on iOS; the difference is that UIImage gives its CGImage
    // directly.
    EXPECT_TRUE(mainText(kIOS).contains("CGContextDrawTiledImage(context, CGRectMake(10, 25, tile.size.width, tile.size.height), "
                                        "tile.CGImage);\n"));
    // Flipped, bound: minus the sum of the edge and the offset, unrounded.
    canvas->setOriginType(2);
    boundX(*box);
    const QString flipped = mainText(kIOS);
    // Read after the origin has changed, so the expected text uses the offset as the shape reports
    // it for the flipped canvas.
    const double oy = box->displayFillPatternOffsetY();
    // An offset near zero would leave no term to compare, so the test stops here instead of
    // building a wrong expectation.
    ASSERT_GT(std::abs(oy), 0.001);
    // The context is scaled by -1 vertically, so y is -(edge + offset). An offset of 5 gives the
    // edge negated and then - 5; an offset of -5 gives + 5.
    const QString y = oy > 0 ? QStringLiteral("-CGRectGetMinY(boxRect) - %1").arg(oy)
                             : QStringLiteral("-CGRectGetMinY(boxRect) + %1").arg(-oy);
    EXPECT_TRUE(flipped.contains(QStringLiteral("CGContextScaleCTM(context, 1.0, -1.0);\n"
                                                "CGContextDrawTiledImage(context, CGRectMake(CGRectGetMinX(boxRect), "
                                                "%1, tile.size.width, tile.size.height), tile.CGImage);\n")
                                     .arg(y)))
        << flipped.toStdString();
}

TEST_F(QMCodeObjectiveCFillTextTest, TextOnBothTargets)
{
    auto label = rectangle("label", qm::Rect(10, 10, 80, 30));
    // The quotes and the line break check escaping: in the generated literal they must appear as
    // backslash sequences.
    label->setText("Hi \"you\"\nthere");
    label->setFont(QMFont::fontWithFamily("Helvetica", "Regular", "Helvetica", QMFont::IOS));
    label->setFontSize(17);
    label->setFontColor(color("ink", qm::Color::rgb(0, 0, 1)));
    label->setHorizontalAlignment(0);
    label->setVerticalAlignment(0);
    const QString osx = mainText(kOSX, 1);
    // Size 17 stays a number here because the font belongs to iOS; the older iOS form below writes
    // the same size as UIFont.labelFontSize.
    EXPECT_TRUE(osx.contains("NSMutableParagraphStyle* labelStyle = NSMutableParagraphStyle.defaultParagraphStyle.mutableCopy;\n"
                             "labelStyle.alignment = NSLeftTextAlignment;\n\n"
                             "NSDictionary* labelFontAttributes = @{NSFontAttributeName: [NSFont fontWithName: @\"Helvetica\" "
                             "size: 17], NSForegroundColorAttributeName: ink, NSParagraphStyleAttributeName: labelStyle};\n\n"
                             "[@\"Hi \\\"you\\\"\\nthere\" drawInRect: NSOffsetRect(labelRect, 0, 0) withAttributes: "
                             "labelFontAttributes];\n"))
        << osx.toStdString();
    // Manual memory management under any value but 1.
    for (int option : {0, 2})
        EXPECT_TRUE(mainText(kOSX, option).contains("= [NSMutableParagraphStyle.defaultParagraphStyle.mutableCopy autorelease];"));
    // The third argument is the iOS version times ten. At 70 the text is drawn with an attribute
    // dictionary, as on OS X; at 50 and 60 the font, line break mode and alignment are passed to
    // the drawing call.
    const QString ios7 = mainText(kIOS, 1, 70);
    EXPECT_TRUE(ios7.contains("labelStyle.alignment = NSTextAlignmentLeft;\n\n"));
    EXPECT_TRUE(ios7.contains("[@\"Hi \\\"you\\\"\\nthere\" drawInRect: labelRect withAttributes: labelFontAttributes];\n"))
        << ios7.toStdString();
    const struct {
        int version;
        const char *alignment, *lineBreak;
    } old[] = {{50, "UITextAlignmentLeft", "UILineBreakModeWordWrap"}, {60, "NSTextAlignmentLeft", "NSLineBreakByWordWrapping"}};
    for (const auto &row : old) {
        const QString text = mainText(kIOS, 1, row.version);
        // The older drawing call takes no color, so the color has to be set as the fill color
        // before it.
        EXPECT_TRUE(text.contains("UIFont* labelFont = [UIFont fontWithName: @\"Helvetica\" size: UIFont.labelFontSize];\n[ink setFill];\n"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("drawInRect: labelRect withFont: labelFont lineBreakMode: %1 alignment: %2];\n")
                                      .arg(row.lineBreak, row.alignment)))
            << text.toStdString();
    }

    // Vertical placement, insets and the clip.
    label->setVerticalAlignment(2);
    label->setTextInsetHorizontal(3);
    label->setTextInsetVertical(2);
    const QString bottom = mainText(kOSX, 1);
    // The text is put in a local variable because it is now used twice, once to measure its height
    // and once to draw it. The braces keep that name local, so another shape can use it too.
    EXPECT_TRUE(bottom.contains("{\n    NSString* textContent = @\"Hi \\\"you\\\"\\nthere\";\n")) << bottom.toStdString();
    // The insets shrink the 80 by 30 rectangle on both sides, to 74 by 26. With the vertical axis
    // pointing up, bottom alignment starts at the minimum y of that area. Text taller than the
    // area is cut off by the clip, which needs its own saved state.
    EXPECT_TRUE(bottom.contains("    NSRect labelInset = NSInsetRect(labelRect, 3, 2);\n"
                                "    CGFloat labelTextHeight = NSHeight([textContent boundingRectWithSize: labelInset.size "
                                "options: NSStringDrawingUsesLineFragmentOrigin attributes: labelFontAttributes]);\n"
                                "    NSRect labelTextRect = NSMakeRect(NSMinX(labelInset), NSMinY(labelInset), "
                                "NSWidth(labelInset), labelTextHeight);\n"
                                "    [NSGraphicsContext saveGraphicsState];\n    NSRectClip(labelInset);\n"))
        << bottom.toStdString();
    // With the axis pointing down, the bottom is the far edge: minimum y plus the height of the
    // area minus that of the text. A text 20 high in an area of 26 starts 6 below the top.
    canvas->setOriginType(2);
    EXPECT_TRUE(mainText(kOSX, 1).contains("NSMakeRect(NSMinX(labelInset), NSMinY(labelInset) + NSHeight(labelInset) - "
                                           "labelTextHeight, NSWidth(labelInset), labelTextHeight);\n"));
    const QString iosBottom = mainText(kIOS, 1, 70);
    // The height is measured with the width fixed and no limit downwards, so wrapped lines are
    // counted in full even when they do not fit the area.
    EXPECT_TRUE(iosBottom.contains("CGFloat labelTextHeight = [textContent boundingRectWithSize: CGSizeMake(labelInset.size.width, "
                                   "INFINITY)  options: NSStringDrawingUsesLineFragmentOrigin attributes: labelFontAttributes "
                                   "context: nil].size.height;\n"
                                   "    CGContextSaveGState(context);\n    CGContextClipToRect(context, labelInset);\n"
                                   "    [textContent drawInRect: CGRectMake(CGRectGetMinX(labelInset), CGRectGetMinY(labelInset) + "
                                   "CGRectGetHeight(labelInset) - labelTextHeight, CGRectGetWidth(labelInset), labelTextHeight) "
                                   "withAttributes: labelFontAttributes];\n"))
        << iosBottom.toStdString();
    EXPECT_TRUE(mainText(kIOS, 1, 60).contains("[textContent sizeWithFont: labelFont constrainedToSize: "
                                               "CGSizeMake(CGRectGetWidth(labelInset), INFINITY) lineBreakMode: "
                                               "UILineBreakModeWordWrap].height"));

    // Bound text: no block and no literal.
    auto words = library()->addVariableWithName("words", 4);
    words->setUsage(0);
    // A variable can be named as often as needed, so no local copy of the text is made. Bottom
    // alignment and insets are still set, which is why the text goes into labelTextRect.
    label->useVariable(words, "text");
    const QString bound = mainText(kOSX, 1);
    EXPECT_FALSE(bound.contains("textContent")) << bound.toStdString();
    EXPECT_TRUE(bound.contains("[words drawInRect: NSOffsetRect(labelTextRect, 0, 0) withAttributes: labelFontAttributes];"));
}

} // namespace
