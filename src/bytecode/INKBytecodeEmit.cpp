// The number encodings and the fragment functions the compiler builds bytecode with.
#include "bytecode/INKBytecodeEmit.h"

#include <cmath>
#include <limits>

#include <QtEndian>

#include "bytecode/INKGuards.h"
#include "platform/Logger.h"

namespace {

// Truncation toward zero to 32 bits; out of range and NaN give the most negative value.
std::int32_t truncatedInt32(double x)
{
    // The negated test also catches NaN, whose comparisons are false; the cast below would be
    // undefined for such values.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(x);
}

// Keeps the low byte as a signed value and compares it with x, which tests range and wholeness at
// once: 200 becomes -56 and fails, 2.5 becomes 2 and fails.
bool smallInteger(double x, std::int8_t *b)
{
    *b = std::int8_t(truncatedInt32(x) & 0xFF);
    return double(*b) == x;
}

// y is the value already multiplied by 100. 0.25 arrives as 25 and passes; 0.29 arrives as
// 28.999999999999996 and fails.
bool wholeHundredths(double y, std::int16_t *h)
{
    *h = std::int16_t(truncatedInt32(y) & 0xFFFF);
    return double(*h) == y;
}

void appendNumInt8(INKBytecode &b, std::int8_t v)
{
    b.appendInstruction(INKInstructionNumInt8);
    b.appendNumberInt8(v);
}

void appendNumInt16(INKBytecode &b, std::int16_t v)
{
    b.appendInstruction(INKInstructionNumInt16);
    b.appendNumberInt16(v);
}

void appendNumFloat(INKBytecode &b, float v)
{
    b.appendInstruction(INKInstructionNumFloat);
    b.appendNumberFloat(v);
}

void appendNum(INKBytecode &b, double v)
{
    b.appendInstruction(INKInstructionNum);
    b.appendNumber(v);
}

} // namespace

// Tries the encodings from shortest to longest and takes the first that gives x back unchanged: 7
// stops at NumInt8, 0.25 at NumInt16, 0.125 at NumFloat and 1.0 / 3 at Num.
void INKBytecode::appendOptimalNumber(double x)
{
    std::int8_t b;
    std::int16_t h;
    if (smallInteger(x, &b))
        appendNumInt8(*this, b);
    else if (wholeHundredths(x * 100, &h))
        appendNumInt16(*this, h);
    else if (const float f = INKFloatFromDouble(x); double(f) == x)
        appendNumFloat(*this, f);
    else
        appendNum(*this, x);
}

// Halves go up, also below zero: with no places, 2.5 gives 3 and -2.5 gives -2.
double INKRoundToDecimalPlaces(unsigned places, double value)
{
    const double scale = std::pow(10.0, double(places));
    return std::floor(value * scale + 0.5) / scale;
}

// Rounds first, then encodes the rounded value. With 2 places, 0.286 becomes 0.29; the product
// with 100 falls just short of 29, so lround supplies the 29 that NumInt16 stores. The limit of
// 327 keeps that product inside 16 bits.
INKBytecode INKBytecodeWithRoundedNumber(unsigned places, double x)
{
    INKBytecode out;
    const double r = INKRoundToDecimalPlaces(places, x);
    std::int8_t b;
    std::int16_t h;
    if (smallInteger(r, &b)) {
        appendNumInt8(out, b);
    } else if (places <= 2 && std::fabs(r) < 327.0) {
        // Rounded to at most two places, r is whole hundredths up to the product's error.
        appendNumInt16(out, std::int16_t(std::lround(r * 100)));
    } else if (wholeHundredths(r * 100, &h)) {
        appendNumInt16(out, h);
    } else {
        const float f = INKFloatFromDouble(r);
        // A float is enough when it agrees two places past the rounding: 0.123 at 3 places becomes
        // NumFloat, but at 12 places the float's error shows and Num is used.
        if (INKRoundToDecimalPlaces(places + 2, r) == INKRoundToDecimalPlaces(places + 2, double(f)))
            appendNumFloat(out, f);
        else
            appendNum(out, r);
    }
    return out;
}

