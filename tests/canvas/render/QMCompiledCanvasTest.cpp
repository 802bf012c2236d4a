/*
 * Compiles canvases to bytecode, runs the bytecode in the interpreter and compares the pixels with
 * the renderer's own drawing, the oracle. The tests of shapes, paint and text hand a build
 * function to expectSameDrawing, which repeats it for two y directions and two scales. The symbol
 * tests compare a placed symbol with the same canvas after the symbol has given way to its
 * content, and the last table counts compilations to check that compiled drawings are reused. The
 * fixtures install the bytecode compiler for the length of a test, and the comparison helpers
 * commit pending edits before they compile or render.
 */
#include <gtest/gtest.h>

#include <functional>

#include "OracleTestSupport.h"
#include "RenderTestSupport.h"
#include "SymbolTestSupport.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKInterpreter.h"
#include "canvas/render/QMBytecodeSymbolCompiler.h"
#include "canvas/render/QMDocumentInterpreterContext.h"
#include "graphics/QMFrame.h"
#include "graphics/QMPolygon.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMStar.h"
#include "library/QMFont.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "platform/BezierPath.h"
#include "platform/DrawingContext.h"
#include "platform/qt/QtImage.h"

namespace {

// A canvas compiled and run by the interpreter must draw what the renderer draws.
class QMCompiledCanvasTest : public RenderTest {
protected:
    // The base fixture comes up first and, in TearDown, goes down last, so the compiler is
    // installed only while the document exists. Install and uninstall are static calls, not tied
    // to this object's lifetime, so the two have to stay paired.
    void SetUp() override
    {
        RenderTest::SetUp();
        QMBytecodeSymbolCompiler::install();
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        RenderTest::TearDown();
    }
    // The result of the cast is dereferenced at once: the document's renderer has to be a
    // QMDocumentRenderer by the time this is called.
    QMDocumentRenderer &documentRenderer() const
    {
        return *std::dynamic_pointer_cast<QMDocumentRenderer>(document->renderer());
    }

    // The set of graphics to compile. Hidden ones are left out here, before the compiler sees the
    // canvas.
    QMCode::GraphicSet wholeCanvas() const
    {
        const auto graphics = canvas->allNonHiddenGraphics();
        return QMCode::GraphicSet(graphics.begin(), graphics.end());
    }

    // The interpreter's drawing of the canvas, set up as a symbol of the canvas's size draws it.
    QImage interpreted(double scale, const QString &label = QString())
    {
        const auto bytecode = INKCompiler::bytecodeWithCanvas(canvas, wholeCanvas(), document->sharedLibrary());
        EXPECT_TRUE(bytecode);
        if (!bytecode)
            return {};
        // The compiled fixtures seed the bytecode fuzz target: QM_BYTECODE_SEEDS names a folder.
        if (const QString seeds = qEnvironmentVariable("QM_BYTECODE_SEEDS"); !seeds.isEmpty() && !label.isEmpty()) {
            // With the label "corners-up-1" the file is compiled_corners-up-1.bin. A folder that
            // can't be opened for writing is passed over without failing the test, since the seeds
            // are a by-product of the run.
            QFile file(seeds + QStringLiteral("/compiled_") + label + QStringLiteral(".bin"));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytecode->data());
        }
        // Sizes are rounded up so that a fractional canvas keeps its last partial row and column:
        // a side of 50.5 at scale 1 gives 51 pixels.
        const qm::Size size = canvas->size();
        auto context = qm::DrawingContext::makeBitmap(int(std::ceil(size.width * scale)),
                                                      int(std::ceil(size.height * scale)), 1);
        // Compiled code measures from the canvas's origin, downwards on a flipped canvas.
        context->scaleCTM(scale, scale);
        // Applied after the scale, so the origin is given in canvas units and not in pixels. The
        // flip comes last and turns the y axis about the origin; in another order the drawing
        // would land elsewhere in the bitmap.
        context->translateCTM(canvas->origin().x, canvas->origin().y);
        if (canvas->isFlipped())
            context->scaleCTM(1, -1);
        // Clears what compiling and earlier runs logged, so that the messages read after the run
        // belong to this run.
        qm::Logger::clear();
        QMDocumentInterpreterContext names(documentRenderer());
        const bool halted = INKInterpret(*bytecode, *context, qm::ColorSpace::SRGB, {}, canvas->isFlipped(), &names,
                                         scale, document->isIOS7());
        // Taken right after the run, before anything else can log. The list serves both checks
        // below: it explains a run that returns false, and a run that returns true still fails if
        // it left values on the stack or logged an error.
        const QStringList messages = qm::Logger::messages();
        EXPECT_TRUE(halted) << messages.join('\n').toStdString();
        for (const QString &line : messages)
            EXPECT_FALSE(line.contains(QStringLiteral("non-empty stack")) || line.startsWith(QStringLiteral("ERROR")))
                << line.toStdString();
        return qm::toQImage(context->makeImage());
    }

