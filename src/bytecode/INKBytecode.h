#pragma once

#include <cstdint>
#include <map>

#include <QStringList>

#include "bytecode/INKInstruction.h"
#include "bytecode/INKObject.h"
#include "bytecode/QMBinaryData.h"
#include "platform/Color.h"

namespace qm {
class DrawingContext;
}
class INKInterpreterContext;

// Compiled drawing: a flat little-endian instruction stream for the stack machine, ending
// with Halt. It has no header and no length field; each instruction is one byte followed by
// its inline operand (INKInlineOperand). Stack operands come before the instruction that
// takes them (postfix). The identifier names are for listings only; they are not archived.
class INKBytecode : public QMBinaryData {
public:
    INKBytecode() = default;
    explicit INKBytecode(const QByteArray &bytes) : QMBinaryData(bytes) {}

    static std::shared_ptr<INKBytecode> bytecode();
    static void registerArchiveClasses();

    void appendInstruction(std::uint8_t code) { appendByte(code); }
    void appendDelta(std::int32_t delta) { appendSignedInteger(delta); }
    void appendCount(std::uint32_t count) { appendUnsignedInteger(count); }
    void appendInstructionWithString(std::uint8_t code, const QString &text);
    // One number instruction, the shortest that holds the value exactly: NumInt8 for small
    // integers, NumInt16 for whole hundredths, NumFloat for single-precision values (the
    // infinities too), Num for the rest (NaN too).
    void appendOptimalNumber(double value);

    // Element i names identifier i; a null string where an index has no name.
    const QStringList &identifiers() const { return m_identifiers; }
    void setIdentifiers(const QStringList &identifiers) { m_identifiers = identifiers; }
    const std::map<QString, std::uint32_t> &identifierIndexes() const { return m_identifierIndexes; }
    void setIdentifierIndexes(const std::map<QString, std::uint32_t> &indexes) { m_identifierIndexes = indexes; }

    // The listing, with the identifier names.
    QString description() const;

    // Runs the bytecode once (INKInterpret). True when it reached Halt without a fault.
    bool runInContext(qm::DrawingContext &context, qm::ColorSpace colorSpace, const INKParameterValues &parameterValues,
                      double displayScale, bool flipped, INKInterpreterContext *interpreterContext,
                      bool isIOS7) const;

    QString archiveClassName() const override { return QStringLiteral("INKBytecode"); }

private:
    QStringList m_identifiers;
    std::map<QString, std::uint32_t> m_identifierIndexes;
};
