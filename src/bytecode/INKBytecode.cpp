/*
 * Connects a bytecode object to the archive registry, the listing and the interpreter; description
 * and runInContext pass the whole object on and leave it unchanged.
 */
#include "bytecode/INKBytecode.h"

#include "bytecode/INKInterpreter.h"
#include "bytecode/INKPrettyPrint.h"
#include "platform/ArchiveClassRegistry.h"

std::shared_ptr<INKBytecode> INKBytecode::bytecode()
{
    return std::make_shared<INKBytecode>();
}

void INKBytecode::registerArchiveClasses()
{
    // The base class is registered too, because the entry for INKBytecode refers to it by name.
    QMBinaryData::registerArchiveClasses();
    qm::ArchiveClassRegistry::registerClass<INKBytecode>(QStringLiteral("INKBytecode"), QStringLiteral("QMBinaryData"));
}

void INKBytecode::appendInstructionWithString(std::uint8_t code, const QString &text)
{
    appendInstruction(code);
    appendString(text);
}

QString INKBytecode::description() const
{
    return INKPrettyPrint(*this, m_identifiers);
}

bool INKBytecode::runInContext(qm::DrawingContext &context, qm::ColorSpace colorSpace,
                               const INKParameterValues &parameterValues, double displayScale, bool flipped,
                               INKInterpreterContext *interpreterContext, bool isIOS7) const
{
    // INKInterpret takes displayScale after interpreterContext, unlike this method.
    return INKInterpret(*this, context, colorSpace, parameterValues, flipped, interpreterContext, displayScale, isIOS7);
}
