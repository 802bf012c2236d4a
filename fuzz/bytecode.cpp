// Bytecode arrives inside archives and over the live-preview link: arbitrary bytes go through
// the bounded reader, the listing, and the interpreter (with a stub interpreter context, into
// a small bitmap), raw and, when they parse, as a keyed archive. Every outcome must be a log
// line, never a crash, a hang, undefined behaviour or a change to the caller's state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>


#include "bytecode/INKBytecode.h"
#include "bytecode/INKInterpreter.h"
#include "bytecode/INKInterpreterContext.h"
#include "bytecode/INKPrettyPrint.h"
#include "bytecode/QMBinaryDataReader.h"
#include "platform/ArchiveError.h"
#include "platform/DrawingContext.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Logger.h"

namespace {

// Knows a few names; nested symbols run a fixed small drawing with the parameters they get.
class FuzzInterpreterContext : public INKInterpreterContext {
public:
    FuzzInterpreterContext()
    {
        m_red = INKColor::make(qm::Color{1, 0, 0, 1});
        m_ramp = std::make_shared<qm::Gradient>(qm::Gradient{{{1, 0, 0, 1}, {0, 0, 1, 0.5}}, {0, 1}});
        qm::Image dot = qm::Image::blank(4, 3);
        for (int y = 0; y < dot.pixelsHigh(); ++y)
            std::fill_n(dot.row(y), dot.pixelsWide(), 0x80804000u); // orange at half alpha, premultiplied
        m_dot = std::make_shared<const qm::Image>(dot);
        // Begin, an oval in (1, 2, 3, 4) filled red, End, Halt.
        m_nested = INKBytecode(QByteArray::fromHex("01 1701 1702 1703 1704 64 AD 1701 1700 1700 1701 78 B5 02 03"));
    }

    INKColorRef colorWithName(const QString &name) override { return name == "red" ? m_red : nullptr; }
    INKGradientRef gradientWithName(const QString &name) override { return name == "ramp" ? m_ramp : nullptr; }
    std::optional<INKShadowObject> shadowWithName(const QString &name) override
    {
        if (name != "glow")
            return std::nullopt;
        return INKShadowObject{{2, -2}, 3, m_red};
    }
    INKImageRef imageWithName(const QString &name, qm::DrawingContext &, bool, double, qm::ColorSpace) override
    {
        return name == "dot" ? m_dot : nullptr;
    }
    double pixelDensityOfImageWithName(const QString &name, double displayScale) override
    {
        return name == "dot" ? 2 : displayScale;
    }
    void drawSymbolWithIdentifier(const QString &, qm::DrawingContext &context, qm::ColorSpace colorSpace,
                                  const INKParameterValues &parameters, double displayScale, bool flipped) override
    {
        INKInterpret(m_nested, context, colorSpace, parameters, flipped, this, displayScale, false);
    }

    INKParameterValues parameters() const
    {
        INKParameterValues values;
        values[QStringLiteral("n")] = INKObject::number(150);
        values[QStringLiteral("s")] = INKObject::string(QStringLiteral("text"));
        values[QStringLiteral("r")] = INKObject::rect({1, 2, 300, 4});
        values[QStringLiteral("p")] = INKObject::point({1, 2});
        values[QStringLiteral("z")] = INKObject::size({3, 4});
        values[QStringLiteral("c")] = INKObject::color(m_red);
        values[QStringLiteral("g")] = INKObject::gradient(m_ramp);
        values[QStringLiteral("h")] = INKObject::shadow({{1, 1}, 2, m_red});
        values[QStringLiteral("i")] = INKObject::image({m_dot, 0.5});
        return values;
    }

private:
    INKColorRef m_red;
    INKGradientRef m_ramp;
    INKImageRef m_dot;
    INKBytecode m_nested;
};

void readAll(const QByteArray &bytes)
{
    QMBinaryDataReader reader(bytes);
    for (int step = 0; !reader.atEnd(); ++step) {
        switch (step % 4) {
        case 0: (void)reader.readString(); break;
        case 1: (void)reader.readNumber(); break;
        case 2: (void)reader.readNumberInt16(); break;
        default: break;
        }
        if (!reader.readByte())
            break;
    }
}

void run(const INKBytecode &code, FuzzInterpreterContext &interpreterContext, bool flipped)
{
    (void)INKPrettyPrint(code, {QStringLiteral("a"), QString(), QStringLiteral("b")});
    auto context = qm::DrawingContext::makeBitmap(24, 24, 2);
    context->saveGState();
    context->translateCTM(1, 2);
    const int depth = context->gStateDepth();
    const qm::AffineTransform ctm = context->ctm();
    INKInterpret(code, *context, qm::ColorSpace::SRGB, interpreterContext.parameters(), flipped, &interpreterContext,
                 2, flipped, nullptr);
    // The caller's state is the run's promise.
    if (context->gStateDepth() != depth || !(context->ctm() == ctm) || context->transparencyLayerDepth() != 0)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A broken precondition reached from bytecode is a finding.
    static const bool prepared = (INKBytecode::registerArchiveClasses(), qm::Logger::setEchoEnabled(false),
                                  qm::Logger::setAssertionHandler([](const qm::AssertionFailure &) { abort(); }),
                                  true);
    (void)prepared;
    static FuzzInterpreterContext interpreterContext;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    readAll(bytes);
    run(INKBytecode(bytes), interpreterContext, size % 2 == 1);
    if (bytes.startsWith("bplist")) {
        try {
            if (auto code = qm::KeyedUnarchiver::unarchiveObjectWithData(bytes).toObjectOfClass<INKBytecode>())
                run(*code, interpreterContext, false);
        } catch (const qm::ArchiveError &) {
        }
    }
    qm::Logger::clear();
    return 0;
}