    // Both drawings at scales 1 and 2, on an unflipped and a flipped canvas.
    void expectSameDrawing(const char *name, const std::function<void()> &build, int tolerance = 40,
                           double share = 0.01)
    {
        // Four rounds: up at scales 1 and 2, then flipped at 1 and 2. The canvas is left as the
        // last round made it, flipped, at display scale 2 and with its graphics in place, and
        // callers may render it again in that state.
        for (const bool flipped : {false, true}) {
            for (const double scale : {1.0, 2.0}) {
                // Drawn at scale 2 the canvas is a Retina canvas, which decides what it shows.
                // The graphics are made afresh at that scale: their snapshots keep what they showed.
                canvas->rootGroup()->removeGraphics(allGraphics());
                // Direction and display scale are set before build runs, because box() reads
                // isFlipped() to place the graphics. Calling build first would place them for the
                // previous round's direction.
                canvas->setIsFlipped(flipped);
                canvas->setDisplayScale(scale);
                commit();
                build();
                commit();
                // Fixture "ovals" gives "ovals-up-1", "ovals-up-2", "ovals-flipped-1" and
                // "ovals-flipped-2". The label names the seed file and the dumped images, so
                // fixtures need distinct names to keep their files apart.
                const QString label = QStringLiteral("%1-%2-%3").arg(QString::fromLatin1(name)).arg(flipped ? "flipped" : "up").arg(scale);
                const QImage ours = interpreted(scale, label);
                const QImage oracle = render(scale, QMCanvasRenderer::kContent);
                const ImageDifference difference = compareImages(ours, oracle, tolerance);
                // A transparent image of the oracle's size. Two empty drawings would agree
                // perfectly, so the oracle has to differ from this one somewhere, with no
                // tolerance at all, before the comparison counts for anything.
                QImage blank(oracle.size(), QImage::Format_ARGB32_Premultiplied);
                blank.fill(0);
                EXPECT_GT(compareImages(oracle, blank, 0).outsideShare, 0.0) << name << ": the fixture draws nothing";
                // Dumped before the check on the share, so the pair of images is handed over
                // whether or not that check passes.
                dumpForInspection(label, ours, oracle);
                // Two limits work together: tolerance is how far a pixel may be off before it
                // counts, and share is the part of the image that may count. With the defaults of
                // 40 and 0.01, one pixel in a hundred may differ by more than 40.
                EXPECT_LE(difference.outsideShare, share) << label.toStdString() << ": " << difference.describe().toStdString();
            }
        }
    }
    // A frame at (x, y) from the canvas's bottom left, whichever way its y axis points.
    qm::Rect box(double x, double y, double w, double h) const
    {
        // On a flipped canvas y grows downwards from the bottom edge, so what lies above that edge
        // has a negative y. For example box(5, 5, 40, 30) gives Rect(5, -35, 40, 30) there: it
        // spans y -35 to -5 and so still ends 5 above the bottom.
        return canvas->isFlipped() ? qm::Rect(x, -(y + h), w, h) : qm::Rect(x, y, w, h);
    }
    // The root group's direct children, as plain pointers for removeGraphics. They own nothing, so
    // the vector is good only as long as the group or another owner keeps the graphics alive.
    std::vector<QMGraphic *> allGraphics() const
    {
        std::vector<QMGraphic *> graphics;
        for (const auto &g : canvas->rootGroup()->shapesAndGroups())
            graphics.push_back(g.get());
        // The root group lists its frames apart from its shapes and groups. Without this second
        // loop a frame would stay behind when the canvas is emptied for the next round.
        for (const auto &g : canvas->rootGroup()->frames())
            graphics.push_back(g.get());
        return graphics;
    }
    // Adds the colour to the document's library, not to the canvas. Tests call it outside their
    // build function, so the four rounds share one library item while the graphics are made
    // afresh.
    QMLibraryItemPtr named(const char *name, double r, double g, double b, double a = 1)
    {
        return document->library()->addColorWithName(QString::fromLatin1(name), qm::Color::rgb(r, g, b, a));
    }
};

} // namespace

// The 16 masks cover every choice of rounded corners, one rectangle for each. The test first
// compares both drawings under the document's initial target, then again for each iOS target, and
// finally checks that the target really changed the picture.
TEST_F(QMCompiledCanvasTest, RectanglesWithEveryCornerMaskWithAndWithoutTheIOS7Rule)
{
    const auto fill = named("fill", 0.9, 0.2, 0.1);
    const auto build = [&] {
        for (int mask = 0; mask < 16; ++mask) {
            // The low two bits of the mask pick the column and the high two the row, in steps of
            // 24. Mask 6 lands at column 2, row 1, so at (50, 26), and has bits 2 and 4 set: its
            // top right and bottom right corners are rounded.
            auto rect = add(QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get()),
                            box(2 + (mask % 4) * 24, 2 + (mask / 4) * 24, 20, 20), fill);
            rect->setCornerRadius(6);
            rect->setIsTopLeftCornerRounded(mask & 1);
            rect->setIsTopRightCornerRounded(mask & 2);
            rect->setIsBottomRightCornerRounded(mask & 4);
            rect->setIsBottomLeftCornerRounded(mask & 8);
        }
    };
    expectSameDrawing("corners", build);
    // Renders what the last round of expectSameDrawing left on the canvas. The scale 2 and the
    // flipped direction match the state after each later call, so the images compared below differ
    // by the corner style and not by the layout.
    const QImage circular = render(2, QMCanvasRenderer::kContent);
    // iOS 7 and every later version round with continuous corners, on the canvas and in the
    // interpreter alike, for each iOS target.
    const std::pair<int, int> targets[] = {{2, 70}, {2, 90}, {4, 80}, {128, 70}};
    for (const auto &[target, version] : targets) {
        // Used as trace text and as fixture name. The Latin-1 copy made for the call below lives
        // until that call returns, so the character pointer stays valid throughout.
        const QString label = QStringLiteral("corners-ios-%1-%2").arg(target).arg(version);
        SCOPED_TRACE(label.toStdString());
        document->setOperatingSystem(target);
        document->setIosVersion(version);
        // The new target is committed before isIOS7() is asked. The assertion stops the test if a
        // pair in the table doesn't select the iOS 7 rule, as the comparison after it would then
        // prove nothing about that rule.
        commit();
        ASSERT_TRUE(document->isIOS7());
        expectSameDrawing(label.toLatin1().constData(), build);
        // With tolerance 0 a single differing pixel is enough. Without this check the test would
        // also pass if the operating system had no effect on either drawing.
        EXPECT_GT(compareImages(render(2, QMCanvasRenderer::kContent), circular, 0).outsideShare, 0.0)
            << "the fixture shows no difference between the corner styles";
    }
}

