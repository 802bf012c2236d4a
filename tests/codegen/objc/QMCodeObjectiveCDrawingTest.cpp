/*
 * Compares the statements written for single shapes with expected AppKit and UIKit text, either in
 * full or by the piece under test. A test sets up a shape, makes a generator for one target and
 * lets a lookup choose the class that writes this kind of graphic. Small lambdas repeat these
 * steps with a new generator, so a shape can be changed between two expectations without old state
 * in the generator. The canvas starts with y pointing up, and flipping it is not undone within a
 * test, so expectations for the unflipped canvas come first.
 */
#include <gtest/gtest.h>

#include "ObjectiveCTestSupport.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/core/QMCodeProcedural_RectangularGraphic.h"
#include "graphics/QMBezier.h"
#include "graphics/QMGroup.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"

// Shapes, groups, colours and shadows as generated text, both targets side by side.
class QMCodeObjectiveCDrawingTest : public ObjectiveCTest {
protected:
    // The choice depends on the graphic as well as on the generator, so the result is used with
    // the same pair. Callers keep the generator in a local variable for as long as they use the
    // reference.
    const QMCodeProcedural_PathGraphic &paths(QMGraphic &graphic, QMCodeObjectiveC &code)
    {
        return QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, code);
    }
    // Turns the y axis to point down, which swaps top and bottom corner names in UIKit and the
    // direction of arcs on both targets.
    void flip() { canvas->setOriginType(2); }
    // Binds the property to "c > 1 ? 45 : 0" over a local variable c.
    void bindConditional(QMGraphic &graphic, const char *property)
    {
        auto c = library()->addVariableWithName("c", 0);
        c->setUsage(0);
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression("c > 1 ? 45 : 0", &graphic, error);
        // A failed ASSERT leaves only this helper, not the test that called it; the property then
        // stays unbound and the caller's own expectation fails too.
        ASSERT_TRUE(provider);
        // This is a copy, so the new entry counts only after the set call below. Starting from the
        // present map keeps the graphic's other bindings.
        auto providers = graphic.propertyValueProviders();
        providers[property] = provider;
        graphic.setPropertyValueProviders(providers);
    }
};

// Pins the order of statements for a shape with a shadowed fill and a dashed stroke. The path is
// only used here; its declaration is written by another method and is not part of this text.
TEST_F(QMCodeObjectiveCDrawingTest, WorkedExampleLineByLine)
{
    auto box = rectangle("rectangle", qm::Rect(0, 0, 20, 10));
    auto fillColor = color("color");
    auto strokeColor = color("color2", qm::Color::rgb(0, 0, 1));
    box->setFill(fillColor);
    box->setFillOuterShadow(shadow("shadow", color("shadowColor", qm::Color::rgb(0, 0, 0)), 3, 3, 5));
    box->setStrokeColor(strokeColor);
    box->setStrokeWidth(1);
    box->setHasStrokePattern(true);
    box->setStrokePatternDash(4);
    box->setStrokePatternGap(2);
    // The shadow is set between save and restore, so it ends with the fill and the stroke is drawn
    // without it. The text ends in a line break, which split turns into the empty last entry.
    const QStringList osx = {
        "[NSGraphicsContext saveGraphicsState];",
        "[shadow set];",
        "[color setFill];",
        "[rectanglePath fill];",
        "[NSGraphicsContext restoreGraphicsState];",
        "",
        "[color2 setStroke];",
        "[rectanglePath setLineWidth: 1];",
        "CGFloat rectanglePattern[] = {4, 2};",
        "[rectanglePath setLineDash: rectanglePattern count: 2 phase: 0];",
        "[rectanglePath stroke];",
        "",
    };
    // Same order as for AppKit, but the state calls take an explicit context, the shadow is passed
    // as offset, blur and colour, and the line width is a property.
    const QStringList ios = {
        "CGContextSaveGState(context);",
        "CGContextSetShadowWithColor(context, shadow.shadowOffset, shadow.shadowBlurRadius, [shadow.shadowColor CGColor]);",
        "[color setFill];",
        "[rectanglePath fill];",
        "CGContextRestoreGState(context);",
        "",
        "[color2 setStroke];",
        "rectanglePath.lineWidth = 1;",
        "CGFloat rectanglePattern[] = {4, 2};",
        "[rectanglePath setLineDash: rectanglePattern count: 2 phase: 0];",
        "[rectanglePath stroke];",
        "",
    };
    for (auto [target, expected] : {std::pair{kOSX, osx}, std::pair{kIOS, ios}}) {
        auto code = generator(target);
        EXPECT_EQ(paths(*box, *code).drawingOfGraphic(*box, *code).split(QLatin1Char('\n')), expected) << target;
    }
}

