#pragma once

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include "bytecode/INKBytecodeEmit.h"
#include "bytecode/INKInterpreter.h"
#include "bytecode/INKInterpreterContext.h"
#include "platform/DrawingContext.h"
#include "platform/Logger.h"
#include "platform/qt/QtImage.h"

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The bytes in upper-case hexadecimal, separated by spaces.
inline QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Hand assembly: Program().n(2).n(3).op(INKInstructionAdd).halt() — each step appends what
// the compiler's emit function for it makes.
class Program {
public:
    Program &op(std::uint8_t code) { return add(INKBytecodeWithInstruction(code)); }
    Program &n(double value) { return add(INKBytecodeWithNumber(value)); }
    Program &s(const QString &text) { return add(INKBytecodeWithInstructionAndString(INKInstructionMakeString, text)); }
    Program &id(std::uint32_t index) { return add(INKBytecodeWithInstructionAndIdentifier(INKInstructionId, index)); }
    Program &set(std::uint32_t index) { return add(INKBytecodeWithInstructionAndIdentifier(INKInstructionSet, index)); }
    Program &identifier(std::uint32_t index)
    {
        return add(INKBytecodeWithInstructionAndIdentifier(INKInstructionIdentifier, index));
    }
    Program &jump(std::uint8_t code, std::int32_t delta) { return add(INKBytecodeWithInstructionAndDelta(code, delta)); }
    Program &e(std::uint8_t code, std::uint8_t value) { return add(INKBytecodeWithInstructionAndByte(code, value)); }
    Program &count(std::uint8_t code, std::uint32_t n) { return add(INKBytecodeWithInstructionAndCount(code, n)); }
    Program &rect(double x, double y, double w, double h) { return n(x).n(y).n(w).n(h).op(INKInstructionMakeRect); }
    Program &point(double x, double y) { return n(x).n(y).op(INKInstructionMakePoint); }
    Program &size(double w, double h) { return n(w).n(h).op(INKInstructionMakeSize); }
    Program &color(double r, double g, double b, double a = 1) { return n(r).n(g).n(b).n(a).op(INKInstructionMakeColor); }
    Program &raw(const QByteArray &bytes) { return add(INKBytecode(bytes)); }
    Program &then(const Program &other) { return add(other.code); }
    Program &halt() { return op(INKInstructionHalt); }
    Program &add(const INKBytecode &fragment)
    {
        code.appendData(fragment);
        return *this;
    }

    INKBytecode code;
};

// An interpreter context with fixed tables that records what the run asks of it, and for each
// nested symbol the parameters and the state of the drawing context at that moment.
class StubInterpreterContext : public INKInterpreterContext {
public:
    struct SymbolCall {
        QString identifier;
        INKParameterValues parameters;
        bool flipped = false;
        double displayScale = 0;
        int stateDepth = 0;
        qm::AffineTransform ctm;
        qm::Shadow shadow;
        double alpha = 1;
        double lineWidth = 1;
    };

    INKColorRef colorWithName(const QString &name) override;
    INKGradientRef gradientWithName(const QString &name) override;
    std::optional<INKShadowObject> shadowWithName(const QString &name) override;
    INKImageRef imageWithName(const QString &name, qm::DrawingContext &context, bool flipped, double displayScale,
                              qm::ColorSpace colorSpace) override;
    double pixelDensityOfImageWithName(const QString &name, double displayScale) override;
    void drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                                  const INKParameterValues &parameters, double displayScale, bool flipped) override;

    std::map<QString, INKColorRef> colors;
    std::map<QString, INKGradientRef> gradients;
    std::map<QString, INKShadowObject> shadows;
    std::map<QString, INKImageObject> images;
    // Nested symbols run these programs, when given.
    std::map<QString, INKBytecode> symbols;
    QStringList requests;
    std::vector<SymbolCall> symbolCalls;
};

struct RunOptions {
    qm::DrawingContext *context = nullptr; // a 64 × 64 bitmap when null
    INKParameterValues parameters;
    StubInterpreterContext *interpreterContext = nullptr; // a fresh stub when null
    double displayScale = 1;
    bool flipped = false;
    bool isIOS7 = false;
};

struct RunResult {
    bool halted = false;
    INKRunReport report;
    QStringList log;
};

// Runs the program with the logger captured (and quiet).
RunResult runProgram(const INKBytecode &code, const RunOptions &options = {});

// The value the expression leaves on the stack, as a nested symbol's parameter "v" receives
// it; null when it converts to nothing (or the run failed).
INKObject evaluate(const Program &expression, RunOptions options = {});
double evaluateNumber(const Program &expression);
// "Yes", "No" or the kind number.
QString evaluateBoolean(const Program &expression);

// A bitmap with the program drawn into it (y up, one pixel per point).
std::unique_ptr<qm::DrawingContext> drawProgram(const INKBytecode &code, int width, int height,
                                                RunOptions options = {});

// Whether the log holds a line containing the text.
bool logHas(const QStringList &log, const QString &text);
