/*
 * Tests the compiler that turns a canvas into drawing bytecode, on three levels. Some tests call a
 * single emit function and compare bytes or evaluate the expression it returns; others compile a
 * whole canvas and look for statements in its textual listing; others run the bytecode into a
 * bitmap and inspect pixels. The fixture supplies a document, a canvas and a red colour, and its
 * helpers compile the canvas again on each call, so edits made to the model between two calls take
 * effect. Changes to symbols and their parameters must be committed before compiling.
 */
#include <gtest/gtest.h>

#include "BytecodeTestSupport.h"
#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Frame.h"
#include "bytecode/INKCompiler_PathGraphic.h"
#include "bytecode/INKCompiler_Shadow.h"
#include "bytecode/INKCompiler_Variable.h"
#include "bytecode/INKDumpBytecode.h"
#include "document/CanvasTestSupport.h"
#include "expressions/PLNode.h"
#include "graphics/QMBezier.h"
#include "graphics/QMRoundedRectangle.h"
#include "graphics/QMSymbol.h"
#include "library/QMValueProviderExpression.h"
#include "library/QMVariable.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

namespace {

using C = INKCompiler;

// Builds a node without children. The tests give tags as bare numbers: 10 is a number, 11 a
// string, 5 a named constant, and 0 the name that a call node holds as its first child.
PLNode::Ptr leaf(int tag, PLValue value = {})
{
    return PLNode::nodeWithTag(tag, std::move(value), {});
}

// The bytes of an instruction sequence with the fragments in order.
QByteArray bytesOf(std::initializer_list<INKBytecode> fragments)
{
    return C::join(fragments).data();
}

// Fixture that joins the canvas test environment with the compiler. Helpers that edit providers or
// symbols end with a commit, while the plain shape helpers leave that to the test.
class INKCompilerTest : public CanvasTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the colour below is added to the document's
        // library.
        CanvasTest::SetUp();
        INKCompiler::install();
        red = document->library()->addColorWithName(QStringLiteral("red"), qm::Color::rgb(1, 0, 0));
    }

    // Hidden graphics are left out here, before the compiler sees the set, so a test cannot use
    // these helpers to learn how the compiler treats them.
    QMCode::GraphicSet wholeCanvas() const
    {
        const auto graphics = canvas->allNonHiddenGraphics();
        return QMCode::GraphicSet(graphics.begin(), graphics.end());
    }
    // Builds a new compiler and generates at once. Call it again after changing the model; an
    // earlier result does not follow the change.
    std::shared_ptr<INKCompiler> compiled()
    {
        auto compiler = INKCompiler::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary());
        compiler->generate();
        return compiler;
    }
    // Stops short of generating, so a test can pass the compiler to one emit function and see just
    // the identifiers and declarations which that call registers.
    std::shared_ptr<INKCompiler> fresh()
    {
        return INKCompiler::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary());
    }
    std::shared_ptr<QMRectangle> filledRectangle(double x, double y, double w, double h, QMGroup *group = nullptr)
    {
        auto rect = addRectangle(x, y, w, h, group);
        rect->setFill(red);
        return rect;
    }
    // The canvas compiled and run into a bitmap of its size (y up); the run must halt cleanly.
    std::unique_ptr<qm::DrawingContext> drawn(double displayScale = 1)
    {
        const auto bytecode = compiled()->bytecode();
        auto context = qm::DrawingContext::makeBitmap(64, 64);
        // The bitmap stays 64 by 64 at each display scale. The scale is handed to the run as a
        // value for the bytecode to read, so pixel positions in the tests do not change with it.
        RunOptions options;
        options.context = context.get();
        options.displayScale = displayScale;
        const RunResult result = runProgram(*bytecode, options);
        EXPECT_TRUE(result.halted) << result.log.join('\n').toStdString();
        // A leftover value means that some statement pushed more than it consumed. The run can
        // still halt in that case, so the log is checked separately.
        EXPECT_FALSE(logHas(result.log, QStringLiteral("non-empty stack")));
        return context;
    }
    // Takes y upwards, as the canvas has it, while bitmap rows count from the top: in a 64-pixel
    // bitmap y = 5 is row 58. An alpha of 32 or less counts as unpainted, which keeps faint edge
    // pixels from passing as a shape.
    static bool painted(const qm::DrawingContext &context, int x, int y)
    {
        return qAlpha(context.pixelAt(x, context.pixelHeight() - 1 - y)) > 32;
    }
    // The listing of the compiled canvas, one statement a line without indentation.
    QStringList listing()
    {
        QStringList lines;
        // Blank lines are dropped, so statements on both sides of one count as neighbours when a
        // test looks for a run of them.
        for (const QString &line : compiled()->bytecode()->description().split(u'\n', Qt::SkipEmptyParts))
            lines.push_back(line.trimmed());
        return lines;
    }
    // Ends a change batch, so canvases list their symbol parameters afresh.
    void commit()
    {
        document->beginChanges();
        document->endChanges();
    }
    // Adds a second canvas that symbols can refer to. It gets a red 10 by 10 rectangle so that it
    // has content, and it is committed before it is returned.
    std::shared_ptr<QMCanvas> addProvider(const QString &name, qm::Size size, bool flipped = false)
    {
        auto provider = QMCanvas::canvasWithDesk(desk.get());
        desk->addCanvas(provider);
        provider->setName(name);
        // The new bounds keep the position the canvas already had on the desk; just the size is
        // replaced.
        provider->setBounds(qm::Rect(provider->position(), size));
        provider->setIsFlipped(flipped);
        auto rect = QMRectangle::rectangleWithCanvas(provider.get());
        rect->setFrame(qm::Rect(0, 0, 10, 10));
        rect->setFill(red);
        provider->rootGroup()->addGraphic(rect);
        commit();
        return provider;
    }
    std::shared_ptr<QMSymbol> addSymbolOf(const QMCanvas &provider, const qm::Rect &frame)
    {
        auto symbol = QMSymbol::symbolWithCanvas(canvas.get());
        symbol->setFrame(frame);
        // The symbol joins the canvas before it is tied to its provider, and the commit comes last
        // so that the canvases see the finished link.
        canvas->rootGroup()->addGraphic(symbol);
        symbol->setSymbolProviderID(provider.symbolProviderID());
        commit();
        return symbol;
    }
    // A parameter of the provider: a variable of usage 1 bound to an attribute of its rectangle.
    std::shared_ptr<QMVariable> addParameter(QMCanvas &provider, const QString &name, int kind, const QString &attribute)
    {
        // The variable goes into the shared library, but what ties it to this provider is the
        // binding on the small rectangle below. The attribute has to suit the variable's kind, as
        // an angle does a rotation or a point a frame origin.
        auto variable = document->library()->addVariableWithName(name, kind);
        variable->setUsage(QMLibraryItemUsageParameter);
        auto rect = QMRectangle::rectangleWithCanvas(&provider);
        rect->setFrame(qm::Rect(0, 0, 5, 5));
        rect->setFill(red);
        provider.rootGroup()->addGraphic(rect);
        rect->useVariable(variable, attribute);
        commit();
        return variable;
    }

    QMLibraryItemPtr red;
};