// The result must be empty altogether: a pair of save and restore calls around nothing, or a blank
// line, would fail.
TEST_F(QMCodeObjectiveCDrawingTest, ShapeWithoutFillStrokeOrTextWritesNothing)
{
    auto box = rectangle("rectangle", qm::Rect(0, 0, 20, 10));
    box->setFill(nullptr);
    box->setStrokeColor(nullptr);
    // A fill shadow belongs to the fill.
    box->setFillOuterShadow(shadow("shadow", color("c"), 1, 1, 1));
    for (int target : {kOSX, kIOS}) {
        auto code = generator(target);
        EXPECT_EQ(paths(*box, *code).drawingOfGraphic(*box, *code), "");
    }
}

// The identifiers a, b, c and p go into the statements as they are, so the pieces can be checked
// without real coordinates. For a curve the end point comes first and the two control points
// follow.
TEST_F(QMCodeObjectiveCDrawingTest, PathStatements)
{
    qm::BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    auto line = QMBezier::bezierWithBezierPath(path, canvas.get());
    // Checked with ASSERT because the pointer is dereferenced below; a null would crash the run
    // instead of failing the test.
    ASSERT_TRUE(line);
    canvas->rootGroup()->addGraphic(line);
    // Only the method names and the path class differ between the targets. Closing a path reads
    // the same on both and is therefore not in the table.
    for (auto [target, move, lineTo, curve, decl] :
         {std::tuple{kOSX, "[p moveToPoint: a];", "[p lineToPoint: a];", "[p curveToPoint: a controlPoint1: b controlPoint2: c];",
                     "NSBezierPath* p = NSBezierPath.bezierPath;"},
          std::tuple{kIOS, "[p moveToPoint: a];", "[p addLineToPoint: a];",
                     "[p addCurveToPoint: a controlPoint1: b controlPoint2: c];", "UIBezierPath* p = UIBezierPath.bezierPath;"}}) {
        auto code = generator(target);
        const auto &cls = paths(*line, *code);
        EXPECT_EQ(cls.expressionMoveToPoint("a", "p", *code), move);
        EXPECT_EQ(cls.expressionLineToPoint("a", "p", *code), lineTo);
        EXPECT_EQ(cls.expressionCurveToPoint("a", "b", "c", "p", *code), curve);
        EXPECT_EQ(cls.expressionClosePathIdentifier("p", *code), "[p closePath];");
        EXPECT_EQ(cls.declarationOfBezierPathVariableWithIdentifier("p", *code), decl);
    }
}

TEST_F(QMCodeObjectiveCDrawingTest, BezierStrokeAttributes)
{
    qm::BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    auto line = QMBezier::bezierWithBezierPath(path, canvas.get());
    line->setName("line");
    canvas->rootGroup()->addGraphic(line);
    // Returns what follows the last point statement of the declaration, so the tests need not
    // repeat the path itself.
    const auto attributes = [&](int target) {
        auto code = generator(target);
        const QString text = paths(*line, *code).bezierPathDeclarationOfGraphic(*line, *code);
        // The last "Point:" lies in the final lineTo statement, and the first "];" with its line
        // break after that ends it. Adding 3 steps over those three characters.
        return text.mid(text.indexOf(QLatin1String("];\n"), text.lastIndexOf(QLatin1String("Point:"))) + 3);
    };
    // The default winding rule and miter limit write nothing.
    EXPECT_EQ(attributes(kOSX), "");
    EXPECT_EQ(attributes(kIOS), "");
    // The miter limit comes out before the winding rule, whatever order they are set in here.
    // UIKit's assignments are each followed by a blank line, AppKit's messages are not.
    line->setWindingRule(1);
    line->setMiterLimit(4);
    EXPECT_EQ(attributes(kOSX), "[linePath setMiterLimit: 4];\n[linePath setWindingRule: NSEvenOddWindingRule];\n");
    EXPECT_EQ(attributes(kIOS), "linePath.miterLimit = 4;\n\nlinePath.usesEvenOddFillRule = YES;\n\n");
}