// Covers a full oval, an open arc with a stroke and no fill, and a closed, filled pie. The pie
// starts at a negative angle, so its range of -45 to 120 passes through zero.
TEST_F(QMCompiledCanvasTest, OvalsArcsAndPies)
{
    const auto fill = named("fill", 0.1, 0.4, 0.9);
    const auto stroke = named("stroke", 0, 0, 0);
    expectSameDrawing("ovals", [&] {
        addOval(box(5, 5, 40, 30), fill);
        auto arc = addOval(box(55, 5, 40, 40), none());
        arc->setStartAngle(30);
        arc->setEndAngle(250);
        arc->setIsClosed(false);
        arc->setStrokeColor(stroke);
        arc->setStrokeWidth(3);
        auto pie = addOval(box(5, 55, 40, 40), fill);
        pie->setStartAngle(-45);
        pie->setEndAngle(120);
        pie->setIsClosed(true);
    });
}

// The Bezier path has its own points in canvas coordinates instead of a frame from box(), and it
// isn't made by the add helper, so it is put into the root group by hand. Its stroke is dashed,
// which also sends the pattern's dash of 6 and gap of 3 through the compiler.
TEST_F(QMCompiledCanvasTest, PolygonsStarsAndBeziers)
{
    const auto fill = named("fill", 0.2, 0.7, 0.3);
    const auto stroke = named("stroke", 0.3, 0.1, 0.1);
    expectSameDrawing("paths", [&] {
        auto polygon = add(QMPolygon::polygonWithCanvas(canvas.get()), box(5, 5, 40, 40), fill);
        polygon->setNumberOfSides(5);
        auto star = add(QMStar::starWithCanvas(canvas.get()), box(55, 5, 40, 40), fill);
        star->setStrokeColor(stroke);
        qm::BezierPath path;
        path.moveTo(qm::Point(10, 60));
        path.curveTo(qm::Point(60, 90), qm::Point(40, 95), qm::Point(20, 50));
        path.lineTo(qm::Point(90, 60));
        path.closePath();
        auto bezier = QMBezier::bezierWithBezierPath(path, canvas.get());
        bezier->setFill(fill);
        bezier->setStrokeColor(stroke);
        bezier->setStrokeWidth(2);
        bezier->setHasStrokePattern(true);
        bezier->setStrokePatternDash(6);
        bezier->setStrokePatternGap(3);
        canvas->rootGroup()->addGraphic(bezier);
    });
}

// Gradient types 0, 1 and 2 stand side by side if the first rectangle's default is 0; the two
// lower shapes add an outer shadow alone and both shadows together. The limits are wider than the
// defaults: a difference of 48 and a share of 3 %.
TEST_F(QMCompiledCanvasTest, GradientsAndShadows)
{
    const auto a = named("a", 1, 0.8, 0), b = named("b", 0, 0.2, 0.8), shade = named("shade", 0, 0, 0, 0.8);
    const auto ramp = gradient(a, b);
    const auto outer = shadow(shade, 3, -3, 4, 0.5);
    const auto inner = shadow(shade, 2, -2, 3);
    expectSameDrawing("gradients", [&] {
        addRect(box(5, 5, 40, 40), ramp);
        auto radial = addOval(box(55, 5, 40, 40), ramp);
        radial->setFillGradientType(1);
        auto twoPoint = addRect(box(5, 55, 40, 40), ramp);
        twoPoint->setFillGradientType(2);
        twoPoint->setFillOuterShadow(outer);
        auto colored = addRect(box(55, 55, 40, 40), a);
        colored->setFillInnerShadow(inner);
        colored->setFillOuterShadow(outer);
    }, 48, 0.03);
}

TEST_F(QMCompiledCanvasTest, GroupsWithAlphaBlendModeShadowAndClip)
{
    const auto a = named("a", 0.9, 0.1, 0.1), b = named("b", 0.1, 0.1, 0.9), shade = named("shade", 0, 0, 0);
    const auto outer = shadow(shade, 2, -2, 3);
    expectSameDrawing("groups", [&] {
        // The overlap of the two shapes, from 30 to 60 on both axes, shows whether alpha applies
        // to the group as a whole. Applied to each shape instead, it would let the rectangle show
        // through the oval there.
        auto group = addGroup();
        addRect(box(10, 10, 50, 50), a, group.get());
        addOval(box(30, 30, 50, 50), b, group.get());
        group->setAlpha(0.6);
        group->setBlendMode(2);
        group->setShadow(outer);
        // A group clipped to a rotated oval: the clip's path is transformed before it clips.
        auto clipped = addGroup();
        addRect(box(55, 55, 40, 40), a, clipped.get());
        // The mask is an unfilled member of the group first and becomes its clip afterwards. Its
        // rotation is set by then, so the clip outline is the turned oval.
        auto mask = addOval(box(60, 65, 30, 20), none(), clipped.get());
        mask->setRotation(30);
        clipped->setClip(mask);
        commit();
    }, 48, 0.03);
}

TEST_F(QMCompiledCanvasTest, TextInEachAlignment)
{
    const auto ink = named("ink", 0, 0, 0);
    expectSameDrawing("text", [&] {
        // One counter drives text, position, both alignments and both insets. For i = 2 the text
        // "Quill 2" sits in box(5, 65, 90, 26) with alignment 2 both ways, a horizontal inset of 4
        // and a vertical inset of 2.
        for (int i = 0; i < 3; ++i) {
            auto text = addRect(box(5, 5 + i * 30, 90, 26), none());
            text->setText(QStringLiteral("Quill %1").arg(i));
            text->setFontColor(ink);
            text->setFontSize(12);
            text->setHorizontalAlignment(i);
            text->setVerticalAlignment(i);
            text->setTextInsetHorizontal(i * 2);
            text->setTextInsetVertical(i);
        }
    }, 64, 0.02);
}

TEST_F(QMCompiledCanvasTest, ShadowsOnText)
{
    const auto ink = named("ink", 0.1, 0.2, 0.8), shade = named("shade", 0, 0, 0, 0.9);
    const auto outer = shadow(shade, 2, -2, 2, 0.8);
    const auto inner = shadow(shade, 1, -1, 1);
    expectSameDrawing("textshadows", [&] {
        // The first line of text has an outer and an inner shadow, the second the inner one alone,
        // so the inner shadow is drawn both with and without the other.
        for (int i = 0; i < 2; ++i) {
            auto text = addRect(box(5, 10 + i * 45, 90, 35), none());
            text->setText(QStringLiteral("Quill"));
            text->setFontColor(ink);
            text->setFontSize(26);
            text->setHorizontalAlignment(1);
            text->setVerticalAlignment(i);
            if (i == 0)
                text->setTextOuterShadow(outer);
            text->setTextInnerShadow(inner);
        }
    }, 64, 0.03);
}