// Whether the lines hold the statements one after another.
testing::AssertionResult holdsRun(const QStringList &lines, const QStringList &run)
{
    // The run must appear without gaps. Adding the run's size on the left keeps the bound from
    // going negative: a run longer than the listing gives no iteration and is reported as a
    // failure, with both texts in the message.
    for (qsizetype i = 0; i + run.size() <= lines.size(); ++i)
        if (lines.mid(i, run.size()) == run)
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "missing:\n  " << run.join(u"\n  ").toStdString() << "\nin:\n  "
                                       << lines.join(u"\n  ").toStdString();
}

} // namespace

TEST_F(INKCompilerTest, BytecodeOpensWithThePrologueAndEndsWithOneHalt)
{
    canvas->setName(QStringLiteral("Button"));
    filledRectangle(0, 0, 10, 10);
    const auto compiler = compiled();
    const QByteArray bytes = compiler->bytecode()->data();
    // The prologue pushes a number, the name and build of the application and the canvas name,
    // then the Version instruction that takes these three operands.
    const QByteArray prologue = bytesOf({C::number(0), C::string(QStringLiteral("Quillmark ") + INKCompiler::buildVersion()),
                                         C::string(QStringLiteral("Button")), C::op(INKInstructionVersion)});
    EXPECT_TRUE(bytes.startsWith(prologue));
    EXPECT_EQ(bytes.back(), char(INKInstructionHalt));
    // This counts raw bytes, operands included. It therefore also relies on no string, number or
    // index in this small canvas containing the same byte value; a different name or colour could
    // upset it.
    EXPECT_EQ(bytes.count(char(INKInstructionHalt)), 1);
    EXPECT_EQ(compiler->resources().count(QStringLiteral("main.m")), 1u);
    // Asking twice for the same identifier must give the same index, since bytecode refers to
    // variables by index and a second entry would split one variable in two.
    EXPECT_EQ(compiler->identifierIndexForIdentifier(QStringLiteral("red")),
              compiler->identifierIndexForIdentifier(QStringLiteral("red")));
}

TEST_F(INKCompilerTest, ExpressionNodes)
{
    auto code = fresh();
    const auto number = [](double v) { return leaf(10, PLValue::number(v)); };
    struct Case {
        const char *name;
        PLNode::Ptr node;
        QByteArray bytes;
    };
    // Tag 3 is a conditional, 30 a sum, 2 a function call and 50 an equality. The operands' type
    // selects Add or Concat for the same sum node. Angles are written in degrees, so sine first
    // multiplies by pi / 180: 90 becomes about 1.5708. The failing cases emit a warning and then a
    // value of a fitting type, which keeps the stack balanced for whatever instruction encloses
    // them.
    const Case cases[] = {
        // The JumpIfNo skips the 2-byte NumInt8 and the 5-byte Jump.
        {"conditional", PLNode::nodeWithTag(3, {}, {leaf(5, PLValue::string(QStringLiteral("yes"))), number(1), number(2)}),
         bytesOf({C::op(INKInstructionYes), INKBytecodeWithInstructionAndDelta(INKInstructionJumpIfNo, 7), C::number(1),
                  INKBytecodeWithInstructionAndDelta(INKInstructionJump, 2), C::number(2)})},
        {"sum of numbers", PLNode::nodeWithTag(30, {}, {number(1.5), number(2)}),
         bytesOf({C::number(1.5), C::number(2), C::op(INKInstructionAdd)})},
        {"sum of strings",
         PLNode::nodeWithTag(30, {}, {leaf(11, PLValue::string(QStringLiteral("a"))), leaf(11, PLValue::string(QStringLiteral("b")))}),
         bytesOf({C::string(QStringLiteral("a")), C::string(QStringLiteral("b")), C::op(INKInstructionConcat)})},
        {"sine in degrees",
         PLNode::nodeWithTag(2, {}, {leaf(0, PLValue::string(QStringLiteral("sin"))), number(90)}),
         bytesOf({C::number(90), C::fullPrettyFloat(0.017453292519943295), C::op(INKInstructionMul),
                  C::op(INKInstructionSin)})},
        // A warning alone would leave the enclosing instruction without its operand.
        {"unknown function pushes a number",
         PLNode::nodeWithTag(2, {}, {leaf(0, PLValue::string(QStringLiteral("nope"))), number(1)}),
         bytesOf({C::warning(QStringLiteral("Unknown function")), C::number(0)})},
        {"unknown constant pushes a number", leaf(5, PLValue::string(QStringLiteral("nothing"))),
         bytesOf({C::warning(QStringLiteral("ExpressionOfNodeConstantCodeGenError")), C::number(0)})},
        {"unknown node pushes a number", leaf(99),
         bytesOf({C::warning(QStringLiteral("NodeExpressionOfNodeCodeGenError!")), C::number(0)})},
        {"equality of an unknown type pushes No", PLNode::nodeWithTag(50, {}, {leaf(0, PLValue::string(QStringLiteral("nothing"))), number(1)}),
         bytesOf({C::warning(QStringLiteral("!FunctionExpressionForFunctionIdentifierCodeGenError!")), C::boolean(false)})},
    };
    // Comparing hexadecimal text instead of raw bytes makes a mismatch readable in the test
    // output.
    for (const Case &c : cases)
        EXPECT_EQ(INKCompiler_Variable::nodeExpressionOfNode(c.node.get(), *code).data().toHex(' '), c.bytes.toHex(' '))
            << c.name;
}

