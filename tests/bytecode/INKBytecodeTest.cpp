/*
 * Pins the byte format that the emit functions write, by comparing their output with hand-written
 * hexadecimal. Numbers come first, since the encoder picks a form by value: 17 with one signed
 * byte, 16 with hundredths in two bytes, 15 with a float, 14 with a double. Then come the place of
 * operands and immediates, the patching of a jump once its target is known, and the table that
 * gives an instruction byte its name and operand count. Multi-byte values are little-endian
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BytecodeTestSupport.h"
#include "bytecode/INKBytecodeEmit.h"

namespace {

QString codeHex(const INKBytecode &code)
{
    return hex(code.data());
}

// Serializes through QMBinaryData, so the expected double bytes need not be spelled out by hand.
QString doubleBytes(double v)
{
    QMBinaryData d;
    d.appendNumber(v);
    return QString::fromLatin1(d.data().toHex(' ').toUpper());
}

} // namespace

TEST(INKBytecode, OptimalNumberEncoding)
{
    struct Case {
        double value;
        QString bytes;
    };
    // Whole numbers from -128 to 127 fit one byte. Next come exact hundredths: 128 is 12800, or
    // 0x3200, stored as 00 32. The two-byte range ends at 327.67, so 327.68 needs a double, as a
    // float cannot hold it exactly. 0.29 also falls through, because 0.29 * 100 is not exactly 29
    // in binary. Negative zero loses its sign, and NaN, equal to nothing, ends as a double.
    const Case cases[] = {
        {3, "17 03"},
        {-128, "17 80"},
        {128, "16 00 32"},
        {-129, "16 9C CD"},
        {0.5, "16 32 00"},
        {0.1, "16 0A 00"},
        {0.29, "14 " + doubleBytes(0.29)},
        {327.67, "16 FF 7F"},
        {327.68, "14 " + doubleBytes(327.68)},
        {-327.68, "16 00 80"},
        {1000000, "15 00 24 74 49"},
        {kInfinity, "15 00 00 80 7F"},
        {-0.0, "17 00"},
        {std::nan(""), "14 " + doubleBytes(std::nan(""))},
        // Beyond float's range: no conversion that could overflow.
        {1e300, "14 " + doubleBytes(1e300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codeHex(INKBytecodeWithNumber(c.value)), c.bytes) << c.value;
}

TEST(INKBytecode, RoundedNumberEncoding)
{
    QMBinaryData f;
    f.appendNumberFloat(1.235f);
    QMBinaryData g;
    g.appendNumberFloat(400.12f);
    struct Case {
        unsigned places;
        double value;
        QString bytes;
    };
    // Rounding first makes shorter forms reachable: 0.29 to two places is 29 hundredths, 1D 00,
    // where the plain encoder needs a double. 1.005 becomes 1, since its binary value lies just
    // below the tie. 1.235 has no whole number of hundredths and 400.12 exceeds 327.67, so both
    // become floats although these are inexact.
    const Case cases[] = {
        {2, 0.29, "16 1D 00"},
        {1, 0.25, "16 1E 00"},
        {2, 1.005, "17 01"},
        {3, 1.2345, "15 " + QString::fromLatin1(f.data().toHex(' ').toUpper())},
        {2, 400.123, "15 " + QString::fromLatin1(g.data().toHex(' ').toUpper())},
        {12, 0.1 + 0.2, "16 1E 00"},
        {2, -kInfinity, "15 00 00 80 FF"},
        {2, 1e300, "14 " + doubleBytes(1e300)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codeHex(INKBytecodeWithRoundedNumber(c.places, c.value)), c.bytes) << c.places << " " << c.value;
    EXPECT_DOUBLE_EQ(INKRoundToDecimalPlaces(1, 0.25), 0.3);
}

TEST(INKBytecode, EmitFunctionsPutOperandsBeforeTheInstruction)
{
    // Operands are emitted ahead of their instruction because the interpreter works on a stack;
    // immediates such as counts, indices and deltas follow the instruction byte instead. Index 258
    // is 0x102, hence 02 01 00 00.
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndOperandList(INKInstructionAdd, {})), "19");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndOperands(INKInstructionAdd, INKBytecodeWithNumber(1),
                                                        INKBytecodeWithNumber(2))),
              "17 01 17 02 19");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndOperand(INKInstructionFloor, INKBytecodeWithNumber(1))), "17 01 21");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndString(INKInstructionMakeString, QString())), "3C 00 00 00 00");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndCount(INKInstructionMakeGradient, 2)), "87 02 00 00 00");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndIdentifier(INKInstructionSet, 258)), "06 02 01 00 00");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndByte(INKInstructionEnumCorners, 15)), "48 0F");
    EXPECT_EQ(codeHex(INKBytecodeWithInstructionAndDelta(INKInstructionJump, -1)), "07 FF FF FF FF");
    EXPECT_EQ(codeHex(INKBytecodeByJoining({})), "");
    EXPECT_EQ(codeHex(INKBytecodeByJoining({INKBytecodeWithInstruction(INKInstructionBegin),
                                        INKBytecodeWithInstruction(INKInstructionEnd)})),
              "01 02");
}

TEST(INKBytecode, JumpPatchLandsAtTheFragmentsEnd)
{
    INKBytecode code = INKBytecodeWithInstructionAndDelta(INKInstructionJumpIfNo, 0);
    // The label is the offset just after the five-byte jump. The delta counts from there, so ten
    // one-byte instructions give 0A 00 00 00.
    const int label = INKBytecodeLength(code);
    for (int i = 0; i < 10; ++i)
        code.appendInstruction(INKInstructionYes);
    INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(code, label);
    EXPECT_EQ(codeHex(code).left(14), "08 0A 00 00 00");

    // A label that follows no jump is refused and leaves the bytes alone.
    qm::Logger::ScopedAssertionCapture capture;
    // Label 2 has too few bytes before it for a jump, and label 40 lies past the end. Each attempt
    // must raise one assertion failure, which the capture collects.
    INKBytecode other = INKBytecodeWithNumber(1);
    other.appendInstruction(INKInstructionHalt);
    const QByteArray before = other.data();
    INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(other, 2);
    INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(other, 40);
    EXPECT_EQ(other.data(), before);
    ASSERT_EQ(capture.failures().size(), 2u);
    EXPECT_EQ(capture.failures()[0].condition, "instruction == INKInstructionJump || instruction == INKInstructionJumpIfNo");
}

TEST(INKBytecode, NameTable)
{
    struct Case {
        int code;
        const char *name;
        int count;
    };
    // A byte that is no instruction gets the placeholder name and -1, which keeps it apart from
    // instructions that take no operands, such as PathClose with 0.
    const Case cases[] = {
        {12, "// Version", 3},          {64, "StringDraw", 5},      {201, "ContextSetLineDash", 3},
        {129, "ColorAccessAlpha", 1},   {14, "UNKNOWN INSTRUCTION", -1}, {0, "UNKNOWN INSTRUCTION", -1},
        {230, "UNKNOWN INSTRUCTION", -1}, {13, "SymbolDraw", 2},    {135, "MakeGradient", 2},
        {10, "Comment", 1},             {177, "PathMoveTo", 2},     {179, "PathAddCurveTo", 6},
        {180, "PathClose", 0},          {183, "PathDrawStroke", 1}, {205, "ContextClip", 0},
        {138, "GradientDrawRadial", 7}, {220, "ParameterNumber", 5}, {229, "ParameterImage", 3},
    };
    for (const Case &c : cases) {
        const INKInstructionInfo info = INKInstructionName(std::uint8_t(c.code));
        EXPECT_STREQ(info.name, c.name) << c.code;
        EXPECT_EQ(info.operandCount, c.count) << c.code;
    }
    // Adding or removing an instruction changes this total, so it has to be updated together with
    // the table.
    int instructions = 0;
    for (int code = 0; code < 256; ++code)
        instructions += INKIsInstruction(std::uint8_t(code));
    EXPECT_EQ(instructions, 169);
}