INKBytecode INKBytecodeWithNumber(double value)
{
    INKBytecode out;
    out.appendOptimalNumber(value);
    return out;
}

INKBytecode INKBytecodeWithInstruction(std::uint8_t code)
{
    INKBytecode out;
    out.appendInstruction(code);
    return out;
}

INKBytecode INKBytecodeWithInstructionAndOperand(std::uint8_t code, const INKBytecode &operand)
{
    return INKBytecodeWithInstructionAndOperandList(code, {operand});
}

INKBytecode INKBytecodeWithInstructionAndOperands(std::uint8_t code, const INKBytecode &operand1,
                                                  const INKBytecode &operand2)
{
    return INKBytecodeWithInstructionAndOperandList(code, {operand1, operand2});
}

INKBytecode INKBytecodeWithInstructionAndOperandList(std::uint8_t code, std::initializer_list<INKBytecode> operands)
{
    INKBytecode out;
    // List order is run order, so the first operand's code runs first.
    for (const INKBytecode &operand : operands)
        out.appendData(operand);
    out.appendInstruction(code);
    return out;
}

INKBytecode INKBytecodeWithInstructionAndOperandList(std::uint8_t code, const std::vector<INKBytecode> &operands)
{
    INKBytecode out = INKBytecodeByJoining(operands);
    out.appendInstruction(code);
    return out;
}

namespace {

// The instruction, then its inline operand as the append writes it.
template <class Append>
INKBytecode withInlineOperand(std::uint8_t code, Append append)
{
    INKBytecode out;
    out.appendInstruction(code);
    append(out);
    return out;
}

} // namespace

INKBytecode INKBytecodeWithInstructionAndString(std::uint8_t code, const QString &text)
{
    return withInlineOperand(code, [&](INKBytecode &b) { b.appendString(text); });
}

INKBytecode INKBytecodeWithInstructionAndCount(std::uint8_t code, std::uint32_t count)
{
    return withInlineOperand(code, [&](INKBytecode &b) { b.appendCount(count); });
}

INKBytecode INKBytecodeWithInstructionAndIdentifier(std::uint8_t code, std::uint32_t index)
{
    return withInlineOperand(code, [&](INKBytecode &b) { b.appendUnsignedInteger(index); });
}

INKBytecode INKBytecodeWithInstructionAndByte(std::uint8_t code, std::uint8_t value)
{
    return withInlineOperand(code, [&](INKBytecode &b) { b.appendByte(value); });
}

INKBytecode INKBytecodeWithInstructionAndDelta(std::uint8_t code, std::int32_t delta)
{
    return withInlineOperand(code, [&](INKBytecode &b) { b.appendDelta(delta); });
}

INKBytecode INKBytecodeByJoining(const std::vector<INKBytecode> &fragments)
{
    INKBytecode out;
    qsizetype total = 0;
    for (const INKBytecode &f : fragments)
        total += f.length();
    out.mutableData().reserve(total);
    for (const INKBytecode &f : fragments)
        out.appendData(f);
    return out;
}

int INKBytecodeLength(const INKBytecode &fragment)
{
    return fragment.length();
}

// The jump takes five bytes, one for the instruction and four for the delta, so it starts at label
// - 5. The delta counts from label: a jump in bytes 10 to 14 has label 15, and with the fragment
// now 40 bytes long, 25 goes into bytes 11 to 14. Call this after appending the code to be skipped
// and before appending what follows it.
void INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(INKBytecode &fragment, int label)
{
    QByteArray &bytes = fragment.mutableData();
    const int at = label - 5;
    const std::uint8_t instruction = at >= 0 && label <= bytes.size() ? std::uint8_t(bytes[at]) : 0;
    // If the byte found is not one of the two jumps, the fragment stays unchanged.
    if (!QM_ASSERT_PARAM(instruction == INKInstructionJump || instruction == INKInstructionJumpIfNo))
        return;
    const std::int32_t delta = std::int32_t(std::int64_t(bytes.size()) - label);
    qToLittleEndian(std::uint32_t(delta), bytes.data() + at + 1);
}