// Covers the three forms a rounded rectangle can take: a plain rectangle when no corner is
// rounded, one call when all are, and a longer form for a mix. The frame is 40 by 20 throughout.
TEST_F(QMCodeObjectiveCDrawingTest, RoundedCorners)
{
    auto box = roundedRectangle("box", qm::Rect(0, 0, 40, 20));
    const auto declaration = [&](int target) {
        auto code = generator(target);
        return paths(*box, *code).bezierPathDeclarationOfGraphic(*box, *code);
    };
    // Sets all four flags on each call, so nothing is left over from the row before.
    const auto corners = [&](bool tl, bool tr, bool bl, bool br) {
        box->setIsTopLeftCornerRounded(tl);
        box->setIsTopRightCornerRounded(tr);
        box->setIsBottomLeftCornerRounded(bl);
        box->setIsBottomRightCornerRounded(br);
    };
    // A radius without a rounded corner is the plain rectangle.
    box->setCornerRadius(8);
    corners(false, false, false, false);
    EXPECT_EQ(declaration(kOSX), "NSBezierPath* boxPath = [NSBezierPath bezierPathWithRect: NSMakeRect(0, 0, 40, 20)];\n");
    EXPECT_EQ(declaration(kIOS), "UIBezierPath* boxPath = [UIBezierPath bezierPathWithRect: CGRectMake(0, 0, 40, 20)];\n");
    // AppKit takes a radius for each axis and UIKit a single one, so the 8 appears twice in the
    // first text.
    corners(true, true, true, true);
    EXPECT_EQ(declaration(kOSX), "NSBezierPath* boxPath = [NSBezierPath bezierPathWithRoundedRect: NSMakeRect(0, 0, 40, 20) "
                                 "xRadius: 8 yRadius: 8];\n");
    EXPECT_EQ(declaration(kIOS), "UIBezierPath* boxPath = [UIBezierPath bezierPathWithRoundedRect: CGRectMake(0, 0, 40, 20) "
                                 "cornerRadius: 8];\n");

    // The top right corner of a canvas with y up is at the maximum y.
    corners(false, true, false, false);
    // AppKit has no call for single corners, so the outline is drawn by hand. Insetting by 8 puts
    // the inner rectangle's far corner at (32, 12), the arc's centre. From 0 to 90 degrees it runs
    // from (40, 12) to (32, 20), and the path joins it to (40, 0) with a straight line by itself.
    EXPECT_EQ(declaration(kOSX),
              "CGFloat boxCornerRadius = 8;\n"
              "NSRect boxRect = NSMakeRect(0, 0, 40, 20);\n"
              "NSRect boxInnerRect = NSInsetRect(boxRect, boxCornerRadius, boxCornerRadius);\n"
              "NSBezierPath* boxPath = NSBezierPath.bezierPath;\n"
              "[boxPath moveToPoint: NSMakePoint(NSMinX(boxRect), NSMinY(boxRect))];\n"
              "[boxPath lineToPoint: NSMakePoint(NSMaxX(boxRect), NSMinY(boxRect))];\n"
              "[boxPath appendBezierPathWithArcWithCenter: NSMakePoint(NSMaxX(boxInnerRect), NSMaxY(boxInnerRect)) "
              "radius: boxCornerRadius startAngle: 0 endAngle: 90];\n"
              "[boxPath lineToPoint: NSMakePoint(NSMinX(boxRect), NSMaxY(boxRect))];\n"
              "[boxPath closePath];\n");
    // UIKit names corners for a y axis pointing down, so on the unflipped canvas top and bottom
    // trade places: a rounded top left is written as UIRectCornerBottomLeft. Several names are
    // listed in a fixed order, top before bottom and left before right, after the swap. Top left
    // with bottom right thus becomes TopRight | BottomLeft.
    const struct {
        bool tl, tr, bl, br;
        const char *unflipped, *flipped;
    } rows[] = {
        {true, false, false, false, "UIRectCornerBottomLeft", "UIRectCornerTopLeft"},
        {false, true, false, false, "UIRectCornerBottomRight", "UIRectCornerTopRight"},
        {false, false, true, false, "UIRectCornerTopLeft", "UIRectCornerBottomLeft"},
        {false, false, false, true, "UIRectCornerTopRight", "UIRectCornerBottomRight"},
        {true, true, false, false, "UIRectCornerBottomLeft | UIRectCornerBottomRight",
         "UIRectCornerTopLeft | UIRectCornerTopRight"},
        {true, false, false, true, "UIRectCornerTopRight | UIRectCornerBottomLeft",
         "UIRectCornerTopLeft | UIRectCornerBottomRight"},
        {false, true, true, true, "UIRectCornerTopLeft | UIRectCornerTopRight | UIRectCornerBottomRight",
         "UIRectCornerTopRight | UIRectCornerBottomLeft | UIRectCornerBottomRight"},
    };
    // False has to come first, since the canvas stays flipped once it has been turned.
    for (bool flipped : {false, true}) {
        if (flipped)
            flip();
        for (const auto &row : rows) {
            corners(row.tl, row.tr, row.bl, row.br);
            EXPECT_TRUE(declaration(kIOS).contains(
                QStringLiteral("byRoundingCorners: %1 cornerRadii").arg(QLatin1String(flipped ? row.flipped : row.unflipped))))
                << declaration(kIOS).toStdString();
            EXPECT_TRUE(declaration(kIOS).endsWith(QLatin1String("[boxPath closePath];\n")));
        }
    }
}

