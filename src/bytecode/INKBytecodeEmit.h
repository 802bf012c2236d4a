#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bytecode/INKBytecode.h"

// Fragments for the compiler: each function makes a new piece of bytecode, which the
// compiler joins in emission order (operands first).

INKBytecode INKBytecodeWithInstruction(std::uint8_t code);
// The operand fragment(s), then the instruction.
INKBytecode INKBytecodeWithInstructionAndOperand(std::uint8_t code, const INKBytecode &operand);
INKBytecode INKBytecodeWithInstructionAndOperands(std::uint8_t code, const INKBytecode &operand1,
                                                  const INKBytecode &operand2);
INKBytecode INKBytecodeWithInstructionAndOperandList(std::uint8_t code, std::initializer_list<INKBytecode> operands);
INKBytecode INKBytecodeWithInstructionAndOperandList(std::uint8_t code, const std::vector<INKBytecode> &operands);
// The instruction, then its inline operand.
INKBytecode INKBytecodeWithInstructionAndString(std::uint8_t code, const QString &text);
INKBytecode INKBytecodeWithInstructionAndCount(std::uint8_t code, std::uint32_t count);
INKBytecode INKBytecodeWithInstructionAndIdentifier(std::uint8_t code, std::uint32_t index);
INKBytecode INKBytecodeWithInstructionAndByte(std::uint8_t code, std::uint8_t value);
INKBytecode INKBytecodeWithInstructionAndDelta(std::uint8_t code, std::int32_t delta);
// What appendOptimalNumber appends.
INKBytecode INKBytecodeWithNumber(double value);
// The value rounded to that many decimal places, in the shortest instruction that holds it
// within two more places.
INKBytecode INKBytecodeWithRoundedNumber(unsigned places, double value);
INKBytecode INKBytecodeByJoining(const std::vector<INKBytecode> &fragments);
// The byte length of a fragment: the position of what is appended next.
int INKBytecodeLength(const INKBytecode &fragment);

// floor(value · 10^places + 0.5) / 10^places.
double INKRoundToDecimalPlaces(unsigned places, double value);

// Makes the Jump or JumpIfNo that ends at `label` (the length recorded right after it was
// appended) land at the fragment's current end.
void INKUpdateJumpAtLabelToJumpToTheEndOfByteCode(INKBytecode &fragment, int label);