// Binds properties in two ways, directly to a variable and through an expression, and checks that
// compiled code works out the same values as the renderer. With wide = 50 and turn = 2 the bar is
// 50 wide with a stroke of 2 + 1 = 3, the pie ends at 200 and the text is turned by 2 * 5 = 10.
TEST_F(QMCompiledCanvasTest, AttributesBoundToVariablesAndExpressions)
{
    const auto fill = named("fill", 0.8, 0.3, 0.1), ink = named("ink", 0, 0, 0), edge = named("edge", 0.1, 0.5, 0.2);
    const auto number = [this](const char *name, double value) {
        auto variable = document->library()->addVariableWithName(QString::fromLatin1(name), QMVariableKindNumber);
        variable->setUsage(QMLibraryItemUsageOrdinary);
        variable->setDoubleValue(value);
        return variable;
    };
    const auto width = number("wide", 50), turn = number("turn", 2);
    auto label = document->library()->addVariableWithName(QStringLiteral("label"), QMVariableKindText);
    label->setUsage(QMLibraryItemUsageOrdinary);
    label->setStringValue(QStringLiteral("Bound"));
    // The map of providers is copied, extended and set again, so bindings already in it are kept.
    // The assertion leaves just this lambda: an expression that doesn't parse is recorded as a
    // fatal failure and its property stays unbound, while the calling code runs on.
    const auto bind = [](QMGraphic &graphic, const char *property, const char *expression) {
        std::optional<PLError> error;
        auto provider = QMValueProviderExpression::providerWithExpression(QString::fromLatin1(expression), &graphic, error);
        ASSERT_TRUE(provider) << expression;
        auto providers = graphic.propertyValueProviders();
        providers[QString::fromLatin1(property)] = provider;
        graphic.setPropertyValueProviders(providers);
    };
    expectSameDrawing("bound", [&] {
        auto bar = addRect(box(5, 5, 20, 20), fill);
        bar->useVariable(width, QStringLiteral("displayWidth"));
        bar->setStrokeColor(edge);
        bind(*bar, "strokeWidth", "turn + 1");
        auto pie = addOval(box(60, 5, 35, 35), fill);
        pie->setIsClosed(true);
        pie->setStartAngle(0);
        bind(*pie, "endAngle", "turn > 1 ? 200 : 90");
        // The plain value agrees with the bound one: turn is 2, so "turn > 1 ? 200 : 90" gives
        // 200. The text's rotation of 10 below matches "turn * 5" in the same way. Changing turn
        // means changing these too.
        pie->setEndAngle(200);
        auto text = addRect(box(5, 50, 90, 40), none());
        text->setFontColor(ink);
        text->setFontSize(14);
        text->useVariable(label, QStringLiteral("text"));
        bind(*text, "displayRotation", "turn * 5");
        text->setRotation(10);
    }, 64, 0.02);
}

// Depends on the display scale that expectSameDrawing sets before each build. The plain oval has
// no mode set, and the group carries a mode of its own while the rectangle inside it has none, so
// the group's setting has to reach its content.
TEST_F(QMCompiledCanvasTest, RetinaOnlyAndNonRetinaOnlyGraphics)
{
    const auto a = named("a", 0.9, 0.1, 0.1), b = named("b", 0.1, 0.1, 0.9), c = named("c", 0.1, 0.7, 0.1);
    expectSameDrawing("retina", [&] {
        addRect(box(5, 5, 40, 40), a)->setVisibilityMode(2);
        addRect(box(55, 5, 40, 40), b)->setVisibilityMode(3);
        addOval(box(5, 55, 40, 40), c);
        auto group = addGroup();
        addRect(box(55, 55, 40, 40), a, group.get());
        group->setVisibilityMode(2);
        commit();
    });
}

