#pragma once

#include <cstddef>

#include "bytecode/INKObject.h"
#include "platform/Color.h"

namespace qm {
class DrawingContext;
}
class INKBytecode;
class INKInterpreterContext;

// What a run did, for callers that look (tests, the fuzz target).
struct INKRunReport {
    bool halted = false;          // reached Halt without a fault
    std::size_t stackCapacity = 0;
    std::size_t variableSlots = 0;
};

// Runs the bytecode once into the context: a stack machine with typed values, variables by
// identifier index, nested scopes, and the interpreter context for named library items and
// nested symbols (null knows nothing). Bytecode is outside input: a fault (a truncated
// operand, a missing operand or one of the wrong kind, a jump outside the code, an index
// beyond the variable limit, no Halt) is logged and ends the run. However a run ends, the
// context is left with the graphics-state depth, transparency layers and state (transform,
// clip, shadow, ...) it had before. True when the run reached Halt without a fault.
bool INKInterpret(const INKBytecode &bytecode, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                  const INKParameterValues &parameterValues, bool flipped, INKInterpreterContext *interpreterContext,
                  double displayScale, bool isIOS7, INKRunReport *report = nullptr);

// Limits of a run: variable slots an identifier index may reach, UTF-16 units a string may
// grow to, UTF-16 units the text instructions of one run lay out in all (layout time grows
// with the square of an unbreakable word's length), and how deeply runs may nest through
// nested symbols on one thread.
inline constexpr std::size_t kINKMaxVariableSlots = 1 << 16;
inline constexpr qsizetype kINKMaxStringLength = 1 << 16;
inline constexpr qsizetype kINKMaxLaidOutText = 1 << 12;
inline constexpr int kINKMaxNestedRuns = 32;
