/*
 * Runs small bytecode programs through the interpreter and checks the values, log lines and
 * drawing state they leave. Each test chains calls on a Program to append instructions in stack
 * order, operands first. Expressions that leave one value go to evaluate and its typed helpers and
 * carry no Halt. Whole programs go to runProgram or drawProgram and end with their own halt(),
 * except where its absence or a fault before it is what the case tests. Where names or nested
 * symbols matter, a StubInterpreterContext answers the lookups and records the requests and symbol
 * calls, which the test reads after the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>

#include "BytecodeTestSupport.h"
#include "platform/qt/QtImage.h"

namespace {

// Serves as an input. NaN results need std::isnan, because NaN compares unequal even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pushes a before b, so a is the left operand: nums(5, 3, INKInstructionSub) gives 2. The result
// is still a Program, so a caller can append more, as the "not Less NaN" case does.
Program nums(double a, double b, std::uint8_t code)
{
    return Program().n(a).n(b).op(code);
}

Program num(double a, std::uint8_t code)
{
    return Program().n(a).op(code);
}

// A result that is no string, or a null string reference, comes back as a marker text, so the
// caller's comparison fails with something readable instead of dereferencing null. The object
// stays in a local because the pointer from as() refers into it.
QString evaluateString(const Program &expression)
{
    const INKObject v = evaluate(expression);
    const auto *s = v.as<INKStringRef>();
    return s && *s ? **s : QStringLiteral("not a string");
}

// Records a failure when the result is no rectangle, yet still returns one, so the rest of the
// test goes on. The -999 rectangle matches none of the expected values in the tests below.
qm::Rect evaluateRect(const Program &expression, const RunOptions &options = {})
{
    const INKObject v = evaluate(expression, options);
    const auto *r = v.as<qm::Rect>();
    EXPECT_TRUE(r) << "not a rectangle";
    return r ? *r : qm::Rect(-999, -999, -999, -999);
}

} // namespace

TEST(INKInterpreter, Numbers)
{
    struct Case {
        const char *name;
        Program expression;
        double expected;
    };
    // The raw cases fix the operand encodings. 16 FFFF is the 16-bit value -1 counted in
    // hundredths, hence -0.01; 17 80 is a signed byte, -128; 15 0000C03F is a little-endian float,
    // 0x3FC00000, which is 1.5. Mod and Frac keep the sign of their input, so -7 mod 3 is -1 and
    // not 2. Min and Max pass over a NaN on either side. The string is "a" plus a character
    // outside the basic plane, which takes two UTF-16 units, so its length is 3.
    const Case cases[] = {
        {"NumInt16 -1", Program().raw(QByteArray::fromHex("16FFFF")), -0.01},
        {"NumInt8 0x80", Program().raw(QByteArray::fromHex("1780")), -128},
        {"NumFloat", Program().raw(QByteArray::fromHex("150000C03F")), 1.5},
        {"Sub", nums(5, 3, INKInstructionSub), 2},
        {"Div by 0", nums(1, 0, INKInstructionDiv), kInfinity},
        {"Mod", nums(-7, 3, INKInstructionMod), -1},
        {"Frac", num(2.75, INKInstructionFrac), 0.75},
        {"Frac negative", num(-1.25, INKInstructionFrac), -0.25},
        {"Min NaN first", nums(kNaN, 1, INKInstructionMin), 1},
        {"Max NaN last", nums(1, kNaN, INKInstructionMax), 1},
        {"Round half up", num(2.5, INKInstructionRound), 3},
        {"Round half down", num(-2.5, INKInstructionRound), -3},
        {"Atan2 y first", nums(1, 0, INKInstructionAtan2), M_PI / 2},
        {"Abs", num(-3, INKInstructionAbs), 3},
        {"Sqrt", num(9, INKInstructionSqrt), 3},
        {"Ceil", num(1.2, INKInstructionCeil), 2},
        {"Mul", nums(1.5, 4, INKInstructionMul), 6},
        {"string length in UTF-16",
         Program().s(QString::fromUcs4(U"a\U0001F600")).op(INKInstructionStringAccessLength), 3},
        {"scale ratio", Program().op(INKInstructionContextAccessScaleRatio), 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(evaluateNumber(c.expression), c.expected) << c.name;

    // The sign bit has to be read directly, since 0.0 and -0.0 compare equal and the table above
    // could not tell them apart. Negating 0 must give -0.0, and Abs must clear the sign of -0.0.
    EXPECT_TRUE(std::signbit(evaluateNumber(num(0, INKInstructionUnaryMinus))));
    EXPECT_FALSE(std::signbit(evaluateNumber(num(-0.0, INKInstructionAbs))));
    EXPECT_TRUE(std::isnan(evaluateNumber(num(-1, INKInstructionSqrt))));
}

TEST(INKInterpreter, BooleansAndComparisons)
{
    struct Case {
        const char *name;
        Program expression;
        const char *expected;
    };
    // Every comparison with a NaN operand gives No, so MoreOrEq can't be built as the negation of
    // Less: "not Less NaN" is Yes while "MoreOrEq NaN" is No. IdenticalObjects compares the
    // objects and not their contents: two pushes of "a" differ, while two reads of variable 0 give
    // the same object. EqualRects standardises first: x 10 with width -4 spans 6 to 10, the same
    // area as x 6 with width 4.
    const Case cases[] = {
        {"Less", nums(1, 2, INKInstructionLess), "Yes"},
        {"Less NaN", nums(kNaN, 2, INKInstructionLess), "No"},
        {"not Less NaN", nums(kNaN, 2, INKInstructionLess).op(INKInstructionNot), "Yes"},
        {"MoreOrEq NaN", nums(kNaN, kNaN, INKInstructionMoreOrEq), "No"},
        {"EqualNums NaN", nums(kNaN, kNaN, INKInstructionEqualNums), "No"},
        {"EqualNums", nums(0.0, -0.0, INKInstructionEqualNums), "Yes"},
        {"Or", Program().op(INKInstructionNo).op(INKInstructionYes).op(INKInstructionOr), "Yes"},
        {"And", Program().op(INKInstructionNo).op(INKInstructionYes).op(INKInstructionAnd), "No"},
        {"EqualBools", Program().op(INKInstructionNo).op(INKInstructionNo).op(INKInstructionEqualBools), "Yes"},
        {"EqualStrings of equal texts", Program().s("a").s("a").op(INKInstructionEqualStrings), "Yes"},
        {"IdenticalObjects of equal texts", Program().s("a").s("a").op(INKInstructionIdenticalObjects), "No"},
        {"IdenticalObjects of one string",
         Program().s("a").set(0).id(0).id(0).op(INKInstructionIdenticalObjects), "Yes"},
        {"IdenticalObjects of one shadow",
         Program().color(0, 0, 0).n(1).n(2).n(3).op(INKInstructionMakeShadow).set(0).id(0).id(0)
             .op(INKInstructionIdenticalObjects), "Yes"},
        {"EqualPoints", Program().point(1, 2).point(1, 2).op(INKInstructionEqualPoints), "Yes"},
        {"EqualSizes", Program().size(1, 2).size(2, 1).op(INKInstructionEqualSizes), "No"},
        {"EqualRects standardised", Program().rect(10, 10, -4, 5).rect(6, 10, 4, 5).op(INKInstructionEqualRects), "Yes"},
        {"RectIntersectsRect", Program().rect(0, 0, 10, 10).rect(5, 5, 10, 10).op(INKInstructionRectIntersectsRect),
         "Yes"},
        {"RectIntersectsRect apart", Program().rect(0, 0, 10, 10).rect(20, 5, 10, 10).op(INKInstructionRectIntersectsRect),
         "No"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(evaluateBoolean(c.expression), c.expected) << c.name;
}

TEST(INKInterpreter, StringsFromNumbersRoundAndStayInRange)
{
    struct Case {
        double value;
        const char *text;
    };
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. A finite value too large for
    // 64 bits is held at the largest signed integer, but infinity and NaN give 0, not a limit.
    const Case cases[] = {{2.5, "3"}, {-2.5, "-3"}, {1e300, "9223372036854775807"}, {kInfinity, "0"}, {kNaN, "0"}};
    for (const Case &c : cases)
        EXPECT_EQ(evaluateString(num(c.value, INKInstructionMakeStringFromNum)), c.text) << c.value;
    // A percent sign is plain text to Concat. Joining through a placeholder scheme such as
    // QString::arg would treat the "%2" as a marker and lose it.
    EXPECT_EQ(evaluateString(Program().s("%2a").s("b").op(INKInstructionConcat)), "%2ab");
}

TEST(INKInterpreter, Rectangles)
{
    struct Case {
        const char *name;
        std::uint8_t code;
        double expected;
    };
    // The rectangle used has x 10 and width -4. The Access instructions read the stored fields as
    // they are, so the width is -4 and x is 10. The Get instructions work on the standardised
    // rectangle: it spans 6 to 10, giving minimum 6, middle 8, maximum 10 and width 4.
    const Case cases[] = {
        {"RectAccessWidth", INKInstructionRectAccessWidth, -4}, {"RectGetWidth", INKInstructionRectGetWidth, 4},
        {"RectGetMinX", INKInstructionRectGetMinX, 6},          {"RectGetMaxX", INKInstructionRectGetMaxX, 10},
        {"RectGetMidX", INKInstructionRectGetMidX, 8},          {"RectAccessX", INKInstructionRectAccessX, 10},
        {"RectGetMaxY", INKInstructionRectGetMaxY, 15},         {"RectAccessHeight", INKInstructionRectAccessHeight, 5},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(evaluateNumber(Program().rect(10, 10, -4, 5).op(c.code)), c.expected) << c.name;

    // An inset moves the origin by its amounts and takes them off both sides, so the size is 10 -
    // 2*2 = 6 by 10 - 2*3 = 4. In the next check, 6 from each side of a width of 10 would leave
    // -2, and the result is the null rectangle instead of a negative one. An offset moves the
    // origin and keeps the size.
    EXPECT_EQ(evaluateRect(Program().rect(0, 0, 10, 10).n(2).n(3).op(INKInstructionRectInset)), qm::Rect(2, 3, 6, 4));
    EXPECT_TRUE(evaluateRect(Program().rect(0, 0, 10, 10).n(6).n(0).op(INKInstructionRectInset)).isNull());
    EXPECT_EQ(evaluateRect(Program().rect(0, 0, 10, 10).n(2).n(3).op(INKInstructionRectOffset)), qm::Rect(2, 3, 10, 10));
}

TEST(INKInterpreter, TransformsApplyTheirLastStepFirst)
{
    // Translate by (10, 0), then scale by 2: the scale acts on the path first.
    const qm::Rect box = evaluateRect(Program()
                                          .rect(0, 0, 1, 1)
                                          .op(INKInstructionMakePathRect)
                                          .op(INKInstructionMakeTransformIdentity)
                                          .n(10)
                                          .n(0)
                                          .op(INKInstructionTransformTranslate)
                                          .n(2)
                                          .n(3)
                                          .op(INKInstructionTransformScale)
                                          .op(INKInstructionMakePathByTransformingPath)
                                          .op(INKInstructionPathGetBoundingBox));
    // The unit square grows to 2 by 3 at the origin and is then moved to x 10. In the opposite
    // order the scale would also double the translation, and the box would start at x 20.
    EXPECT_EQ(box, qm::Rect(10, 0, 2, 3));
    const qm::Rect made = evaluateRect(Program()
                                           .rect(0, 0, 1, 1)
                                           .op(INKInstructionMakePathRect)
                                           .n(1).n(0).n(0).n(2).n(5).n(6)
                                           .op(INKInstructionMakeTransform)
                                           .op(INKInstructionMakePathByTransformingPath)
                                           .op(INKInstructionPathGetBoundingBox));
    // The six numbers are taken in the order a, b, c, d, tx, ty. With d = 2 the height doubles,
    // and the translation of 5 and 6 is added afterwards without being scaled.
    EXPECT_EQ(made, qm::Rect(5, 6, 1, 2));
}

TEST(INKInterpreter, JumpIfNoSkipsExactlyItsDelta)
{
    // The skipped part pushes 1 (2 bytes); falling through leaves 1 and 2 summed.
    const auto program = [](std::uint8_t condition) {
        // The delta counts from the end of the jump instruction, so 2 lands exactly on the push of
        // 2. A count from any other point would land inside an operand or on the wrong push.
        return Program().op(condition).jump(INKInstructionJumpIfNo, 2).n(1).n(2);
    };
    // Yes falls through, so both numbers are on the stack and Add gives 3. With No the push of 1
    // is skipped and 2 is the sole number; the unconditional jump skips the push of 7 in the same
    // way.
    EXPECT_EQ(evaluateNumber(Program().then(program(INKInstructionYes)).op(INKInstructionAdd)), 3);
    EXPECT_EQ(evaluateNumber(program(INKInstructionNo)), 2);
    EXPECT_EQ(evaluateNumber(Program().jump(INKInstructionJump, 2).n(7).n(8)), 8);
}

TEST(INKInterpreter, ScopesReleaseTheirItemsAndVariables)
{
    // Three paths inside a scope vanish at its end; Halt finds the stack empty.
    Program paths;
    paths.op(INKInstructionBegin);
    for (int i = 0; i < 3; ++i)
        paths.op(INKInstructionMakePath);
    paths.op(INKInstructionEnd).halt();
    // The empty log is what proves the release: paths still on the stack at Halt would be reported
    // as a non-empty stack, as the test of leftovers below shows.
    RunResult r = runProgram(paths.code);
    EXPECT_TRUE(r.halted);
    EXPECT_TRUE(r.log.isEmpty()) << r.log.join('\n').toStdString();

    // A variable set inside the scope is empty after it; Id of it gives an empty item,
    // which a nested symbol does not receive.
    const INKObject v = evaluate(Program().op(INKInstructionBegin).n(5).set(3).op(INKInstructionEnd).id(3));
    EXPECT_TRUE(v.isNull());
    // One set before the scope keeps its first registration.
    EXPECT_EQ(evaluateNumber(Program().n(1).set(3).op(INKInstructionBegin).n(5).set(3).op(INKInstructionEnd).id(3)), 5);
    // Id beyond the table gives an empty item.
    EXPECT_TRUE(evaluate(Program().id(4000000000u)).isNull());
}

TEST(INKInterpreter, StackAndVariableTableGrowByDoubling)
{
    Program pushes;
    pushes.op(INKInstructionBegin);
    for (int i = 0; i < 20; ++i)
        pushes.n(i);
    pushes.op(INKInstructionEnd).halt();
    RunResult r = runProgram(pushes.code);
    EXPECT_TRUE(r.halted);
    // The numbers pushed inside the scope have already been released by End, yet the report still
    // gives the larger capacity.
    EXPECT_EQ(r.report.stackCapacity, 40u);
    EXPECT_EQ(r.report.variableSlots, 50u);

    // Index 60 does not fit the 50 slots, and the table grows to twice the index, 120, rather than
    // to twice its old size, 100. Index 49 is the last that fits, so the table keeps its 50 slots.
    r = runProgram(Program().n(1).set(60).halt().code);
    EXPECT_EQ(r.report.variableSlots, 120u);
    r = runProgram(Program().n(1).set(49).halt().code);
    EXPECT_EQ(r.report.variableSlots, 50u);
}

TEST(INKInterpreter, LogsUnknownBytesAndLeftoversAtHalt)
{
    // The byte 0E is logged in decimal, as 14. An unknown instruction does not end the run: the
    // interpreter goes on to the next byte and reaches Halt.
    RunResult r = runProgram(Program().raw(QByteArray::fromHex("0E")).halt().code);
    EXPECT_TRUE(r.halted);
    EXPECT_EQ(r.log, QStringList{"ERROR unknown instruction: 14"});

    // Items left over at Halt are logged as an error, but the run still counts as halted. After
    // the item count comes one line for each item, numbered from 0.
    r = runProgram(Program().n(1).s("x").halt().code);
    EXPECT_TRUE(r.halted);
    EXPECT_EQ(r.log, (QStringList{"Error - non-empty stack", "number of items: 2", "items:", "0: 1", "1: 5"}));

    r = runProgram(Program().halt().code);
    EXPECT_TRUE(r.halted);
    EXPECT_TRUE(r.log.isEmpty());
}

TEST(INKInterpreter, ParametersTakeValuesByNameClampedOrTheirDefaults)
{
    // Pushes the name, the variable index, the minimum 0, the maximum 100 and the default, then
    // reads the chosen value back from variable 0.
    const auto numberParameter = [](double defaultValue) {
        return Program().s("count").identifier(0).n(0).n(100).n(defaultValue).op(INKInstructionParameterNumber).id(0);
    };
    const auto withValue = [](INKObject value) {
        RunOptions o;
        o.parameters[QStringLiteral("count")] = std::move(value);
        return o;
    };
    const auto number = [](const INKObject &v) {
        const auto *n = v.as<INKObject::Number>();
        return n ? n->value : -999;
    };
    // A supplied value is held to the range 0 to 100, so 150 becomes 100 and minus infinity
    // becomes 0. NaN, which no comparison would catch, also ends at the minimum. A boolean is
    // accepted for a number parameter and counts as 1.
    EXPECT_EQ(number(evaluate(numberParameter(5), withValue(INKObject::number(150)))), 100);
    EXPECT_EQ(number(evaluate(numberParameter(5), withValue(INKObject::number(kNaN)))), 0);
    EXPECT_EQ(number(evaluate(numberParameter(5), withValue(INKObject::number(-kInfinity)))), 0);
    EXPECT_EQ(number(evaluate(numberParameter(500))), 500); // the default unclamped
    EXPECT_EQ(number(evaluate(numberParameter(5), withValue(INKObject::boolean(true)))), 1);

    // A value of the wrong form gives the default, with a log line.
    StubInterpreterContext stub;
    RunOptions wrong = withValue(INKObject::string(QStringLiteral("many")));
    wrong.interpreterContext = &stub;
    // Goes through runProgram because the log is needed here; evaluate returns just the value,
    // which the last check of this group uses to see the default 7.
    RunResult r = runProgram(Program().then(numberParameter(7)).set(1).halt().code, wrong);
    EXPECT_TRUE(r.halted);
    EXPECT_TRUE(logHas(r.log, "parameter \"count\" has a value of the wrong form"));
    EXPECT_EQ(number(evaluate(numberParameter(7), withValue(INKObject::string(QStringLiteral("many"))))), 7);

    const Program boolParameter =
        Program().s("on").identifier(2).op(INKInstructionNo).op(INKInstructionParameterBool).id(2);
    RunOptions on;
    // A number is accepted for a boolean parameter too. Any trace of the 2 must be gone: the
    // result is marked as a boolean and holds 1.
    on.parameters[QStringLiteral("on")] = INKObject::number(2);
    const INKObject flagObject = evaluate(boolParameter, on);
    const auto *flag = flagObject.as<INKObject::Number>();
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->isBoolean);
    EXPECT_EQ(flag->value, 1);

    // The three rectangles are the minimum, the maximum and the default, in that order.
    const Program rectParameter = Program()
                                      .s("frame")
                                      .identifier(0)
                                      .rect(0, 0, 10, 10)
                                      .rect(100, 100, 50, 50)
                                      .rect(1, 2, 30, 40)
                                      .op(INKInstructionParameterRect)
                                      .id(0);
    RunOptions frame;
    frame.parameters[QStringLiteral("frame")] = INKObject::rect({-5, 500, 20, 5});
    // x, y, width and height are each clamped on their own against the same field of the two
    // limits: -5 rises to 0, 500 falls to 100, 20 is within 10 to 50 and stays, and 5 rises to 10.
    EXPECT_EQ(evaluateRect(rectParameter, frame), qm::Rect(0, 100, 20, 10));

    // Shadows are taken apart; image densities travel in single precision.
    const auto red = INKColor::make(qm::Color{1, 0, 0, 1});
    RunOptions shadow;
    shadow.parameters[QStringLiteral("glow")] = INKObject::shadow({{2, 3}, 4, red});
    const Program shadowParameter = Program()
                                        .s("glow")
                                        .identifier(0)
                                        .color(0, 0, 0)
                                        .n(0).n(0).n(0)
                                        .op(INKInstructionMakeShadow)
                                        .op(INKInstructionParameterShadow)
                                        .id(0)
                                        .op(INKInstructionShadowAccessBlurRadius);
    // The default shadow has a blur radius of 0, so 4 can have come from nowhere but the supplied
    // parameter.
    EXPECT_EQ(number(evaluate(shadowParameter, shadow)), 4);
    StubInterpreterContext images;
    // This 2 by 2 image is the default that the program makes by name. The supplied one is 4
    // pixels wide, so the width checked at the end tells which of the two was used.
    images.images[QStringLiteral("dot")] = {std::make_shared<const qm::Image>(qm::Image::blank(2, 2)), 2};
    RunOptions image;
    image.interpreterContext = &images;
    image.parameters[QStringLiteral("picture")] = INKObject::image({std::make_shared<const qm::Image>(qm::Image::blank(4, 4)), 0.1});
    Program imageParameter = Program().s("picture").identifier(0).s("dot").op(INKInstructionMakeImage)
                                 .op(INKInstructionParameterImage).id(0);
    // Hands the image to a nested symbol as parameter "v", so that the stub records the object.
    // SymbolDraw takes name and value pairs, then the flipped flag, then the symbol's name; its
    // count is the number of pairs.
    Program p;
    p.s("v").then(imageParameter).op(INKInstructionYes).s("probe").count(INKInstructionSymbolDraw, 1).halt();
    runProgram(p.code, image);
    ASSERT_EQ(images.symbolCalls.size(), 1u);
    const auto *picture = images.symbolCalls[0].parameters[QStringLiteral("v")].as<INKImageObject>();
    ASSERT_TRUE(picture);
    // 0.1 has no exact form in either precision, so the double nearest to 0.1 would not equal this
    // value. The comparison has to widen the float in the same way.
    EXPECT_EQ(picture->pixelDensity, double(0.1f));
    EXPECT_EQ(picture->image->pixelsWide(), 4);
}

TEST(INKInterpreter, NestedSymbolsReceiveTheirParametersAndTheState)
{
    StubInterpreterContext stub;
    RunOptions o;
    o.interpreterContext = &stub;
    o.displayScale = 2;
    // Sets values outside the usual range on purpose, then draws two symbols. The first has three
    // pairs, two of them named "a", and is not flipped; the second has no pairs and is flipped.
    const Program p = Program()
            .color(0, 0, 0)
            .n(2).n(-2).n(4)
            .op(INKInstructionMakeShadow)
            .op(INKInstructionContextSetShadow)
            .n(0).n(2).op(INKInstructionContextScale)
            .n(-1).op(INKInstructionContextSetLineWidth)
            .n(1.5).op(INKInstructionContextSetAlpha)
            .s("a").n(1).s("b").n(2).s("a").n(3)
            .op(INKInstructionNo)
            .s("inner")
            .count(INKInstructionSymbolDraw, 3)
            .s("inner").op(INKInstructionYes).s("empty")
            .count(INKInstructionSymbolDraw, 0)
            .halt();
    auto context = qm::DrawingContext::makeBitmap(10, 10);
    o.context = context.get();
    // Taken before the run, as the baseline for the depth seen inside the symbol and for the check
    // that the run undid its own saves.
    const int depth = context->gStateDepth();
    const RunResult r = runProgram(p.code, o);
    EXPECT_TRUE(r.halted) << r.log.join('\n').toStdString();
    ASSERT_EQ(stub.symbolCalls.size(), 2u);
    const StubInterpreterContext::SymbolCall &call = stub.symbolCalls[0];
    EXPECT_EQ(call.identifier, "inner");
    EXPECT_FALSE(call.flipped);
    EXPECT_EQ(call.displayScale, 2);
    // The lower pair wins a name that occurs twice.
    ASSERT_EQ(call.parameters.size(), 2u);
    EXPECT_EQ(call.parameters.at("a").as<INKObject::Number>()->value, 1);
    EXPECT_EQ(call.parameters.at("b").as<INKObject::Number>()->value, 2);
    // Shadows are set in device units: the display scale multiplies them.
    EXPECT_EQ(call.shadow.offset, qm::Size(4, -4));
    EXPECT_EQ(call.shadow.blurRadius, 8);
    // A horizontal scale of 0 is replaced by 0.001, which keeps the matrix invertible. The
    // vertical scale stays 2, so the display scale is not multiplied into the matrix as it is into
    // the shadow. The line width of -1 is raised to 0 and the alpha of 1.5 lowered to 1.
    EXPECT_EQ(call.ctm.a, 0.001);
    EXPECT_EQ(call.ctm.d, 2);
    EXPECT_EQ(call.lineWidth, 0);
    EXPECT_EQ(call.alpha, 1);
    // The run's own state and the save around the symbol.
    EXPECT_EQ(call.stateDepth, depth + 2);
    EXPECT_TRUE(stub.symbolCalls[1].parameters.empty());
    EXPECT_TRUE(stub.symbolCalls[1].flipped);
    EXPECT_EQ(context->gStateDepth(), depth);
    EXPECT_EQ(context->ctm(), qm::AffineTransform());
}

TEST(INKInterpreter, UnknownNamesGiveNullItemsThatDrawNothing)
{
    StubInterpreterContext stub;
    RunOptions o;
    o.interpreterContext = &stub;
    // The path is pushed once and stays on the stack below the other operands, so the stroke near
    // the end can still use it. The closing End matches the Begin that is put in front when the
    // program is run.
    const Program p = Program()
                          .rect(0, 0, 10, 10)
                          .op(INKInstructionMakePathRect)
                          .s("nothing").op(INKInstructionColorWithName)
                          .n(0.5).op(INKInstructionColorWithAlpha)
                          .op(INKInstructionPathDrawFill)
                          .s("none").op(INKInstructionGradientWithName)
                          .n(0).n(0).n(10).n(0)
                          .op(INKInstructionGradientDrawTwoPoint)
                          .s("missing").op(INKInstructionShadowWithName)
                          .op(INKInstructionContextSetShadow)
                          .s("gone").op(INKInstructionMakeImage)
                          .n(0).n(0).n(10).n(10)
                          .op(INKInstructionImageDrawSingle)
                          .s("gone").op(INKInstructionImageWithName)
                          .op(INKInstructionMakePatternColor)
                          .op(INKInstructionPathDrawStroke)
                          .s("text").rect(0, 0, 10, 10).s("Helvetica").n(12).op(INKInstructionMakeFont)
                          .e(INKInstructionEnumHorizontalTextAlignment, 0)
                          .s("nothing").op(INKInstructionColorWithName)
                          .op(INKInstructionStringDraw)
                          .op(INKInstructionEnd);
    auto context = drawProgram(Program().op(INKInstructionBegin).then(p).halt().code, 12, 12, o);
    // The order of requests shows that no null item stopped the run, since the last lookup comes
    // after the fill, gradient, shadow, image and stroke. Making an image asks for its density
    // first and then for the image, and this happens for both image instructions.
    EXPECT_EQ(stub.requests, (QStringList{"color:nothing", "gradient:none", "shadow:missing", "density:gone",
                                          "image:gone", "density:gone", "image:gone", "color:nothing"}));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(context->pixelAt(x, y), 0u) << x << "," << y;
}

// Malformed bytecode, as it may arrive in archives or over the live-preview link: each ends
// the run with its log, and the caller's state comes back as it was.
TEST(INKInterpreter, MalformedProgramsEndWithALogAndLeaveTheCallersState)
{
    // A null log means that the log must be empty, not that it goes unchecked. The halts flag
    // tells faults that end the run from those that are logged and passed over.
    struct Case {
        const char *name;
        Program program;
        const char *log;
        bool halts;
    };
    // A text operand is a 32-bit byte length followed by UTF-32. The second case announces 16
    // bytes where 5 are left, and the third holds D800, a surrogate, which UTF-32 does not allow.
    // Counts and indices are chosen to be far beyond the stack or table, so they must be refused
    // before anything is sized by them. The growing text doubles 40000 characters. The cases that
    // do halt are text over the layout budget, unmatched restores or layer ends, and saves or
    // layers left open, which are closed without a log line.
    const Case cases[] = {
        {"truncated operand", Program().raw(QByteArray::fromHex("14000000")), "its operand runs past the end", false},
        {"text longer than the rest", Program().raw(QByteArray::fromHex("3C 10000000 61000000 03")),
         "its operand runs past the end", false},
        {"text that is no UTF-32", Program().raw(QByteArray::fromHex("3C 04000000 00D80000 03")),
         "no valid UTF-32", false},
        {"underflow", Program().n(1).op(INKInstructionAdd).halt(), "Add takes 2 operands, the stack holds 1", false},
        {"wrong kind", Program().op(INKInstructionYes).n(1).op(INKInstructionAdd).halt(),
         "ASSERT FAILED: item1.itemType == INKStackItemTypeNum", false},
        {"wrong kind of boolean", Program().n(1).op(INKInstructionNot).halt(),
         "ASSERT FAILED: item.itemType == INKStackItemTypeNo || item.itemType == INKStackItemTypeYes", false},
        {"Set of 2^31", Program().n(1).set(0x80000000u).halt(), "identifier index 2147483648 is beyond the limit",
         false},
        {"parameter of 2^31", Program().s("p").identifier(0x80000000u).n(0).n(1).n(0).op(INKInstructionParameterNumber)
                                  .halt(),
         "identifier index 2147483648 is beyond the limit", false},
        {"backward jump", Program().jump(INKInstructionJump, -5).halt(), "Jump by -5 leaves the bytecode", false},
        {"jump past the end", Program().jump(INKInstructionJump, 100).halt(), "Jump by 100 leaves the bytecode", false},
        {"gradient count beyond the stack", Program().color(1, 0, 0).n(0).count(INKInstructionMakeGradient, 0x40000000)
                                                .halt(),
         "MakeGradient of 1073741824 colours", false},
        {"symbol count beyond the stack", Program().op(INKInstructionYes).s("x").count(INKInstructionSymbolDraw, 0xFFFFFFFFu)
                                              .halt(),
         "SymbolDraw of 4294967295 parameters", false},
        {"symbol name of the wrong kind", Program().n(1).n(2).op(INKInstructionYes).s("x").count(INKInstructionSymbolDraw, 1)
                                              .halt(),
         "ASSERT FAILED: nameItem.itemType == INKStackItemTypeString", false},
        {"path operation without a path", Program().n(1).n(2).n(3).op(INKInstructionPathMoveTo).halt(),
         "ASSERT FAILED: path.itemType == INKStackItemTypePath", false},
        {"End without Begin", Program().op(INKInstructionEnd).halt(), "End without Begin", false},
        {"no Halt", Program().n(1), "bytecode ends without Halt", false},
        {"empty bytecode", Program(), "bytecode ends without Halt", false},
        {"text growing without end", Program().s(QString(40000, 'a')).set(0).id(0).id(0).op(INKInstructionConcat).halt(),
         "the text would be longer than", false},
        {"text beyond the layout budget",
         Program().s(QString(5000, 'a')).size(10, 10).s("Helvetica").n(12).op(INKInstructionMakeFont)
             .e(INKInstructionEnumHorizontalTextAlignment, 0).op(INKInstructionStringBoundingRect).set(0).halt(),
         "StringBoundingRect: text beyond 4096 characters in one run is not laid out", true},
        {"layers and saves left open",
         Program()
             .op(INKInstructionContextSave)
             .n(5).n(5).op(INKInstructionContextTranslate)
             .op(INKInstructionContextBeginTransparencyLayer)
             .op(INKInstructionContextSave)
             .n(2).n(2).op(INKInstructionContextScale)
             .rect(0, 0, 5, 5).op(INKInstructionContextBeginTransparencyLayerWithRect)
             .halt(),
         nullptr, true},
        {"restores beyond the run's saves",
         Program().op(INKInstructionContextRestore).op(INKInstructionContextSave).op(INKInstructionContextRestore)
             .op(INKInstructionContextRestore).halt(),
         "ContextRestore without ContextSave; ignored", true},
        {"layer ends beyond the run's layers",
         Program().op(INKInstructionContextEndTransparencyLayer).halt(),
         "ContextEndTransparencyLayer without a layer; ignored", true},
    };
    for (const Case &c : cases) {
        auto context = qm::DrawingContext::makeBitmap(16, 16);
        // Gives the caller a layer, a save, a translation and a line width of its own. A run that
        // restored once too often, or closed a layer it had not opened, would disturb one of them
        // and fail the checks at the end of the loop.
        context->beginTransparencyLayer();
        context->saveGState();
        context->translateCTM(3, 4);
        context->setLineWidth(7);
        const int depth = context->gStateDepth();
        const qm::AffineTransform ctm = context->ctm();
        RunOptions o;
        o.context = context.get();
        const RunResult r = runProgram(c.program.code, o);
        EXPECT_EQ(r.halted, c.halts) << c.name;
        if (c.log)
            EXPECT_TRUE(logHas(r.log, c.log)) << c.name << ": " << r.log.join(" | ").toStdString();
        else
            EXPECT_TRUE(r.log.isEmpty()) << c.name << ": " << r.log.join(" | ").toStdString();
        EXPECT_EQ(context->gStateDepth(), depth) << c.name;
        EXPECT_EQ(context->transparencyLayerDepth(), 1) << c.name;
        EXPECT_EQ(context->ctm(), ctm) << c.name;
        EXPECT_EQ(context->lineWidth(), 7) << c.name;
    }
}

TEST(INKInterpreter, NestedRunsStopAtTheirDepthLimit)
{
    // A symbol that draws itself.
    StubInterpreterContext stub;
    // Each level moves the origin by (1, 1) before it draws itself again, so a level that failed
    // to restore its state would show in the final matrix.
    stub.symbols[QStringLiteral("self")] =
        Program().n(1).n(1).op(INKInstructionContextTranslate).op(INKInstructionNo).s("self")
            .count(INKInstructionSymbolDraw, 0).halt().code;
    RunOptions o;
    o.interpreterContext = &stub;
    auto context = qm::DrawingContext::makeBitmap(8, 8);
    o.context = context.get();
    const RunResult r = runProgram(stub.symbols[QStringLiteral("self")], o);
    // Reaching the limit is not a fault of the outer run: the refused draw is logged, and each
    // level then goes on to its Halt. The message is found in the log of the outermost run.
    EXPECT_TRUE(r.halted);
    EXPECT_EQ(int(stub.symbolCalls.size()), kINKMaxNestedRuns);
    EXPECT_TRUE(logHas(r.log, "nested more than 32 deep"));
    EXPECT_EQ(context->gStateDepth(), 0);
    EXPECT_EQ(context->ctm(), qm::AffineTransform());
}

TEST(INKInterpreter, ColourInstructions)
{
    // A null or wrong result becomes a colour of -1 in each component, which none of the expected
    // colours come near.
    const auto color = [](const Program &expression) {
        const INKObject v = evaluate(expression);
        const auto *c = v.as<INKColorRef>();
        return c && *c ? (*c)->color() : qm::Color{-1, -1, -1, -1};
    };
    // The colour arithmetic may leave tiny rounding differences, most likely in the hue
    // conversion, so components are compared within 1e-12.
    const auto near = [](const qm::Color &c, double r, double g, double b, double a) {
        return std::fabs(c.red - r) < 1e-12 && std::fabs(c.green - g) < 1e-12 && std::fabs(c.blue - b) < 1e-12
            && std::fabs(c.alpha - a) < 1e-12;
    };
    // Highlight mixes towards opaque white and shadow towards opaque black, alpha included: clear
    // white at 0.5 gets components of 0.5 and an alpha of 0.5, halfway from 0 to 1. Blend moves
    // from the first colour to the second, so a quarter of the way from red to blue is 0.75, 0,
    // 0.25.
    EXPECT_TRUE(near(color(Program().color(0, 0, 0).n(0.5).op(INKInstructionColorWithHighlight)), 0.5, 0.5, 0.5, 1));
    EXPECT_TRUE(near(color(Program().color(1, 1, 1, 0).n(0.5).op(INKInstructionColorWithShadow)), 0.5, 0.5, 0.5, 0.5));
    EXPECT_TRUE(near(color(Program().color(1, 0, 0).n(0.25).color(0, 0, 1).op(INKInstructionColorBlend)), 0.75, 0, 0.25,
                     1));
    // The alpha is stored as given, without clamping. The hue runs from 0 to 1, so 2/3 turns red
    // into blue. Red has full brightness, so taking its saturation to 0 gives white, while a
    // brightness of 0.5 halves its red component.
    EXPECT_TRUE(near(color(Program().color(1, 0, 0).n(1.5).op(INKInstructionColorWithAlpha)), 1, 0, 0, 1.5));
    EXPECT_TRUE(near(color(Program().color(1, 0, 0).n(2.0 / 3).op(INKInstructionColorWithHue)), 0, 0, 1, 1));
    EXPECT_TRUE(near(color(Program().color(1, 0, 0).n(0).op(INKInstructionColorWithSaturation)), 1, 1, 1, 1));
    EXPECT_TRUE(near(color(Program().color(1, 0, 0).n(0.5).op(INKInstructionColorWithBrightness)), 0.5, 0, 0, 1));
    EXPECT_EQ(evaluateNumber(Program().color(1, 0, 0, 0.25).op(INKInstructionColorAccessAlpha)), 0.25);
    // The numbers after the colour are the x offset, the y offset and the blur radius, so the y
    // offset read back is 3.
    EXPECT_EQ(evaluateNumber(Program().color(1, 0, 0).n(2).n(3).n(4).op(INKInstructionMakeShadow)
                                 .op(INKInstructionShadowAccessOffsetY)),
              3);
    // The shadow's colour is the colour it was made with.
    EXPECT_EQ(evaluateBoolean(Program().color(1, 0, 0).set(0).id(0).n(2).n(3).n(4).op(INKInstructionMakeShadow)
                                  .op(INKInstructionShadowAccessColor).id(0).op(INKInstructionIdenticalObjects)),
              "Yes");
    // Unknown names stay null through the colour instructions.
    EXPECT_EQ(evaluateNumber(Program().s("unknown").op(INKInstructionColorWithName).n(0.5)
                                 .op(INKInstructionColorWithHighlight).op(INKInstructionColorAccessAlpha)),
              0);
}

// The fuzz target's seeds are hand-assembled programs that run through without a fault.
TEST(INKInterpreter, FuzzSeedsRunCleanly)
{
    const QDir seeds(QStringLiteral(QM_SOURCE_DIR "/fuzz/corpus/bytecode"));
    const QStringList files = seeds.entryList({QStringLiteral("*.bin")});
    // Without this check a wrong directory or an empty corpus would let the test pass with its
    // loop never entered.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const RunResult r = runProgram(INKBytecode(file.readAll()));
        // Both checks are needed, since a run can halt and still log a problem, such as an unknown
        // instruction or items left on the stack.
        EXPECT_TRUE(r.halted) << name.toStdString() << ": " << r.log.join(" | ").toStdString();
        EXPECT_TRUE(r.log.isEmpty()) << name.toStdString() << ": " << r.log.join(" | ").toStdString();
    }
}