TEST_F(INKCompilerTest, MissingColourAloneIsDeclared)
{
    auto code = fresh();
    // The returned expression is not needed; the call is made for its side effect of registering
    // the colour as used. The equality then shows that nothing else was declared along with it.
    INKCompiler_Variable::nodeExpressionOfNode(leaf(5, PLValue::string(QStringLiteral("MISSING_COLOR"))).get(), *code);
    EXPECT_EQ(code->bytecodeDeclarations().data(), code->declarationOfMissingColorBytecode().data());
}

TEST_F(INKCompilerTest, VisibilityRunsFollowTheScale)
{
    // Mode 2 restricts a graphic to display scale 2 and mode 3 to scale 1, while the third
    // rectangle keeps the default and must show at both. They stand side by side, so one pixel in
    // each tells which were drawn.
    auto retina = filledRectangle(0, 0, 10, 10);
    retina->setVisibilityMode(2);
    auto plain = filledRectangle(20, 0, 10, 10);
    plain->setVisibilityMode(3);
    filledRectangle(40, 0, 10, 10);
    const auto one = drawn(1);
    EXPECT_FALSE(painted(*one, 5, 5));
    EXPECT_TRUE(painted(*one, 25, 5));
    EXPECT_TRUE(painted(*one, 45, 5));
    const auto two = drawn(2);
    EXPECT_TRUE(painted(*two, 5, 5));
    EXPECT_FALSE(painted(*two, 25, 5));
    EXPECT_TRUE(painted(*two, 45, 5));
    // One condition for the first two: the second run is the else branch.
    const QByteArray bytes = compiled()->bytecode()->data();
    // One read of the scale for two restricted graphics shows that neighbouring opposites share a
    // condition instead of testing the scale twice.
    EXPECT_EQ(bytes.count(char(INKInstructionContextAccessScaleRatio)), 1);
}

TEST_F(INKCompilerTest, GroupPrefixSetsAlphaAndBlendModeInALayer)
{
    auto group = addGroup();
    filledRectangle(0, 0, 10, 10, group.get());
    group->setAlpha(0.5);
    group->setBlendMode(3);
    // The fragments are searched as one block, so their order counts too: alpha and blend mode
    // must be in place when the layer begins, so that they apply to the group as a whole and not
    // to its members one by one.
    const QByteArray prefix = bytesOf({C::op(INKInstructionContextSetAlpha, {C::prettyFloat2(0.5)}),
                                       C::op(INKInstructionContextSetBlendMode,
                                             {INKBytecodeWithInstructionAndByte(INKInstructionEnumBlendMode, 3)}),
                                       C::op(INKInstructionContextBeginTransparencyLayer)});
    EXPECT_TRUE(compiled()->bytecode()->data().contains(prefix));
    const auto context = drawn();
    // Half alpha leaves roughly 127 of 255 in the pixel, well above the threshold of 32.
    EXPECT_TRUE(painted(*context, 5, 5));
}

TEST_F(INKCompilerTest, CornerMasks)
{
    auto rect = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
    rect->setFrame(qm::Rect(0, 0, 20, 20));
    canvas->rootGroup()->addGraphic(rect);
    rect->setFill(red);
    // Corners start out rounded, so switching off the bottom two leaves the top two. The mask has
    // one bit per corner, 1 + 2 = 3 here, where 15 would stand for the full set.
    rect->setCornerRadius(4);
    rect->setIsBottomLeftCornerRounded(false);
    rect->setIsBottomRightCornerRounded(false);
    EXPECT_TRUE(compiled()->bytecode()->data().contains(
        bytesOf({INKBytecodeWithInstructionAndByte(INKInstructionEnumCorners, 3), C::prettyFloat2(4),
                 C::op(INKInstructionMakePathRoundedRectCorners)})));
    // With radius 0 the corner settings have no effect, and the compiler falls back to the plain
    // rectangle path.
    rect->setCornerRadius(0);
    EXPECT_TRUE(compiled()->bytecode()->data().contains(char(INKInstructionMakePathRect)));
}