// The stored radius of 0 says nothing about the value r will have when the drawing runs. Falling
// back to a plain rectangle would lose the corners for any r above 0.
TEST_F(QMCodeObjectiveCDrawingTest, BoundRadiusIsRoundedEvenAtZero)
{
    auto box = roundedRectangle("box", qm::Rect(0, 0, 40, 20));
    box->setCornerRadius(0);
    auto r = library()->addVariableWithName("r", 0);
    r->setUsage(0);
    box->useVariable(r, "cornerRadius");
    auto code = generator(kIOS);
    EXPECT_EQ(paths(*box, *code).bezierPathDeclarationOfGraphic(*box, *code),
              "UIBezierPath* boxPath = [UIBezierPath bezierPathWithRoundedRect: CGRectMake(0, 0, 40, 20) cornerRadius: r];\n");
}

// Goes from full oval to closed arc to open arc on an ellipse, and changes the same shape at each
// step, so the order of the blocks matters.
TEST_F(QMCodeObjectiveCDrawingTest, OvalsArcsAndPies)
{
    auto shape = oval("oval", qm::Rect(0, 0, 20, 20));
    const auto declaration = [&](int target) {
        auto code = generator(target);
        return paths(*shape, *code).bezierPathDeclarationOfGraphic(*shape, *code);
    };
    EXPECT_EQ(declaration(kOSX), "NSBezierPath* ovalPath = [NSBezierPath bezierPathWithOvalInRect: NSMakeRect(0, 0, 20, 20)];\n");
    EXPECT_EQ(declaration(kIOS), "UIBezierPath* ovalPath = [UIBezierPath bezierPathWithOvalInRect: CGRectMake(0, 0, 20, 20)];\n");

    // A closed arc is a pie: after the arc a line goes to the centre, and closing the path draws
    // the second edge.
    shape->setStartAngle(0);
    shape->setEndAngle(90);
    shape->setIsClosed(true);
    // UIKit measures angles in radians, hence the factor M_PI/180, while AppKit takes the degrees
    // as they are.
    EXPECT_EQ(declaration(kIOS),
              "CGRect ovalRect = CGRectMake(0, 0, 20, 20);\n"
              "UIBezierPath* ovalPath = UIBezierPath.bezierPath;\n"
              "[ovalPath addArcWithCenter: CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect)) "
              "radius: CGRectGetWidth(ovalRect) / 2 startAngle: 0 * M_PI/180 endAngle: 90 * M_PI/180 clockwise: NO];\n"
              "[ovalPath addLineToPoint: CGPointMake(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect))];\n"
              "[ovalPath closePath];\n"
              "\n");
    // The two platforms need opposite clockwise flags for the same arc, so YES here matches NO
    // above.
    EXPECT_TRUE(declaration(kOSX).contains(QLatin1String("startAngle: 0 endAngle: 90 clockwise: YES];")));

    // An ellipse maps the arc of a circle at the origin onto its rectangle.
    shape->setFrame(qm::Rect(0, 0, 40, 20));
    shape->setIsClosed(false);
    // The circle has radius 40 / 2 = 20 around the origin, and the scale is 20 / 40 = 0.5. Scaling
    // is written last but acts on the points first: (0, 20) becomes (0, 10) and then moves by (20,
    // 10) to (20, 20), the middle of the frame's edge. In the other order the offset would be
    // squeezed as well.
    const QString osx = declaration(kOSX);
    EXPECT_TRUE(osx.contains(QLatin1String("NSMakePoint(0, 0) radius: NSWidth(ovalRect) / 2")));
    EXPECT_TRUE(osx.endsWith(QLatin1String("];\n\nNSAffineTransform* ovalTransform = NSAffineTransform.transform;\n"
                                           "[ovalTransform translateXBy: NSMidX(ovalRect) yBy: NSMidY(ovalRect)];\n"
                                           "[ovalTransform scaleXBy: 1 yBy: NSHeight(ovalRect) / NSWidth(ovalRect)];\n"
                                           "[ovalPath transformUsingAffineTransform: ovalTransform];\n\n")))
        << osx.toStdString();
    // An open arc must not be joined to the centre.
    EXPECT_FALSE(osx.contains(QLatin1String("lineToPoint")));
    EXPECT_TRUE(declaration(kIOS).endsWith(QLatin1String(
        "CGAffineTransform ovalTransform = CGAffineTransformMakeTranslation(CGRectGetMidX(ovalRect), CGRectGetMidY(ovalRect));\n"
        "ovalTransform = CGAffineTransformScale(ovalTransform, 1, CGRectGetHeight(ovalRect) / CGRectGetWidth(ovalRect));\n"
        "[ovalPath applyTransform: ovalTransform];\n\n")));

    // Turning the y axis mirrors the arc, so the flag changes on both targets and the two stay
    // opposite.
    flip();
    EXPECT_TRUE(declaration(kOSX).contains(QLatin1String("clockwise: NO];")));
    EXPECT_TRUE(declaration(kIOS).contains(QLatin1String("clockwise: YES];")));
}

