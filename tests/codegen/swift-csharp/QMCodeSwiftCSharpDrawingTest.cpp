/*
 * Builds drawings from shapes, fills, strokes, shadows and texts and checks the source that the OS
 * X Swift, iOS Swift and C# generators write for them. The larger tests fill the canvas with one
 * of the build methods and hand over to checkFixture, which generates everything for both canvas
 * origins. The remaining tests look at single statements, corner names, suffixes and comments.
 * Each generation uses a new generator on the shared canvas, so a change to a graphic or to the
 * origin shows in the next text and not in one already made.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CSharpEvaluationTestSupport.h"
#include "SwiftCSharpTestSupport.h"
#include "SwiftCSharpToolSupport.h"
#include "codegen/core/QMCodeElement.h"
#include "codegen/core/QMCodeProcedural_PathGraphic.h"
#include "codegen/objc/QMCodeIOSObjectiveC.h"
#include "codegen/objc/QMCodeOSXObjectiveC.h"
#include "common/CanvasBuilding.h"
#include "graphics/QMBezier.h"
#include "graphics/QMOval.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMColor.h"
#include "library/QMShadow.h"

namespace {

// Target numbers as generatorFor passes them on, next to the Swift and C# ones from the test
// support.
constexpr int kOSXObjC = 1, kIOSObjC = 2;

// Path graphics of every kind, fill, stroke, shadow and text as the three languages write them;
// whole drawings are compared with golden texts, parsed, compiled and held against the
// Objective-C generator of the same platform.
class QMCodeSwiftCSharpDrawingTest : public SwiftCSharpTest {
protected:
    // checkFixture also asks for the two Objective-C targets, so their generators are installed on
    // top of what the base class sets up.
    void SetUp() override
    {
        SwiftCSharpTest::SetUp();
        QMCodeOSXObjectiveC::install();
        QMCodeIOSObjectiveC::install();
    }

    // Hands back the concrete type, so a caller can go on to set angles or corners without a cast.
    template <class T>
    std::shared_ptr<T> shape(std::shared_ptr<T> graphic, const QString &name, const qm::Rect &rect)
    {
        return placed(std::move(graphic), name, rect);
    }
    QMLibraryItemPtr color(const QString &name, const qm::Color &value)
    {
        auto made = library()->addColorWithName(name, value);
        made->setUsage(0);
        return made;
    }
    // The last argument is fixed at 1, so the shadows of these fixtures differ only in colour,
    // offset and blur.
    QMLibraryItemPtr shadow(const QString &name, const QMLibraryItemPtr &ink, double x, double y, double blur)
    {
        auto made = library()->addShadowWithName(name, ink, x, y, blur, 1);
        made->setUsage(0);
        return made;
    }
    // Changes the canvas only. It has to come before drawing() or pathDeclaration() to have an
    // effect on their text.
    void flip(bool flipped) { canvas->setOriginType(flipped ? 2 : 0); }

    // Gives a new generator on each call, so nothing carries over from one text to the next. The
    // result is null if the target's generator is not a procedural one, and callers use it without
    // a check, so the target has to be one of the five used here.
    std::shared_ptr<QMCodeProcedural> generatorFor(int target)
    {
        return std::dynamic_pointer_cast<QMCodeProcedural>(
            QMCode::codeForCanvas(canvas, wholeCanvas(), library(), target, 0, 70, 110, 0, QStringLiteral("Stylebook")));
    }
    // generate() has to run before the resources are read. The drawing is the main one among them,
    // and std::get throws if that resource is not text.
    QString drawing(int target)
    {
        auto code = generatorFor(target);
        code->generate();
        return std::get<QString>(code->resources().at(code->mainResource()));
    }
    // Asks for the path of a single graphic without generating the drawing, so the text holds no
    // other graphic's lines.
    QString pathDeclaration(QMGraphic &graphic, int target)
    {
        auto code = generatorFor(target);
        return QMCodeProcedural_PathGraphic::classOfPathGraphic(graphic, *code).bezierPathDeclarationOfGraphic(graphic, *code);
    }

    // Strokes of every kind of shape: a bezier with each cap, join and winding, and the
    // defaults; a polygon and a star; ovals full, arc and pie, circular or not; rectangles with
    // all, some and no corners rounded.
    void buildShapes()
    {
        auto ink = color("ink", qm::Color::rgb(0.2, 0.4, 0.6));
        auto drop = shadow("drop", ink, 2, -3, 4);
        int n = 0;
        // Cap and join run through 0, 1 and 2 together. The middle bezier alone has another
        // winding rule and miter limit, 1 and 4.0 against 0 and 10.0.
        for (auto [cap, join, winding, miter] : {std::tuple{0, 0, 0, 10.0}, std::tuple{1, 1, 1, 4.0}, std::tuple{2, 2, 0, 10.0}}) {
            qm::BezierPath path;
            path.moveTo({0, 0});
            path.lineTo({30, 5});
            path.curveTo({10, 40}, {35, 20}, {20, 30});
            path.closePath();
            auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
            bezier->setName(QStringLiteral("bezier%1").arg(n));
            // Steps of 50 place the three beziers at x = 10, 60 and 110, so each has coordinates
            // of its own in the golden text.
            bezier->setAnchor({double(10 + 50 * n), 10});
            bezier->setLineCapStyle(cap);
            bezier->setLineJoinStyle(join);
            bezier->setWindingRule(winding);
            bezier->setMiterLimit(miter);
            bezier->setStrokeColor(ink);
            canvas->rootGroup()->addGraphic(bezier);
            ++n;
        }
        auto polygon = shape(QMPolygon::polygonWithCanvas(canvas.get()), "polygon", qm::Rect(10, 60, 40, 30));
        polygon->setFill(ink);
        auto star = shape(QMStar::starWithCanvas(canvas.get()), "star", qm::Rect(60, 60, 30, 30));
        star->setStrokeColor(ink);
        // One row of the oval table. The height is 30 for all, so a width of 30 makes a circle and
        // 40 an ellipse.
        struct Oval {
            const char *name;
            double width;
            double start, end;
            bool closed;
        };
        n = 0;
        // A full oval is given in two ways, as 0 to 0 and as 0 to 360. The pie starts at a
        // negative angle, -45, so its sweep runs across zero.
        for (const Oval &o : {Oval{"circle", 30, 0, 0, false}, Oval{"ellipse", 40, 0, 360, false},
                              Oval{"arc", 40, 30, 200, false}, Oval{"pie", 30, -45, 90, true},
                              Oval{"slice", 40, 0, 90, true}}) {
            auto oval = shape(QMOval::ovalWithCanvas(canvas.get()), o.name, qm::Rect(10 + 50 * n++, 110, o.width, 30));
            oval->setStartAngle(o.start);
            oval->setEndAngle(o.end);
            oval->setIsClosed(o.closed);
            oval->setFill(ink);
            // Only the closed ones, pie and slice, get the shadow, so the open and full ovals show
            // their fill code without one.
            if (o.closed)
                oval->setFillOuterShadow(drop);
        }
        // One row of the corner table. The flags are in the order top left, top right, bottom
        // left, bottom right, which the initialisers below rely on.
        struct Corners {
            const char *name;
            bool tl, tr, bl, br;
            double radius;
        };
        n = 0;
        // Plain rounds all corners with radius 0, and noCorner has radius 6 but rounds none. Both
        // describe an ordinary rectangle, reached from opposite sides.
        for (const Corners &c : {Corners{"plain", true, true, true, true, 0}, Corners{"rounded", true, true, true, true, 6},
                                 Corners{"topLeft", true, false, false, false, 6}, Corners{"diagonal", false, true, true, false, 5},
                                 Corners{"noCorner", false, false, false, false, 6}}) {
            auto box = shape(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), c.name,
                             qm::Rect(10 + 50 * n++, 160, 40, 25));
            box->setCornerRadius(c.radius);
            box->setIsTopLeftCornerRounded(c.tl);
            box->setIsTopRightCornerRounded(c.tr);
            box->setIsBottomLeftCornerRounded(c.bl);
            box->setIsBottomRightCornerRounded(c.br);
            box->setStrokeColor(ink);
        }
    }

    // Each fill with and without an outer shadow, inner shadows, a dashed stroke with its
    // shadow.
    void buildFills()
    {
        auto ink = color("ink", qm::Color::rgb(0.2, 0.4, 0.6));
        auto paper = color("paper", qm::Color::rgb(1, 0.9, 0.8));
        auto drop = shadow("drop", ink, 2, -3, 4);
        auto glow = shadow("glow", paper, -1, 1, 2);
        auto sky = library()->addGradientWithName("sky", ink, paper);
        sky->setUsage(0);
        auto logo = library()->addImageWithName("logo");
        logo->setUsage(0);
        int n = 0;
        // Lays the boxes out in rows of six. The counter is copied first because the position uses
        // it twice: box 7 lands in column 1 of row 1, at x = 60 and y = 50.
        const auto box = [&](const char *name) {
            const int at = n++;
            return rectangleAt(name, qm::Rect(10 + 50 * (at % 6), 10 + 40 * (at / 6), 40, 30));
        };
        // Each round adds seven boxes, one colour, three gradients and three images. The suffix
        // keeps the names of the second round apart from those of the first.
        for (bool shadowed : {false, true}) {
            const QString suffix = shadowed ? QStringLiteral("Shadowed") : QString();
            auto plain = box("color");
            plain->setName("color" + suffix);
            plain->setFill(ink);
            for (int type : {0, 1, 2}) {
                auto shaded = box("gradient");
                shaded->setName(QStringLiteral("gradient%1").arg(type) + suffix);
                shaded->setFill(sky);
                shaded->setFillGradientType(type);
                // Only type 0 gets a slanted angle; the other two types keep 0.
                shaded->setFillGradientAngle(type == 0 ? 30 : 0);
            }
            for (int type : {0, 1, 2}) {
                auto tiled = box("image");
                tiled->setName(QStringLiteral("image%1").arg(type) + suffix);
                tiled->setFill(logo);
                tiled->setFillPatternType(type);
                // Type 1 gets the offset (3, -2) and the others (0, 5), so both signs and a zero
                // occur in the generated numbers.
                tiled->setDisplayFillPatternOffsetX(type == 1 ? 3 : 0);
                tiled->setDisplayFillPatternOffsetY(type == 1 ? -2 : 5);
            }
            // Goes over the canvas at the end of the second round, when all seven boxes of that
            // round exist, and picks them by suffix. The boxes of the first round do not match,
            // and inner and dashed are added later, so none of these get the fill's shadow.
            if (shadowed)
                for (const auto &graphic : canvas->allNonHiddenGraphics())
                    if (auto *path = dynamic_cast<QMPathGraphic *>(graphic.get()); path && graphic->name().endsWith("Shadowed"))
                        path->setFillOuterShadow(drop);
        }
        auto inner = box("inner");
        inner->setFill(paper);
        inner->setFillInnerShadow(glow);
        auto dashed = box("dashed");
        dashed->setStrokeColor(ink);
        dashed->setStrokeWidth(2);
        dashed->setHasStrokePattern(true);
        dashed->setStrokePatternDash(4);
        dashed->setStrokePatternGap(2);
        dashed->setStrokeShadow(drop);
    }

    // Text at each alignment, with and without insets, with outer and inner shadows.
    void buildTexts()
    {
        auto ink = color("ink", qm::Color::rgb(0.2, 0.4, 0.6));
        auto drop = shadow("drop", ink, 2, -3, 4);
        auto glow = shadow("glow", ink, -1, 1, 2);
        int n = 0;
        for (int vertical : {0, 1, 2})
            for (int horizontal : {0, 1, 2}) {
                // The name holds both alignments, so label12 is vertical 1 and horizontal 2. The
                // labels stand in a grid of three by three, at x = 10, 80, 150 and y = 10, 60,
                // 110.
                auto label = rectangleAt(QStringLiteral("label%1%2").arg(vertical).arg(horizontal),
                                         qm::Rect(10 + 70 * (n % 3), 10 + 50 * (n / 3), 60, 40));
                ++n;
                // The quotes and the line break have to be escaped in the string literal of each
                // language, or the text would end too early.
                label->setText(QStringLiteral("Say \"hi\"\nthere"));
                label->setFontColor(ink);
                label->setVerticalAlignment(vertical);
                label->setHorizontalAlignment(horizontal);
                // The options depend on the alignments, so nine labels cover their mixtures:
                // column 0 has no insets, column 1 a horizontal inset and an inner shadow, column
                // 2 both insets. Row 1 adds the outer shadow, so label11 carries both shadows.
                if (horizontal != 0)
                    label->setTextInsetHorizontal(4);
                if (horizontal == 2)
                    label->setTextInsetVertical(-2);
                if (horizontal == 1)
                    label->setTextInnerShadow(glow);
                if (vertical == 1)
                    label->setTextOuterShadow(drop);
            }
    }

    // Shapes whose place is bound to a variable: the fill follows the run-time rectangle.
    void buildDynamicFills()
    {
        auto ink = color("ink", qm::Color::rgb(0.2, 0.4, 0.6));
        auto paper = color("paper", qm::Color::rgb(1, 0.9, 0.8));
        auto sky = library()->addGradientWithName("sky", ink, paper);
        sky->setUsage(0);
        auto logo = library()->addImageWithName("logo");
        logo->setUsage(0);
        // The variable holds 42 while the shapes are 40 wide, so a fill that wrote the width as a
        // fixed number would differ from the run-time rectangle.
        auto x = numberVariable("side", 42);
        int n = 0;
        // Right angles in both directions, one that misses 90 by 0.0004, and a slanted one. The
        // near miss covers an angle that is a right angle only within a tolerance.
        for (double angle : {0.0, 90.0004, -90.0, 180.0, 45.0}) {
            auto box = rectangleAt(QStringLiteral("angle%1").arg(n), qm::Rect(10, 10 + 40 * n, 40, 30));
            ++n;
            box->setFill(sky);
            box->setFillGradientAngle(angle);
            box->useVariable(x, QStringLiteral("displayWidth"));
        }
        // A polygon's gradient spans its path's bounds.
        auto polygon = shape(QMPolygon::polygonWithCanvas(canvas.get()), "polygon", qm::Rect(110, 10, 40, 30));
        polygon->setFill(sky);
        polygon->setFillGradientAngle(90);
        polygon->useVariable(x, QStringLiteral("displayWidth"));
        // The counter goes on from the five boxes above, so these are tiles5 to tiles7, at y =
        // 210, 250 and 290. The offsets are zero and both mixtures of signs, since each has to be
        // joined to a run-time expression.
        for (auto [ox, oy] : {std::pair{0.0, 0.0}, std::pair{3.0, -2.0}, std::pair{-4.0, 5.0}}) {
            auto tiled = rectangleAt(QStringLiteral("tiles%1").arg(n), qm::Rect(60, 10 + 40 * n, 40, 30));
            ++n;
            tiled->setFill(logo);
            tiled->setFillPatternType(1);
            tiled->setDisplayFillPatternOffsetX(ox);
            tiled->setDisplayFillPatternOffsetY(oy);
            tiled->useVariable(x, QStringLiteral("displayWidth"));
        }
    }

    static QString goldenPath(const QString &name) { return QStringLiteral(QM_SOURCE_DIR "/tests/codegen/swift-csharp/golden/") + name; }

    // The text equals the golden file; QM_UPDATE_GOLDEN=1 writes it instead.
    static void expectGolden(const QString &name, const QString &text)
    {
        QFile file(goldenPath(name));
        // An unset or non-numeric variable reads as 0 and leads to the comparison. When it is set,
        // the file is written and nothing is compared, so such a run passes whatever the text is.
        if (qEnvironmentVariableIntValue("QM_UPDATE_GOLDEN")) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
            return;
        }
        // A golden file that does not exist fails here with its name, before any comparison.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(QString::fromUtf8(file.readAll()), text) << name.toStdString();
    }

    // The lines of path, rectangle, arc and gradient-point statements.
    static QStringList geometryLines(const QString &text)
    {
        // The alternatives cover the spellings of Swift, C# and Objective-C alike, so the same
        // filter can run over both texts of a comparison.
        static const QRegularExpression statement(QStringLiteral(
            "[mM]oveTo|[lL]ineTo|[cC]urveTo|MakePoint|PointMake|new CGPoint|MakeRect|RectMake|new CGRect|Arc|Oval|"
            "RoundedRect|Bezier[pP]ath\\(rect|FromRect|DrawLinear|DrawRadial|drawFrom|toPoint|toCenter|drawInBezierPath"));
        QStringList lines;
        for (const QString &line : text.split(QLatin1Char('\n')))
            // The user-space origin is the context's, not a shape's.
            if (line.contains(statement) && !line.contains(QLatin1String("userSpaceOffset =")))
                lines << line.trimmed();
        return lines;
    }
    // Their numbers, in order.
    static std::vector<double> geometryNumbers(const QString &text)
    {
        // The look-behind skips digits inside a name, such as the 1 in controlPoint1, and the
        // look-ahead keeps a match from stopping in the middle of a number. 30.0f matches as a
        // whole and, without its f, gives the same 30 as a plain 30 in Swift.
        static const QRegularExpression number(QStringLiteral("(?<![\\w.])-?[0-9]+(\\.[0-9]+)?f?(?![\\w.\\[])"));
        std::vector<double> values;
        for (const QString &line : geometryLines(text))
            for (auto it = number.globalMatch(line); it.hasNext();)
                values.push_back(QString(it.next().captured(0)).remove(QLatin1Char('f')).toDouble());
        return values;
    }
    // Names and syntax differ between the languages, so only the numbers are held against each
    // other, in count, order and exact value. Exact equality works because both sides are parsed
    // from text. The lines are printed on failure to show where the numbers came from.
    static void expectSameGeometry(const QString &text, const QString &objc, const QString &name)
    {
        EXPECT_EQ(geometryNumbers(text), geometryNumbers(objc))
            << name.toStdString() << "\n" << geometryLines(text).join('\n').toStdString() << "\n----\n"
            << geometryLines(objc).join('\n').toStdString();
    }

    // Generates the fixture on both canvases in the three languages and checks each text.
    void checkFixture(const QString &fixture)
    {
        QStringList swift;
        for (bool flipped : {false, true}) {
            flip(flipped);
            // The base name leads to the golden files: shapes on a flipped canvas as OS X Swift is
            // shapes-flipped-osx.swift. One fixture therefore has six files.
            const QString base = fixture + (flipped ? QStringLiteral("-flipped") : QString());
            const QString osx = drawing(kOSXSwift), ios = drawing(kIOSSwift), cs = drawing(kCSharp);
            expectGolden(base + "-osx.swift", osx);
            expectGolden(base + "-ios.swift", ios);
            expectGolden(base + "-ios.cs", cs);
            for (const QString *text : {&osx, &ios, &cs})
                EXPECT_FALSE(text->contains("Error!")) << text->toStdString();
            // Collects the four Swift texts of both origins, which are parsed together in one call
            // after the loop.
            swift << osx << ios;
            // The result is optional. Without a value the check is skipped, and an empty string
            // means that no faults were found.
            const auto built = qmtest::csharpCompileFaults(cs);
            if (built) {
                EXPECT_EQ(*built, "") << cs.toStdString();
            }
            // Texts are left out of the comparison of numbers. C# is held against the iOS
            // Objective-C text because both draw with UIKit.
            if (fixture != QLatin1String("texts")) {
                const QString osxObjC = drawing(kOSXObjC), iosObjC = drawing(kIOSObjC);
                expectSameGeometry(osx, osxObjC, base + "-osx");
                expectSameGeometry(ios, iosObjC, base + "-ios");
                expectSameGeometry(cs, iosObjC, base + "-cs");
            }
        }
        const auto faults = qmtest::swiftParseFaults(swift);
        if (faults) {
            EXPECT_EQ(*faults, "") << swift.join("\n-----\n").toStdString();
        }
    }
};

TEST_F(QMCodeSwiftCSharpDrawingTest, Shapes)
{
    buildShapes();
    checkFixture("shapes");
}

TEST_F(QMCodeSwiftCSharpDrawingTest, FillsStrokesAndShadows)
{
    buildFills();
    checkFixture("fills");
}

TEST_F(QMCodeSwiftCSharpDrawingTest, FillsOfShapesPlacedAtRunTime)
{
    buildDynamicFills();
    checkFixture("dynamic");
}

TEST_F(QMCodeSwiftCSharpDrawingTest, Texts)
{
    buildTexts();
    checkFixture("texts");
}

// A text bound to a variable is measured and drawn from the variable, with no declared or
// block-local content.
TEST_F(QMCodeSwiftCSharpDrawingTest, BoundTextIsDrawnFromItsVariable)
{
    auto label = rectangleAt("label", qm::Rect(0, 0, 60, 40));
    // Without a fill, the text is the part of the label left to look at.
    label->setFill(nullptr);
    label->setText("x");
    label->setVerticalAlignment(1);
    auto title = library()->addVariableWithName("title", 4);
    title->setStringValue("Hello");
    title->setUsage(0);
    label->useVariable(title, QStringLiteral("text"));
    // Makes sure the binding took hold; otherwise the label would be drawn from its fixed x and
    // the checks below would fail for another reason.
    ASSERT_TRUE(label->hasVariableValueForProperty("text"));
    for (int target : {kOSXSwift, kIOSSwift, kCSharp}) {
        const QString text = drawing(target);
        EXPECT_FALSE(text.contains("TextContent")) << text.toStdString();
        EXPECT_FALSE(text.contains("textContent")) << text.toStdString();
        const QString expression = target == kCSharp ? QStringLiteral("new NSString(title)") : QStringLiteral("NSString(string: title)");
        // Once for measuring and once for drawing. A single occurrence would mean that one of the
        // two does not use the variable.
        EXPECT_EQ(text.count(expression), 2) << text.toStdString();
    }
}

TEST_F(QMCodeSwiftCSharpDrawingTest, PathStatements)
{
    // The box only serves to find the class that writes the statements. The identifiers a, b, c
    // and p are plain text put in as given, so no geometry takes part.
    auto box = rectangleAt("box", qm::Rect(0, 0, 10, 10));
    struct Case {
        int target;
        const char *declaration, *move, *line, *curve, *close;
    };
    // The Swift rows differ in more than the class: AppKit has lineToPoint and curveToPoint where
    // UIKit has addLineToPoint and addCurveToPoint. The C# row also brings its own semicolons.
    for (const Case &c : {Case{kOSXSwift, "var p = NSBezierPath()", "p.moveToPoint(a)", "p.lineToPoint(a)",
                               "p.curveToPoint(a, controlPoint1: b, controlPoint2: c)", "p.closePath()"},
                          Case{kIOSSwift, "var p = UIBezierPath()", "p.moveToPoint(a)", "p.addLineToPoint(a)",
                               "p.addCurveToPoint(a, controlPoint1: b, controlPoint2: c)", "p.closePath()"},
                          Case{kCSharp, "UIBezierPath p = new UIBezierPath();", "p.MoveTo(a);", "p.AddLineTo(a);",
                               "p.AddCurveToPoint(a, b, c);", "p.ClosePath();"}}) {
        auto code = generatorFor(c.target);
        const auto &cls = QMCodeProcedural_PathGraphic::classOfPathGraphic(*box, *code);
        EXPECT_EQ(cls.declarationOfBezierPathVariableWithIdentifier("p", *code), c.declaration);
        EXPECT_EQ(cls.expressionMoveToPoint("a", "p", *code), c.move);
        EXPECT_EQ(cls.expressionLineToPoint("a", "p", *code), c.line);
        // The end point comes first and the two control points after it, in the call and in all
        // three results.
        EXPECT_EQ(cls.expressionCurveToPoint("a", "b", "c", "p", *code), c.curve);
        EXPECT_EQ(cls.expressionClosePathIdentifier("p", *code), c.close);
    }
    // Nothing to draw gives no text.
    box->setFill(nullptr);
    // Fill and stroke both have to be gone, since either one alone still needs the path.
    box->setStrokeColor(nullptr);
    for (int target : {kOSXSwift, kIOSSwift, kCSharp}) {
        auto code = generatorFor(target);
        EXPECT_EQ(QMCodeProcedural_PathGraphic::classOfPathGraphic(*box, *code).drawingOfGraphic(*box, *code), "");
    }
}

// UIKit rounds the corners its names give in the coordinates the code draws in (Top is the
// smaller y); they must be the corners the canvas rounds, on either canvas.
TEST_F(QMCodeSwiftCSharpDrawingTest, PartlyRoundedCornersAreThoseTheCanvasRounds)
{
    auto box = shape(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()), "box", qm::Rect(10, 20, 40, 30));
    box->setCornerRadius(8);
    box->setFill(color("ink", qm::Color::rgb(0, 0, 0)));
    // Works out the expected names from the outline itself: it collects the outline's points in
    // the coordinates of the generated code, takes their bounds and tests the four corners of
    // those bounds.
    const auto roundedByCanvas = [&](bool flipped) {
        // A corner of the outline's bounds that the outline does not pass through is rounded.
        const auto path = QMCode::drawingPathInOutermostUntransformedGraphicSpaceForGraphic(*box);
        std::vector<qm::Point> points;
        for (int i = 0; i < path->elementCount(); ++i) {
            const qm::PathElement &element = path->element(i);
            // A curve brings two control points and an end point, a close brings none, and a move
            // or line brings one. Control points are collected too, so the method relies on those
            // of a rounded corner staying off the corner itself.
            const int count = element.type == qm::PathElementType::CurveTo   ? 3
                              : element.type == qm::PathElementType::ClosePath ? 0
                                                                               : 1;
            for (int k = 0; k < count; ++k)
                points.push_back(QMCode::originAwarePointForPoint(element.points[k], flipped));
        }
        // The starting values lie far outside the drawing, so the first point replaces all four.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (const qm::Point &p : points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // Compares with a tolerance of 1e-6, since the points come out of floating-point
        // arithmetic.
        const auto sharp = [&](double x, double y) {
            return std::any_of(points.begin(), points.end(),
                               [&](const qm::Point &p) { return std::abs(p.x - x) < 1e-6 && std::abs(p.y - y) < 1e-6; });
        };
        // The names are added in a fixed order, top before bottom and left before right. The lists
        // are compared as they stand, so the generated code has to name its corners in the same
        // order.
        QStringList names;
        if (!sharp(minX, minY))
            names << "TopLeft";
        if (!sharp(maxX, minY))
            names << "TopRight";
        if (!sharp(minX, maxY))
            names << "BottomLeft";
        if (!sharp(maxX, maxY))
            names << "BottomRight";
        return names;
    };
    static const QRegularExpression corner(QStringLiteral("UIRectCorner\\.(\\w+)"));
    for (bool flipped : {false, true}) {
        flip(flipped);
        // Each bit stands for one corner, so mask 5 = 1 + 4 rounds the top left and the bottom
        // left. Masks 0 and 15 are left out because with none or all corners rounded there is no
        // partial choice to name.
        for (int mask = 1; mask < 15; ++mask) {
            box->setIsTopLeftCornerRounded(mask & 1);
            box->setIsTopRightCornerRounded(mask & 2);
            box->setIsBottomLeftCornerRounded(mask & 4);
            box->setIsBottomRightCornerRounded(mask & 8);
            const QStringList expected = roundedByCanvas(flipped);
            // Checks the method above before it is relied on: mask 5 has two bits, so two corners
            // must be found. The names themselves are not taken from the mask, because top and
            // bottom depend on the canvas's origin.
            ASSERT_EQ(expected.size(), std::popcount(unsigned(mask))) << expected.join(" ").toStdString();
            // OS X is not among the targets, since UIRectCorner belongs to UIKit.
            for (int target : {kIOSSwift, kCSharp}) {
                QStringList named;
                for (auto it = corner.globalMatch(pathDeclaration(*box, target)); it.hasNext();)
                    named << it.next().captured(1);
                EXPECT_EQ(named, expected) << "flipped " << flipped << " mask " << mask << " target " << target;
            }
        }
    }
}

TEST_F(QMCodeSwiftCSharpDrawingTest, SuffixesOfTextAndCornersAreReported)
{
    for (const QString &name : {QMCodeOSXSwift::generatorClassName(), QMCodeIOSSwift::generatorClassName(),
                                QMCodeIOSMonoTouch::generatorClassName()}) {
        // Asks by class name and needs no generator object. The check is for containment, so
        // further suffixes in the list do not fail the test.
        const auto suffixes = QMCode::allIdentifierSuffixesOfGeneratorClass(name);
        for (const char *suffix : {"TextContent", "TextHeight", "TextRect", "ShadowFontAttributes", "InnerShadowFontAttributes",
                                   "CornerRadius", "Path", "InnerRect", "Transform", "RotatedPath", "OpaqueTextShadow"})
            EXPECT_TRUE(suffixes.contains(suffix)) << name.toStdString() << " " << suffix;
    }
}

// The names that would continue an Objective-C comment onto the next line, in the other languages.
TEST_F(QMCodeSwiftCSharpDrawingTest, NamesEndingInALineContinuationStayInTheirComment)
{
    auto ink = color("ink", qm::Color::rgb(0, 0, 0.5));
    addGroupsNamedLikeLineContinuations(*canvas, ink, shadow("inner", ink, 1, 1, 2));
    const QString cs = drawing(kCSharp);
    // The compiler is the judge here: if a comment swallowed the line after it or let part of a
    // name out, the source would no longer build. Without a result from the tool, nothing is
    // compared.
    if (const auto built = qmtest::csharpCompileFaults(cs)) {
        EXPECT_EQ(*built, "") << cs.toStdString();
    }
    // Both Swift texts go through the parser in one call, so a failure prints both, with a divider
    // between them.
    const QStringList swift = {drawing(kOSXSwift), drawing(kIOSSwift)};
    if (const auto faults = qmtest::swiftParseFaults(swift)) {
        EXPECT_EQ(*faults, "") << swift.join("\n-----\n").toStdString();
    }
}

} // namespace