TEST_F(INKCompilerTest, ShadowOpacityMultipliesTheColoursAlpha)
{
    // The library returns a general item, so the cast doubles as a check that type 7 really
    // creates a shadow.
    auto shadow = std::dynamic_pointer_cast<QMShadow>(document->library()->addLibraryItemWithType(7, {}));
    ASSERT_TRUE(shadow);
    shadow->setColor(red);
    shadow->setOpacity(0.5);
    auto code = fresh();
    const QByteArray declaration = INKCompiler_Shadow::declarationsOfShadow(shadow, *code).data();
    const INKBytecode color = code->id(QStringLiteral("red"));
    // The colour is pushed twice because one copy is consumed to read its alpha, while the other
    // waits below it on the stack as the colour for ColorWithAlpha. For opaque red the new alpha
    // is 1 * 0.5 = 0.5. The comparison covers just the beginning, since offset and blur follow.
    EXPECT_TRUE(declaration.startsWith(bytesOf(
        {color, color, C::op(INKInstructionColorAccessAlpha), C::prettyFloat2(0.5), C::op(INKInstructionMul),
         C::op(INKInstructionColorWithAlpha)})));
}

TEST_F(INKCompilerTest, DumpLogsOneLinePerInstruction)
{
    // The logger is shared state: echo is switched off to keep the test output quiet, and earlier
    // messages are cleared so that the indices below count from this test's first line.
    qm::Logger::setEchoEnabled(false);
    qm::Logger::clear();
    INKBytecode code = C::join({C::number(1.25), C::op(INKInstructionVersion),
                                INKBytecodeWithInstructionAndIdentifier(INKInstructionSet, 3), C::op(INKInstructionHalt)});
    // With a name list, index 3 prints as width; the second call has no names and prints the bare
    // index.
    INKDumpBytecode(code, {"a", "b", "c", "width"});
    INKDumpBytecode(code);
    const QStringList log = qm::Logger::messages();
    qm::Logger::clear();
    // Restored before the first ASSERT, because a failing ASSERT leaves the function at once and
    // would leave echo off for later tests.
    qm::Logger::setEchoEnabled(true);
    ASSERT_EQ(log.size(), 8);
    // The offset shown is the one after the instruction: three bytes for the number, one for
    // Version, five for Set and one for Halt give 3, 4, 9 and 10. A two-byte number is listed as
    // stored, so 1.25 appears as 125 hundredths.
    EXPECT_EQ(log[0], QStringLiteral("| 0003\tNumInt16 125.000000"));
    EXPECT_EQ(log[1], QStringLiteral("| 0004\t// Version "));
    EXPECT_EQ(log[2], QStringLiteral("| 0009\tSet width"));
    EXPECT_EQ(log[3], QStringLiteral("| 0010\tHalt "));
    EXPECT_EQ(log[6], QStringLiteral("| 0009\tSet 3"));
}

TEST_F(INKCompilerTest, ResizingShareOfAZeroSizeGraphicIsZero)
{
    // A zero-size graphic with zero margins has no proportions; nothing divides by zero.
    INKCompiler_Frame::Axis axis;
    // With margins and size all flexible, the new length of 100 would be shared out in proportion
    // to the old lengths. Here these add up to 0, so margin and size must both come out as 0.
    axis.flexibleMin = axis.flexibleMax = axis.flexibleInner = true;
    INKBytecode margin, size;
    INKCompiler_Frame::getExpressionsNewMinMargin(&margin, &size, axis, C::number(100));
    const auto run = [](const INKBytecode &value) {
        return evaluateNumber(Program().add(value));
    };
    EXPECT_EQ(run(margin), 0);
    EXPECT_EQ(run(size), 0);
    // Once the far margin is fixed at 0, the shares are no longer needed for the size: it takes up
    // the full 100 and the near margin stays 0.
    axis.flexibleMax = false;
    INKCompiler_Frame::getExpressionsNewMinMargin(&margin, &size, axis, C::number(100));
    EXPECT_EQ(run(margin), 0);
    EXPECT_EQ(run(size), 100);
}

TEST_F(INKCompilerTest, FramesAreDeclaredRootsLastFirstThenNestedLastChildFirst)
{
    // A frame bound to a variable is no parameter of the canvas, so it is declared.
    auto width = document->library()->addVariableWithName(QStringLiteral("frameWidth"), QMVariableKindNumber);
    width->setUsage(QMLibraryItemUsageOrdinary);
    // The value equals the width that A and B are given below, so binding them does not change
    // which graphics lie inside which frame.
    width->setDoubleValue(40);
    // Anchored at their origins, as the tools make them, so each follows the frame around it.
    const auto place = [](QMRectangularGraphic &graphic, const qm::Rect &rect) {
        graphic.setAnchor(rect.origin);
        graphic.setFrame(qm::Rect(0, 0, rect.size.width, rect.size.height));
    };
    // The code lists root frames in the reverse of their stacking order: A, then B.
    auto b = addFrame(0, 0, 1, 1);
    auto a = addFrame(0, 0, 1, 1);
    auto c = addFrame(0, 0, 1, 1);
    place(*a, qm::Rect(0, 0, 40, 40));
    place(*b, qm::Rect(50, 0, 40, 40));
    // C covers x from 55 to 75 and y from 5 to 25, entirely inside B. That makes it a nested
    // frame, not a root.
    place(*c, qm::Rect(55, 5, 20, 20));
    a->setName(QStringLiteral("A"));
    b->setName(QStringLiteral("B"));
    c->setName(QStringLiteral("C"));
    // One rectangle goes into A, one into C and one into B outside C, so that each frame has
    // content of its own that depends on it.
    place(*filledRectangle(0, 0, 1, 1), qm::Rect(5, 5, 10, 10));
    place(*filledRectangle(0, 0, 1, 1), qm::Rect(60, 10, 5, 5));
    place(*filledRectangle(0, 0, 1, 1), qm::Rect(80, 30, 5, 5));
    a->useVariable(width, QStringLiteral("displayWidth"));
    b->useVariable(width, QStringLiteral("displayWidth"));
    commit();
    // Reads the order of declaration from the listing. Matching the beginning of the line up to
    // the equals sign skips lines where a frame's identifier is merely used in an expression.
    const auto order = [&] {
        QStringList declared;
        for (const QString &line : listing())
            for (const QMFrame *frame : {a.get(), b.get(), c.get()})
                if (line.startsWith(QStringLiteral("var %1 = ").arg(frame->identifier())))
                    declared.push_back(frame->name());
        return declared;
    };
    {
        const auto code = compiled();
        // The root list gives A, then B, whereas the declarations checked below run through the
        // roots backwards. Only after them comes the nested frame, as its rectangle depends on the
        // root around it.
        ASSERT_EQ(code->rootFrames().size(), 2u);
        ASSERT_EQ(code->rootFrames()[0].get(), a.get());
        ASSERT_EQ(code->rootFrames()[1].get(), b.get());
    }
    EXPECT_EQ(order(), QStringList({"B", "A", "C"}));
    // A root frame that is a parameter gets its value from the prologue.
    b->stopUsingVariableForAttribute(QStringLiteral("displayWidth"));
    commit();
    EXPECT_EQ(order(), QStringList({"A", "C"}));
}