// The factor binds tighter than the conditional operator. Without brackets only the final 0 would
// be converted, and a c of 2 would give 45 radians instead of about 0.785.
TEST_F(QMCodeObjectiveCDrawingTest, BoundArcAnglesAreConvertedAsAWhole)
{
    auto shape = oval("oval", qm::Rect(0, 0, 20, 20));
    shape->setStartAngle(0);
    shape->setEndAngle(90);
    // The binding takes the place of the 90 set above, so the text holds the expression and not
    // the number.
    bindConditional(*shape, "endAngle");
    auto code = generator(kIOS);
    const QString text = paths(*shape, *code).bezierPathDeclarationOfGraphic(*shape, *code);
    EXPECT_TRUE(text.contains(QLatin1String("endAngle: (c > 1 ? 45 : 0) * M_PI/180"))) << text.toStdString();
}

TEST_F(QMCodeObjectiveCDrawingTest, AffineTransformOfAGraphic)
{
    // An offset of 0.0005 is too small to be written: the expected text has no translation, only
    // the starting transform.
    auto box = rectangle("box", qm::Rect(0, 0.0005, 20, 10));
    auto osx = generator(kOSX);
    auto ios = generator(kIOS);
    // The return type is spelled out because a lambda would otherwise return the class by value,
    // as a copy. The generator is a parameter so that one lambda serves both targets.
    const auto &cls = [&](QMCodeObjectiveC &code) -> const QMCodeProcedural_RectangularGraphic & {
        return QMCodeProcedural_RectangularGraphic::classOfGraphic(*box, code);
    };
    EXPECT_EQ(cls(*osx).declareAffineTransformForGraphic(*box, *osx),
              "NSAffineTransform* boxTransformation = NSAffineTransform.transform;\n");
    EXPECT_EQ(cls(*ios).declareAffineTransformForGraphic(*box, *ios),
              "CGAffineTransform boxTransformation = CGAffineTransformIdentity;\n");
    // The C function returns a new matrix, which has to be assigned back, and takes radians. The
    // AppKit object is changed in place and takes degrees.
    box->setRotation(30);
    EXPECT_TRUE(cls(*ios).declareAffineTransformForGraphic(*box, *ios).contains(
        QLatin1String("boxTransformation = CGAffineTransformRotate(boxTransformation, 30 * M_PI / 180);\n")));
    EXPECT_TRUE(cls(*osx).declareAffineTransformForGraphic(*box, *osx).contains(
        QLatin1String("[boxTransformation rotateByDegrees: 30];\n")));
}

