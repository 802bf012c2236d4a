/*
 * Runs bytecode programs for the tests against a stub context that answers lookups from its maps
 * and records what was asked. Everything goes through runProgram; evaluate builds on it by passing
 * an expression's value to a symbol as a parameter and reading it back from the recorded call. The
 * logger is shared by the whole process and is cleared around each run, so a run must not be
 * nested in another.
 */
#include "BytecodeTestSupport.h"

#include <gtest/gtest.h>

INKColorRef StubInterpreterContext::colorWithName(const QString &name)
{
    // Recorded before the lookup, so names that are not found appear in the requests too.
    requests << QStringLiteral("color:") + name;
    const auto it = colors.find(name);
    return it == colors.end() ? nullptr : it->second;
}

INKGradientRef StubInterpreterContext::gradientWithName(const QString &name)
{
    requests << QStringLiteral("gradient:") + name;
    const auto it = gradients.find(name);
    return it == gradients.end() ? nullptr : it->second;
}

std::optional<INKShadowObject> StubInterpreterContext::shadowWithName(const QString &name)
{
    requests << QStringLiteral("shadow:") + name;
    const auto it = shadows.find(name);
    return it == shadows.end() ? std::nullopt : std::optional<INKShadowObject>(it->second);
}

INKImageRef StubInterpreterContext::imageWithName(const QString &name, qm::DrawingContext &, bool, double,
                                                  qm::ColorSpace)
{
    requests << QStringLiteral("image:") + name;
    const auto it = images.find(name);
    return it == images.end() ? nullptr : it->second.image;
}

double StubInterpreterContext::pixelDensityOfImageWithName(const QString &name, double displayScale)
{
    requests << QStringLiteral("density:") + name;
    const auto it = images.find(name);
    // An unknown image reports the display scale as its density.
    return it == images.end() ? displayScale : it->second.pixelDensity;
}

void StubInterpreterContext::drawSymbolWithIdentifier(const QString &identifier, qm::DrawingContext &context,
                                                      qm::ColorSpace colorSpace, const INKParameterValues &parameters,
                                                      double displayScale, bool flipped)
{
    requests << QStringLiteral("symbol:") + identifier;
    // The state is captured before the symbol's own program runs and can change it. Outer calls
    // therefore come before the calls nested in them.
    symbolCalls.push_back({identifier, parameters, flipped, displayScale, context.gStateDepth(), context.ctm(),
                           context.shadow(), context.alpha(), context.lineWidth()});
    const auto it = symbols.find(identifier);
    // An unknown identifier is recorded but draws nothing. Passing this stub on lets nested
    // lookups and symbols land in the same records.
    if (it != symbols.end())
        INKInterpret(it->second, context, colorSpace, parameters, flipped, this, displayScale, false);
}

RunResult runProgram(const INKBytecode &code, const RunOptions &options)
{
    std::unique_ptr<qm::DrawingContext> own;
    qm::DrawingContext *context = options.context;
    if (!context) {
        own = qm::DrawingContext::makeBitmap(64, 64);
        context = own.get();
    }
    // Used when the caller gives no stub, and gone on return; a test that wants to read the
    // requests must pass its own.
    StubInterpreterContext ownStub;
    StubInterpreterContext *stub = options.interpreterContext ? options.interpreterContext : &ownStub;
    qm::Logger::setEchoEnabled(false);
    qm::Logger::clear();
    RunResult result;
    result.halted = INKInterpret(code, *context, qm::ColorSpace::CalibratedRGB, options.parameters, options.flipped,
                                 stub, options.displayScale, options.isIOS7, &result.report);
    // The messages have to be copied out before the logger is cleared.
    result.log = qm::Logger::messages();
    qm::Logger::clear();
    qm::Logger::setEchoEnabled(true);
    return result;
}

INKObject evaluate(const Program &expression, RunOptions options)
{
    StubInterpreterContext stub;
    // Replaces any stub the caller set; options is a copy, so the caller's own stays untouched.
    options.interpreterContext = &stub;
    Program p;
    p.s("v").then(expression).op(INKInstructionYes).s("probe").count(INKInstructionSymbolDraw, 1).halt();
    runProgram(p.code, options);
    // A program that stops before the draw leaves no call, and the result is an empty object.
    if (stub.symbolCalls.empty())
        return {};
    const auto it = stub.symbolCalls[0].parameters.find(QStringLiteral("v"));
    return it == stub.symbolCalls[0].parameters.end() ? INKObject() : it->second;
}

double evaluateNumber(const Program &expression)
{
    const INKObject v = evaluate(expression);
    const auto *n = v.as<INKObject::Number>();
    // Booleans are numbers with a flag, so they are refused explicitly. The failure does not end
    // the test, hence the -999 returned below.
    EXPECT_TRUE(n && !n->isBoolean) << "not a number";
    return n ? n->value : -999;
}

QString evaluateBoolean(const Program &expression)
{
    const INKObject v = evaluate(expression);
    const auto *n = v.as<INKObject::Number>();
    // A third answer besides Yes and No keeps a wrong type from passing as false.
    if (!n || !n->isBoolean)
        return QStringLiteral("not a boolean");
    return n->value != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
}

std::unique_ptr<qm::DrawingContext> drawProgram(const INKBytecode &code, int width, int height, RunOptions options)
{
    auto context = qm::DrawingContext::makeBitmap(width, height);
    options.context = context.get();
    const RunResult result = runProgram(code, options);
    // A run that does not halt fails the test with its log, but the bitmap is still returned.
    EXPECT_TRUE(result.halted) << result.log.join('\n').toStdString();
    return context;
}

bool logHas(const QStringList &log, const QString &text)
{
    // Matches part of a line, with case respected.
    for (const QString &line : log)
        if (line.contains(text))
            return true;
    return false;
}