TEST_F(INKCompilerTest, SymbolInstancesTranslateScaleFlipAndPassTheirParameters)
{
    auto badge = addProvider(QStringLiteral("Badge"), qm::Size(40, 30));
    auto upside = addProvider(QStringLiteral("Upside"), qm::Size(40, 30), true);
    // An angle and a point between them cover rounding, values split into components and the order
    // of the pairs.
    addParameter(*badge, QStringLiteral("turn"), QMVariableKindAngle, QStringLiteral("displayRotation"));
    addParameter(*badge, QStringLiteral("spot"), QMVariableKindPoint, QStringLiteral("displayFrameOrigin"));
    auto shift = document->library()->addVariableWithName(QStringLiteral("shift"), QMVariableKindNumber);
    shift->setUsage(QMLibraryItemUsageOrdinary);
    shift->setDoubleValue(3);

    auto same = addSymbolOf(*badge, qm::Rect(0, 0, 40, 30));
    // Values for a provider's parameters are stored on the instance under the key VIRTUAL__ plus
    // the parameter name; a point takes two keys, ending in __x and __y. 12.34 is deliberately
    // finer than the bytecode keeps, as an angle is rounded to one decimal and listed as
    // 12.300000.
    same->setValueForKey(qm::Value(12.34), QStringLiteral("VIRTUAL__turn"));
    same->setValueForKey(qm::Value(10.0), QStringLiteral("VIRTUAL__spot__y"));
    std::optional<PLError> error;
    // The providers are read, extended and written back as a whole, so those already present are
    // kept. The expression must survive as a reference to shift in the listing, not as its current
    // value 3.
    auto providers = same->propertyValueProviders();
    providers[QStringLiteral("VIRTUAL__spot__x")] = QMValueProviderExpression::providerWithExpression("shift", same.get(), error);
    same->setPropertyValueProviders(providers);
    // Twice the provider's 40 by 30, so the scale is 80 / 40 = 60 / 30 = 2. The listing keeps the
    // division, because the rectangle is known only when the bytecode runs.
    auto twice = addSymbolOf(*badge, qm::Rect(50, 0, 80, 60));
    twice->setValueForKey(qm::Value(45.0), QStringLiteral("VIRTUAL__turn"));
    twice->setValueForKey(qm::Value(1.0), QStringLiteral("VIRTUAL__spot__x"));
    twice->setValueForKey(qm::Value(2.0), QStringLiteral("VIRTUAL__spot__y"));
    auto flipped = addSymbolOf(*upside, qm::Rect(0, 70, 40, 30));
    commit();

    const QStringList lines = listing();
    const auto rect = [](const QMGraphic &g) { return g.identifier() + QStringLiteral("Rect"); };
    const auto translate = [](const QString &r) { return QStringLiteral("ContextTranslate(RectAccessX(%1), RectAccessY(%1))").arg(r); };
    const QString badgeKey = badge->symbolProviderID()->key(), upsideKey = upside->symbolProviderID()->key();
    struct Case {
        const char *name;
        QStringList run;
    };
    // In the flipped case the origin moves up by the instance's height before y is negated, so y =
    // 0 of the provider lands at 30 and y = 30 at 0. Swapping the two steps would put the drawing
    // below the rectangle.
    const Case cases[] = {
        // At the provider's size: translation only; the last pair pushed is listed first.
        {"same size",
         {QStringLiteral("ContextClipRect(%1)").arg(rect(*same)), translate(rect(*same)),
          QStringLiteral("SymbolDraw(%1, NO, spot: makePoint(shift, 10.000000), turn: 12.300000)").arg(badgeKey),
          QStringLiteral("ContextRestore()")}},
        {"twice the size",
         {translate(rect(*twice)),
          QStringLiteral("ContextScale((RectAccessWidth(%1) / 40.000000), (RectAccessHeight(%1) / 30.000000))").arg(rect(*twice)),
          QStringLiteral("SymbolDraw(%1, NO, spot: makePoint(1.000000, 2.000000), turn: 45.000000)").arg(badgeKey)}},
        // A flipped provider on an unflipped canvas is turned over inside the instance's rectangle.
        {"flipped provider",
         {translate(rect(*flipped)), QStringLiteral("ContextTranslate(0.000000, RectAccessHeight(%1))").arg(rect(*flipped)),
          QStringLiteral("ContextScale(1.000000, -1.000000)"), QStringLiteral("SymbolDraw(%1, YES)").arg(upsideKey)}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(holdsRun(lines, c.run)) << c.name;
    // Running the canvas as well confirms that the parameter pairs leave the stack balanced, which
    // the listing alone does not show.
    drawn();
}

TEST_F(INKCompilerTest, ProviderWithASymbolFrameIsNeverScaledAndGetsTheInstancesSize)
{
    auto panel = addProvider(QStringLiteral("Panel"), qm::Size(40, 30));
    auto frame = QMFrame::frameWithCanvas(panel.get());
    // The frame fills the provider's bounds, which makes it the symbol frame; the assertion below
    // confirms this before the listing is examined.
    frame->setFrame(qm::Rect(0, 0, 40, 30));
    panel->rootGroup()->addGraphic(frame);
    commit();
    ASSERT_TRUE(panel->hasSymbolFrame());
    auto symbol = addSymbolOf(*panel, qm::Rect(0, 0, 80, 60));
    const QString r = symbol->identifier() + QStringLiteral("Rect");
    const QStringList lines = listing();
    // The instance's size travels as a rectangle parameter named after the frame, with its origin
    // at zero because the translation has already moved there. The provider lays itself out in 80
    // by 60, so scaling on top of that would enlarge it twice.
    EXPECT_TRUE(holdsRun(lines, {QStringLiteral("ContextTranslate(RectAccessX(%1), RectAccessY(%1))").arg(r),
                                 QStringLiteral("SymbolDraw(%1, NO, %2: MakeRect(0.000000, 0.000000, RectAccessWidth(%3), "
                                                "RectAccessHeight(%3)))")
                                     .arg(panel->symbolProviderID()->key(), frame->identifier(), r)}));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("ContextScale")));
}

