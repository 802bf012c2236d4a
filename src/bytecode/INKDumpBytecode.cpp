/*
 * Walks the bytecode from its first byte, decoding an instruction byte and then its inline
 * operand, and logs each pair until Halt, the end of the data or a failed read.
 */
#include "bytecode/INKDumpBytecode.h"

#include "bytecode/INKInstruction.h"
#include "bytecode/QMBinaryData.h"
#include "bytecode/QMBinaryDataReader.h"
#include "platform/Logger.h"

void INKDumpBytecode(const QMBinaryData &bytecode, const QStringList &identifiers)
{
    QMBinaryDataReader reader(bytecode.data());
    while (!reader.atEnd()) {
        std::uint8_t code = 0;
        if (!reader.readBytes(&code, 1))
            return;
        INKInlineOperand operand;
        // The operand has to be consumed even when it is not printed, or its bytes would be taken
        // for instructions. An instruction whose operand fails to read ends the dump without a
        // line of its own.
        if (!INKReadInlineOperand(reader, code, &operand))
            return;
        QString text;
        switch (operand.kind) {
        case INKInlineOperand::Kind::Identifier:
            // An index past the end of a non-empty list prints as empty text.
            text = !identifiers.isEmpty() ? identifiers.value(qsizetype(operand.index)) : QString::number(operand.index);
            break;
        case INKInlineOperand::Kind::Text: text = QStringLiteral("\"%1\"").arg(operand.text); break;
        case INKInlineOperand::Kind::Number:
            // NumInt16 shows the stored hundredths.
            text = QString::asprintf("%f", code == INKInstructionNumInt16 ? operand.number * 100 : operand.number);
            break;
        default: break;
        }
        // Name and text go in through one arg call, so a %2 or %3 inside the text is not replaced.
        qm::Logger::log(QStringLiteral("| %1\t%2 %3")
                            .arg(reader.cursor(), 4, 10, QLatin1Char('0'))
                            .arg(QString::fromLatin1(INKInstructionName(code).name), text));
        if (code == INKInstructionHalt)
            return;
    }
}