TEST_F(QMCompiledCanvasTest, ImagesSingleAndTiled)
{
    // Red rises by 40 per column and green by 60 per row, up to 200 and 180. Each of the 24 pixels
    // gets its own colour, so a picture drawn mirrored, turned or shifted can't pass for the right
    // one.
    QImage pixels(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            pixels.setPixel(x, y, qRgba(x * 40, y * 60, 120, 255));
    const auto picture = image({{pixels, 1}});
    expectSameDrawing("images", [&] {
        addRect(box(10, 10, 30, 30), picture);
        auto tiled = addOval(box(50, 10, 40, 40), picture);
        tiled->setFillPatternType(1);
        // Turned and mirrored, as imported pictures come.
        auto turned = addRect(box(10, 50, 6, 4), picture);
        // The frame has the picture's own 6 by 4 size and the scale enlarges it to 30 by 16. The
        // negative y scale is what mirrors it.
        turned->setRotation(40);
        turned->setScaleX(5);
        turned->setScaleY(-4);
    });
}

// Checks that a frame is a real parameter of the compiled code. The code is compiled while the
// frame measures 40 by 30 and run with a rectangle of 75 by 62; then the frame in the document is
// resized to that rectangle and rendered. Compiling has to come before the resize, or the larger
// size would already be part of the code.
TEST_F(QMCompiledCanvasTest, FrameParameterRunAtALargerSizeDrawsLikeTheResizedFrame)
{
    const auto fill = named("fill", 0.2, 0.5, 0.9), edge = named("edge", 0.9, 0.3, 0.1);
    // Anchored at their origins, as the tools make them: untransformed, fully following the frame.
    const auto place = [this](auto graphic, const qm::Rect &rect, const QMLibraryItemPtr &fill) {
        // The anchor holds the position and the frame starts at zero: Rect(15, 15, 30, 20) becomes
        // the anchor (15, 15) and the frame (0, 0, 30, 20).
        graphic->setAnchor(rect.origin);
        graphic->setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
        // Lets one helper serve frames and rectangles. For a type without a matching setFill the
        // branch is dropped at compile time, and the fill argument goes unused.
        if constexpr (requires { graphic->setFill(fill); })
            graphic->setFill(fill);
        canvas->rootGroup()->addGraphic(graphic);
        return graphic;
    };
    auto frame = place(QMFrame::frameWithCanvas(canvas.get()), qm::Rect(10, 10, 40, 30), none());
    auto stretched = place(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(15, 15, 30, 20), fill);
    // With both side margins fixed, the rectangle has to take up the frame's growth in its width:
    // 30 + 35 = 65.
    stretched->setFlexibleMinX(false);
    stretched->setFlexibleMaxX(false);
    auto pinned = place(QMRectangle::rectangleWithCanvas(canvas.get()), qm::Rect(40, 32, 6, 5), edge);
    // Flexible towards the frame's minimum sides and fixed towards its maximum ones, so it keeps
    // its gaps of 4 and 3 to the right and upper edges and travels with them.
    pinned->setFlexibleMinX(true);
    pinned->setFlexibleMaxX(false);
    pinned->setFlexibleMinY(true);
    pinned->setFlexibleMaxY(false);
    commit();
    const auto bytecode = INKCompiler::bytecodeWithCanvas(canvas, wholeCanvas(), document->sharedLibrary());
    ASSERT_TRUE(bytecode);
    // Without a rectangle parameter in the code, the value passed below would have nothing to
    // replace and the run would draw the old size.
    ASSERT_TRUE(bytecode->data().contains(char(INKInstructionParameterRect)));

    const qm::Rect larger(10, 10, 75, 62);
    auto context = qm::DrawingContext::makeBitmap(100, 100, 1);
    qm::Logger::clear();
    // The argument is keyed by the frame's identifier, which is how the interpreter matches it to
    // the parameter. No name context is passed, so this drawing has to manage without the
    // document.
    ASSERT_TRUE(INKInterpret(*bytecode, *context, qm::ColorSpace::SRGB, {{frame->identifier(), INKObject::rect(larger)}},
                             false, nullptr, 1, false))
        << qm::Logger::messages().join('\n').toStdString();

    // As the frame's resize handle does it: the graphics that follow it are laid out again.
    canvas->lockAutoresizing();
    // Read while autoresizing is locked and before the frame changes. The new position is passed
    // relative to this context's anchor point, hence the subtraction, and the lock is released
    // before the result is committed and rendered.
    const QMGraphicContext resizing = frame->autoresizingContext();
    const qm::Point anchor = resizing.anchorPoint();
    frame->setXYWidthHeight(larger.origin.x - anchor.x, larger.origin.y - anchor.y, larger.size.width,
                            larger.size.height, 0, resizing);
    canvas->unlockAutoresizing();
    commit();
    const QImage oracle = render(1, QMCanvasRenderer::kContent);
    // The frame grows by 35 and 32, which takes the pinned rectangle from (40, 32) to (75, 64). It
    // then covers x 75 to 81 and y 64 to 69, and so the point (80, 65). Image rows count from the
    // top, so y = 65 is row 100 - 1 - 65 = 34.
    EXPECT_GT(pixelOf(oracle, 80, 100 - 1 - 65).a, 0) << "the pinned rectangle moved with the frame";
    const ImageDifference difference = compareImages(qm::toQImage(context->makeImage()), oracle, 40);
    dumpForInspection(QStringLiteral("frame"), qm::toQImage(context->makeImage()), oracle);
    EXPECT_LE(difference.outsideShare, 0.01) << difference.describe().toStdString();
}

namespace {

// Symbols drawn through their compiled drawing, against the same canvas after the symbol is
// replaced by its content and drawn directly.
class QMCompiledSymbolTest : public SymbolRenderTest {
protected:
    void SetUp() override
    {
        SymbolRenderTest::SetUp();
        QMBytecodeSymbolCompiler::install();
    }
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::uninstall();
        SymbolRenderTest::TearDown();
    }
    QMLibraryItemPtr named(const char *name, double r, double g, double b)
    {
        return document->library()->addColorWithName(QString::fromLatin1(name), qm::Color::rgb(r, g, b));
    }
    // The provider: a filled rectangle, an oval with a stroke and a hidden rectangle.
    std::shared_ptr<QMCanvas> provider(bool flipped = false)
    {
        auto p = addProvider(QStringLiteral("Badge"), qm::Size(40, 30));
        // Returns its first argument as it is, so the frames below are the same for both kinds of
        // provider. The flip further down happens once the content is in place.
        const auto y = [](double v, double) { return v; };
        const auto fill = named("badge", 0.9, 0.4, 0.1), ink = named("ink", 0.1, 0.1, 0.5);
        auto rect = QMRectangle::rectangleWithCanvas(p.get());
        rect->setFrame(qm::Rect(2, y(2, 20), 30, 20));
        rect->setFill(fill);
        p->rootGroup()->addGraphic(rect);
        auto oval = QMOval::ovalWithCanvas(p.get());
        oval->setFrame(qm::Rect(20, y(10, 18), 18, 18));
        oval->setFill(ink);
        oval->setStrokeColor(fill);
        oval->setStrokeWidth(2);
        p->rootGroup()->addGraphic(oval);
        // Covers the whole 40 by 30 badge, so if either drawing showed it by mistake, nearly the
        // whole symbol would change colour.
        auto hidden = QMRectangle::rectangleWithCanvas(p.get());
        hidden->setFrame(qm::Rect(0, y(0, 30), 40, 30));
        hidden->setFill(ink);
        hidden->setIsHidden(true);
        p->rootGroup()->addGraphic(hidden);
        // Turning the y axis over leaves the content where it is; a flipped provider measures
        // from its top left corner.
        if (flipped) {
            p->setIsFlipped(true);
            p->setOrigin(qm::Point(0, 30));
        }
        commit();
        return p;
    }
    // The host canvas compiled and run by the interpreter, nested symbols through the document.
    QImage interpretedHost()
    {
        // Unlike render(), which draws the host directly and just its symbols from bytecode, this
        // compiles the host too. The context over the document is what lets the interpreter find
        // nested symbols.
        const auto graphics = canvas->allNonHiddenGraphics();
        const auto bytecode = INKCompiler::bytecodeWithCanvas(canvas, QMCode::GraphicSet(graphics.begin(), graphics.end()),
                                                              document->sharedLibrary());
        EXPECT_TRUE(bytecode);
        // The setup below only moves to the origin and never turns the y axis, so a flipped host
        // gets a null image instead of an upside-down drawing.
        if (!bytecode || canvas->isFlipped())
            return {};
        auto context = qm::DrawingContext::makeBitmap(int(canvas->size().width), int(canvas->size().height), 1);
        context->translateCTM(canvas->origin().x, canvas->origin().y);
        QMDocumentInterpreterContext names(*std::dynamic_pointer_cast<QMDocumentRenderer>(document->renderer()));
        qm::Logger::clear();
        EXPECT_TRUE(INKInterpret(*bytecode, *context, qm::ColorSpace::SRGB, {}, false, &names, 1, document->isIOS7()))
            << qm::Logger::messages().join('\n').toStdString();
        return qm::toQImage(context->makeImage());
    }
    // Takes both compiled drawings before the symbol is replaced, because the replacement changes
    // the canvas for good. Afterwards the host holds the symbol's content, which is rendered as
    // the reference, and the symbol passed in is no longer the thing being drawn.
    void expectSameAsContent(const char *name, const std::shared_ptr<QMSymbol> &symbol)
    {
        commit();
        const QImage compiled = render(1, QMCanvasRenderer::kContent);
        const QImage host = interpretedHost();
        symbol->replaceSymbolWithContent();
        commit();
        const QImage direct = render(1, QMCanvasRenderer::kContent);
        dumpForInspection(QString::fromLatin1(name), compiled, direct);
        // Guards against an empty reference, which an equally empty symbol would match.
        QImage blank(direct.size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(0);
        EXPECT_GT(compareImages(direct, blank, 0).outsideShare, 0.0) << name;
        const ImageDifference difference = compareImages(compiled, direct, 40);
        EXPECT_LE(difference.outsideShare, 0.01) << name << ": " << difference.describe().toStdString();
        dumpForInspection(QString::fromLatin1(name) + QStringLiteral("-host"), host, direct);
        const ImageDifference hostDifference = compareImages(host, direct, 40);
        EXPECT_LE(hostDifference.outsideShare, 0.01) << name << " (host compiled): " << hostDifference.describe().toStdString();
    }
};

} // namespace

TEST_F(QMCompiledSymbolTest, SymbolAtItsProvidersSize)
{
    const auto p = provider();
    expectSameAsContent("symbol", addSymbol(*canvas, *p, qm::Rect(10, 10, 40, 30)));
}

TEST_F(QMCompiledSymbolTest, SymbolStretchedToTwiceItsWidth)
{
    const auto p = provider();
    expectSameAsContent("stretched", addSymbol(*canvas, *p, qm::Rect(10, 10, 80, 30)));
}

TEST_F(QMCompiledSymbolTest, FlippedProviderOnAnUnflippedCanvas)
{
    const auto p = provider(true);
    ASSERT_FALSE(canvas->isFlipped());

    expectSameAsContent("flipped-provider", addSymbol(*canvas, *p, qm::Rect(10, 10, 40, 30)));
    // The first symbol's content is still on the canvas, so this second comparison includes it.
    // The new one sits above it, at y = 50, and stretches the 40 by 30 badge by 2 across and 1.5
    // up.
    const auto q = provider(true);
    expectSameAsContent("flipped-provider-stretched", addSymbol(*canvas, *q, qm::Rect(10, 50, 80, 45)));
}

// Builds two cycles: the canvas shows the badge, which shows the canvas, and the canvas also shows
// itself. Following either would never end, so the compiled code must hold no symbol drawing
// instruction and must say that the symbol is unavailable.
TEST_F(QMCompiledSymbolTest, CanvasesThatShowThemselvesCompileAWarningInstead)
{
    const auto p = provider();
    addSymbol(*p, *canvas, qm::Rect(0, 0, 10, 10));
    addSymbol(*canvas, *p, qm::Rect(10, 10, 40, 30));
    addSymbol(*canvas, *canvas, qm::Rect(60, 60, 20, 20));
    const auto graphics = canvas->allNonHiddenGraphics();
    const auto bytecode = INKCompiler::bytecodeWithCanvas(canvas, QMCode::GraphicSet(graphics.begin(), graphics.end()),
                                                          document->sharedLibrary());
    ASSERT_TRUE(bytecode);
    EXPECT_FALSE(bytecode->data().contains(char(INKInstructionSymbolDraw)));
    EXPECT_TRUE(bytecode->description().contains(QStringLiteral("unavailable")));
    // Drawing still comes to an end.
    EXPECT_FALSE(render(1, QMCanvasRenderer::kContent).isNull());
}

namespace {

// Symbol placements drawn by the canvas renderer through the bytecode runner, each against the
// same canvas after "Replace Symbol With Its Content" (transitively) drawn directly.
class QMCompiledSymbolPlacementTest : public QMCompiledSymbolTest {
public:
    using QMCompiledSymbolTest::addSymbol;
    using QMCompiledSymbolTest::commit;
    using QMCompiledSymbolTest::provider;
    using QMCompiledSymbolTest::canvas;
    using QMCompiledSymbolTest::desk;
    using QMCompiledSymbolTest::document;

    // Puts the rectangle into the root group of the given canvas, so providers can be filled as
    // well as the host. The frame is in that canvas's own coordinates.
    std::shared_ptr<QMRectangle> addRectTo(QMCanvas &on, const qm::Rect &frame, const QMLibraryItemPtr &fill)
    {
        auto rect = QMRectangle::rectangleWithCanvas(&on);
        rect->setFrame(frame);
        rect->setFill(fill);
        on.rootGroup()->addGraphic(rect);
        return rect;
    }
    // A 60 × 40 provider with a symbol frame over all of it, a rectangle in a colour parameter,
    // one whose width is a number parameter and an oval placed by a point parameter.
    std::shared_ptr<QMSymbol> parametricSymbol()
    {
        // The variables have to be marked as parameters before the symbol is placed: its virtual
        // properties, which take the values set at the end, come from the provider's parameters.
        auto card = addProvider(QStringLiteral("Card"), qm::Size(60, 40));
        auto frame = QMFrame::frameWithCanvas(card.get());
        frame->setFrame(qm::Rect(0, 0, 60, 40));
        card->rootGroup()->addGraphic(frame);
        const auto tint = named("tint", 0.1, 0.8, 0.2), ink = named("ink", 0.2, 0.2, 0.6);
        tint->setUsage(QMLibraryItemUsageParameter);
        addRectTo(*card, qm::Rect(4, 4, 20, 12), tint);
        auto length = document->library()->addVariableWithName(QStringLiteral("length"), QMVariableKindNumber);
        length->setUsage(QMLibraryItemUsageParameter);
        addRectTo(*card, qm::Rect(4, 24, 10, 8), ink)->useVariable(length, QStringLiteral("displayWidth"));
        auto spot = document->library()->addVariableWithName(QStringLiteral("spot"), QMVariableKindPoint);
        spot->setUsage(QMLibraryItemUsageParameter);
        auto oval = QMOval::ovalWithCanvas(card.get());
        oval->setFrame(qm::Rect(40, 10, 12, 12));
        oval->setFill(ink);
        card->rootGroup()->addGraphic(oval);
        oval->useVariable(spot, QStringLiteral("displayFrameOrigin"));
        commit();
        // Placed at 90 by 60, one and a half times the provider's size, so the parameters are
        // tested together with a resized symbol frame.
        auto symbol = addSymbol(*canvas, *card, qm::Rect(10, 10, 90, 60));
        // Brings the symbol's virtual properties up to date before values are set under their
        // keys. A key is the prefix plus the item's identifier; a point takes two, ending in __x
        // and __y. The values differ from what the provider was built with: the width becomes 35
        // instead of 10 and the oval's origin (30, 20) instead of (40, 10).
        symbol->updateVirtualProperties();
        const QString prefix = QStringLiteral("VIRTUAL__");
        symbol->setValueForKey(qm::Value(named("blue", 0.1, 0.2, 0.9)), prefix + tint->identifier());
        symbol->setValueForKey(qm::Value(35.0), prefix + length->identifier());
        symbol->setValueForKey(qm::Value(30.0), prefix + spot->identifier() + QStringLiteral("__x"));
        symbol->setValueForKey(qm::Value(20.0), prefix + spot->identifier() + QStringLiteral("__y"));
        return symbol;
    }
    // A 50 × 50 provider showing the badge, shown at twice its size.
    std::shared_ptr<QMSymbol> nestedSymbol()
    {
        // At twice its size the holder's badge, placed at (5, 5) with 40 by 30, lands at (20, 20)
        // on the host and measures 80 by 60.
        const auto badge = provider();
        auto holder = addProvider(QStringLiteral("Holder"), qm::Size(50, 50));
        addRectTo(*holder, qm::Rect(0, 40, 50, 10), named("bar", 0.5, 0.1, 0.5));
        addSymbol(*holder, *badge, qm::Rect(5, 5, 40, 30));
        return addSymbol(*canvas, *holder, qm::Rect(10, 10, 100, 100));
    }
};

} // namespace

namespace {

// The build functions are lambdas outside the fixture and reach it through a reference. That is
// why the fixture above makes the helpers they use public with using declarations.
struct PlacementCase {
    const char *name;
    std::function<std::shared_ptr<QMSymbol>(QMCompiledSymbolPlacementTest &)> build;
};

class QMCompiledSymbolPlacementTable : public QMCompiledSymbolPlacementTest,
                                       public ::testing::WithParamInterface<PlacementCase> {};

} // namespace

TEST_P(QMCompiledSymbolPlacementTable, MatchesItsReplacedContent)
{
    // The canvas is enlarged before the symbol is built: the nested placement reaches from 10 to
    // 110.
    setCanvasSize(120, 120);
    expectSameAsContent(GetParam().name, GetParam().build(*this));
}

INSTANTIATE_TEST_SUITE_P(
    Placements, QMCompiledSymbolPlacementTable,
    ::testing::Values(
        PlacementCase{"parameters", [](QMCompiledSymbolPlacementTest &t) { return t.parametricSymbol(); }},
        PlacementCase{"stretched",
                      [](QMCompiledSymbolPlacementTest &t) {
                          return t.addSymbol(*t.canvas, *t.provider(), qm::Rect(10, 10, 80, 30));
                      }},
        PlacementCase{"nested", [](QMCompiledSymbolPlacementTest &t) { return t.nestedSymbol(); }},
        PlacementCase{"deleted",
                      [](QMCompiledSymbolPlacementTest &t) {
                          // Deletes the inner provider once the symbol showing it is in place. The
                          // holder stays, so its bar must still be drawn and a missing nested
                          // provider must be handled the same way by compiled and direct drawing.
                          auto symbol = t.nestedSymbol();
                          for (const auto &c : t.document->allCanvases())
                              if (c->name() == QStringLiteral("Badge"))
                                  t.desk->deleteCanvas(c);
                          t.commit();
                          return symbol;
                      }}),
    [](const ::testing::TestParamInfo<PlacementCase> &info) { return std::string(info.param.name); });

namespace {

// Counts what the real compiler compiles, by canvas name.
class CountingSymbolCompiler : public QMBytecodeSymbolCompiler {
public:
    // Counts first and then hands over to the real compiler, so drawing works as usual while it is
    // counted. Canvases of the same name share one count.
    std::shared_ptr<qm::Object> bytecodeWithCanvas(QMCanvas &canvas) override
    {
        ++counts[canvas.name()];
        return QMBytecodeSymbolCompiler::bytecodeWithCanvas(canvas);
    }
    std::map<QString, int> counts;
};

// The change function takes a fixture that is only defined further down; the word "class" in its
// parameter declares the type early. The expected numbers count compilations after the change, not
// those that fill the cache at first.
struct CacheCase {
    const char *name;
    std::function<void(class QMSymbolCompileOnceTest &)> change;
    int badgeCompilations;  // the provider whose content changes
    int holderCompilations; // the canvas that shows it (-1: not asked)
};

class QMSymbolCompileOnceTest : public QMCompiledSymbolPlacementTest, public ::testing::WithParamInterface<CacheCase> {
public:
    // Builds a chain of host, holder and badge. The counting compiler is registered last, since
    // the base SetUp installs the real one and would otherwise take its place.
    void SetUp() override
    {
        QMCompiledSymbolPlacementTest::SetUp();
        badge = provider();
        frame = QMFrame::frameWithCanvas(badge.get());
        frame->setFrame(qm::Rect(0, 0, 40, 30));
        badge->rootGroup()->addGraphic(frame);
        // Relies on provider() adding the filled rectangle before its other shapes. The cast alone
        // wouldn't notice a new order, as the hidden shape is a rectangle too.
        fill = std::dynamic_pointer_cast<QMRectangle>(badge->rootGroup()->shapesAndGroups().front());
        holder = addProvider(QStringLiteral("Holder"), qm::Size(50, 50));
        addSymbol(*holder, *badge, qm::Rect(5, 5, 40, 30));
        addSymbol(*canvas, *holder, qm::Rect(10, 10, 50, 50));
        QMCanvasSymbolCompiler::registerCompiler(&counting);
    }
    // The registered pointer leads into this fixture's counting member. It has to be replaced
    // before the fixture is destroyed, and before the base class uninstalls the compiler.
    void TearDown() override
    {
        QMBytecodeSymbolCompiler::install(); // takes the registration back from the counter
        QMCompiledSymbolPlacementTest::TearDown();
    }
    // Draws and asks for the compiled drawing a few times, as views and exports do.
    void drawAFewTimes()
    {
        // Three ways to need compiled code: rendering the host, drawing the holder as a symbol and
        // asking the badge for its bytecode. Repeating them shows whether the results are kept
        // between requests.
        for (int i = 0; i < 3; ++i) {
            render(1, QMCanvasRenderer::kContent);
            auto context = qm::DrawingContext::makeBitmap(50, 50);
            holder->drawSymbolWithParameterValues({}, *context, 1, false, qm::ColorSpace::SRGB);
            badge->symbolBytecode();
        }
    }
    // Gives the lambdas in the table a way to change the host canvas, which neither the holder nor
    // the badge shows.
    void addToHost() { addRect(qm::Rect(0, 0, 5, 5), none()); }
    CountingSymbolCompiler counting;
    std::shared_ptr<QMCanvas> badge, holder;
    std::shared_ptr<QMFrame> frame;
    std::shared_ptr<QMRectangle> fill;
};

} // namespace

TEST_P(QMSymbolCompileOnceTest, CompilesOnceAfterEachChange)
{
    // The first pass fills the cache, and its compilations are then forgotten. The second must
    // compile nothing; otherwise a count after the change couldn't be put down to the change.
    drawAFewTimes();
    counting.counts.clear();
    drawAFewTimes();
    EXPECT_TRUE(counting.counts.empty()) << "compiled again without a change";

    GetParam().change(*this);
    commit();
    drawAFewTimes();
    // The subscript creates a missing entry with 0, so a canvas that wasn't compiled at all
    // compares correctly with an expected 0.
    EXPECT_EQ(counting.counts[QStringLiteral("Badge")], GetParam().badgeCompilations);
    if (GetParam().holderCompilations >= 0) {
        EXPECT_EQ(counting.counts[QStringLiteral("Holder")], GetParam().holderCompilations);
    }
}

// Each case names an edit and what it may cost. Changing the host costs nothing for the two
// providers, and moving the badge's rectangle costs the badge one compilation. Making its colour a
// parameter costs the holder one as well, since the holder draws the badge and has to pass that
// parameter. The names become parts of test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, QMSymbolCompileOnceTest,
    ::testing::Values(
        CacheCase{"none", [](QMSymbolCompileOnceTest &) {}, 0, 0},
        CacheCase{"unrelated_canvas", [](QMSymbolCompileOnceTest &t) { t.addToHost(); }, 0, 0},
        CacheCase{"content", [](QMSymbolCompileOnceTest &t) { t.fill->setX(t.fill->x() + 3); }, 1, -1},
        CacheCase{"variable_usage",
                  [](QMSymbolCompileOnceTest &t) {
                      // Two edits, a new variable in the library and its binding to the width,
                      // fall before a single commit and must together cost one compilation.
                      auto v = t.document->library()->addVariableWithName(QStringLiteral("w"), QMVariableKindNumber);
                      t.fill->useVariable(v, QStringLiteral("displayWidth"));
                  },
                  1, -1},
        CacheCase{"usage_level", [](QMSymbolCompileOnceTest &t) { t.fill->fill()->setUsage(QMLibraryItemUsageParameter); },
                  1, 1},
        CacheCase{"library_structure",
                  [](QMSymbolCompileOnceTest &t) {
                      // The badge doesn't use the new colour, yet one compilation is expected: a
                      // change to the library's structure makes its compiled drawing out of date.
                      t.document->library()->addColorWithName(QStringLiteral("extra"), qm::Color::rgb(0, 0, 0));
                  },
                  1, -1},
        CacheCase{"frame_name", [](QMSymbolCompileOnceTest &t) { t.frame->setName(QStringLiteral("Edge")); }, 1, -1},
        CacheCase{"item_identifier", [](QMSymbolCompileOnceTest &t) { t.fill->fill()->setName(QStringLiteral("Amber")); },
                  1, -1}),
    [](const ::testing::TestParamInfo<CacheCase> &info) { return std::string(info.param.name); });