TEST_F(INKCompilerTest, SymbolsWithoutProviderSizeOrASupportedParameterStillRun)
{
    // The provider is deleted: a warning takes the instance's place.
    auto gone = addProvider(QStringLiteral("Gone"), qm::Size(40, 30));
    auto orphan = addSymbolOf(*gone, qm::Rect(0, 0, 40, 30));
    desk->deleteCanvas(gone);
    // Drops the test's own reference too, so that this variable does not keep the deleted canvas
    // alive.
    gone.reset();
    commit();
    // A provider of the smallest size the model allows scales by a finite ratio.
    auto empty = addProvider(QStringLiteral("Empty"), qm::Size(0, 0));
    addSymbolOf(*empty, qm::Rect(0, 40, 30, 20));
    // A parameter of a kind no value is passed for is left out of the pairs.
    auto odd = addProvider(QStringLiteral("Odd"), qm::Size(20, 20));
    // The angle is a supported kind and sits next to the unsupported one, so the pairs for this
    // symbol are not simply empty.
    addParameter(*odd, QStringLiteral("turn"), QMVariableKindAngle, QStringLiteral("displayRotation"));
    auto formula = document->library()->addVariableWithName(QStringLiteral("formula"), QMVariableKindNumber);
    formula->setUsage(QMLibraryItemUsageParameter);
    std::optional<PLError> error;
    // Turns the number variable into one whose value is computed by an expression; it remains a
    // parameter of the provider.
    formula->setKindValueProvider(QMVariableKindExpression,
                                  QMValueProviderExpression::providerWithExpression("2 * 3", formula.get(), error), true);
    auto wide = QMRectangle::rectangleWithCanvas(odd.get());
    wide->setFrame(qm::Rect(0, 0, 5, 5));
    odd->rootGroup()->addGraphic(wide);
    wide->useVariable(formula, QStringLiteral("displayWidth"));
    commit();
    // Makes sure that the formula is a parameter at all. Otherwise its absence from the symbol's
    // pairs would prove nothing.
    ASSERT_EQ(odd->symbolParameters().size(), 2u);
    addSymbolOf(*odd, qm::Rect(40, 0, 20, 20));

    const QStringList lines = listing();
    const QString text = lines.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("// WARNING: Symbol '%1' is unavailable!").arg(orphan->name()))) << text.toStdString();
    // The text is searched for a printed zero divisor and for an infinite value, because a
    // provider with zero size would otherwise show up as one of them in the scale.
    EXPECT_FALSE(text.contains(QStringLiteral("/ 0.000000)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("inf")));
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("SymbolDraw(%1").arg(odd->symbolProviderID()->key()))) {
            EXPECT_FALSE(line.contains(QStringLiteral("formula"))) << line.toStdString();
        }
    EXPECT_TRUE(text.contains(QStringLiteral("SymbolDraw(%1, NO)").arg(empty->symbolProviderID()->key())));
    drawn();
}

