#include <gtest/gtest.h>

#include "BytecodeTestSupport.h"
#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKCompiler.h"
#include "bytecode/INKCompiler_Frame.h"
#include "bytecode/INKCompiler_Shadow.h"
#include "bytecode/INKCompiler_Variable.h"
#include "bytecode/INKDumpBytecode.h"
#include "document/CanvasTestSupport.h"
#include "expressions/PLNode.h"
#include "graphics/QMRoundedRectangle.h"
#include "library/QMColor.h"
#include "library/QMLibrary.h"
#include "library/QMShadow.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"

namespace {

using C = INKCompiler;

PLNode::Ptr leaf(int tag, PLValue value = {})
{
    return PLNode::nodeWithTag(tag, std::move(value), {});
}

// The bytes of an instruction sequence with the fragments in order.
QByteArray bytesOf(std::initializer_list<INKBytecode> fragments)
{
    return C::join(fragments).data();
}

class INKCompilerTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        INKCompiler::install();
        red = document->library()->addColorWithName(QStringLiteral("red"), qm::Color::rgb(1, 0, 0));
    }

    QMCode::GraphicSet wholeCanvas() const
    {
        const auto graphics = canvas->allNonHiddenGraphics();
        return QMCode::GraphicSet(graphics.begin(), graphics.end());
    }
    std::shared_ptr<INKCompiler> compiled()
    {
        auto compiler = INKCompiler::codeForCanvas(canvas, wholeCanvas(), document->sharedLibrary());
        compiler->generate();
        return compiler;
    }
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
        RunOptions options;
        options.context = context.get();
        options.displayScale = displayScale;
        const RunResult result = runProgram(*bytecode, options);
        EXPECT_TRUE(result.halted) << result.log.join('\n').toStdString();
        EXPECT_FALSE(logHas(result.log, QStringLiteral("non-empty stack")));
        return context;
    }
    static bool painted(const qm::DrawingContext &context, int x, int y)
    {
        return qAlpha(context.pixelAt(x, context.pixelHeight() - 1 - y)) > 32;
    }

    QMLibraryItemPtr red;
};

} // namespace

TEST_F(INKCompilerTest, BytecodeOpensWithThePrologueAndEndsWithOneHalt)
{
    canvas->setName(QStringLiteral("Button"));
    filledRectangle(0, 0, 10, 10);
    const auto compiler = compiled();
    const QByteArray bytes = compiler->bytecode()->data();
    const QByteArray prologue = bytesOf({C::number(0), C::string(QStringLiteral("Quillmark ") + INKCompiler::buildVersion()),
                                         C::string(QStringLiteral("Button")), C::op(INKInstructionVersion)});
    EXPECT_TRUE(bytes.startsWith(prologue));
    EXPECT_EQ(bytes.back(), char(INKInstructionHalt));
    EXPECT_EQ(bytes.count(char(INKInstructionHalt)), 1);
    EXPECT_EQ(compiler->resources().count(QStringLiteral("main.m")), 1u);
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
    };
    for (const Case &c : cases)
        EXPECT_EQ(INKCompiler_Variable::nodeExpressionOfNode(c.node.get(), *code).data().toHex(' '), c.bytes.toHex(' '))
            << c.name;
}

TEST_F(INKCompilerTest, MissingColourAloneIsDeclared)
{
    auto code = fresh();
    INKCompiler_Variable::nodeExpressionOfNode(leaf(5, PLValue::string(QStringLiteral("MISSING_COLOR"))).get(), *code);
    EXPECT_EQ(code->bytecodeDeclarations().data(), code->declarationOfMissingColorBytecode().data());
}

TEST_F(INKCompilerTest, VisibilityRunsFollowTheScale)
{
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
    EXPECT_EQ(bytes.count(char(INKInstructionContextAccessScaleRatio)), 1);
}

TEST_F(INKCompilerTest, GroupPrefixSetsAlphaAndBlendModeInALayer)
{
    auto group = addGroup();
    filledRectangle(0, 0, 10, 10, group.get());
    group->setAlpha(0.5);
    group->setBlendMode(3);
    const QByteArray prefix = bytesOf({C::op(INKInstructionContextSetAlpha, {C::prettyFloat2(0.5)}),
                                       C::op(INKInstructionContextSetBlendMode,
                                             {INKBytecodeWithInstructionAndByte(INKInstructionEnumBlendMode, 3)}),
                                       C::op(INKInstructionContextBeginTransparencyLayer)});
    EXPECT_TRUE(compiled()->bytecode()->data().contains(prefix));
    const auto context = drawn();
    EXPECT_TRUE(painted(*context, 5, 5));
}

TEST_F(INKCompilerTest, CornerMasks)
{
    auto rect = QMRoundedRectangle::roundedRectangleWithCanvas(canvas.get());
    rect->setFrame(qm::Rect(0, 0, 20, 20));
    canvas->rootGroup()->addGraphic(rect);
    rect->setFill(red);
    rect->setCornerRadius(4);
    rect->setIsBottomLeftCornerRounded(false);
    rect->setIsBottomRightCornerRounded(false);
    EXPECT_TRUE(compiled()->bytecode()->data().contains(
        bytesOf({INKBytecodeWithInstructionAndByte(INKInstructionEnumCorners, 3), C::prettyFloat2(4),
                 C::op(INKInstructionMakePathRoundedRectCorners)})));
    rect->setCornerRadius(0);
    EXPECT_TRUE(compiled()->bytecode()->data().contains(char(INKInstructionMakePathRect)));
}

TEST_F(INKCompilerTest, ShadowOpacityMultipliesTheColoursAlpha)
{
    auto shadow = std::dynamic_pointer_cast<QMShadow>(document->library()->addLibraryItemWithType(7, {}));
    ASSERT_TRUE(shadow);
    shadow->setColor(red);
    shadow->setOpacity(0.5);
    auto code = fresh();
    const QByteArray declaration = INKCompiler_Shadow::declarationsOfShadow(shadow, *code).data();
    const INKBytecode color = code->id(QStringLiteral("red"));
    EXPECT_TRUE(declaration.startsWith(bytesOf(
        {color, color, C::op(INKInstructionColorAccessAlpha), C::prettyFloat2(0.5), C::op(INKInstructionMul),
         C::op(INKInstructionColorWithAlpha)})));
}

TEST_F(INKCompilerTest, DumpLogsOneLinePerInstruction)
{
    qm::Logger::setEchoEnabled(false);
    qm::Logger::clear();
    INKBytecode code = C::join({C::number(1.25), C::op(INKInstructionVersion),
                                INKBytecodeWithInstructionAndIdentifier(INKInstructionSet, 3), C::op(INKInstructionHalt)});
    INKDumpBytecode(code, {"a", "b", "c", "width"});
    INKDumpBytecode(code);
    const QStringList log = qm::Logger::messages();
    qm::Logger::clear();
    qm::Logger::setEchoEnabled(true);
    ASSERT_EQ(log.size(), 8);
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
    axis.flexibleMin = axis.flexibleMax = axis.flexibleInner = true;
    INKBytecode margin, size;
    INKCompiler_Frame::getExpressionsNewMinMargin(&margin, &size, axis, C::number(100));
    const auto run = [](const INKBytecode &value) {
        return evaluateNumber(Program().add(value));
    };
    EXPECT_EQ(run(margin), 0);
    EXPECT_EQ(run(size), 0);
    axis.flexibleMax = false;
    INKCompiler_Frame::getExpressionsNewMinMargin(&margin, &size, axis, C::number(100));
    EXPECT_EQ(run(margin), 0);
    EXPECT_EQ(run(size), 100);
}