// The transform is applied to the path and not to the context, so what is drawn after the clip
// keeps its coordinates. It has to come before addClip, which uses the path as it is at that
// moment.
TEST_F(QMCodeObjectiveCDrawingTest, ClipOfATransformedShapeMapsItsPathFirst)
{
    auto mask = oval("mask", qm::Rect(10, 20, 30, 20));
    const auto clip = [&](int target) {
        auto code = generator(target);
        return paths(*mask, *code).clipOfGraphic(*mask, *code);
    };
    // Without rotation the position stays in the rectangle and no transform is needed.
    EXPECT_EQ(clip(kOSX), "NSBezierPath* maskPath = [NSBezierPath bezierPathWithOvalInRect: NSMakeRect(10, 20, 30, 20)];\n"
                          "[maskPath addClip];\n");
    mask->setRotation(30);
    // With rotation the rectangle starts at (0, 0) and its position (10, 20) moves into the
    // transform. The points are turned first and moved afterwards, so the shape turns about its
    // own corner instead of the canvas origin.
    EXPECT_EQ(clip(kOSX), "NSBezierPath* maskPath = [NSBezierPath bezierPathWithOvalInRect: NSMakeRect(0, 0, 30, 20)];\n"
                          "NSAffineTransform* maskTransformation = NSAffineTransform.transform;\n"
                          "[maskTransformation translateXBy: 10 yBy: 20];\n"
                          "[maskTransformation rotateByDegrees: 30];\n"
                          "[maskPath transformUsingAffineTransform: maskTransformation];\n"
                          "[maskPath addClip];\n");
    EXPECT_EQ(clip(kIOS), "UIBezierPath* maskPath = [UIBezierPath bezierPathWithOvalInRect: CGRectMake(0, 0, 30, 20)];\n"
                          "CGAffineTransform maskTransformation = CGAffineTransformIdentity;\n"
                          "maskTransformation = CGAffineTransformTranslate(maskTransformation, 10, 20);\n"
                          "maskTransformation = CGAffineTransformRotate(maskTransformation, 30 * M_PI / 180);\n"
                          "[maskPath applyTransform: maskTransformation];\n"
                          "[maskPath addClip];\n");
}

// The same bracket rule as for arc angles, in the other place where degrees become radians.
TEST_F(QMCodeObjectiveCDrawingTest, BoundRotationIsConvertedAsAWhole)
{
    auto box = rectangle("box", qm::Rect(0, 0, 20, 10));
    // Rotation 0, but bound: the line is there.
    bindConditional(*box, "displayRotation");
    // Only UIKit is checked, because the AppKit call takes degrees and needs no factor.
    auto ios = generator(kIOS);
    const QString text = QMCodeProcedural_RectangularGraphic::classOfGraphic(*box, *ios).declareAffineTransformForGraphic(*box, *ios);
    EXPECT_TRUE(text.contains(
        QLatin1String("boxTransformation = CGAffineTransformRotate(boxTransformation, (c > 1 ? 45 : 0) * M_PI / 180);\n")))
        << text.toStdString();
}