TEST_F(INKCompilerTest, InnerShadowsKnockTheShapeOrItsTextOutOfALayer)
{
    // The offset differs in sign between x and y, and the shape and its text share one shadow, so
    // both sequences below refer to the same identifier.
    const auto inner = document->library()->addShadowWithName(QStringLiteral("inner"), red, 2, -2, 3, 1);
    auto box = filledRectangle(0, 0, 40, 20);
    box->setFillInnerShadow(inner);
    box->setText(QStringLiteral("Hi"));
    box->setFontColor(red);
    box->setHorizontalAlignment(0);
    box->setTextInnerShadow(inner);
    const QString s = inner->identifier(), path = box->identifier() + QStringLiteral("Path");
    // The shadow is cast at full opacity and its real alpha is applied once, by ContextSetAlpha
    // around the outer layer. Using the translucent colour inside as well would count the alpha
    // twice.
    const QString opaque = QStringLiteral("ColorWithAlpha(ShadowAccessColor(%1), 1.000000)").arg(s);
    // Shape and text differ just in the clip and the final draw, so these are the arguments. The
    // outer layer carries the alpha; the shadow and the blend mode are set inside it and govern
    // the inner layer, into which the opaque shape is drawn. Save and restore bracket the sequence
    // so that none of this state reaches later graphics.
    const auto sequence = [&](const QString &clip, const QString &draw) {
        return QStringList{QStringLiteral("ContextSave()"),
                           clip,
                           QStringLiteral("ContextUnsetShadow()"),
                           QStringLiteral("ContextSetAlpha(ColorAccessAlpha(ShadowAccessColor(%1)))").arg(s),
                           QStringLiteral("ContextBeginTransparencyLayer()"),
                           QStringLiteral("ContextSetShadow(MakeShadow(%1, ShadowAccessOffsetX(%2), ShadowAccessOffsetY(%2), "
                                          "ShadowAccessBlurRadius(%2)))")
                               .arg(opaque, s),
                           QStringLiteral("ContextSetBlendMode(blendMode(19))"),
                           QStringLiteral("ContextBeginTransparencyLayer()"),
                           draw,
                           QStringLiteral("ContextEndTransparencyLayer()"),
                           QStringLiteral("ContextEndTransparencyLayer()"),
                           QStringLiteral("ContextRestore()")};
    };
    // An even-odd shape knocks out its own outline.
    auto bezier = QMBezier::bezierWithBezierPath(qm::BezierPath::rect(qm::Rect(50, 0, 20, 20)), canvas.get());
    bezier->setFill(red);
    bezier->setFillInnerShadow(inner);
    // Winding rule 1 selects even-odd filling. The knock-out must use the same rule as the fill,
    // or a path with a hole would cast its inner shadow from the wrong outline.
    bezier->setWindingRule(1);
    canvas->rootGroup()->addGraphic(bezier);
    const QString bezierPath = bezier->identifier() + QStringLiteral("Path");
    const QStringList lines = listing();
    const auto clip = [](const QString &p) { return QStringLiteral("ContextClipRect(PathGetBoundingBox(%1))").arg(p); };
    EXPECT_TRUE(holdsRun(lines, sequence(clip(path), QStringLiteral("PathDrawFill(%1, %2)").arg(opaque, path))));
    EXPECT_TRUE(holdsRun(lines, sequence(clip(bezierPath),
                                         QStringLiteral("PathDrawFillEvenOdd(%1, %2)").arg(opaque, bezierPath))));
    // The text's inner shadow clips to the stored rectangle and draws the text in the opaque colour.
    const QString r = box->identifier() + QStringLiteral("Rect");
    QString font;
    for (const QString &line : lines)
        if (line.startsWith(QStringLiteral("StringDraw(Hi, %1, ").arg(r)))
            font = line.mid(line.indexOf(QStringLiteral("MakeFont("))).section(QStringLiteral(", textAlignment("), 0, 0);
    ASSERT_FALSE(font.isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(holdsRun(lines, sequence(QStringLiteral("ContextClipRect(%1)").arg(r),
                                         QStringLiteral("StringDraw(Hi, %1, %2, textAlignment(0), %3)").arg(r, font, opaque))));
    drawn();
}

TEST_F(INKCompilerTest, TextPlacementFollowsTheVerticalAlignmentAndTheAxis)
{
    auto box = addRectangle(0, 0, 60, 40);
    box->setText(QStringLiteral("Hi"));
    box->setFontColor(red);
    box->setHorizontalAlignment(1);
    const QString r = box->identifier() + QStringLiteral("Rect"), ink = red->identifier();
    // The font as the unaligned text lists it.
    QString font;
    for (const QString &line : listing())
        if (line.startsWith(QStringLiteral("StringDraw(Hi, %1, ").arg(r)))
            font = line.mid(line.indexOf(QStringLiteral("MakeFont("))).section(QStringLiteral(", textAlignment("), 0, 0);
    ASSERT_FALSE(font.isEmpty());
    // The height the text needs is measured with the box's width as limit and unlimited height, so
    // wrapped lines are counted. What remains of the box's height is the free space that the
    // alignment distributes.
    const QString needed = QStringLiteral("RectAccessHeight(StringBoundingRect(textContent, makeSize(RectAccessWidth(%1), inf), "
                                          "%2, textAlignment(1)))")
                               .arg(r, font);
    const QString free = QStringLiteral("(RectGetHeight(%1) - %2)").arg(r, needed);
    struct Case {
        bool flipped;
        int alignment;
        QString top;
    };
    // Alignment 1 centres and 2 puts the text at the bottom. Rounding goes the opposite way on the
    // two axes so that the text looks the same: with 27 of 40 free, half is 13.5; unflipped, 14
    // below the text leaves 13 above it, and flipped, floor gives 13 above it directly. At the
    // bottom the offset is the full free space when y grows downwards and nothing when it grows
    // upwards.
    const Case cases[] = {
        {false, 1, QStringLiteral("(RectGetMinY(%1) + ceil((%2 / 2.000000)))").arg(r, free)},
        {true, 1, QStringLiteral("(RectGetMinY(%1) + floor((%2 / 2.000000)))").arg(r, free)},
        {true, 2, QStringLiteral("(RectGetMinY(%1) + %2)").arg(r, free)},
        {false, 2, QStringLiteral("RectGetMinY(%1)").arg(r)},
    };
    for (const Case &c : cases) {
        canvas->setIsFlipped(c.flipped);
        box->setVerticalAlignment(c.alignment);
        // The literal is stored in textContent because it is used twice, for measuring and for
        // drawing. The closing End ends the scope of that variable, so further texts can use the
        // same name.
        EXPECT_TRUE(holdsRun(listing(),
                             {QStringLiteral("var textContent = Hi"), QStringLiteral("ContextSave()"),
                              QStringLiteral("ContextClipRect(%1)").arg(r),
                              QStringLiteral("StringDraw(textContent, MakeRect(RectGetMinX(%1), %2, RectGetWidth(%1), %3), "
                                             "%4, textAlignment(1), %5)")
                                  .arg(r, c.top, needed, font, ink),
                              QStringLiteral("ContextRestore()"), QStringLiteral("End()")}))
            << (c.flipped ? "flipped " : "unflipped ") << c.alignment;
        drawn();
    }
    // Bound text is measured as it comes, without a scope of its own.
    auto label = document->library()->addVariableWithName(QStringLiteral("label"), QMVariableKindText);
    label->setUsage(QMLibraryItemUsageOrdinary);
    label->setStringValue(QStringLiteral("Yo"));
    // The binding replaces the literal by the variable label, which can be named twice without a
    // copy.
    box->useVariable(label, QStringLiteral("text"));
    const QString text = listing().join(u'\n');
    EXPECT_FALSE(text.contains(QStringLiteral("textContent"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("StringDraw(label, MakeRect(RectGetMinX(%1)").arg(r))) << text.toStdString();
}

TEST_F(INKCompilerTest, StylebookVariableIsDeclaredInTheBytecode)
{
    auto side = document->library()->addVariableWithName(QStringLiteral("side"), QMVariableKindNumber);
    side->setUsage(QMLibraryItemUsageStylebook);
    side->setDoubleValue(30);
    filledRectangle(0, 0, 10, 10)->useVariable(side, QStringLiteral("displayWidth"));
    // A stylebook variable has no caller to supply it, so the bytecode must set its value itself
    // before the rectangle's width refers to it.
    EXPECT_TRUE(listing().contains(QStringLiteral("var side = 30.000000")));
    // x = 25 lies outside the 10 points the rectangle was created with but inside the 30 that the
    // variable gives.
    EXPECT_TRUE(painted(*drawn(), 25, 5));
}

TEST_F(INKCompilerTest, GradientOnAShapeThinnerThanItsRoundingScalesByOne)
{
    // A line 0.003 high in a frame: its height rounds to 0.00 in the bytecode, and dividing by
    // it would scale the gradient away.
    auto ramp = document->library()->addLibraryItemWithType(6, {});
    ASSERT_TRUE(ramp);
    // The surrounding frame makes the line's geometry resizable, so its size enters the bytecode
    // as expressions and not just as fixed coordinates.
    addFrame(0, 0, 100, 100);
    qm::BezierPath line;
    line.moveTo(qm::Point(10, 10));
    line.lineTo(qm::Point(60, 10.003));
    auto thin = QMBezier::bezierWithBezierPath(line, canvas.get());
    thin->setFill(ramp);
    canvas->rootGroup()->addGraphic(thin);
    commit();
    // Guards the premise: a height of 0.005 or more could round to 0.01 and would not exercise the
    // zero divisor.
    ASSERT_LT(thin->height(), 0.005);
    // Both gradient types derive a scale from the shape's size, so each is compiled, searched for
    // a zero divisor and run.
    for (const int type : {1, 2}) {
        thin->setFillGradientType(type);
        const QString text = listing().join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("GradientDraw"))) << type;
        EXPECT_FALSE(text.contains(QStringLiteral("/ 0.000000)"))) << text.toStdString();
        drawn();
    }
}

TEST_F(INKCompilerTest, PointsFollowTheirFrameByAlignment)
{
    // The frame grows from (10, 0, 100, 50) to (10, 20, 200, 100).
    const INKBytecode grown = C::op(INKInstructionMakeRect, {C::number(10), C::number(20), C::number(200), C::number(100)});
    struct Case {
        const char *name;
        INKBytecode expression;
        double value;
    };
    const qm::Rect old(10, 0, 100, 50);
    // Alignment 1 keeps the distance to the min edge: 15 - 10 = 5, so 10 + 5 = 15. Alignment 0
    // keeps the one to the max edge: 110 - 15 = 95, so 210 - 95 = 115. Alignment 2 keeps the
    // share: 5 / 100 of 200 is 10, so 10 + 10 = 20; vertically 25 / 50 of 100 is 50, so 20 + 50 =
    // 70.
    const Case cases[] = {
        {"keeps its distance to the min edge", INKCompiler_PathGraphic::autoresizingXExpression({15, 0}, old, grown, 1), 15},
        {"keeps its distance to the max edge", INKCompiler_PathGraphic::autoresizingXExpression({15, 0}, old, grown, 0), 115},
        {"keeps its share", INKCompiler_PathGraphic::autoresizingXExpression({15, 0}, old, grown, 2), 20},
        {"keeps its share vertically", INKCompiler_PathGraphic::autoresizingYExpression({0, 25}, old, grown, 2), 70},
        // A frame without width or height gives no share: the point stays on the min edge.
        {"frame of zero width", INKCompiler_PathGraphic::autoresizingXExpression({10, 0}, qm::Rect(10, 0, 0, 50), grown, 2), 10},
        {"frame of zero height", INKCompiler_PathGraphic::autoresizingYExpression({0, 0}, qm::Rect(10, 0, 100, 0), grown, 2), 20},
    };
    // The expressions are run, not compared as bytes, so the compiler may arrange the arithmetic
    // differently as long as the value stays the same.
    for (const Case &c : cases)
        EXPECT_EQ(evaluateNumber(Program().add(c.expression)), c.value) << c.name;
}
